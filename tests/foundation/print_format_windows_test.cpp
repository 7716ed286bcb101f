// The print-format windows driven through their handlers: the dialog of one kind for operators
// (PrintFormat.ini) and the administrator (the global row), its design command, the "格式" command's
// refusal, and the two windows of the global formats with their save and close questions.

#include "foundation/core/ini_file.h"
#include "foundation/print/report_format.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/print_format_windows.h"
#include "foundation/windows/report_designer.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/demo_account_set.h"
#include "tests/support/pdf_text.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::FormatEngine;
using foundation::FormatKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// The bytes in the XSD row's FileData. A save that finds no file for XSD has to leave exactly
// these in place, so the global window test compares against them afterwards.
const QByteArray kStored = QByteArrayLiteral("{\"bands\":\"stored\"}");
// Compared as text, both in the window's last column and in the row after a save, so neither may
// reformat a date it did not set.
const QString kAdded = QStringLiteral("2015-03-06 10:00:00");
// The chooser filter the document windows must pass, character for character; Qt separates the
// entries with two semicolons.
const QString kDocumentFilter = QStringLiteral("打印格式文件 (*.frf);;打印格式文件 (*.rmf);;小票打印格式文件 (*.qtf)");

// The three logins the windows tell apart. The first two differ in the PrintFormatDJ value of the
// operator's BM_YG row, the third in the login name.
enum class Who { PerComputer, Global, Administrator };

struct Designed
{
    QString path; ///< the file the designer opened; empty for a new format
    QString savePath;
    FormatEngine engine;
    // Holds whether a print job was passed and not its pointer, because the job belongs to the
    // caller and need not outlive the call.
    bool withDocument;
};

// Fixture for the window tests: an SQLite catalogue with known rows, a program folder under the
// test folder, scripted answers to the prompts, and recording designers for both engines. Tests
// drive the windows through their handlers and then read the database, PrintFormat.ini or the
// files.
class PrintFormatWindowsTest : public ::testing::Test, protected testing_support::CatalogueTables
{
protected:
    void SetUp() override
    {
        // Without the tables there is nothing to insert into, so the setup ends here and registers
        // no designers.
        if (!setUpTables(foundation::DbKind::SQLite, {"GG_PZ", "GG_BB", "BM_YG"}))
            return;
        // Operator 01 carries 1 and works with this computer's own formats; operator 02 carries 2
        // and works with the global ones.
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,PrintFormatDJ,PrintFormatBB) values "
                                 "('01','甲','1','1'),('02','乙','2','2')"));
        // The values are bound by name, so one statement serves three rows that leave different
        // columns null.
        const QString insert =
            QStringLiteral("insert into GG_PZ (ID,ShortName,FullName,Attribute,FileName,FileData,AllCopies,AllRows,"
                           "Preview,AddDate,IsPrint) values (:id,:code,:name,:attr,:file,:data,:copies,:rows,:preview,"
                           ":added,:listed)");
        // An invalid QVariant is bound as SQL NULL, which is how a column without a value is
        // written below.
        const QVariant none;
        // The fullest row: 2 copies and 10 lines make the dialog offer both settings, and it has a
        // stored layout with its date.
        db().exec(insert, {{"id", 1},
                           {"code", QStringLiteral("XSD")},
                           {"name", QStringLiteral("销售出库单")},
                           {"attr", QStringLiteral("－后台")},
                           {"file", QStringLiteral("XSD.frf")},
                           {"data", kStored},
                           {"copies", 2},
                           {"rows", 10},
                           {"preview", QStringLiteral("T")},
                           {"added", kAdded},
                           {"listed", QStringLiteral("T")}});
        // Null copies: the dialog must hide that setting and show 1. There is no stored layout or
        // date either, so a save that stores a file is easy to see.
        db().exec(insert, {{"id", 2},
                           {"code", QStringLiteral("RKD")},
                           {"name", QStringLiteral("采购入库单")},
                           {"attr", QStringLiteral("－后台")},
                           {"file", QStringLiteral("RKD.frf")},
                           {"data", none},
                           {"copies", none},
                           {"rows", 8},
                           {"preview", QStringLiteral("F")},
                           {"added", none},
                           {"listed", QStringLiteral("T")}});
        // 0 lines and 1 copy, so the dialog offers neither setting. IsPrint is F, which keeps the
        // kind out of the global window's list.
        db().exec(insert, {{"id", 3},
                           {"code", QStringLiteral("ZZD")},
                           {"name", QStringLiteral("组装单")},
                           {"attr", none},
                           {"file", QStringLiteral("ZZD.frf")},
                           {"data", none},
                           {"copies", 1},
                           {"rows", 0},
                           {"preview", QStringLiteral("F")},
                           {"added", none},
                           {"listed", QStringLiteral("F")}});
        // Row 0 and row 1 of the report window. The second has a .qtf name, which the design test
        // uses to show that reports ignore the extension when choosing the engine.
        db().exec(QStringLiteral("insert into GG_BB (ID,ShortName,FullName,FileName,Preview) values "
                                 "(1,'CG001','采购汇总表','CG001.frf','F'),(2,'XS104','销售排行榜','XS104.qtf','T')"));
        login(Who::PerComputer);

        // Builds the designer for one engine. The engine it was registered under is captured, so
        // each call can be checked against the engine that the design itself names.
        const auto record = [this](FormatEngine engine) {
            return
                [this, engine](const foundation::FormatDesign& design, const foundation::PrintJob* document, QWidget*) {
                    EXPECT_EQ(design.engine, engine);
                    m_designed.append({design.openPath, design.savePath, engine, document != nullptr});
                };
        };
        // These registrations live outside the fixture and their lambdas hold this, so TearDown
        // has to remove them before the fixture is destroyed.
        foundation::setFormatDesigner(FormatEngine::Report, record(FormatEngine::Report));
        foundation::setFormatDesigner(FormatEngine::Receipt, record(FormatEngine::Receipt));
    }

    void TearDown() override
    {
        // Empty functions replace the recorders, which would otherwise point to a destroyed
        // fixture when the next test runs.
        foundation::setFormatDesigner(FormatEngine::Report, {});
        foundation::setFormatDesigner(FormatEngine::Receipt, {});
        tearDownTables();
    }

    // Changes the session in place, so a test may switch operators between two windows. Global and
    // Administrator share operator code 02 and so the same BM_YG row; the login name admin alone
    // sets the administrator apart, while the others become user01 and user02.
    void login(Who who)
    {
        auto& c = m_module.context();
        c.operatorCode = who == Who::PerComputer ? QStringLiteral("01") : QStringLiteral("02");
        c.loginName = who == Who::Administrator ? QStringLiteral("admin") : QStringLiteral("user") + c.operatorCode;
    }

    // Only builds the path below the test folder; nothing is created, so tests also use it for
    // files that must be missing.
    QString programFile(const QString& relative) const { return m_folder.filePath(relative); }

    QString writeFile(const QString& relative, const QByteArray& data)
    {
        const QString path = programFile(relative);
        // QFile does not create folders, so the whole chain of parents has to exist before the
        // file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        // The QFile is closed as it goes out of scope here, which flushes the data before the
        // caller hands the path to a window.
        return path;
    }

    // An empty result stands for an empty file as well as for one that cannot be opened.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads the file from disk on each call, so a test sees what a window really saved. The result
    // is a separate copy: changes to it reach the disk only through its save().
    foundation::IniFile ini() const
    {
        foundation::IniFile file;
        file.load(programFile(QStringLiteral("PrintFormat.ini")));
        return file;
    }

    QVariant column(const char* table, const char* code, const char* field)
    {
        // Table and field names cannot be bound as parameters, so they are put into the text; the
        // code is bound.
        return db().scalar(
            QStringLiteral("select %1 from %2 where ShortName=:code").arg(QLatin1String(field), QLatin1String(table)),
            {{"code", QLatin1String(code)}});
    }

    // Must stay above m_scope, which takes a reference to it: members are built in this order and
    // destroyed in reverse, so the scope ends while the prompter still exists.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
    QList<Designed> m_designed;
};

