/*
 * Edits the SMS account, the provider type, and a text and a way of sending for both top-up and
 * spending notices. The constructor builds the controls and ends with `FormCreate`, which loads
 * them from the default ini; `done` sends them back through `writeSettings`, so there is no way to
 * leave without storing. In between, the event filter tracks which template had the focus last,
 * and a double-clicked placeholder is inserted there.
 */
#include "members_counter/windows/sms_options_window.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "members_counter/sms/sms_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace members_counter {
namespace {

// Used both to indent the list entries and to strip them again on a double click, so the two
// places cannot drift apart.
const QString kPlaceholderIndent = QStringLiteral("   ");

// The position of an entry is the value that is stored: 0 never sends, 1 sends directly, 2 sends
// after confirmation. Reordering the entries would change the meaning of saved settings, and a
// fourth one would also need the range check in `FormCreate` widened.
QComboBox* sendWayBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems({QStringLiteral("从不发送"), QStringLiteral("直接发送"), QStringLiteral("确认后发送")});
    return box;
}

QPlainTextEdit* templateBox(const char* name, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    // Enter is a line break inside a template, so Tab has to be the key that leaves it.
    box->setTabChangesFocus(true);
    return box;
}

QLineEdit* lineBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

TFormSendSMS_Option::TFormSendSMS_Option(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSendSMS_Option"));
    setWindowTitle(QStringLiteral("短信帐户设置"));

    auto* account = new QGroupBox(this);
    auto* accountForm = new QFormLayout(account);
    m_userId = lineBox("Edit_UserId", account);
    m_userName = lineBox("Edit_UserName", account);
    m_password = lineBox("Edit_Pwd", account);
    m_password->setEchoMode(QLineEdit::Password);
    accountForm->addRow(QStringLiteral("企业ID号："), m_userId);
    accountForm->addRow(QStringLiteral("账号："), m_userName);
    accountForm->addRow(QStringLiteral("密码："), m_password);
    m_providerType = new QButtonGroup(this);
    auto* styles = new QHBoxLayout;
    // The ids 0 and 1 are the provider types as stored, and they also end the object names, as in
    // `RadioButton_Type0`.
    for (const auto& [id, caption] : {std::pair{0, QStringLiteral("A类")}, std::pair{1, QStringLiteral("B类")}}) {
        auto* button = new QRadioButton(caption, account);
        button->setObjectName(QStringLiteral("RadioButton_Type%1").arg(id));
        m_providerType->addButton(button, id);
        styles->addWidget(button);
    }
    accountForm->addRow(styles);

    m_topUpTemplate = templateBox("Memo_Content1", this);
    m_spendTemplate = templateBox("Memo_Content2", this);
    m_topUpWay = sendWayBox("ComboBox_SendWay1", this);
    m_spendWay = sendWayBox("ComboBox_SendWay2", this);
    m_placeholders = new QListWidget(this);
    m_placeholders->setObjectName(QStringLiteral("ListBox_Fields"));
    for (const QString& placeholder : noticePlaceholders())
        m_placeholders->addItem(kPlaceholderIndent + placeholder);
    m_terms = new QPlainTextEdit(this);
    m_terms->setObjectName(QStringLiteral("Memo_Terms"));
    m_terms->setReadOnly(true);
    m_terms->setPlainText(QStringLiteral("计费标准：1.移动手机，短信内容最多280个字，每64个字1条，计费1次。\n"
                                         "          2.电信和联通手机，短信内容最多280个字，每70个字1条，计费1次。"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(account, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("充值短信："), this), 1, 0);
    grid->addWidget(m_topUpWay, 1, 1);
    grid->addWidget(m_topUpTemplate, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("消费短信："), this), 3, 0);
    grid->addWidget(m_spendWay, 3, 1);
    grid->addWidget(m_spendTemplate, 4, 0, 1, 2);
    grid->addWidget(m_placeholders, 0, 2, 5, 1);
    grid->addWidget(m_terms, 5, 0, 1, 3);

    // Focus events are delivered to the template and not to the dialog, hence the filters. Until
    // one of the templates is entered, placeholders go to the top-up text.
    m_topUpTemplate->installEventFilter(this);
    m_spendTemplate->installEventFilter(this);
    m_lastTemplate = m_topUpTemplate;
    connect(m_placeholders, &QListWidget::itemDoubleClicked, this, &TFormSendSMS_Option::ListBox_FieldsDblClick);
    FormCreate();
}

