// The About dialog, the tips list, the announcement editor and the mini analyser on the
// demonstration account set, driven through their handlers and keys.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/session/program_instance.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/desktop_actions.h"
#include "foundation/windows/help_windows.h"
#include "foundation/windows/main_window.h"
#include "tests/support/demo_account_set.h"
#include "tests/support/scripted_prompter.h"

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using foundation::desktopActions;
using foundation::resetDesktopActions;
using foundation::TFormAbout;
using foundation::TFormFxq;
using foundation::TFormMsg;
using foundation::TFormRjyl;
using Nav = foundation::TFormRjyl::NavigatorButton;

namespace {

// The title expected on the messages of these windows; the prompter is told both title and text.
const QString kCaption = QStringLiteral("提示：");
const QString kTextFilter = QStringLiteral("文本文件 (*.txt)");

class HelpWindowsTest : public testing_support::DemoAccountSetTest
{
protected:
    // Reads the stored announcement and not what a form holds, which is how the tests tell an edit
    // from a save. There is no condition, so it relies on the table's single row.
    QVariant message() { return db().scalar(QStringLiteral("select MSG from GG_XTBL")); }
    // An unknown tip gives an empty text, the same as a tip with an empty answer.
    QString answerOf(const QString& id)
    {
        return db().scalar(QStringLiteral("select ANSWER from GG_RJYL where ID=:id"), {{"id", id}}).toString();
    }
    // The order by ID matters: the tests take the first, second and last entry as the rows the
    // window shows in those places.
    QStringList tipIds()
    {
        QStringList ids;
        QSqlQuery q = db().exec(QStringLiteral("select ID from GG_RJYL order by ID"));
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    }
};

TEST_F(HelpWindowsTest, AboutShowsTheBrandAndOpensItsWebAddress)
{
    // This is a reference into the session's data, so the texts set here are what the dialog
    // finds. They have to be set before the dialog is built.
    foundation::Brand& brand = m_dm.brand();
    brand.productTitle = QStringLiteral("Kestrin进销存");
    brand.editionWord = QStringLiteral("标准版");
    brand.company = QStringLiteral("某某软件公司");
    brand.address = QStringLiteral("某路1号");
    brand.phone = QStringLiteral("010-12345678");
    brand.web = QStringLiteral("www.example.com");
    brand.slogan = QStringLiteral("好用的软件");

    TFormAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于本软件"));
    // The edition follows the product title in square brackets.
    EXPECT_EQ(about.lbTitle->text(), QStringLiteral("Kestrin进销存[标准版]"));
    EXPECT_EQ(about.lbVersion->text(), QStringLiteral("Ver15.0306"));
    EXPECT_EQ(about.lbCompany->text(), brand.company);
    EXPECT_EQ(about.lbAddress->text(), brand.address);
    EXPECT_EQ(about.lbPhone->text(), brand.phone);
    EXPECT_EQ(about.lbSystem->text(), QStringLiteral("    操作系统：Linux(Debian、Ubuntu等)"));
    EXPECT_EQ(about.lbDatabase->text(), QStringLiteral("      数据库：SQLite,PostgreSQL"));
    EXPECT_EQ(about.lbWeb->text(), brand.web);
    EXPECT_EQ(about.lbWeb->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.lbSlogan->text(), brand.slogan);
    EXPECT_EQ(about.btOk->text(), QStringLiteral("确定[&O]"));

    // A click opens the address; a failure to open stays silent (the prompter shows nothing).
    QStringList opened;
    // The handler stands in for the desktop, so no browser starts. It returns false to play the
    // failed opening.
    desktopActions().open = [&opened](const QString& address) {
        opened << address;
        return false;
    };
    QTest::mouseClick(about.lbWeb, Qt::LeftButton);
    // The handler holds a reference to the local list and has to be removed before that list goes
    // out of scope.
    resetDesktopActions();
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://www.example.com")});
}

TEST_F(HelpWindowsTest, AboutTakesTheBrandTextsFromTheSettingsAndLeavesOutEmptyOnes)
{
    // The web address in the last case is a single blank, which must count as empty.
    const struct
    {
        const char* title;
        const char* address;
        const char* phone;
        const char* web;
    } cases[] = {
        {"all given", "某路1号", "010-12345678", "www.example.com"},
        {"address only", "某路1号", "", ""},
        {"none given", "", "", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Every case writes all three keys, so no value of the case before it can remain.
        foundation::IniFile& settings = foundation::defaultIni();
        const QString pub = QStringLiteral("Public");
        settings.writeString(pub, QStringLiteral("BrandAddress"), QString::fromUtf8(c.address));
        settings.writeString(pub, QStringLiteral("BrandPhone"), QString::fromUtf8(c.phone));
        settings.writeString(pub, QStringLiteral("BrandWeb"), QString::fromUtf8(c.web));
        // The settings reach the dialog through the brand, so it is read again before the dialog
        // is built.
        ASSERT_TRUE(foundation::readBrand(m_dm.brand()));

        TFormAbout about;
        // Finds the caption by its text and checks that caption and value are shown or hidden
        // together. The dialog is never opened, so isVisible would be false throughout;
        // isVisibleTo asks whether the label would show if the dialog did. A caption that is not
        // found counts as hidden.
        const auto lineShown = [&about](const char* caption, QLabel* value) {
            bool captionShown = false;
            for (const QLabel* label : about.findChildren<QLabel*>())
                if (label->text() == QString::fromUtf8(caption))
                    captionShown = label->isVisibleTo(&about);
            EXPECT_EQ(value->isVisibleTo(&about), captionShown) << caption;
            return captionShown;
        };
        const struct
        {
            const char* caption;
            QLabel* value;
            const char* text;
        } lines[] = {{"        地址：", about.lbAddress, c.address},
                     {"        电话：", about.lbPhone, c.phone},
                     {"        网站：", about.lbWeb, c.web}};
        for (const auto& line : lines) {
            const QString text = QString::fromUtf8(line.text);
            EXPECT_EQ(lineShown(line.caption, line.value), !text.trimmed().isEmpty()) << line.caption;
            // Both sides are trimmed because the case with a single blank may keep it in the
            // hidden label.
            EXPECT_EQ(line.value->text().trimmed(), text.trimmed());
        }
        // The company has the brand's own default; an empty slogan leaves its line out too.
        EXPECT_TRUE(lineShown("    研发单位：", about.lbCompany));
        EXPECT_FALSE(about.lbSlogan->isVisibleTo(&about));
        EXPECT_TRUE(about.lbSystem->isVisibleTo(&about));
    }
}

TEST_F(HelpWindowsTest, TipsShowQuestionsAndWritePostedRows)
{
    TFormRjyl tips;
    EXPECT_EQ(tips.windowTitle(), QStringLiteral("日积月累"));
    // The delivered tips, questions in the grid and the answer of the current one below it.
    const QStringList delivered = tipIds();
    // An empty list would make first() below invalid. The step to the next tip also needs a second
    // one.
    ASSERT_FALSE(delivered.isEmpty());
    ASSERT_EQ(tips.rows().rowCount(), delivered.size());
    foundation::DataGrid* grid = tips.DBGridEh1;
    EXPECT_EQ(grid->columnTitle(grid->columnOfField(QStringLiteral("ID"))), QStringLiteral("序号"));
    EXPECT_EQ(grid->columnTitle(grid->columnOfField(QStringLiteral("QUESTION"))), QStringLiteral("常见问题"));
    EXPECT_FALSE(grid->isColumnVisible(grid->columnOfField(QStringLiteral("ANSWER"))));
    EXPECT_EQ(tips.DBMemo1->toPlainText(), answerOf(delivered.first()));
    QStringList hints;
    // The hints are compared as one joined text, so both the wording and the button order of this
    // list count.
    for (Nav b : {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Insert, Nav::Delete, Nav::Edit, Nav::Post,
                  Nav::Cancel, Nav::Refresh})
        hints << tips.navigatorButton(b)->toolTip();
    EXPECT_EQ(hints.join(u','), QStringLiteral("首行,上行,下行,尾行,插入,删除,编辑,保存,恢愎,刷新"));

    // An edited answer is written when the row is left.
    tips.DBMemo1->setPlainText(QStringLiteral("新的回答"));
    // Moving on posts the edited row first, without a separate save, and then loads the next
    // answer into the box.
    tips.nbClick(Nav::Next);
    EXPECT_EQ(answerOf(delivered.first()), QStringLiteral("新的回答"));
    EXPECT_EQ(tips.DBMemo1->toPlainText(), answerOf(delivered.at(1)));

    // An inserted row is written when posted; a cancelled edit is not.
    tips.nbClick(Nav::Insert);
    // The row is taken from the grid after the insert, as the new row has become the current one.
    const int row = grid->currentRow();
    tips.rows().setValue(row, QStringLiteral("ID"), QStringLiteral("9001"));
    tips.rows().setValue(row, QStringLiteral("QUESTION"), QStringLiteral("新问题"));
    // The answer is typed into the box and the other two values are set on the rows; one post has
    // to write all three.
    tips.DBMemo1->setPlainText(QStringLiteral("新回答"));
    tips.nbClick(Nav::Post);
    EXPECT_EQ(answerOf(QStringLiteral("9001")), QStringLiteral("新回答"));
    tips.DBMemo1->setPlainText(QStringLiteral("不要的回答"));
    // Cancel returns to the values last posted, in the box as well as in the table.
    tips.nbClick(Nav::Cancel);
    EXPECT_EQ(tips.DBMemo1->toPlainText(), QStringLiteral("新回答"));
    EXPECT_EQ(answerOf(QStringLiteral("9001")), QStringLiteral("新回答"));

    // A value wider than its column is refused with the catalogue's message; the edit stays.
    tips.rows().setValue(grid->currentRow(), QStringLiteral("ID"), QStringLiteral("12345"));
    // The expectation has to be in place before the click, because the message is answered while
    // the handler runs.
    m_prompter.expectMessage(kCaption, QStringLiteral("[序号]的值[12345]超出允许范围！"));
    tips.nbClick(Nav::Post);
    EXPECT_TRUE(tips.rows().hasPendingChanges());
    // Only the tip 9001 was added; the refused change of its ID left the table as it was.
    EXPECT_EQ(tipIds().size(), delivered.size() + 1);
}

TEST_F(HelpWindowsTest, TipsDeleteAsksNothing)
{
    const QStringList before = tipIds();
    // With two tips or more, the check below also shows that the others remain.
    ASSERT_GE(before.size(), 2);
    TFormRjyl tips;
    // Going to the last row first makes it known which tip is deleted, so the expected list is the
    // old one without its last entry.
    tips.nbClick(Nav::Last);
    tips.nbClick(Nav::Delete);
    // The scripted prompter fails on any question; the row is gone from the table at once.
    EXPECT_EQ(tipIds(), before.mid(0, before.size() - 1));
    EXPECT_EQ(tips.rows().rowCount(), before.size() - 1);
}

TEST_F(HelpWindowsTest, AnnouncementSavedOnlyBySave)
{
    // The stored text is set before any form exists. Each block below builds a new form, which
    // loads it afresh and carries no edit over from the block before.
    db().exec(QStringLiteral("update GG_XTBL set MSG=:msg"), {{"msg", QStringLiteral("今天盘点")}});
    {
        // Cleared and closed: nothing written.
        TFormMsg form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("公告信息"));
        EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("今天盘点"));
        form.tbClearClick();
        EXPECT_TRUE(form.DBMemo1->toPlainText().isEmpty());
        form.tbExitClick();
        EXPECT_EQ(message().toString(), QStringLiteral("今天盘点"));
    }
    {
        // Esc drops the edit too.
        TFormMsg form;
        // The form must be shown, or the check that Esc closed it would pass without any effect of
        // the key.
        form.show();
        form.DBMemo1->setPlainText(QStringLiteral("明天休息"));
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(message().toString(), QStringLiteral("今天盘点"));
    }
    {
        TFormMsg form;
        form.DBMemo1->setPlainText(QStringLiteral("明天休息"));
        // A save reports success. The closing blocks above expect no message, so one shown there
        // would fail the test.
        m_prompter.expectMessage(kCaption, QStringLiteral("保存成功！"));
        form.tbSaveClick();
        EXPECT_EQ(message().toString(), QStringLiteral("明天休息"));
    }
    {
        // Cleared and saved: the announcement is empty.
        TFormMsg form;
        form.tbClearClick();
        m_prompter.expectMessage(kCaption, QStringLiteral("保存成功！"));
        form.tbSaveClick();
        // The check accepts a null as well as an empty text as the cleared announcement.
        EXPECT_TRUE(message().toString().isEmpty());
    }
}