/// Triggers the action from a running event loop, as a click does.
void clickInEventLoop(QAction* action)
{
    // The zero timer cannot fire before exec() runs, so the trigger happens inside this loop.
    // quit() comes after the trigger has returned, together with any event loop that the action
    // itself ran.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop, action] {
        action->trigger();
        loop.quit();
    });
    loop.exec();
}

// One dialog to open and what it must show; rows and copies say whether the label and spin box of
// that setting are offered.
struct DialogCase
{
    FormatKind kind;
    const char* code;
    Who who;
    const char* caption;
    const char* root;
    bool rows;
    bool copies;
    // Checked even where the spin box is hidden: a null AllCopies must read as 1.
    int copiesShown;
};

TEST_F(PrintFormatWindowsTest, DialogShowsTheKindsModeRootAndTheLinesAndCopiesItOffers)
{
    // The copies appear for XSD with 2, but not for RKD with null or ZZD with 1. The lines appear
    // for 10 and 8, but not for 0. The administrator's title names the global mode, yet the root
    // path is still the custom folder.
    const DialogCase cases[] = {
        {FormatKind::Document, "XSD", Who::PerComputer, "<<销售出库单>>打印格式设置 ( 自定义打印格式 )",
         "PrintFormatDJ/自定义打印格式/销售出库单/", true, true, 2},
        {FormatKind::Document, "RKD", Who::Administrator, "<<采购入库单>>打印格式设置 ( 全局打印格式 )",
         "PrintFormatDJ/自定义打印格式/采购入库单/", true, false, 1},
        {FormatKind::Document, "ZZD", Who::PerComputer, "<<组装单>>打印格式设置 ( 自定义打印格式 )",
         "PrintFormatDJ/自定义打印格式/组装单/", false, false, 1},
        {FormatKind::Report, "CG001", Who::PerComputer, "<<采购汇总表>>打印格式设置 ( 自定义打印格式 )",
         "PrintFormatBB/自定义打印格式/采购汇总表/", false, false, 1},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Logged in before the dialog is built, because the caption depends on the operator's
        // mode.
        login(c.who);
        foundation::TFormPrintFormat_ALL dialog(c.kind, QLatin1String(c.code));
        ASSERT_TRUE(dialog.loadFormat());
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dialog.Label_Path->text(), programFile(QString::fromUtf8(c.root)));
        // isHidden() and not isVisible(): the dialog is never shown, so isVisible() would be false
        // for every child, while isHidden() is true only for those hidden explicitly.
        EXPECT_EQ(!dialog.Label_Rows->isHidden(), c.rows);
        EXPECT_EQ(!dialog.SpinEdit_Rows->isHidden(), c.rows);
        EXPECT_EQ(!dialog.Label_Copies->isHidden(), c.copies);
        EXPECT_EQ(!dialog.SpinEdit_Copies->isHidden(), c.copies);
        EXPECT_EQ(dialog.SpinEdit_Copies->value(), c.copiesShown);
    }
}