void TFormSendSMS_Option::FormCreate()
{
    const SmsSettings s = SmsSettings::read(foundation::defaultIni());
    m_userId->setText(s.userId);
    m_userName->setText(s.userName);
    m_password->setText(s.password);
    // A stored type other than 1 selects button 0, so a button is checked whatever the ini holds.
    if (QAbstractButton* button = m_providerType->button(s.providerType == 1 ? 1 : 0))
        button->setChecked(true);
    // An empty stored text is shown as the default one, and closing the window then stores that
    // default as the template.
    m_topUpTemplate->setPlainText(s.topUpTemplate.isEmpty() ? defaultTopUpTemplate() : s.topUpTemplate);
    m_spendTemplate->setPlainText(s.spendTemplate.isEmpty() ? defaultSpendTemplate() : s.spendTemplate);
    // A value outside 0 to 2 falls back to 0, never send. Passed on unchecked, a stored 5 would
    // leave the box without a selection, and its index -1 would be written back on closing.
    m_topUpWay->setCurrentIndex(s.topUpWay >= 0 && s.topUpWay <= 2 ? s.topUpWay : 0);
    m_spendWay->setCurrentIndex(s.spendWay >= 0 && s.spendWay <= 2 ? s.spendWay : 0);
}

void TFormSendSMS_Option::ListBox_FieldsDblClick(QListWidgetItem* item)
{
    if (!item || !m_lastTemplate)
        return;
    QString placeholder = item->text();
    // Cuts only the three blanks added for display; the rest of the entry is inserted as it
    // stands.
    if (placeholder.startsWith(kPlaceholderIndent))
        placeholder = placeholder.mid(kPlaceholderIndent.size());
    // Selected text in the template is replaced by the placeholder. The focus then returns there,
    // so typing can go on right behind it.
    m_lastTemplate->insertPlainText(placeholder);
    m_lastTemplate->setFocus();
}

void TFormSendSMS_Option::writeSettings()
{
    SmsSettings s;
    s.userId = m_userId->text();
    s.userName = m_userName->text();
    s.password = m_password->text();
    // `checkedId()` is -1 when no button is checked, which is stored as 0.
    s.providerType = m_providerType->checkedId() == 1 ? 1 : 0;
    s.topUpTemplate = m_topUpTemplate->toPlainText();
    s.spendTemplate = m_spendTemplate->toPlainText();
    s.topUpWay = m_topUpWay->currentIndex();
    s.spendWay = m_spendWay->currentIndex();
    foundation::IniFile& ini = foundation::defaultIni();
    s.write(ini);
    ini.save();
}

// `accept()` and `reject()` both end here, and `QDialog` turns Esc and the close box into
// `reject()`, so this one override catches them. The settings are written before the base call, so
// they are stored by the time `exec` returns to the caller.
void TFormSendSMS_Option::done(int result)
{
    // However the window closes (Esc, the close box), the keys are written back once.
    if (!m_written) {
        m_written = true;
        writeSettings();
    }
    QDialog::done(result);
}

// Only takes note of the focus change; the event goes on to the base class, so the template still
// handles it normally.
bool TFormSendSMS_Option::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_topUpTemplate || watched == m_spendTemplate))
        m_lastTemplate = static_cast<QPlainTextEdit*>(watched);
    return QDialog::eventFilter(watched, event);
}

void TFormSendSMS_Option::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next control; in a template it is a line break.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPlainTextEdit*>(focusWidget())) {
        // Returning without calling `QDialog` keeps Enter from pressing a default button.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace members_counter
