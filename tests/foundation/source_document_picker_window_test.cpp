// The source-document picker window: what each mode shows, the partner limit ticked from and
// written back to the settings, the period that waits for "汇总[&H]", a typed number prefix, the
// ways of choosing and of closing, and the launcher.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/source_document_picker_window.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::SourcePickerMode;
using foundation::TFormCX_CKDJ;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QDate kWorkingDate(2024, 3, 15);

class SourceDocumentPickerWindowTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables(QStringLiteral("data/documents.db"), {"GG_TB_ZB"}))
            return;
        db().exec(
            QStringLiteral("insert into GG_TB_ZB (ID,TableName,DisplayName) values ('02010','RKD_ZB','采购入库单')"));
        // The dates are kept as text in year-first form, which sorts and compares in time order,
        // and the rows below are bound as the same text.
        db().exec(QStringLiteral("create table RKD_ZB (ID varchar(20), RQ TEXT, DWBM varchar(15), SH varchar(1))"));
        // Three documents on the working date, one of them unapproved, and one approved document
        // the day before for the "yesterday" period.
        for (const char* row :
             {"RK2403150001|2024-03-15 09:00:00|10001|T", "RK2403150002|2024-03-15 08:00:00|10002|T",
              "RK2403150003|2024-03-15 10:00:00|10001|F", "RK2403140001|2024-03-14 12:00:00|10001|T"}) {
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into RKD_ZB (ID,RQ,DWBM,SH) values (:id,:rq,:dwbm,:sh)"),
                      {{"id", c.at(0)}, {"rq", c.at(1)}, {"dwbm", c.at(2)}, {"sh", c.at(3)}});
        }
        m_module.context().workingDate = kWorkingDate;
    }
    // Every form works on the fixture's one m_documents, which it fills and empties. Only one form
    // should therefore be alive at a time; the loops below create theirs inside the body for that
    // reason.
    std::unique_ptr<TFormCX_CKDJ> open(SourcePickerMode mode, const QString& partner = QStringLiteral("10001"))
    {
        return TFormCX_CKDJ::CreateForDocumentType(mode, m_documents, QStringLiteral("采购入库单"),
                                                   QStringLiteral("RKD_ZB"), partner);
    }

    // Reads the caller's data set rather than the grid, so it shows what the form has done to the
    // query it was handed.
    QString listed() const
    {
        QStringList numbers;
        for (int row = 0; row < m_documents.rowCount(); ++row)
            numbers << m_documents.value(row, QStringLiteral("ID")).toString();
        return numbers.join(u',');
    }

    static void setLimitSetting(bool limit)
    {
        foundation::defaultIni().writeBool(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW"), limit);
    }

    // Reads the file afresh instead of asking defaultIni(), so a setting that was changed in
    // memory but not saved does not count as stored. Gives nullopt when the key is absent.
    static std::optional<bool> storedLimit()
    {
        foundation::IniFile saved;
        saved.load(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini")));
        if (!saved.hasKey(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW")))
            return std::nullopt;
        return saved.readBool(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW"));
    }

    // Finds a button by its object name. The result is null for an unknown name and the tests use
    // it unchecked, so the names here must follow those in the form.
    static QToolButton* button(const QWidget& form, const char* name)
    {
        return form.findChild<QToolButton*>(QString::fromLatin1(name));
    }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    DataSet m_documents;
};

TEST_F(SourceDocumentPickerWindowTest, EachModeShowsItsPanelsAndListsTheWorkingDate)
{
    // With no partner the box is hidden and unticked even though the setting is on, so both
    // approved documents appear. In NumberOnly mode the box is hidden too, but the limit from the
    // setting still applies and only 0001 of partner 10001 is listed.
    const struct
    {
        const char* name;
        SourcePickerMode mode;
        const char* partner;
        bool limitSetting;
        bool numberPanel;
        bool note;
        bool limitBox;
        bool datePanel;
        const char* listed;
    } cases[] = {
        {"full, limited", SourcePickerMode::Full, "10001", true, true, true, true, true, "RK2403150001"},
        {"full, no partner", SourcePickerMode::Full, "", true, true, true, false, true, "RK2403150002,RK2403150001"},
        {"without number", SourcePickerMode::WithoutNumber, "10001", false, false, true, true, true,
         "RK2403150002,RK2403150001"},
        {"number only, limited", SourcePickerMode::NumberOnly, "10001", true, true, false, false, false,
         "RK2403150001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before open(), because the form takes the tick from the setting when it is
        // created.
        setLimitSetting(c.limitSetting);
        const auto form = open(c.mode, QString::fromLatin1(c.partner));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("参考单据 - 采购入库单"));
        // The form is never shown here, so isVisible() would be false for everything.
        // isVisibleTo() tells whether a widget would appear if its ancestor were shown.
        EXPECT_EQ(form->numberPanel()->isVisibleTo(form.get()), c.numberPanel);
        // Asked relative to the number panel and not the form. In WithoutNumber mode the panel
        // itself is hidden, yet the note and the limit box inside it are not hidden themselves,
        // hence true in that case.
        EXPECT_EQ(form->numberNote()->isVisibleTo(form->numberPanel()), c.note);
        EXPECT_EQ(form->limitToPartnerBox()->isVisibleTo(form->numberPanel()), c.limitBox);
        EXPECT_EQ(form->datePanel()->isVisibleTo(form.get()), c.datePanel);
        EXPECT_EQ(form->limitToPartnerBox()->isChecked(), c.limitSetting && c.partner[0] != '\0');
        EXPECT_EQ(form->fromDate()->date(), kWorkingDate);
        EXPECT_EQ(form->toDate()->date(), kWorkingDate);
        EXPECT_EQ(form->periodCombo()->currentText(), QStringLiteral("时段选择"));
        EXPECT_EQ(listed(), QString::fromLatin1(c.listed));
        // The first row is already current after opening, so a choice can be made without
        // selecting anything first.
        EXPECT_EQ(form->grid()->currentIndex().row(), 0);
        EXPECT_EQ(form->grid()->toolTip(), QStringLiteral("Ctrl+Enter 或 双击 选中"));
    }
}

TEST_F(SourceDocumentPickerWindowTest, APeriodWaitsForSummaryWhichClearsTheNumberBox)
{
    const auto form = open(SourcePickerMode::Full, {});
    // Watches the model through the reloads below and aborts on any inconsistent signal or index.
    // It is declared after the form, so it goes before the model does.
    QAbstractItemModelTester tester(form->grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(form->grid()->model()->flags(form->grid()->model()->index(0, 0)) & Qt::ItemIsEditable);
    // Picking "yesterday" moves both dates to the 14th, but the rows of the 15th stay listed until
    // the button is clicked.
    form->periodCombo()->setCurrentText(QStringLiteral("昨天"));
    EXPECT_EQ(form->fromDate()->date(), kWorkingDate.addDays(-1));
    EXPECT_EQ(form->toDate()->date(), kWorkingDate.addDays(-1));
    EXPECT_EQ(listed(), QStringLiteral("RK2403150002,RK2403150001"));

    form->numberBox()->setText(QStringLiteral("RK"));
    // The click does two things: it empties the box, so the leftover "RK" does not compete with
    // the period, and lists the 14th, which holds one approved document.
    button(*form, "tbHZ")->click();
    EXPECT_EQ(form->numberBox()->text(), QString());
    EXPECT_EQ(listed(), QStringLiteral("RK2403140001"));
}

TEST_F(SourceDocumentPickerWindowTest, ATypedPrefixIsListedOnLeavingAndChosenWithCtrlEnter)
{
    setLimitSetting(true);
    const auto form = open(SourcePickerMode::NumberOnly);
    form->show();
    // Keyboard focus is given only within the active window. Without this the focus check after
    // Return could not hold.
    QApplication::setActiveWindow(form.get());
    form->numberBox()->setFocus();
    ASSERT_EQ(listed(), QStringLiteral("RK2403150001"));

    QTest::keyClicks(form->numberBox(), QStringLiteral("RK24031500"));
    EXPECT_EQ(m_documents.rowCount(), 0) << "typing closes the list";
    // Return takes the focus from the box to the grid, and leaving the changed box is what lists
    // the prefix. The limit is on, yet 0003 is listed.
    QTest::keyClick(form->numberBox(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->grid());
    EXPECT_EQ(listed(), QStringLiteral("RK2403150001,RK2403150002,RK2403150003"))
        << "unapproved documents and other partners too";

    // Row 2 is 0003, the unapproved document, so a choice by number is not held to approval.
    form->grid()->setCurrentIndex(form->grid()->model()->index(2, 0));
    QTest::keyClick(form->grid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The number must be kept apart from the list, since it is still readable after the data set
    // has been emptied.
    EXPECT_EQ(form->chosenNumber(), QStringLiteral("RK2403150003"));
    EXPECT_EQ(m_documents.rowCount(), 0) << "the caller's query is left closed";
}

TEST_F(SourceDocumentPickerWindowTest, ADoubleClickChoosesButNothingIsChosenFromAClosedList)
{
    const auto form = open(SourcePickerMode::Full, {});
    form->show();
    form->numberBox()->setText(QStringLiteral("RK9"));
    // setText() does not emit textEdited, so the typing is reported by a direct call.
    form->numberTyped();
    button(*form, "tbChoice")->click();
    EXPECT_TRUE(form->isVisible());
    // No number begins with RK9, so the search leaves an empty list. The second click on the
    // choice button covers this case, the first the list that typing had closed; both must leave
    // the window open.
    form->numberLeft();
    EXPECT_EQ(m_documents.rowCount(), 0);
    button(*form, "tbChoice")->click();
    EXPECT_TRUE(form->isVisible());

    // Lists the working date again, 0002 before 0001, so the second row is 0001.
    form->tbHZClick();
    const QModelIndex second = form->grid()->model()->index(1, 0);
    form->grid()->setCurrentIndex(second);
    // Emits the view's own signal, which tests the connection without needing the row's position
    // on screen.
    emit form->grid()->doubleClicked(second);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->chosenNumber(), QStringLiteral("RK2403150001"));
}

TEST_F(SourceDocumentPickerWindowTest, ClosingRemembersTheLimitOnlyForACallerWithAPartner)
{
    // The way of closing makes no difference to what is stored; the partner does. nullopt in the
    // last case means the key must not appear at all.
    const struct
    {
        const char* name;
        const char* partner;
        bool escape;
        std::optional<bool> stored;
    } cases[] = {
        {"escape with a partner", "10001", true, true},
        {"exit with a partner", "10001", false, true},
        {"exit without a partner", "", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the key and saves, so each case starts with none on disk. Otherwise the true
        // stored by the first two cases would still be there in the third.
        foundation::defaultIni().eraseKey(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW"));
        foundation::defaultIni().save();
        const auto form = open(SourcePickerMode::Full, QString::fromLatin1(c.partner));
        form->show();
        // Ticked even where the caller gave no partner, so the missing key in that case is due to
        // the partner and not to an unticked box.
        form->limitToPartnerBox()->setChecked(true);
        if (c.escape)
            QTest::keyClick(form->grid(), Qt::Key_Escape);
        else
            button(*form, "tbExit")->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->chosenNumber(), QString());
        EXPECT_EQ(storedLimit(), c.stored);
        EXPECT_EQ(m_documents.rowCount(), 0);
    }
}

TEST_F(SourceDocumentPickerWindowTest, TheLauncherReturnsTheChosenNumber)
{
    // The launcher does not return until its window closes, so the click is queued beforehand and
    // runs from the modal window's own event loop.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormCX_CKDJ*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->tbChoiceClick();
    });
    // Nothing is selected by the test: the choice takes the row current on opening, which is 0002,
    // the earliest approved document of the day.
    EXPECT_EQ(foundation::showSourceDocumentPicker(SourcePickerMode::WithoutNumber, m_documents,
                                                   QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), {}),
              QStringLiteral("RK2403150002"));
    EXPECT_EQ(m_documents.rowCount(), 0);

    // Closing the window without a choice gives nullopt. The data set emptied by the first call is
    // filled again by the second.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(foundation::showSourceDocumentPicker(SourcePickerMode::Full, m_documents, QStringLiteral("采购入库单"),
                                                   QStringLiteral("RKD_ZB"), {}),
              std::nullopt);
}

} // namespace