TEST_F(PrintFormatWindowsTest, OperatorClosingTheDialogSavesThisComputersSettings)
{
    // The file is not created; choosing and saving a name does not depend on its existence here.
    const QString chosen = programFile(QStringLiteral("elsewhere/mine.qtf"));
    {
        foundation::TFormPrintFormat_ALL dialog(FormatKind::Document, QStringLiteral("XSD"));
        ASSERT_TRUE(dialog.loadFormat());
        EXPECT_EQ(dialog.Edit_FileName->text(), QStringLiteral("XSD.frf"));
        EXPECT_TRUE(dialog.CheckBox_Preview->isChecked());
        EXPECT_EQ(dialog.SpinEdit_Rows->value(), 10);
        m_prompter.expectOpenFile(QStringLiteral("选择“销售出库单”打印格式文件"), kDocumentFilter, chosen);
        dialog.browseClicked();
        // The chosen file lies outside the kind's root path, so the edit keeps its full path and
        // not just the name.
        EXPECT_EQ(dialog.Edit_FileName->text(), chosen);
        dialog.CheckBox_Preview->setChecked(false);
        dialog.SpinEdit_Rows->setValue(30);
        dialog.SpinEdit_Copies->setValue(3);
        // The exit handler is what saves; the checks below read the file only after both dialogs
        // have gone through it.
        dialog.exitClicked();
    }
    {
        foundation::TFormPrintFormat_ALL dialog(FormatKind::Document, QStringLiteral("RKD"));
        ASSERT_TRUE(dialog.loadFormat());
        dialog.SpinEdit_Rows->setValue(25);
        // The copies are not offered for RKD, so even a changed value in the hidden spin box must
        // not reach the file.
        dialog.SpinEdit_Copies->setValue(9);
        dialog.exitClicked();
    }
    const foundation::IniFile settings = ini();
    EXPECT_EQ(settings.readString(QStringLiteral("XSD"), QStringLiteral("FileName")), chosen);
    EXPECT_EQ(settings.readString(QStringLiteral("XSD"), QStringLiteral("Preview")), QStringLiteral("0"));
    EXPECT_EQ(settings.readInt(QStringLiteral("XSD"), QStringLiteral("AllRows")), 30);
    EXPECT_EQ(settings.readInt(QStringLiteral("XSD"), QStringLiteral("AllCopies")), 3);
    EXPECT_EQ(settings.readInt(QStringLiteral("RKD"), QStringLiteral("AllRows")), 25);
    // The 9 set above is dropped: no key is written for a setting that was not offered.
    EXPECT_FALSE(settings.hasKey(QStringLiteral("RKD"), QStringLiteral("AllCopies")));
    // An operator's settings stay on this computer; the shared row keeps its file name and its 10
    // lines.
    EXPECT_EQ(column("GG_PZ", "XSD", "FileName").toString(), QStringLiteral("XSD.frf"));
    EXPECT_EQ(column("GG_PZ", "XSD", "AllRows").toInt(), 10);
}

TEST_F(PrintFormatWindowsTest, AdministratorClosingTheDialogStoresTheFormatThatEveryComputerThenRenews)
{
    // An operator's cached copy from before.
    const QString cache = writeFile(QStringLiteral("PrintFormatDJ/全局打印格式/销售出库单打印格式－后台.frf"), "old");
    const QString designed =
        writeFile(QStringLiteral("PrintFormatDJ/自定义打印格式/销售出库单/新格式.frf"), "new layout");
    // The ini now says 44 lines and the row says 10, so the value shown below tells which one the
    // dialog read.
    foundation::IniFile settings = ini();
    settings.writeInt(QStringLiteral("XSD"), QStringLiteral("AllRows"), 44);
    ASSERT_TRUE(settings.save());

    login(Who::Administrator);
    {
        foundation::TFormPrintFormat_ALL dialog(FormatKind::Document, QStringLiteral("XSD"));
        ASSERT_TRUE(dialog.loadFormat());
        // The ini value goes before the row's 10, for the administrator too.
        EXPECT_EQ(dialog.SpinEdit_Rows->value(), 44);
        // A bare name is looked up in the kind's custom folder, where the new layout was written
        // above.
        dialog.Edit_FileName->setText(QStringLiteral("新格式.frf"));
        dialog.SpinEdit_Rows->setValue(20);
        dialog.exitClicked();
    }
    EXPECT_EQ(column("GG_PZ", "XSD", "FileName").toString(), QStringLiteral("新格式.frf"));
    EXPECT_EQ(column("GG_PZ", "XSD", "AllRows").toInt(), 20);
    EXPECT_EQ(column("GG_PZ", "XSD", "FileData").toByteArray(), QByteArray("new layout"));
    // The row carried an older date before; storing a layout has to leave a valid date, against
    // which cached copies are judged.
    const QDateTime added = foundation::toDateTime(column("GG_PZ", "XSD", "AddDate"));
    ASSERT_TRUE(added.isValid());

    QFile copy(cache);
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    // The cached file was written moments ago, so its time could be too close to the stored date
    // to decide anything. Set an hour before AddDate, it is clearly older and has to be renewed.
    // setFileTime() needs the file open.
    ASSERT_TRUE(copy.setFileTime(added.addSecs(-3600), QFileDevice::FileModificationTime));
    copy.close();
    login(Who::Global);
    // The path stays the same and the content changes from the old bytes to the new layout, so the
    // copy was replaced and not merely found.
    EXPECT_EQ(foundation::LoadDocumentFormat(QStringLiteral("XSD")).path, cache);
    EXPECT_EQ(contents(cache), contents(designed));
}

