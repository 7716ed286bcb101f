#include "foundation/windows/input_dialog.h"

#include "foundation/core/prompter.h"
#include "foundation/windows/qt_prompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace foundation {

TFormInputQuery::TFormInputQuery(const QString& caption, const QString& prompt, int mode, const QString& text,
                                 QWidget* parent)
    : QDialog(parent), m_prompt(new QLabel(prompt, this)), m_edit(new QLineEdit(text, this)),
      m_ok(new QPushButton(QStringLiteral("确定[&O]"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消[&C]"), this))
{
    setWindowTitle(caption);
    m_prompt->setBuddy(m_edit);
    if (mode == 1) {
        m_edit->setEchoMode(QLineEdit::Password);
        // The mask is "*" whatever the style's own password character.
        m_edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);

    if (mode == 2) {
        // With the stretch before it, OK moves into the place of the hidden Cancel.
        m_cancel->hide();
        setTabOrder(m_ok, m_edit);
        m_ok->setFocus();
    } else {
        setTabOrder(m_edit, m_ok);
        setTabOrder(m_ok, m_cancel);
        m_edit->setFocus();
    }
}

QString TFormInputQuery::text() const
{
    return m_edit->text();
}

bool InputValue(const QString& caption, const QString& prompt, int mode, QString& text)
{
    Prompter& p = prompter();
    std::optional<QString> value;
    // The desktop's input box knows neither the "*" mask nor the mode without Cancel, so the
    // desktop gets our own dialog; any other prompter is asked as it is.
    if (dynamic_cast<QtPrompter*>(&p)) {
        TFormInputQuery dialog(caption, prompt, mode, text, QApplication::activeWindow());
        if (dialog.exec() == QDialog::Accepted)
            value = dialog.text();
    } else {
        value = p.input(caption, prompt, text, mode == 1);
    }
    if (!value)
        return false;
    text = *value;
    return true;
}

} // namespace foundation
