#pragma once
// The product data check window "商品资料检测", opened modally from the product window.

#include <QDialog>

class QPlainTextEdit;
class QPrinter;
class QProgressBar;

namespace foundation {

class TFormCheckError : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCheckError(QWidget* parent = nullptr);

    /// "检验[&J]": runs the check on the current account set and shows its result lines.
    void runCheck();
    /// "打印[&P]": prints the result text, with the window caption as the print job's title.
    void printResult(QPrinter& printer);
    QString resultText() const;

private:
    QPlainTextEdit* m_result;
    QProgressBar* m_progress;
};

} // namespace foundation
