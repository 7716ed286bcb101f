// "短信帐户设置" under the offscreen platform: filled from section `SMS` with the password in the clear
// on screen, placeholders inserted at the caret of the template last used, and every key written back
// (password protected, templates trimmed) however the window closes.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "members_counter/sms/sms_gateway.h"
#include "members_counter/sms/sms_text.h"
#include "members_counter/windows/sms_options_window.h"
#include "tests/support/test_folder.h"
#include "tests/support/widget_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using members_counter::SmsSettings;
using members_counter::TFormSendSMS_Option;

const QString kSection = QStringLiteral("SMS");

// Finds a widget by object name and type together, so a renamed control and one that has changed
// class both fail here with the name in the message. EXPECT is used because GoogleTest's ASSERT
// macros return without a value and do not compile in a function that has a result.
template <typename T> T* child(QWidget& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

class SmsOptionsWindowTest : public testing::Test
{
protected:
    // Reads the raw bytes of Default.ini past the ini reader, so a test can see what is really on
    // disk and not what the reader decodes. A file that cannot be opened gives an empty string, so
    // a check that some text is absent needs a second check that the values were written.
    QString storedFile() const
    {
        QFile file(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    testing_support::TempProgramFolder m_folder;
};

TEST_F(SmsOptionsWindowTest, OpensOnTheStoredAccountWithTheDefaultTemplatesForEmptyOnes)
{
    SmsSettings s;
    s.userId = QStringLiteral("10086");
    s.userName = QStringLiteral("shop");
    s.password = QStringLiteral("Secret&9");
    s.providerType = 1;
    // topUpTemplate is left unset on purpose: one template is stored and the other empty, which
    // shows that the default replaces just the empty one.
    s.spendTemplate = QStringLiteral("消费[消费金额]元");
    // The two ways differ, 2 and 1, so boxes wired to the wrong key would show up below.
    s.topUpWay = 2;
    s.spendWay = 1;
    // The account has to be in the ini before the form is built, since the checks read the widgets
    // straight after construction.
    s.write(foundation::defaultIni());

    TFormSendSMS_Option form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("短信帐户设置"));
    EXPECT_EQ(child<QLineEdit>(form, "Edit_UserId")->text(), QStringLiteral("10086"));
    EXPECT_EQ(child<QLineEdit>(form, "Edit_UserName")->text(), QStringLiteral("shop"));
    QLineEdit* password = child<QLineEdit>(form, "Edit_Pwd");
    EXPECT_EQ(password->text(), QStringLiteral("Secret&9"));
    // QLineEdit::text() returns the real characters whatever the echo mode, so the check above
    // shows the stored password decoded and this one shows it drawn masked.
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QRadioButton>(form, "RadioButton_Type1")->isChecked());
    EXPECT_EQ(child<QPlainTextEdit>(form, "Memo_Content1")->toPlainText(), members_counter::defaultTopUpTemplate());
    EXPECT_EQ(child<QPlainTextEdit>(form, "Memo_Content2")->toPlainText(), QStringLiteral("消费[消费金额]元"));
    QComboBox* topUpWay = child<QComboBox>(form, "ComboBox_SendWay1");
    EXPECT_EQ(testing_support::comboTexts(*topUpWay),
              (QStringList{QStringLiteral("从不发送"), QStringLiteral("直接发送"), QStringLiteral("确认后发送")}));
    EXPECT_EQ(topUpWay->currentIndex(), 2);
    EXPECT_EQ(child<QComboBox>(form, "ComboBox_SendWay2")->currentIndex(), 1);
    QListWidget* placeholders = child<QListWidget>(form, "ListBox_Fields");
    ASSERT_EQ(placeholders->count(), 13);
    // The three leading blanks belong to the list entry alone; the double-click in the next test
    // inserts its placeholder without them.
    EXPECT_EQ(placeholders->item(0)->text(), QStringLiteral("   [会员姓名]"));
    EXPECT_TRUE(child<QPlainTextEdit>(form, "Memo_Terms")->isReadOnly());
}

TEST_F(SmsOptionsWindowTest, APlaceholderGoesToTheCaretOfTheTemplateLastUsedAndEveryKeyIsWrittenOnClose)
{
    TFormSendSMS_Option form;
    form.show();
    QApplication::setActiveWindow(&form);
    // Qt gives keyboard focus to a widget only in the active window, so the focus checks below
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Enter moves on to the next control.
    QLineEdit* userId = child<QLineEdit>(form, "Edit_UserId");
    userId->setFocus();
    QTest::keyClick(userId, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(form, "Edit_UserName"));
    userId->setText(QStringLiteral("20001"));
    child<QLineEdit>(form, "Edit_Pwd")->setText(QStringLiteral("Secret&9"));
    child<QComboBox>(form, "ComboBox_SendWay2")->setCurrentIndex(2);

    QPlainTextEdit* spend = child<QPlainTextEdit>(form, "Memo_Content2");
    // The two blanks at each end are there to be trimmed when the window writes the template back.
    spend->setPlainText(QStringLiteral("  您消费了元  "));
    spend->setFocus();
    QTextCursor caret = spend->textCursor();
    // Position 6 counts the two leading blanks and the four characters 您消费了, so the caret stands
    // just before 元.
    caret.setPosition(6);
    spend->setTextCursor(caret);
    // The list takes the focus when clicked; the template used last still gets the placeholder.
    QListWidget* placeholders = child<QListWidget>(form, "ListBox_Fields");
    placeholders->setFocus();
    // The handler is called directly with the entry, without mouse events; entry 7 is [消费金额].
    form.ListBox_FieldsDblClick(placeholders->item(7));
    EXPECT_EQ(spend->toPlainText(), QStringLiteral("  您消费了[消费金额]元  "));
    EXPECT_EQ(child<QPlainTextEdit>(form, "Memo_Content1")->toPlainText(), members_counter::defaultTopUpTemplate());

    // Esc closes, and writes.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    const SmsSettings stored = SmsSettings::read(foundation::reloadDefaultIni());
    EXPECT_EQ(stored.userId, QStringLiteral("20001"));
    EXPECT_EQ(stored.password, QStringLiteral("Secret&9"));
    // No provider was stored or chosen in this test, so 0 is what an untouched window writes.
    EXPECT_EQ(stored.providerType, 0);
    EXPECT_EQ(stored.spendTemplate, QStringLiteral("您消费了[消费金额]元"));
    EXPECT_EQ(stored.topUpTemplate, members_counter::defaultTopUpTemplate());
    EXPECT_EQ(stored.spendWay, 2);
    EXPECT_EQ(stored.topUpWay, 0);
    const QString file = storedFile();
    // Read together with the password check above: the value comes back whole through SmsSettings
    // while its readable part appears nowhere in the file.
    EXPECT_FALSE(file.contains(QStringLiteral("Secret"))) << file.toStdString();
    EXPECT_TRUE(foundation::defaultIni().readString(kSection, QStringLiteral("Pwd")).startsWith(u"enc"));
}

} // namespace