// One press of the design button: the name in the edit, the files and answer it meets, and the
// designer call that must follow.
struct DesignCase
{
    const char* code;
    const char* fileName;
    const char* existing;          ///< created in the root path, or nullptr
    std::optional<Answer> offered; ///< the answer to the offer of the kind's delivered format
    // nullopt where no designer may be called at all.
    std::optional<FormatEngine> engine;
    const char* opens; ///< "custom", "delivered/<file>", or "" for a new format
};

TEST_F(PrintFormatWindowsTest, DesignOpensTheFileInItsEnginesDesignerOrStartsANewOne)
{
    // Delivered formats lie in PrintFormatDJ under the kind's full name, beside the custom folder,
    // and are named by code: XSD has both a .frf and a .qtf there. The first row has an empty
    // name, which must do nothing and ask nothing.
    const DesignCase cases[] = {
        {"XSD", "", nullptr, std::nullopt, std::nullopt, ""},
        {"XSD", "单据.frf", "单据.frf", std::nullopt, FormatEngine::Report, "custom"},
        {"XSD", "小票.qtf", "小票.qtf", std::nullopt, FormatEngine::Receipt, "custom"},
        // The delivered format of the name, designed into the custom folder.
        {"XSD", "XSD.frf", nullptr, std::nullopt, FormatEngine::Report, "delivered/XSD.frf"},
        // A missing file starts from the delivered format of its engine, or empty.
        {"XSD", "缺失.frf", nullptr, Answer::Yes, FormatEngine::Report, "delivered/XSD.frf"},
        {"XSD", "缺失.frf", nullptr, Answer::No, FormatEngine::Report, ""},
        {"XSD", "新小票.qtf", nullptr, Answer::Yes, FormatEngine::Receipt, "delivered/XSD.qtf"},
        {"ZZD", "组装小票.qtf", nullptr, std::nullopt, FormatEngine::Receipt, ""},
        // A name that would leave its folder is no file of the kind.
        {"XSD", "../../外面.frf", nullptr, std::nullopt, std::nullopt, ""},
    };
    // Files written for one row stay for the later ones, so a name meant to be missing must not
    // appear as an existing file in an earlier row.
    for (const DesignCase& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.fileName);
        // The recorders append, so the calls of the previous case have to go before the count is
        // checked.
        m_designed.clear();
        foundation::TFormPrintFormat_ALL dialog(FormatKind::Document, QLatin1String(c.code));
        ASSERT_TRUE(dialog.loadFormat());
        const QString kindName = dialog.setup().fullName();
        const QString root = QStringLiteral("PrintFormatDJ/自定义打印格式/") + kindName + u'/';
        const QString name = QString::fromUtf8(c.fileName);
        const QString opens = QString::fromUtf8(c.opens);
        if (c.existing)
            writeFile(root + QString::fromUtf8(c.existing), "layout");
        // Matches just the row whose name climbs out of the folder; that one gets a plain refusal
        // and no offer.
        if (name.startsWith(u'.'))
            m_prompter.expectMessage(QStringLiteral("提示："),
                                     kindName + QStringLiteral("格式文件(") + name + QStringLiteral(")不存在！"));
        // The offered file is the kind's code with the extension of the missing name: for 新小票.qtf
        // the part from the last dot is .qtf, which gives XSD.qtf.
        if (c.offered)
            m_prompter.expectQuestion(QStringLiteral("提示"),
                                      kindName + QStringLiteral("格式文件(") + programFile(root + name) +
                                          QStringLiteral(")不存在，要从系统默认的打印格式(") + QLatin1String(c.code) +
                                          name.mid(name.lastIndexOf(u'.')) + QStringLiteral(")开始设计吗？"),
                                      *c.offered);
        dialog.Edit_FileName->setText(name);
        dialog.designClicked();
        m_prompter.verifyAllUsed();
        // Fatal on purpose, since first() below must not be called on an empty list.
        ASSERT_EQ(m_designed.size(), c.engine ? 1 : 0);
        if (!c.engine)
            continue;
        // The word delivered has nine letters, so mid(9) of delivered/XSD.frf leaves /XSD.frf,
        // which is put behind PrintFormatDJ and the full name.
        const QString opened = opens == u"custom" ? programFile(root + name)
                               : opens.isEmpty()
                                   ? QString()
                                   : programFile(QStringLiteral("PrintFormatDJ/") + kindName + opens.mid(9));
        EXPECT_EQ(m_designed.first().path, opened);
        // Whatever is opened, the design is saved under the typed name in the custom folder, so a
        // delivered format is a starting point and is not written over.
        EXPECT_EQ(m_designed.first().savePath, programFile(root + name));
        EXPECT_EQ(m_designed.first().engine, *c.engine);
        EXPECT_FALSE(m_designed.first().withDocument);
    }

    // The report window opens every format in our report engine.
    writeFile(QStringLiteral("PrintFormatBB/自定义打印格式/销售排行榜/XS104.qtf"), "layout");
    foundation::TFormPrintFormat_BB reports;
    // Row 1 is XS104, whose file name ends in .qtf; in the document dialog that extension would
    // choose the receipt engine.
    reports.Grid->setCurrentIndex(reports.formats().model().index(1, 0));
    m_designed.clear();
    reports.designClicked();
    ASSERT_EQ(m_designed.size(), 1);
    EXPECT_EQ(m_designed.first().engine, FormatEngine::Report);
}

