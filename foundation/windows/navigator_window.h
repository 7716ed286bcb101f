#pragma once
// The navigator page, the first MDI child of the main window: the local page Navigator/index.htm
// whose links open the program's windows by code, with the help panel written into it; and the
// operation guide that walks a new user through putting the system into use.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace foundation {

class TFormMain;

/// The browser of the navigator page: every HTML document it loads passes through `loaded`
/// before it is shown, so the page can be completed without scripting.
class NavigatorBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit NavigatorBrowser(QWidget* parent = nullptr);

    std::function<QString(const QString& html)> loaded;

    QVariant loadResource(int type, const QUrl& name) override;
};

class TFormNavigator : public QWidget
{
    Q_OBJECT
public:
    /// `FormCreate`. The page, program folder + "Navigator/index.htm", is loaded when the window is
    /// first shown, at the size it takes in the client area. The links run commands of `main`.
    explicit TFormNavigator(TFormMain& main, QWidget* parent = nullptr);

    NavigatorBrowser* WebBrowser1 = nullptr;

    /// The link dispatch: an address with "ShowForm" runs the command of its code and the page
    /// stays; a local address navigates in the page; any other opens outside the program.
    void WebBrowser1BeforeNavigate2(const QUrl& address);
    /// The panel injection into a loaded document's HTML text.
    QString WebBrowser1DocumentComplete(const QString& html) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onCaption(const QPoint& framePosition) const;

    QPointer<TFormMain> m_main;
    /// The main window's client area, watched for its size. Held as a plain QObject: the filter sees
    /// it while the main window is destroyed, when neither it nor `m_main` may be cast or called.
    QPointer<QObject> m_area;
    QPointer<QWidget> m_frame; ///< the MDI frame the page sits in, once shown
    bool m_captionPressed = false;
    bool m_pageLoaded = false;
};

/// The navigator page made for the main window: a `TFormNavigator` that frees itself when closed.
QWidget* createNavigator(TFormMain& main);
/// Gives the main window its navigator factory.
void installNavigator(TFormMain& main);

/// The modal guide of the ten steps of putting the system into use.
class TFormOperationGuide : public QDialog
{
    Q_OBJECT
public:
    /// `FormCreate`: shows step 1; the check box takes `ShowOperationGuide` of section `Public`.
    explicit TFormOperationGuide(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QList<QPushButton*> stepButtons; ///< the ten step buttons in order
    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* btClose = nullptr;

    /// A step button: shows only the page of its step, captioned after the button.
    void Button1Click(QPushButton* sender);
    void btCloseClick();
    /// Writes the check box to `ShowOperationGuide` (true: not shown at the next start).
    void FormClose();

    void done(int result) override;
};

/// `ShowOperationGuide` of section `Public`: true when the guide is not to be shown at start.
bool operationGuideSwitchedOff();

} // namespace foundation
