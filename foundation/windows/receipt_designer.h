#pragma once
// The receipt-format designer "小票打印格式设计": the output, the blank lines, the cutter and the three
// areas of template lines of one receipt-format file, opened modally by the print-format windows.

#include "foundation/print/print_formats.h"
#include "foundation/print/report_engine.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace foundation {

class TFormSetupXPFormat : public QDialog
{
    Q_OBJECT
public:
    /// Loads the file at `path` (or, given, the file `startFrom`, a delivered format the design starts
    /// from) and saves to `path`; a missing file shows the defaults ("LPT1", no blank lines, empty areas).
    explicit TFormSetupXPFormat(const QString& path, QWidget* parent = nullptr, const QString& startFrom = {});

    const QString& path() const { return m_path; }

    QComboBox* port = nullptr;
    QSpinBox* blankBefore = nullptr;
    QSpinBox* blankAfter = nullptr;
    QCheckBox* autoCut = nullptr;
    QPlainTextEdit* titleArea = nullptr;
    QPlainTextEdit* dataArea = nullptr;
    QPlainTextEdit* footerArea = nullptr;
    QPlainTextEdit* help = nullptr; ///< the fixed help text
    QPushButton* btSave = nullptr;
    QPushButton* btExit = nullptr;

public slots:
    /// "保存[&S]": writes the file and says "保存成功！".
    void btSaveClick();
    /// "退出[&E]": closes without saving.
    void btExitClick();

private:
    void load(const QString& from);

    QString m_path;
    QString m_printer; ///< `XPPrinter` of the file: no control shows it, a save keeps it
};

/// Opens the designer modally for a design of a receipt format; the print-format windows install it
/// as the designer of receipt formats.
void designReceiptFormat(const FormatDesign& design, const PrintJob* document, QWidget* parent);

} // namespace foundation
