/*
 * Fills a text area with the lines that runProductCheck returns for the main connection, and moves
 * a progress bar while the check runs. The text area is the only place the result is kept:
 * printing and resultText both read it back, so they give whatever the last run left there.
 */
#include "foundation/windows/product_check_window.h"

#include "foundation/rules/product_check.h"
#include "foundation/session/data_module.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace foundation {

TFormCheckError::TFormCheckError(QWidget* parent)
    : QDialog(parent), m_result(new QPlainTextEdit(this)), m_progress(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("商品资料检测"));
    m_result->setObjectName(QStringLiteral("result"));
    m_progress->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would show Qt's busy animation.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    auto* check = new QPushButton(QStringLiteral("检验[&J]"), this);
    auto* print = new QPushButton(QStringLiteral("打印[&P]"), this);
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    check->setObjectName(QStringLiteral("check"));
    print->setObjectName(QStringLiteral("print"));
    exit->setObjectName(QStringLiteral("exit"));
    connect(check, &QPushButton::clicked, this, &TFormCheckError::runCheck);
    connect(print, &QPushButton::clicked, this, [this] {
        QPrinter printer;
        printResult(printer);
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(check);
    buttons->addWidget(print);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_result, 1);
    layout->addLayout(buttons);
    resize(640, 480);
}

void TFormCheckError::runCheck()
{
    // Cleared first, so a missing connection or a failed check leaves an empty text and not the
    // lines of an earlier run.
    m_result->clear();
    Database* db = dm().mainConnection();
    if (!db)
        return;
    const Result<QStringList> lines = runProductCheck(*db, [this](int position, int count) {
        // The range comes before the value because the bar ignores a value outside its range. It
        // starts at 1, so position 3 of 5 shows 50 %.
        m_progress->setRange(1, count);
        m_progress->setValue(position);
    });
    if (lines)
        m_result->setPlainText(lines->join(QLatin1Char('\n')));
}

void TFormCheckError::printResult(QPrinter& printer)
{
    printer.setDocName(windowTitle());
    m_result->print(&printer);
}

QString TFormCheckError::resultText() const
{
    return m_result->toPlainText();
}

} // namespace foundation
