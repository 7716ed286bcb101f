// The upgrade, backup and restore windows on the demonstration account set, driven through their
// handlers and the scripted prompter.

#include "administration/account_set_backup.h"
#include "administration/database_upgrade.h"
#include "administration/windows/administration_windows.h"
#include "administration/windows/backup_window.h"
#include "administration/windows/database_upgrade_window.h"
#include "administration/windows/restore_window.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/window_registry.h"
#include "tests/support/demo_account_set.h"
#include "tests/support/scripted_prompter.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>
#include <memory>

using administration::TFormZT_Backup;
using administration::TFormZT_Restore;
using administration::TFormZT_UpdateDB;
using foundation::Answer;

namespace {

// The result messages use this caption with a colon; the questions before deleting and restoring
// have it without, and are written out in the restore test.
const QString kCaption = QStringLiteral("提示：");

class AdministrationWindowsTest : public testing_support::DemoAccountSetTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoAccountSetTest::SetUp());
        // Fixed values stand in for the machine and the day: the computer name is expected in the
        // backup log, and the date becomes 20240207 in the proposed file name.
        m_dm.context().computerName = QStringLiteral("SHOP-01");
        m_dm.context().workingDate = QDate(2024, 2, 7);
    }

    QString backupFolder() const { return m_folder.filePath(QStringLiteral("backup")); }
    // This one name is the probe for the whole data set: a script or a later update changes it,
    // and a restore has to bring it back.
    QString storeName() { return db().scalar(QStringLiteral("select MC from BM_CK where BM='01'")).toString(); }
    // Backups made one right after the other can share a time, so the ID decides between them and
    // keeps the order fixed.
    QStringList ticks()
    {
        QStringList rows;
        QSqlQuery q = db().exec(QStringLiteral("select XZ from GG_LOG_BF order by BF_TIME, ID"));
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
    // The click makes the backup and shows its message before it returns, so the message is
    // scripted first.
    void backUp(TFormZT_Backup& window)
    {
        m_prompter.expectMessage(kCaption, QStringLiteral("数据备份成功！"));
        window.BitBtn1Click();
    }
};

TEST_F(AdministrationWindowsTest, TheMainMenusUpgradeWindowIsLimitedForOperatorsOtherThanAdmin)
{
    // The log-in name is compared without regard to case: ADMIN gets the full window just as admin
    // does.
    const struct
    {
        const char* login;
        bool full;
    } cases[] = {{"admin", true}, {"ADMIN", true}, {"zhang", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        // The name has to be in the context before the window is created.
        m_dm.context().loginName = QString::fromLatin1(c.login);
        std::unique_ptr<TFormZT_UpdateDB> window(TFormZT_UpdateDB::CreateLimited(nullptr));
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("升级数据库(帐套升级)"));
        // The window is not shown in this test, so isVisible() would be false for its buttons in
        // all cases; isHidden() tells whether the button itself was hidden.
        EXPECT_EQ(!window->openButton()->isHidden(), c.full);
        EXPECT_EQ(!window->script()->isReadOnly(), c.full);
        // The limited window still shows the whole built-in script; what it lacks is the open
        // button and the right to edit.
        EXPECT_EQ(window->script()->toPlainText(), administration::DatabaseUpgrade::builtInScript());
    }
}

TEST_F(AdministrationWindowsTest, TheUpgradeWindowRunsTheScriptItShowsOrLoads)
{
    // The demonstration set as an older program left it: without the backup log.
    db().exec(QStringLiteral("drop table GG_LOG_BF"));
    TFormZT_UpdateDB window(db(), nullptr);
    window.show();
    window.move(100, 300);
    // The geometry is taken after showing and moving, as the reference for both checks below.
    const QRect closed = window.geometry();
    EXPECT_TRUE(window.script()->isHidden());
    window.showScript()->setChecked(true);
    EXPECT_FALSE(window.script()->isHidden());
    // The window grows by 235 pixels around its middle. Integer division gives 117, so the top
    // edge rises by 117 and the bottom edge drops by the remaining 118.
    EXPECT_EQ(window.geometry(), closed.adjusted(0, -235 / 2, 0, 235 - 235 / 2));
    window.showScript()->setChecked(false);
    // Closing has to undo exactly that split; with the odd pixel on the wrong side the window
    // would drift at each toggle.
    EXPECT_EQ(window.geometry(), closed);

    const QString file = m_folder.filePath(QStringLiteral("mine.txt"));
    {
        // The inner block ends the life of the QFile, which closes it and flushes the text before
        // the window reads it. It is opened without the text flag, so the line ends go out as
        // written.
        QFile script(file);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("[DB]\r\nupdate BM_CK set MC='升级过的' where BM='01'\r\n");
    }
    m_prompter.expectOpenFile(QStringLiteral("选择升级脚本文件"), QStringLiteral("文本文件 (*.txt)"), file);
    window.tbOpenClick();
    // The file has CR LF line ends, while the text edit gives back plain LF.
    EXPECT_EQ(window.script()->toPlainText(), QStringLiteral("[DB]\nupdate BM_CK set MC='升级过的' where BM='01'\n"));

    m_prompter.expectMessage(kCaption, QStringLiteral("帐套升级成功！"));
    window.tbStartClick();
    EXPECT_EQ(storeName(), QStringLiteral("升级过的"));
    // The loaded script holds just the update of BM_CK, so the log table dropped above is brought
    // back by the upgrade itself, beyond the script shown.
    EXPECT_TRUE(db().hasTable(QStringLiteral("GG_LOG_BF")));
}