TEST_F(PrintFormatWindowsTest, FormatCommandRefusesGlobalModeAndOtherwiseShowsTheDialog)
{
    // Closes a dialog that should not have opened, so that a wrong answer fails instead of waiting.
    const auto closeDialog = [] {
        // activeModalWidget() is null when no dialog is open, and the timer then has nothing to
        // do.
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    };
    login(Who::Global);
    // If the refusal comes without running an event loop, this timer is still pending and closes
    // the dialog opened further down instead; the second timer then finds nothing to close.
    QTimer::singleShot(0, closeDialog);
    m_prompter.expectMessage(QStringLiteral("提示"),
                             QStringLiteral("您在[基础资料->员工资料->单据打印格式]中设置的是使用[全局打印格式]。\n\n"
                                            "您无权进行[打印格式设置(即自定义格式)]操作！"));
    EXPECT_FALSE(foundation::OpenPrintFormatSetup(FormatKind::Document, QStringLiteral("XSD")));
    // A refused command must not leave a section behind, as an opened and closed dialog would.
    EXPECT_FALSE(ini().hasSection(QStringLiteral("XSD")));

    login(Who::PerComputer);
    QTimer::singleShot(0, closeDialog);
    EXPECT_TRUE(foundation::OpenPrintFormatSetup(FormatKind::Document, QStringLiteral("XSD")));
    // The dialog was closed as a window and not through its exit handler, and its settings are
    // saved all the same.
    EXPECT_EQ(ini().readString(QStringLiteral("XSD"), QStringLiteral("FileName")), QStringLiteral("XSD.frf"));
}

TEST_F(PrintFormatWindowsTest, FormatCommandHandsTheDocumentsPrintToTheDesigner)
{
    writeFile(QStringLiteral("PrintFormatDJ/自定义打印格式/销售出库单/单据.frf"), "layout");
    // An empty job is enough, because the recorder notes only that a pointer arrived.
    const foundation::PrintJob document;
    // OpenPrintFormatSetup blocks until its dialog closes, so the steps are queued beforehand and
    // run inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<foundation::TFormPrintFormat_ALL*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Edit_FileName->setText(QStringLiteral("单据.frf"));
        dialog->designClicked();
        // Lets the blocked call below return.
        dialog->close();
    });
    EXPECT_TRUE(foundation::OpenPrintFormatSetup(FormatKind::Document, QStringLiteral("XSD"), nullptr, &document));
    ASSERT_EQ(m_designed.size(), 1);
    EXPECT_TRUE(m_designed.first().withDocument);
}

TEST_F(PrintFormatWindowsTest, GlobalWindowListsThePrintedKindsAndStoresTheFilesThatExist)
{
    foundation::TFormPrintFormat_DJ window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("单据打印格式设置 ( 全局打印格式 )"));
    foundation::PrintFormatTableModel& model = window.formats().model();
    // Watches the model through each later change in this test and aborts at the first break of
    // the item model rules.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Two of the three kinds: ZZD has IsPrint F.
    ASSERT_EQ(model.rowCount(), 2);
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              QStringList({QStringLiteral("单据名称"), QStringLiteral("打印格式文件"), QStringLiteral("打印份数"),
                           QStringLiteral("每页行数"), QStringLiteral("预览"), QStringLiteral("添加日期")}));
    // The first column joins the full name and the attribute; it is composed, and so not editable.
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("销售出库单－后台"));
    EXPECT_EQ(model.index(0, 5).data().toString(), kAdded);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.index(0, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    const QString chosen = writeFile(QStringLiteral("formats/入库.frf"), "receipt layout");
    m_prompter.expectOpenFile(QStringLiteral("选择“采购入库单”打印格式文件"), kDocumentFilter, chosen);
    // The argument is the row, here RKD, whose full name then appears in the chooser's title.
    window.fileButtonClicked(1);
    EXPECT_EQ(model.index(1, 1).data().toString(), chosen);
    // The preview column is edited through its check state and stored as T or F.
    ASSERT_TRUE(model.setData(model.index(1, 4), Qt::Checked, Qt::CheckStateRole));

    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    window.saveClicked();
    EXPECT_FALSE(window.formats().hasUnsavedEdits());
    EXPECT_EQ(column("GG_PZ", "RKD", "FileName").toString(), chosen);
    EXPECT_EQ(column("GG_PZ", "RKD", "Preview").toString(), QStringLiteral("T"));
    // Saving reads the named file and puts its bytes in the row, which had none before; the date
    // is set along with them.
    EXPECT_EQ(column("GG_PZ", "RKD", "FileData").toByteArray(), QByteArray("receipt layout"));
    EXPECT_TRUE(foundation::toDateTime(column("GG_PZ", "RKD", "AddDate")).isValid());
    // XSD.frf does not exist in its root path: its stored format stays.
    EXPECT_EQ(column("GG_PZ", "XSD", "FileData").toByteArray(), kStored);
    EXPECT_EQ(column("GG_PZ", "XSD", "AddDate").toString(), kAdded);
}