TEST_F(HelpWindowsTest, ConsoleRunsOnEnterAndClearsTheFocusedBox)
{
    // This login is not the administrator, which is why the delete statement below is refused.
    m_dm.context().loginName = QStringLiteral("zhang");
    TFormFxq console;
    EXPECT_EQ(console.windowTitle(), QStringLiteral("迷你分析器"));
    // The later steps depend on which box has the focus, so the window is shown before the focus
    // is set.
    console.show();
    console.Memo1->setFocus();
    console.Memo1->setPlainText(QStringLiteral("1+2"));
    QTest::keyClick(console.Memo1, Qt::Key_Return);
    EXPECT_EQ(console.Memo1->toPlainText(), QStringLiteral("1+2")); // Enter ran, it typed no line
    console.Memo1->setPlainText(QStringLiteral("10/4"));
    console.tbJSClick();
    // Results are added to the output with an empty line between them and do not replace each
    // other. The division is not cut to a whole number: 10/4 gives 2.5.
    EXPECT_EQ(console.Memo2->toPlainText(), QStringLiteral("1+2=3\n\n10/4=2.5"));

    console.Memo1->setPlainText(QStringLiteral("delete from GG_LOG"));
    m_prompter.expectMessage(kCaption, QStringLiteral("您不是[系统管理员]，不能执行此项操作！"));
    console.tbJSClick();
    console.Memo1->setPlainText(QStringLiteral("abc"));
    m_prompter.expectMessage(kCaption, QStringLiteral("命令有误！"));
    console.tbJSClick();
    // Confirms that both messages really appeared; an expectation left over would otherwise go
    // unnoticed at this point.
    m_prompter.verifyAllUsed();

    // Delete clears the statement box while it has the focus, else the output box.
    console.Memo2->setFocus();
    console.tbDeleteClick();
    EXPECT_TRUE(console.Memo2->toPlainText().isEmpty());
    EXPECT_EQ(console.Memo1->toPlainText(), QStringLiteral("abc"));
    // The boxes now swap roles: the output holds text and the statement box has the focus, so the
    // text that stays shows which one was cleared.
    console.Memo2->setPlainText(QStringLiteral("kept"));
    console.Memo1->setFocus();
    console.tbDeleteClick();
    EXPECT_TRUE(console.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(console.Memo2->toPlainText(), QStringLiteral("kept"));

    QTest::keyClick(console.Memo1, Qt::Key_Escape);
    EXPECT_FALSE(console.isVisible());
}

TEST_F(HelpWindowsTest, ConsoleSavesAndOpensTextFiles)
{
    TFormFxq console;
    EXPECT_TRUE(console.fileName().isEmpty());
    console.Memo1->setPlainText(QStringLiteral("select * from BM_CK"));
    // The first save chooses the file; the default extension is added.
    m_prompter.expectSaveFile(QStringLiteral("保存为"), kTextFilter, m_folder.filePath(QStringLiteral("query")));
    console.tbSaveClick();
    const QString saved = m_folder.filePath(QStringLiteral("query.txt"));
    EXPECT_EQ(console.fileName(), saved);
    console.Memo1->setPlainText(QStringLiteral("select * from BM_CK order by BM"));
    // The prompter has no expectation left here, so a second dialog would fail the test.
    console.tbSaveClick(); // no dialog: the kept name
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The second save replaces the content: the longer statement stands there alone.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("select * from BM_CK order by BM"));

    TFormFxq other;
    // No file name stands for a cancelled dialog; it leaves the box empty and brings no message.
    m_prompter.expectOpenFile(QStringLiteral("打开"), kTextFilter, std::nullopt);
    other.tbOpenClick();
    EXPECT_TRUE(other.Memo1->toPlainText().isEmpty());
    m_prompter.expectOpenFile(QStringLiteral("打开"), kTextFilter, saved);
    other.tbOpenClick();
    EXPECT_EQ(other.Memo1->toPlainText(), QStringLiteral("select * from BM_CK order by BM"));
    EXPECT_EQ(other.fileName(), saved);
    // The file does not exist, so opening it ends in the error message and the name of the file
    // opened before is kept.
    m_prompter.expectOpenFile(QStringLiteral("打开"), kTextFilter, m_folder.filePath(QStringLiteral("missing.txt")));
    m_prompter.expectMessage(kCaption, QStringLiteral("命令有误！"));
    other.tbOpenClick();
    EXPECT_EQ(other.fileName(), saved);
}

