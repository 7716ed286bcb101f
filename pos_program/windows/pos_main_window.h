#pragma once
// `TFormPosMain`, the counter program's only long-lived window: ten numbered buttons, one per counter
// task, each opening its task modally after the operator's counter right; the digit keys of both
// keyboards run them, Esc ends the program and Ctrl+Alt+L locks the screen. The rules are in
// pos_program/pos_main.h.

#include <QDialog>

#include <array>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;

namespace pos_program {

class TFormPosMain : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPosMain(QWidget* parent = nullptr);

    /// The button of a digit 0 … 9.
    QPushButton* button(int number) const;
    /// The text of a status panel 0 … 3.
    QString panelText(int panel) const;

    QLabel* lbCorp = nullptr;
    QLabel* lbAddr = nullptr;
    QLabel* lbTele = nullptr;
    QLabel* lbWeb = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MXB_DJ = nullptr;
    QAction* MXB_SP = nullptr;

    /// Fills the labels and the status panels and writes the log line of the start.
    void RefreshStatusInfo();
    /// True when the operator lacks the counter right `code`, after the refusal naming `caption`.
    bool CheckMenuRight(const QString& code, const QString& caption);
    /// The digit keys, Esc and Ctrl+Alt+L; the key is not consumed.
    void FormKeyDown(QKeyEvent* event);

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn0Click();
    void MXB_DJClick();
    void MXB_SPClick();
    /// Writes the log line of the end and closes the data module, once.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    /// A button is enabled when its window is there; the upload/download also on a head-office set,
    /// which refuses it.
    void enableButtons();
    /// Shows the window registered under `name` modally and frees it; its result, or -1 when none is
    /// registered or the window was not made.
    int openRegistered(const QString& name);
    bool checkButtonRight(int number);

    std::array<QPushButton*, 10> m_buttons{};
    std::array<QLabel*, 4> m_panels{};
    bool m_closed = false;
};

} // namespace pos_program
