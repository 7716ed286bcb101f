#pragma once
// The print-format windows: the per-kind dialog `TFormPrintFormat_ALL` behind the "格式" command of
// document and report windows, and the two windows of the global formats, `TFormPrintFormat_DJ`
// and `TFormPrintFormat_BB`. Their rules are in print_formats.h.

#include "foundation/print/print_formats.h"
#include "foundation/print/report_engine.h"
#include "foundation/windows/unsaved_work_window.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace foundation {

/// Opens a design in the designer of an engine. `document` is the print of the document window the
/// design was asked from (its data fills the preview), or null.
using FormatDesigner = std::function<void(const FormatDesign& design, const PrintJob* document, QWidget* parent)>;
/// Installs the designer of an engine; an empty function restores the default: our report engine's
/// designer for report formats, none for receipt formats until their library installs one.
void setFormatDesigner(FormatEngine engine, FormatDesigner designer);
/// Opens the design in the designer of its engine (nothing while that engine has none).
void designFormat(const FormatDesign& design, const PrintJob* document, QWidget* parent);

/// The "格式" command: refuses an operator in global mode, else shows the dialog of (kind, code)
/// modally. True when the dialog was shown; the calling window then resolves its format again.
/// `document` is the calling window's print, which a design from the dialog previews.
bool OpenPrintFormatSetup(FormatKind kind, const QString& code, QWidget* parent = nullptr,
                          const PrintJob* document = nullptr);

/// Registers `TFormPrintFormat_DJ` (menu item "XT_DJGS") and `TFormPrintFormat_BB` ("XT_BBGS").
void registerPrintFormatWindows();

/// The modal print-format dialog of one document kind or report; closing it saves.
class TFormPrintFormat_ALL : public QDialog
{
    Q_OBJECT
public:
    TFormPrintFormat_ALL(FormatKind kind, const QString& code, QWidget* parent = nullptr);

    /// Reads the row and shows the values; a database failure is shown and gives false.
    bool loadFormat();
    PrintFormatSetup& setup() { return m_setup; }
    /// The print of the document window the dialog was opened from, handed to the designer.
    void setDocumentPrint(const PrintJob* document) { m_document = document; }

    QLineEdit* Edit_FileName = nullptr;
    QPushButton* btBrowse = nullptr;
    QCheckBox* CheckBox_Preview = nullptr;
    QLabel* Label_Rows = nullptr;
    QSpinBox* SpinEdit_Rows = nullptr;
    QLabel* Label_Copies = nullptr;
    QSpinBox* SpinEdit_Copies = nullptr;
    QLabel* Label_Path = nullptr;
    QPushButton* btDesign = nullptr;
    QPushButton* btExit = nullptr;

public slots:
    void browseClicked();
    void designClicked();
    void exitClicked();
    /// Esc, the close box and "退出[&E]" all end here: the values are saved first, and a failed
    /// save keeps the dialog open.
    void reject() override;

private:
    void showValues();
    void takeValues();

    PrintFormatSetup m_setup;
    const PrintJob* m_document = nullptr;
};

/// The MDI window of the global formats of one kind.
class GlobalPrintFormatWindow : public QWidget, public UnsavedWorkWindow
{
    Q_OBJECT
public:
    GlobalPrintFormats& formats() { return m_formats; }
    /// Leaving the program: the unsaved-edits question, asked before any window closes.
    bool agreeToClose() override;
    void closeCancelled() override;

    QTableView* Grid = nullptr;
    QPushButton* btDesign = nullptr;
    QPushButton* btSave = nullptr;

public slots:
    /// The file column's button of a row.
    void fileButtonClicked(int row);
    void designClicked();
    void saveClicked();

protected:
    GlobalPrintFormatWindow(FormatKind kind, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;

private:
    /// Commits a cell still being edited.
    void finishEditing();

    GlobalPrintFormats m_formats;
    bool m_closeAgreed = false; ///< leaving the program asked the unsaved-edits question already
};

class TFormPrintFormat_DJ : public GlobalPrintFormatWindow
{
    Q_OBJECT
public:
    explicit TFormPrintFormat_DJ(QWidget* parent = nullptr);
};

class TFormPrintFormat_BB : public GlobalPrintFormatWindow
{
    Q_OBJECT
public:
    explicit TFormPrintFormat_BB(QWidget* parent = nullptr);
};

} // namespace foundation
