/*
 * Drives the receipt format designer through its public controls and checks the result by reading
 * the format file again from disk. Each test writes or names a file in a temporary directory,
 * builds the designer on it, edits the fields and calls the save or exit handler directly. The
 * success message has to be scripted before each save, as it is answered by the prompter and not
 * by a user. The data module is installed for the whole life of the fixture.
 */
#include "foundation/core/ini_file.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/receipt_designer.h"
#include "tests/support/scripted_prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace foundation;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

class ReceiptDesignerTest : public ::testing::Test
{
protected:
    ReceiptDesignerTest() : m_installed(m_prompter) { setDataModule(&m_dm); }
    // Runs before the members are destroyed, so the global pointer is cleared while m_dm still
    // exists.
    ~ReceiptDesignerTest() override { setDataModule(nullptr); }

    QString writeFormat(const QString& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("小票.qtf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // Loads into a new object, so the checks see what is on disk and not what the designer holds
    // in memory.
    static IniFile reread(const QString& path)
    {
        IniFile file;
        EXPECT_TRUE(file.load(path));
        return file;
    }

    QTemporaryDir m_dir;
    DataModule m_dm;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_installed;
};

TEST_F(ReceiptDesignerTest, LoadsTheFileAndSavesItBackKeepingThePrinter)
{
    // Old is a key the designer does not know, and D5 is a leftover line far beyond D0; both are
    // there to show what a save drops. There is no Footer section, which must load as an empty
    // area.
    const QString path = writeFormat(QStringLiteral("[Public]\nXPPort=驱动\nXPPrinter=Receipt\nKH_BT=2\nKH_BW=1\n"
                                                    "QZ_Auto=1\nOld=x\n"
                                                    "[Title]\nCount=1\nT0=欢迎光临\n"
                                                    "[Data]\nCount=6\nD0=[spmc,10][sl,6]\nD5=stale\n"));
    TFormSetupXPFormat designer(path);
    EXPECT_EQ(designer.windowTitle(), QStringLiteral("小票打印格式设计 - ") + path);
    EXPECT_EQ(designer.port->currentText(), QStringLiteral("驱动"));
    EXPECT_EQ(designer.blankBefore->value(), 2);
    EXPECT_EQ(designer.blankAfter->value(), 1);
    EXPECT_TRUE(designer.autoCut->isChecked());
    EXPECT_EQ(designer.titleArea->toPlainText(), QStringLiteral("欢迎光临"));
    EXPECT_TRUE(designer.footerArea->toPlainText().isEmpty());

    // Three lines and a final line break: the save must count 3 and not add an empty fourth line.
    designer.titleArea->setPlainText(QStringLiteral("欢迎光临\n单号:[id]\n[now]\n"));
    designer.dataArea->setPlainText(QStringLiteral("[spmc,10][je,8]"));
    designer.autoCut->setChecked(false);
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    designer.btSaveClick();
    m_prompter.verifyAllUsed();

    const IniFile saved = reread(path);
    // Compares the complete key list with its order. Old is gone, while XPPrinter is carried over
    // although the test never sets it.
    EXPECT_EQ(saved.keys(QStringLiteral("Public")),
              (QStringList{QStringLiteral("XPPort"), QStringLiteral("XPPrinter"), QStringLiteral("KH_BT"),
                           QStringLiteral("KH_BW"), QStringLiteral("QZ_Auto")}));
    EXPECT_EQ(saved.readString(QStringLiteral("Public"), QStringLiteral("XPPrinter")), QStringLiteral("Receipt"));
    EXPECT_EQ(saved.readString(QStringLiteral("Public"), QStringLiteral("QZ_Auto")), QStringLiteral("0"));
    EXPECT_EQ(saved.keys(QStringLiteral("Title")),
              (QStringList{QStringLiteral("Count"), QStringLiteral("T0"), QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_EQ(saved.readInt(QStringLiteral("Title"), QStringLiteral("Count")), 3);
    EXPECT_EQ(saved.readString(QStringLiteral("Title"), QStringLiteral("T1")), QStringLiteral("单号:[id]"));
    // D5 has disappeared: the section is written anew, so lines from a longer earlier format
    // cannot linger.
    EXPECT_EQ(saved.keys(QStringLiteral("Data")), (QStringList{QStringLiteral("Count"), QStringLiteral("D0")}));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(saved.readInt(QStringLiteral("Footer"), QStringLiteral("Count"), -1), 0);
}

TEST_F(ReceiptDesignerTest, TemplateLinesKeepTheirBlanksThroughSaveAndReopen)
{
    const QString path = m_dir.filePath(QStringLiteral("居中.qtf"));
    // The blanks at both ends place the text on the receipt, so they must survive the ini file,
    // where values are often trimmed.
    const QString title = QStringLiteral("    示例商贸 销售小票\n单号:[id]  \n");
    const QString footer = QStringLiteral("  谢谢惠顾  ");
    {
        TFormSetupXPFormat designer(path);
        designer.titleArea->setPlainText(title);
        designer.footerArea->setPlainText(footer);
        m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
        designer.btSaveClick();
    }
    EXPECT_EQ(reread(path).readString(QStringLiteral("Title"), QStringLiteral("T0")),
              QStringLiteral("    示例商贸 销售小票"));
    TFormSetupXPFormat reopened(path);
    // The final line break is not kept as a line of its own, so it is added back before comparing
    // with the original text.
    EXPECT_EQ(reopened.titleArea->toPlainText() + u'\n', title);
    EXPECT_EQ(reopened.footerArea->toPlainText(), footer);
}

TEST_F(ReceiptDesignerTest, ADesignStartedFromADeliveredFormatSavesToItsOwnFile)
{
    const QString delivered =
        writeFormat(QStringLiteral("[Public]\nXPPort=驱动\nKH_BW=3\n[Title]\nCount=1\nT0=  销售小票\n"));
    const QString own = m_dir.filePath(QStringLiteral("自定义打印格式/销售出库单/小票.qtf"));
    // The third argument is only the source of the starting content; the title and the save use
    // the first path. Nothing in the test creates the folders of that path, so the save has to.
    TFormSetupXPFormat designer(own, nullptr, delivered);
    EXPECT_EQ(designer.windowTitle(), QStringLiteral("小票打印格式设计 - ") + own);
    EXPECT_EQ(designer.port->currentText(), QStringLiteral("驱动"));
    EXPECT_EQ(designer.titleArea->toPlainText(), QStringLiteral("  销售小票"));
    designer.blankAfter->setValue(5);
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    designer.btSaveClick();
    EXPECT_EQ(reread(own).readInt(QStringLiteral("Public"), QStringLiteral("KH_BW")), 5);
    EXPECT_EQ(reread(own).readString(QStringLiteral("Title"), QStringLiteral("T0")), QStringLiteral("  销售小票"));
    // The delivered format still has its 3, so the changed 5 went to the new file alone.
    EXPECT_EQ(reread(delivered).readInt(QStringLiteral("Public"), QStringLiteral("KH_BW")), 3);
}

TEST_F(ReceiptDesignerTest, ANewFileShowsTheDefaults)
{
    const QString path = m_dir.filePath(QStringLiteral("new.qtf"));
    TFormSetupXPFormat designer(path);
    EXPECT_EQ(designer.port->currentText(), QStringLiteral("LPT1"));
    EXPECT_EQ(designer.blankBefore->value(), 0);
    EXPECT_EQ(designer.blankAfter->value(), 0);
    EXPECT_FALSE(designer.autoCut->isChecked());
    EXPECT_EQ(designer.port->count(), 4);

    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    designer.btSaveClick();
    const IniFile saved = reread(path);
    EXPECT_EQ(saved.readString(QStringLiteral("Public"), QStringLiteral("XPPort")), QStringLiteral("LPT1"));
    // Without a printer in the file, none is invented on saving.
    EXPECT_FALSE(saved.hasKey(QStringLiteral("Public"), QStringLiteral("XPPrinter")));
    EXPECT_EQ(saved.readInt(QStringLiteral("Title"), QStringLiteral("Count"), -1), 0);
}

TEST_F(ReceiptDesignerTest, ExitClosesWithoutSaving)
{
    const QString text = QStringLiteral("[Public]\nXPPort=LPT2\n");
    const QString path = writeFormat(text);
    TFormSetupXPFormat designer(path);
    // Shown first, because a window that was never visible would pass the check below without
    // being closed.
    designer.show();
    designer.port->setCurrentText(QStringLiteral("LPT3"));
    designer.btExitClick();
    EXPECT_FALSE(designer.isVisible());
    EXPECT_EQ(designer.result(), QDialog::Rejected);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole text is compared, so even a rewrite with the same settings in another layout would
    // fail.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

} // namespace