TEST_F(PrintFormatWindowsTest, FileCellButtonPutsTheChosenNameInTheCellWhileTheChooserClosesItsEditor)
{
    foundation::TFormPrintFormat_DJ window;
    // The window has to be really shown, because the cell editor below depends on keyboard focus.
    window.resize(900, 300);
    window.show();
    foundation::PrintFormatTableModel& model = window.formats().model();
    // Used again after each choice, so a choice has to change the cell without rebuilding the
    // rows; a plain QModelIndex does not survive a model reset.
    const QModelIndex cell = model.index(1, model.columnOf(QStringLiteral("FileName")));
    // An edit elsewhere that must survive.
    ASSERT_TRUE(model.setData(model.index(0, model.columnOf(QStringLiteral("AllRows"))), 33));

    const QString custom = QStringLiteral("PrintFormatDJ/自定义打印格式/采购入库单/");
    const struct
    {
        QString chosen;
        QString shown; ///< in the cell: a file of the kind's own folder by its name
    } cases[] = {
        {writeFile(custom + QStringLiteral("入库新.frf"), "mine"), QStringLiteral("入库新.frf")},
        {writeFile(QStringLiteral("elsewhere/入库.frf"), "theirs"), programFile(QStringLiteral("elsewhere/入库.frf"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // The second round starts after a chooser has taken the activation away, and an editor can
        // have the focus only in the active window.
        QApplication::setActiveWindow(&window);
        window.Grid->setCurrentIndex(cell);
        QTest::keyClick(window.Grid, Qt::Key_F2);
        // Item views create their cell editors as children of the viewport.
        auto* editor = window.Grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->hasFocus());
        // The editor's single action is its file button.
        ASSERT_EQ(editor->actions().size(), 1);
        m_prompter.expectOpenFile(QStringLiteral("选择“采购入库单”打印格式文件"), kDocumentFilter, c.chosen);
        // The chooser takes the focus: the grid commits and closes the editor, and the chooser's own
        // event loop deletes it before the choice comes back.
        m_prompter.whileShown([] {
            QLineEdit chooser;
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&chooser, &loop] {
                chooser.show();
                QApplication::setActiveWindow(&chooser);
                chooser.setFocus();
                // A second zero timer, so that the focus change and the editor's deletion are
                // handled before the loop ends.
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
            });
            loop.exec();
        });
        // Turns null when the editor is deleted; the raw pointer must not be used after the click.
        const QPointer<QLineEdit> guard(editor);
        clickInEventLoop(editor->actions().first());
        m_prompter.verifyAllUsed();
        // Shows that the case was really reached: the editor was gone when the choice came back,
        // and the name still had to arrive in the cell.
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(cell.data().toString(), c.shown);
    }
    EXPECT_EQ(model.index(0, model.columnOf(QStringLiteral("AllRows"))).data().toInt(), 33);

    // A chooser left open keeps the editor, which then shows the name too.
    QTest::keyClick(window.Grid, Qt::Key_F2);
    auto* editor = window.Grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Nothing takes the focus this time and the action is triggered directly, so the editor is
    // still alive when its text is read.
    m_prompter.expectOpenFile(QStringLiteral("选择“采购入库单”打印格式文件"), kDocumentFilter, cases[0].chosen);
    editor->actions().first()->trigger();
    EXPECT_EQ(editor->text(), cases[0].shown);

    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    window.saveClicked();
    EXPECT_EQ(column("GG_PZ", "RKD", "FileName").toString(), cases[0].shown);
    // The bare name was resolved in the kind's custom folder, so the stored bytes are those of
    // that file and not of the one elsewhere.
    EXPECT_EQ(column("GG_PZ", "RKD", "FileData").toByteArray(), QByteArray("mine"));
    EXPECT_EQ(column("GG_PZ", "XSD", "AllRows").toInt(), 33);
}

TEST_F(PrintFormatWindowsTest, GlobalWindowShowsTheLinesPerPageTheDialogStored)
{
    login(Who::Administrator);
    // Opened before the dialogs below, because the test is about a window that is already showing
    // the old value.
    foundation::TFormPrintFormat_DJ window;
    foundation::PrintFormatTableModel& model = window.formats().model();
    const int rows = model.columnOf(QStringLiteral("AllRows"));
    const int file = model.columnOf(QStringLiteral("FileName"));
    ASSERT_EQ(model.index(0, rows).data().toInt(), 10);
    // As administrator, the dialog's exit handler writes the shared row, which the open window
    // also shows.
    const auto setRows = [](const char* code, int value) {
        foundation::TFormPrintFormat_ALL dialog(FormatKind::Document, QLatin1String(code));
        ASSERT_TRUE(dialog.loadFormat());
        dialog.SpinEdit_Rows->setValue(value);
        dialog.exitClicked();
    };
    setRows("XSD", 30);
    // Without edits of its own, the window takes over the new value at once.
    EXPECT_EQ(model.index(0, rows).data().toInt(), 30);

    // With edits of its own, the window keeps them, and its save writes only them.
    ASSERT_TRUE(model.setData(model.index(1, file), QStringLiteral("入库.frf")));
    // Now RKD has an unsaved name, so reading the rows afresh would lose it.
    setRows("XSD", 25);
    EXPECT_EQ(model.index(1, file).data().toString(), QStringLiteral("入库.frf"));
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    window.saveClicked();
    // The window changed only RKD, so the dialog's 25 must stand; writing whole rows would put
    // back the lines the window was holding for XSD.
    EXPECT_EQ(column("GG_PZ", "XSD", "AllRows").toInt(), 25);
    EXPECT_EQ(column("GG_PZ", "RKD", "FileName").toString(), QStringLiteral("入库.frf"));
}