// Opened by the frame, each MDI window has one tab, and its exit button closes and frees it.
TEST_F(HelpWindowsTest, MdiWindowsKeepOneTabAndCloseThroughTheFrame)
{
    // The names registered here are the commands the frame runs below. The registry passes a plain
    // QObject as parent, which is cast because the windows need a widget.
    foundation::windowRegistry().registerWindow(
        QStringLiteral("Help_Rjyl"), foundation::WindowKind::Mdi,
        [](QObject* parent) { return new TFormRjyl(qobject_cast<QWidget*>(parent)); });
    foundation::windowRegistry().registerWindow(
        QStringLiteral("FZ_FXQ"), foundation::WindowKind::Mdi,
        [](QObject* parent) { return new TFormFxq(qobject_cast<QWidget*>(parent)); });
    foundation::TFormMain frame;
    frame.show();
    for (const QString& name : {QStringLiteral("Help_Rjyl"), QStringLiteral("FZ_FXQ")}) {
        SCOPED_TRACE(name.toStdString());
        // The count before opening is also the index of the new tab, as it is added at the end:
        // with 0 tabs before, the new one is tab 0.
        const int tabs = frame.tabStrip()->count();
        frame.runCommand(name);
        QMdiSubWindow* sub = frame.mdiArea()->activeSubWindow();
        // The window is used through this pointer straight away, so the test has to stop if none
        // was opened.
        ASSERT_NE(sub, nullptr);
        // The guarded pointer becomes null when the window is destroyed, so it can still be asked
        // after the close.
        QPointer<QWidget> child = sub->widget();
        EXPECT_EQ(frame.tabStrip()->count(), tabs + 1);
        EXPECT_EQ(frame.tabStrip()->tabText(tabs), child->windowTitle());

        // The two windows have differently named exit handlers, so the type decides which one is
        // called.
        if (auto* tips = qobject_cast<TFormRjyl*>(child.data()))
            tips->BitBtn1Click();
        else
            qobject_cast<TFormFxq*>(child.data())->tbExitClick();
        // No event loop runs in the test, so a deletion put off until later would never happen;
        // this carries it out now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(child.isNull());
        // The tab has to go with its window; a tab left behind would also shift the index used in
        // the next round.
        EXPECT_EQ(frame.tabStrip()->count(), tabs);
    }
}

} // namespace