TEST_F(AdministrationWindowsTest, TheBackupWindowProposesItsFileAndKeepsItsFolder)
{
    {
        // The block destroys the first window before the stored folder is checked and a second
        // window is opened.
        TFormZT_Backup window;
        EXPECT_EQ(window.fileName()->text(), QStringLiteral("演示帐套(20240207).bak"));
        EXPECT_EQ(window.fileName()->maxLength(), 255);
        EXPECT_TRUE(window.localOption()->isChecked());
        EXPECT_FALSE(window.remoteOption()->isEnabled());
        backUp(window);
        EXPECT_TRUE(QFile::exists(backupFolder() + QStringLiteral("/演示帐套(20240207).bak")));
        EXPECT_EQ(db().scalar(QStringLiteral("select JQH from GG_LOG_BF")).toString(), QStringLiteral("SHOP-01"));

        const QString chosen = m_folder.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(chosen));
        m_prompter.expectFolder(QStringLiteral("选择备份文件存放位置"), chosen);
        window.chooseFolder();
        EXPECT_EQ(window.folder()->text(), chosen);
        // The window is left by rejecting it, and the chosen folder must be kept all the same.
        window.reject();
    }
    // The settings are loaded again so that the check reads what was stored, not values held from
    // before.
    foundation::reloadDefaultIni();
    EXPECT_EQ(foundation::defaultIni().readString(QStringLiteral("Backup"), QStringLiteral("BackupPath")),
              m_folder.filePath(QStringLiteral("elsewhere")));
    TFormZT_Backup again;
    EXPECT_EQ(again.folder()->text(), m_folder.filePath(QStringLiteral("elsewhere")));
}

TEST_F(AdministrationWindowsTest, TheRestoreWindowTicksDeletesAndRestores)
{
    const QString original = storeName();
    {
        TFormZT_Backup backup;
        backUp(backup);
        // The date in the proposed name would be the same for both backups; another name keeps the
        // second file apart from the first.
        backup.fileName()->setText(QStringLiteral("second.bak"));
        backUp(backup);
    }
    // The rows are ticked behind the window's back, so the F found afterwards can come just from
    // opening it.
    db().exec(QStringLiteral("update GG_LOG_BF set XZ='T'"));
    TFormZT_Restore window;
    // Every row starts unticked.
    ASSERT_EQ(window.rows().size(), 2);
    EXPECT_EQ(ticks(), (QStringList{QStringLiteral("F"), QStringLiteral("F")}));
    EXPECT_EQ(window.grid()->model()->headerData(TFormZT_Restore::TimeColumn, Qt::Horizontal),
              QStringLiteral("备份时间"));

    // A tick is written at once and puts the row's file into the file box.
    QAbstractItemModel* model = window.grid()->model();
    // Row 1 is the later backup, second.bak, in the same order as ticks() reads the rows.
    ASSERT_TRUE(model->setData(model->index(1, TFormZT_Restore::TickColumn), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ticks(), (QStringList{QStringLiteral("F"), QStringLiteral("T")}));
    EXPECT_EQ(window.file()->text(), backupFolder() + QStringLiteral("/second.bak"));
    window.Choice(true);
    EXPECT_EQ(ticks(), (QStringList{QStringLiteral("T"), QStringLiteral("T")}));
    // All ticks are cleared before one is set, because the delete goes by the ticks and would
    // otherwise take both backups.
    window.Choice(false);
    window.tickRow(1, true);

    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("您确信要删除吗?"), Answer::Yes);
    window.BitBtn5Click();
    ASSERT_EQ(window.rows().size(), 1);
    // Deleting removes the backup file from the folder as well as the row from the list.
    EXPECT_FALSE(QFile::exists(backupFolder() + QStringLiteral("/second.bak")));

    // The name is changed after the backup was made, so that the restore has something to bring
    // back.
    db().exec(QStringLiteral("update BM_CK set MC='改过的' where BM='01'"));
    // Choosing a row fills the file box, and the restore works from that without a tick.
    window.chooseRow(0);
    const QString first = backupFolder() + QStringLiteral("/演示帐套(20240207).bak");
    EXPECT_EQ(window.file()->text(), first);
    // The question names the database about to be overwritten, so the expected text is built from
    // the connection's own parameters.
    m_prompter.expectQuestion(QStringLiteral("提示"),
                              QStringLiteral("执行恢复后，当前数据库[") + db().params().database +
                                  QStringLiteral("]的数据将被删除！\n\n您确信要恢复吗?"),
                              Answer::Yes);
    m_prompter.expectMessage(kCaption, QStringLiteral("数据恢复成功！"));
    window.BitBtn1Click();
    EXPECT_EQ(storeName(), original);
    // The backup was made before its own log row was written.
    EXPECT_TRUE(window.rows().isEmpty());

    m_prompter.expectOpenFile(QStringLiteral("选择备份文件"), QStringLiteral("备份文件 (*.bak)"), first);
    // The box is emptied so that the path checked below can come just from the file dialog.
    window.file()->clear();
    window.browse();
    EXPECT_EQ(window.file()->text(), first);
}

TEST_F(AdministrationWindowsTest, TheCommandsOpenTheirWindows)
{
    administration::registerAdministrationWindows();
    for (const char* command : {"XT_UpdateDB", "XT_Backup", "XT_Restore"}) {
        SCOPED_TRACE(command);
        const foundation::WindowRegistration* registration =
            foundation::windowRegistry().find(QString::fromLatin1(command));
        ASSERT_NE(registration, nullptr);
        EXPECT_EQ(registration->kind, foundation::WindowKind::Modal);
        // The window is made without a parent, so the pointer here is its sole owner and deletes
        // it.
        std::unique_ptr<QObject> made(registration->factory(nullptr));
        // The commands are registered as modal, so what the factory makes is expected to be a
        // dialog.
        EXPECT_NE(qobject_cast<QDialog*>(made.get()), nullptr);
    }
}

} // namespace