TEST_F(PrintFormatWindowsTest, GlobalWindowSaveFailureRollsBackAndKeepsTheEdits)
{
    foundation::TFormPrintFormat_DJ window;
    foundation::PrintFormatTableModel& model = window.formats().model();
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("a.frf")));
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("b.frf")));
    // Removed behind the window's back: the update of the second edited row now finds nothing to
    // change, while the one for XSD would succeed by itself.
    db().exec(QStringLiteral("delete from GG_PZ where ShortName='RKD'"));

    m_prompter.expectMessage(QStringLiteral("提示："),
                             QStringLiteral("保存失败！原因：表GG_PZ中要更新的记录已被他人修改或删除"));
    window.saveClicked();
    // Both rows are saved in one transaction, so the failure of RKD also undoes the a.frf written
    // for XSD.
    EXPECT_EQ(column("GG_PZ", "XSD", "FileName").toString(), QStringLiteral("XSD.frf"));
    // The edits stay marked as unsaved, so the user can try again and is still asked on closing.
    EXPECT_TRUE(window.formats().hasUnsavedEdits());
    EXPECT_EQ(m_prompter.messages().last().icon, foundation::MessageIcon::Warning);
}

TEST_F(PrintFormatWindowsTest, ClosingWithUnsavedEditsAsksFirst)
{
    foundation::TFormPrintFormat_BB window;
    window.show();
    foundation::PrintFormatTableModel& model = window.formats().model();
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("new.frf")));
    const QString question = QStringLiteral("数据还没有保存，您确信要退出吗？");
    m_prompter.expectQuestion(QStringLiteral("提示"), question, Answer::No);
    // close() returns false when the window refuses it, which is how the answer No shows.
    EXPECT_FALSE(window.close());
    // No is preselected, so a hasty Enter does not throw the edits away.
    EXPECT_EQ(m_prompter.messages().last().preselected, Answer::No);
    m_prompter.expectQuestion(QStringLiteral("提示"), question, Answer::Yes);
    EXPECT_TRUE(window.close());
}

TEST_F(PrintFormatWindowsTest, LeavingTheProgramAsksOnceAndACancelledLeavingAsksAgain)
{
    foundation::TFormPrintFormat_BB window;
    window.show();
    foundation::PrintFormatTableModel& model = window.formats().model();
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("new.frf")));
    const QString question = QStringLiteral("数据还没有保存，您确信要退出吗？");
    m_prompter.expectQuestion(QStringLiteral("提示"), question, Answer::Yes);
    // Only collects the consent; the window stays open until close() is called.
    EXPECT_TRUE(window.agreeToClose());
    // Another window may have refused, so the consent given is withdrawn and the next close has to
    // ask again.
    window.closeCancelled();
    m_prompter.expectQuestion(QStringLiteral("提示"), question, Answer::No);
    EXPECT_FALSE(window.close());

    m_prompter.expectQuestion(QStringLiteral("提示"), question, Answer::Yes);
    EXPECT_TRUE(window.agreeToClose());
    // No question is scripted here: the consent just given covers this close.
    EXPECT_TRUE(window.close());
    // Three questions for four calls: agreeing, the refused close, and agreeing again; the last
    // close added none.
    EXPECT_EQ(m_prompter.messages().size(), 3);
}

TEST_F(PrintFormatWindowsTest, GlobalWindowsAreRegisteredUnderTheirMenuItems)
{
    foundation::registerPrintFormatWindows();
    for (const char* name : {"XT_DJGS", "XT_BBGS"}) {
        const foundation::WindowRegistration* registration = foundation::windowRegistry().find(QLatin1String(name));
        ASSERT_NE(registration, nullptr) << name;
        EXPECT_EQ(registration->kind, foundation::WindowKind::Mdi);
        // The factory gets no parent, so the test owns the window and destroys it at the end of
        // the round.
        std::unique_ptr<QObject> window(registration->factory(nullptr));
        const bool documents = qstrcmp(name, "XT_DJGS") == 0;
        EXPECT_EQ(qobject_cast<foundation::TFormPrintFormat_DJ*>(window.get()) != nullptr, documents);
        EXPECT_EQ(qobject_cast<foundation::TFormPrintFormat_BB*>(window.get()) != nullptr, !documents);
    }
    // The registry is shared by the whole process, so it is emptied for the tests that follow.
    foundation::windowRegistry().clear();
}

/// The global document formats of the demonstration account set, designed in our report engine.
class ShippedFormatDesignTest : public testing_support::DemoAccountSetTest
{
protected:
    // Stores one RKD_ZB row and one RKD_MX row per product, numbered from 1. The amounts agree
    // with each other: 2 times 3 is 6. The date decides which receipt counts as the last.
    void storeReceipt(const QString& number, const QString& date, const QStringList& products)
    {
        db().exec(QStringLiteral("insert into RKD_ZB (ID,RQ,DWMC,SH) values (:id,:rq,'示例供货商','F')"),
                  {{"id", number}, {"rq", date}});
        for (int i = 0; i < products.size(); ++i)
            db().exec(QStringLiteral("insert into RKD_MX (ID,XH,SPBM,SPMC,SL,DJ,JE) values (:id,:xh,:bm,:mc,2,3,6)"),
                      {{"id", number}, {"xh", i + 1}, {"bm", QStringLiteral("0101%1").arg(i)}, {"mc", products.at(i)}});
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ShippedFormatDesignTest, ShippedFormatOpensWithTheLastStoredDocumentAndIsSavedBesideIt)
{
    storeReceipt(QStringLiteral("RK20240101-0001"), QStringLiteral("2024-01-01 00:00:00"), {QStringLiteral("旧货")});
    // The later of the two receipts, with products that the older one does not have, so the
    // preview tells which was loaded.
    storeReceipt(QStringLiteral("RK20240102-0001"), QStringLiteral("2024-01-02 00:00:00"),
                 {QStringLiteral("可口可乐"), QStringLiteral("雪碧")});
    const QString shipped = m_folder.filePath(QStringLiteral("PrintFormatDJ/采购入库单/RKD.frf"));
    const QString custom = m_folder.filePath(QStringLiteral("PrintFormatDJ/自定义打印格式/采购入库单/RKD.frf"));
    const QByteArray shippedBytes = contents(shipped);
    // Guards the comparison at the end: two unreadable files would also compare as equal.
    ASSERT_FALSE(shippedBytes.isEmpty());

    foundation::TFormPrintFormat_DJ window;
    foundation::PrintFormatTableModel& model = window.formats().model();
    const int row = window.formats().rows().locate(QStringLiteral("ShortName"), QStringLiteral("RKD"));
    ASSERT_GE(row, 0);
    // The design command works on the grid's current row.
    window.Grid->setCurrentIndex(model.index(row, 0));

    const QString pdf = m_folder.filePath(QStringLiteral("preview.pdf"));
    int bandsAtOpen = 0;
    QStringList fields;
    // designClicked() blocks while the designer is open, so the whole session is queued here. The
    // captured locals stay valid because the call returns before they go out of scope.
    QTimer::singleShot(0, [&] {
        auto* designer = qobject_cast<foundation::ReportDesigner*>(QApplication::activeModalWidget());
        ASSERT_NE(designer, nullptr);
        // Counted before anything is edited, so it shows that the shipped layout was loaded and
        // not an empty one.
        bandsAtOpen = static_cast<int>(designer->format().bands.size());
        for (QTreeWidgetItemIterator it(designer->fieldList()); *it; ++it)
            fields << (*it)->text(0) + u'=' + (*it)->text(1);
        // The preview, drawn once more onto a PDF to read what it shows.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // Emitting the signal by hand makes the designer draw its pages once more, this time
            // on the PDF printer.
            emit preview->paintRequested(&printer);
            preview->close();
        });
        designer->previewClicked();
        // Selects the first band, so the new text item lands there; the item count of that band is
        // compared further down.
        designer->select(0);
        designer->addItem(foundation::ItemType::Text);
        EXPECT_TRUE(designer->saveClicked());
        designer->close();
    });
    window.designClicked();
    m_prompter.verifyAllUsed();

    // Still 0 if the queued steps found no designer.
    EXPECT_GT(bandsAtOpen, 0);
    EXPECT_TRUE(fields.contains(QStringLiteral("SPMC=商品名称"))) << fields.join(u' ').toStdString();
    EXPECT_TRUE(fields.contains(QStringLiteral("TITLE=单据标题")));
    const QString shown = testing_support::pdfText(pdf);
    for (const char* expected : {"RK20240102-0001", "可口可乐", "雪碧"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected << "\n" << shown.toStdString();
    // The older receipt must not be mixed in.
    EXPECT_FALSE(shown.contains(QStringLiteral("旧货")));

    // The shipped file stays as delivered; the design is the kind's own file, which the window stores.
    EXPECT_EQ(contents(shipped), shippedBytes);
    const auto designed = foundation::loadReportFormat(custom);
    ASSERT_TRUE(designed);
    // Exactly one item more than in the shipped format: the text added above, with the rest of the
    // band carried over.
    EXPECT_EQ(designed->bands.first().items.size(),
              foundation::loadReportFormat(shipped)->bands.first().items.size() + 1);
    EXPECT_EQ(model.index(row, model.columnOf(QStringLiteral("FileName"))).data().toString(),
              QStringLiteral("RKD.frf"));
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    window.saveClicked();
    // The save takes the bytes from the custom folder, although the shipped folder holds a file of
    // the same name.
    EXPECT_EQ(db().scalar(QStringLiteral("select FileData from GG_PZ where ShortName='RKD'")).toByteArray(),
              contents(custom));
}

} // namespace
