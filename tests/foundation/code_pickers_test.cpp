// The code, employee, warehouse and auxiliary-item pickers: their lists and filters, every way of
// choosing, rows added, checked and saved in the code picker, the unsaved-changes question, the
// auxiliary item by typed code or through its picker, and the launchers that show them modally.

#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/code_pickers.h"
#include "foundation/windows/data_grid.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/widget_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataGrid;
using foundation::DataSet;
using foundation::PickedCode;
using foundation::TFormChoiceCK;
using foundation::TFormChoiceCode;
using foundation::TFormChoiceFzhs;
using foundation::TFormChoiceYG;
using testing_support::ScopedPickers;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPickers;
using testing_support::ScriptedPrompter;
using testing_support::shownColumnTitles;

namespace {

// Drives the picker windows with real key and mouse events on a SQLite account set. Most tests
// build a window directly, act on it, then read its result, code and name. The fixture's scripted
// prompter and scripted pickers take the place of message boxes and of pickers opened from another
// window, so an expected message or choice has to be scripted before the action that asks for it.
// The launchers block until their window closes, so for them the action is queued first and runs
// inside their event loop.
const QString kTip = QStringLiteral("提示：");

QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts);
}

/// The texts of one field over the rows a grid shows.
QStringList shown(const DataGrid* grid, const char* field)
{
    // Reads through the grid's model, so rows hidden by a filter are missing and the texts are
    // those displayed. The column is found by field name, which keeps the tests independent of the
    // column order.
    QStringList values;
    const int column = grid->columnOfField(QString::fromLatin1(field));
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->model()->index(row, column).data().toString();
    return values;
}

/// The titles of the columns a grid shows.
QModelIndex cell(const DataGrid* grid, int row, const char* field)
{
    // Finds the cell of a field in a shown row. An index is good only until the model's rows
    // change, so the tests ask for a new one after each filter or append.
    return grid->model()->index(row, grid->columnOfField(QString::fromLatin1(field)));
}

/// A key without a character, sent as the keyboard would.
void pressKey(QWidget* widget, Qt::Key key)
{
    // The event goes straight to the widget and is handled before sendEvent returns, so the events
    // can live on the stack and the caller can check the outcome at once.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

/// A double click on a cell as the window system delivers it: press, release, press, double click,
/// release.
void doubleClick(DataGrid* grid, const QModelIndex& index)
{
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates.
    // The window has to be shown and laid out before the position means anything.
    QWidget* viewport = grid->viewport();
    const QPoint at = grid->visualRect(index).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

// Waits until the window is active, because focus set in an inactive window does not reach the
// widget and key handling would depend on timing. A failed wait ends only this helper; the calling
// test goes on.
void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

/// An account set with units, employees, warehouses and partners; the units table listed in the
/// catalogue copy; the operator "zhang" limited to the warehouses 01 and 0101.
class CodePickersTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables(QStringLiteral("data/pickers.db"),
                         {"BM_JLDW", "BM_YG", "BM_CK", "BM_WLDW", "GG_TB_MX", "GG_HZ"}))
            return;
        // Without this entry the code picker could not open the units table. The macro ends the
        // set-up if the helper fails fatally.
        ASSERT_NO_FATAL_FAILURE(testing_support::listInCatalogueCopy(db(), m_catalogue, QStringLiteral("BM_JLDW")));
        // With the scope set below, 01 and 0101 remain to choose from: 02 is outside it and 03 is
        // disabled. The third value is the level, and level 1 is what indents 冷库 in the warehouse
        // picker.
        for (const char* row : {"01|总仓|0|T", "0101|冷库|1|T", "02|门店|0|T", "03|旧仓|0|F"}) {
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_CK (BM,MC,CC,QY_FLAG) values (:bm,:mc,:cc,:qy)"),
                      {{"bm", c.at(0)}, {"mc", c.at(1)}, {"cc", c.at(2).toInt()}, {"qy", c.at(3)}});
        }
        auto& context = m_module.context();
        context.loginName = QStringLiteral("zhang");
        // The scope is a list of quoted codes separated by commas, not a single code.
        context.warehouseScope = QStringLiteral("'01','0101'");
        context.defaultWarehouse = QStringLiteral("01");
    }

    void addUnits(std::initializer_list<const char*> rows)
    {
        // All four parts have to be present in each row text, since at() does not accept a missing
        // index. The initials are given by hand because a plain insert does not derive them.
        for (const char* row : rows) {
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_JLDW (BM,MC,JP,QY_FLAG) values (:bm,:mc,:jp,:qy)"),
                      {{"bm", c.at(0)}, {"mc", c.at(1)}, {"jp", c.at(2)}, {"qy", c.at(3)}});
        }
    }

    QStringList storedUnits()
    {
        // Reads the table and not the window, which shows whether a save really took place.
        return testing_support::storedRows(db(), QStringLiteral("select BM,MC,JP,QY_FLAG from BM_JLDW order by BM"));
    }

    ScriptedPrompter m_prompter;
    // The installers come after the objects they install, here and for the pickers, so they are
    // built later and destroyed earlier.
    ScopedPrompter m_installed{m_prompter};
    ScriptedPickers m_pickers;
    ScopedPickers m_pickersInstalled{m_pickers};
};

// ---------------------------------------------------------------------------------------------
// Code picker

TEST_F(CodePickersTest, CodePickerListsEveryRowAndFiltersAtOnce)
{
    addUnits({"01|个|G|T", "02|纸箱|ZX|F", "10|件|J|T"});
    // The first argument presets the filter text. In lower case it still finds the initials ZX.
    TFormChoiceCode form(QStringLiteral("zx"), QStringLiteral("BM_JLDW"), QStringLiteral("计量单位"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<<计量单位>>选择"));
    EXPECT_EQ(shownColumnTitles(*form.grid()), split("编码,名称,简拼,启用"));
    // The display widths are those the catalogue gives for this table, 4 for the name and 10 for
    // the code.
    EXPECT_EQ(form.grid()->dataModel()->fieldInfo(QStringLiteral("MC")).displayWidth, 4);
    EXPECT_EQ(form.grid()->dataModel()->fieldInfo(QStringLiteral("BM")).displayWidth, 10);

    // The preset text filters at once; the disabled row is listed, its flag an unticked box.
    EXPECT_EQ(form.filterText()->text(), QStringLiteral("zx"));
    EXPECT_EQ(shown(form.grid(), "BM"), split("02"));
    EXPECT_EQ(cell(form.grid(), 0, "QY_FLAG").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    form.filterItems()->setCurrentText(QStringLiteral("编码")); // a new item clears the text
    EXPECT_TRUE(form.filterText()->text().isEmpty());
    EXPECT_EQ(shown(form.grid(), "BM"), split("01,02,10"));
    // Codes match from their start, so 1 leaves 10 and not 01.
    form.filterText()->setText(QStringLiteral("1"));
    EXPECT_EQ(shown(form.grid(), "BM"), split("10"));
}

TEST_F(CodePickersTest, CodePickerChoosesTheCurrentRowEveryWay)
{
    // The tests choose the second row, so a picker that answered with its first row would be
    // noticed.
    addUnits({"01|个|G|T", "10|件|J|T"});
    const struct
    {
        const char* way;
        // State of the box that allows choosing by double click; the fourth case clears it and
        // expects the same gesture to choose nothing.
        bool doubleClickTicked;
        std::function<void(TFormChoiceCode&)> act;
        bool chosen;
    } cases[] = {
        {"button", true, [](TFormChoiceCode& f) { f.findChild<QPushButton*>(QStringLiteral("tbChoice"))->click(); },
         true},
        {"plus in the grid", true, [](TFormChoiceCode& f) { QTest::keyClick(f.grid(), '+'); }, true},
        {"double click", true, [](TFormChoiceCode& f) { doubleClick(f.grid(), cell(f.grid(), 1, "MC")); }, true},
        {"double click while not ticked", false,
         [](TFormChoiceCode& f) { doubleClick(f.grid(), cell(f.grid(), 1, "MC")); }, false},
        {"enter in the filter text", true,
         [](TFormChoiceCode& f) {
             f.filterText()->setFocus();
             // The filter leaves 件 as the single row, so Enter has to choose 10 even though the
             // focus is not in the grid.
             f.filterText()->setText(QStringLiteral("件"));
             QTest::keyClick(f.filterText(), Qt::Key_Return);
         },
         true},
    };
    for (const auto& c : cases) {
        TFormChoiceCode form(QString(), QStringLiteral("BM_JLDW"), QStringLiteral("计量单位"));
        // Comes before the focus and the current cell are set, since the keys and clicks below
        // need an active window that is laid out.
        showActive(form);
        form.doubleClickBox()->setChecked(c.doubleClickTicked);
        form.grid()->setFocus();
        form.grid()->setCurrentIndex(cell(form.grid(), 1, "BM"));
        c.act(form);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.chosen) << c.way;
        // Without a choice the code and name stay empty, although a row is current in the grid.
        EXPECT_EQ(form.code(), c.chosen ? QStringLiteral("10") : QString()) << c.way;
        EXPECT_EQ(form.name(), c.chosen ? QStringLiteral("件") : QString()) << c.way;
    }
}

TEST_F(CodePickersTest, AnEmptyTableGetsTheFirstCode01)
{
    TFormChoiceCode form(QString(), QStringLiteral("BM_JLDW"), QStringLiteral("计量单位"));
    showActive(form);
    form.tbChoiceClick(); // nothing to choose yet
    EXPECT_NE(form.result(), QDialog::Accepted);

    form.grid()->setFocus();
    // Insert in the grid appends a row; in an empty table it gets the code 01 and its flag ticked.
    pressKey(form.grid(), Qt::Key_Insert);
    ASSERT_EQ(form.grid()->model()->rowCount(), 1);
    EXPECT_EQ(shown(form.grid(), "BM"), split("01"));
    EXPECT_EQ(cell(form.grid(), 0, "QY_FLAG").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The code is already filled in, so the current cell is the name, the value still to be typed.
    EXPECT_EQ(form.grid()->currentIndex(), cell(form.grid(), 0, "MC"));

    // An edit through the grid follows the same rule as setName: 纸盒, zhi he, fills JP with ZH.
    EXPECT_TRUE(form.grid()->model()->setData(cell(form.grid(), 0, "MC"), QStringLiteral("纸盒")));
    EXPECT_EQ(shown(form.grid(), "JP"), split("ZH"));
    // The success message is expected here and not earlier, so a save triggered by one of the
    // steps above would fail the test.
    m_prompter.expectMessage(kTip, QStringLiteral("保存成功！"));
    form.saveRows();
    EXPECT_EQ(storedUnits(), QStringList{QStringLiteral("01|纸盒|ZH|T")});

    // After the save the new row is still current, so it can be chosen at once.
    form.tbChoiceClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.code(), QStringLiteral("01"));
    EXPECT_EQ(form.name(), QStringLiteral("纸盒"));
    m_prompter.verifyAllUsed();
}

TEST_F(CodePickersTest, CodePickerRefusesIncompleteRowsAndAsksBeforeLosingThem)
{
    addUnits({"01|个|G|T"});
    TFormChoiceCode form(QString(), QStringLiteral("BM_JLDW"), QStringLiteral("计量单位"));
    showActive(form);
    // Gets the code 02 and no name, which leaves the window with an unsaved and incomplete row for
    // the rest of the test.
    form.appendRow();
    ASSERT_EQ(shown(form.grid(), "BM"), split("01,02"));

    // A code the table holds is refused; the row keeps its own.
    m_prompter.expectMessage(kTip, QStringLiteral("该编码已存在!"));
    // The refusal shows twice: setData returns false, and the user gets the message.
    EXPECT_FALSE(form.grid()->model()->setData(cell(form.grid(), 1, "BM"), QStringLiteral("01")));
    EXPECT_EQ(shown(form.grid(), "BM"), split("01,02"));

    // The new row has no name; the filter hides it, and the save shows it again as the current row.
    form.filterText()->setText(QStringLiteral("个"));
    ASSERT_EQ(shown(form.grid(), "BM"), split("01"));
    m_prompter.expectMessage(kTip, QStringLiteral("当前行的[名称]还没有填呢！"));
    // The save has to clear the filter text first, as the row it complains about is hidden; then
    // that row, the second one, becomes current.
    form.saveRows();
    EXPECT_TRUE(form.filterText()->text().isEmpty());
    EXPECT_EQ(shown(form.grid(), "BM"), split("01,02"));
    EXPECT_EQ(form.grid()->currentIndex().row(), 1);
    EXPECT_EQ(storedUnits(), QStringList{QStringLiteral("01|个|G|T")});

    // The question comes because row 02 is still pending. Answering No keeps the window open, so
    // the same window can be asked again.
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
    form.reject();
    EXPECT_TRUE(form.isVisible());
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::Yes);
    // Escape in the grid leads to the same question as reject. With Yes the window closes as
    // rejected and the pending row is dropped, as the stored units show.
    QTest::keyClick(form.grid(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(storedUnits(), QStringList{QStringLiteral("01|个|G|T")});
    m_prompter.verifyAllUsed();
}

// ---------------------------------------------------------------------------------------------
// Employee picker

TEST_F(CodePickersTest, EmployeePickerListsTheWarehousesStaffAndChoosesOnEnter)
{
    for (const char* row :
         {"0001|张三|zhang|01|T", "0002|李四|li|02|T", "0003|王五|wang||T", "0004|赵六|zhao|0101|F"}) {
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,MRCK,QY_FLAG) values (:bm,:mc,:dl,:ck,:qy)"),
                  {{"bm", c.at(0)}, {"mc", c.at(1)}, {"dl", c.at(2)}, {"ck", c.at(3)}, {"qy", c.at(4)}});
    }
    // For warehouse 01 the list holds 0001 and also 0003, who has no warehouse. 0002 belongs to
    // 02, and 0004, though below 01, is disabled.
    TFormChoiceYG form(QString(), QStringLiteral("01"), QStringLiteral("业务员"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<<业务员>>选择"));
    EXPECT_EQ(form.statusLine()->text(), QStringLiteral("双击.回车或+ => 选中"));
    EXPECT_EQ(shownColumnTitles(*form.grid()), split("编码,名称,登录名称"));
    EXPECT_EQ(shown(form.grid(), "BM"), split("0001,0003"));
    // The cells are read-only, unlike those of the code picker, where names and codes are edited
    // in place.
    EXPECT_FALSE(form.grid()->model()->flags(cell(form.grid(), 0, "MC")) & Qt::ItemIsEditable);

    showActive(form);
    form.filterItems()->setCurrentText(QStringLiteral("登录名称"));
    form.filterText()->setFocus();
    // Typed key by key, so the filter is applied while typing; upper case finds the login name
    // wang.
    QTest::keyClicks(form.filterText(), QStringLiteral("WANG"));
    EXPECT_EQ(shown(form.grid(), "BM"), split("0003"));
    QTest::keyClick(form.filterText(), Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.code(), QStringLiteral("0003"));
    EXPECT_EQ(form.name(), QStringLiteral("王五"));

    // An empty warehouse does not restrict the list: 李四 of warehouse 02 is found, and the preset
    // text filters as soon as the window is built.
    TFormChoiceYG anyWarehouse(QStringLiteral("李"), QString(), QStringLiteral("员工"));
    EXPECT_EQ(shown(anyWarehouse.grid(), "BM"), split("0002"));
}

// ---------------------------------------------------------------------------------------------
// Warehouse picker

TEST_F(CodePickersTest, WarehousePickerGivesTheSameChoiceEveryWay)
{
    const struct
    {
        const char* way;
        std::function<void(TFormChoiceCK&)> act;
    } cases[] = {
        {"enter", [](TFormChoiceCK& f) { QTest::keyClick(f.grid(), Qt::Key_Return); }},
        {"plus", [](TFormChoiceCK& f) { QTest::keyClick(f.grid(), '+'); }},
        {"double click", [](TFormChoiceCK& f) { doubleClick(f.grid(), cell(f.grid(), 1, "MC")); }},
        {"button", [](TFormChoiceCK& f) { f.findChild<QPushButton*>(QStringLiteral("tbChoice"))->click(); }},
    };
    for (const auto& c : cases) {
        // A new window for each case, since the result of the one before would otherwise still
        // read as accepted.
        TFormChoiceCK form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("<<仓库>>选择窗口"));
        EXPECT_EQ(form.footer()->text(), QStringLiteral("双击.回车或+ =>选中  Esc=>退出"));
        EXPECT_EQ(shownColumnTitles(*form.grid()), split("编码,名称"));
        // Enabled warehouses within the operator's scope, names indented by level, no all-row.
        EXPECT_EQ(shown(form.grid(), "BM"), split("01,0101"));
        showActive(form);
        form.grid()->setFocus();
        // Sets the second row for the keys and the button; the double click aims at the same row
        // by itself.
        form.grid()->setCurrentIndex(cell(form.grid(), 1, "BM"));
        c.act(form);
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.way;
        EXPECT_EQ(form.code(), QStringLiteral("0101")) << c.way;
        // The name is returned as the list shows it, with the four spaces of its level still in
        // front.
        EXPECT_EQ(form.name(), QStringLiteral("    冷库")) << c.way;
    }
}

// ---------------------------------------------------------------------------------------------
// Auxiliary-item picker

TEST_F(CodePickersTest, AuxItemPresetIsLookedUpSilently)
{
    db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX) values ('G01','东方纸业',1)"));
    const struct
    {
        const char* kind;
        const char* preset;
        const char* label;
        const char* code;
        const char* name;
    } cases[] = {
        {"DW", "X9", "往来单位：", "", ""},
        {"DW", "G01", "往来单位：", "G01", "东方纸业"},
        {"CK", "0101", "仓库：", "0101", "冷库"},
        {"CK", "", "仓库：", "", ""},
    };
    for (const auto& c : cases) {
        TFormChoiceFzhs form(QString::fromLatin1(c.preset), QString::fromLatin1(c.kind));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("辅助核算"));
        EXPECT_EQ(form.itemLabel()->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(form.codeBox()->text(), QString::fromLatin1(c.code)) << c.preset;
        EXPECT_EQ(form.nameLabel()->text(), QString::fromUtf8(c.name)) << c.preset;
    }
    // An unknown preset raises no message; a code typed by the user and not found does, as the
    // next test shows.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(CodePickersTest, AuxItemByTypedCodeOrThroughItsPicker)
{
    TFormChoiceFzhs form(QString(), QStringLiteral("CK"));
    // The window has to be active, because the test checks that Enter moves the focus out of the
    // code box.
    showActive(form);
    form.codeBox()->setFocus();

    // Enter looks the typed code up and moves on.
    QTest::keyClicks(form.codeBox(), QStringLiteral("02"));
    // Warehouse 02 lies outside the operator's scope of 01 and 0101 and is still found: the
    // look-up goes by the code alone, while the warehouse picker's list keeps to the scope.
    QTest::keyClick(form.codeBox(), Qt::Key_Return);
    EXPECT_EQ(form.nameLabel()->text(), QStringLiteral("门店"));
    EXPECT_NE(QApplication::focusWidget(), form.codeBox());

    m_prompter.expectMessage(kTip, QStringLiteral("无符合条件的仓库！"));
    form.codeBox()->setText(QStringLiteral("99"));
    // Called directly in place of moving the focus away. A code not found clears both the box and
    // the name, so the name 门店 from the step before does not stay beside it.
    form.codeBoxExit();
    EXPECT_TRUE(form.codeBox()->text().isEmpty());
    EXPECT_TRUE(form.nameLabel()->text().isEmpty());

    form.okClick(); // an empty box does not close
    EXPECT_NE(form.result(), QDialog::Accepted);

    // The button asks the installed pickers, so no second window opens and the scripted answer
    // fills the box and the name.
    m_pickers.expectWarehouse(PickedCode{QStringLiteral("0101"), QStringLiteral("冷库")});
    form.pickButton()->click();
    EXPECT_EQ(form.codeBox()->text(), QStringLiteral("0101"));
    form.okClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.code(), QStringLiteral("0101"));
    EXPECT_EQ(form.name(), QStringLiteral("冷库"));
    m_prompter.verifyAllUsed();
}

TEST_F(CodePickersTest, AuxItemPartnerComesFromThePartnerPicker)
{
    TFormChoiceFzhs form(QString(), QStringLiteral("DW"));
    // No value stands for a cancelled picker. The kind DW must ask the partner picker for GHS.
    m_pickers.expectPartner(QStringLiteral("GHS"), std::nullopt);
    form.pickClick(); // cancelled: nothing changes
    EXPECT_TRUE(form.codeBox()->text().isEmpty());
    // Scripted again, because an expectation answers a single call.
    m_pickers.expectPartner(QStringLiteral("GHS"), PickedCode{QStringLiteral("G01"), QStringLiteral("东方纸业")});
    form.pickClick();
    EXPECT_EQ(form.codeBox()->text(), QStringLiteral("G01"));
    EXPECT_EQ(form.nameLabel()->text(), QStringLiteral("东方纸业"));
}

// ---------------------------------------------------------------------------------------------
// Launchers

/// Runs `act` on the picker window of type Form once the launcher's modal loop is running.
template <typename Form> void whenShown(std::function<void(Form&)> act)
{
    // Must be called right before the launcher. The timer cannot fire until an event loop runs,
    // and the next one is the launcher's own, by which time its window is shown. The action is
    // captured by value because this function has returned by then.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<Form*>(w); form && form->isVisible()) {
                // The action has to close the window itself, as nothing here does and the launcher
                // returns only after that. The loop ends straight away, so the window is not
                // touched again once it has been closed.
                act(*form);
                return;
            }
        ADD_FAILURE() << "no picker window is shown";
    });
}

TEST_F(CodePickersTest, LaunchersReturnTheConfirmedChoiceOnly)
{
    addUnits({"01|个|G|T"});
    // No row is set here, so the first one, 01, has to be current when the window opens.
    whenShown<TFormChoiceCK>([](TFormChoiceCK& f) { QTest::keyClick(f.grid(), '+'); });
    const auto warehouse = foundation::showWarehousePicker();
    ASSERT_TRUE(warehouse.has_value());
    EXPECT_EQ(warehouse->code, QStringLiteral("01"));
    EXPECT_EQ(warehouse->name, QStringLiteral("总仓"));

    whenShown<TFormChoiceCode>([](TFormChoiceCode& f) { f.tbChoiceClick(); });
    const auto unit = foundation::showCodePicker(QStringLiteral("计量单位"), QString(), QStringLiteral("BM_JLDW"));
    ASSERT_TRUE(unit.has_value());
    EXPECT_EQ(unit->code, QStringLiteral("01"));

    // A rejected window gives no value, even though nothing else was done in it.
    whenShown<TFormChoiceYG>([](TFormChoiceYG& f) { f.reject(); });
    EXPECT_FALSE(foundation::showEmployeePicker(QStringLiteral("员工"), QString(), QString()).has_value());

    // The preset 02 is looked up while the window is built, so confirming at once already returns
    // 门店.
    whenShown<TFormChoiceFzhs>([](TFormChoiceFzhs& f) { f.okClick(); });
    const auto item = foundation::showAuxItemPicker(QStringLiteral("CK"), QStringLiteral("02"));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->name, QStringLiteral("门店"));

    // An unknown kind returns without entering an event loop, so no action is queued; one left
    // waiting would run in some later loop and report a failure there.
    EXPECT_FALSE(foundation::showAuxItemPicker(QStringLiteral("KH"), QString()).has_value()); // no window
}

} // namespace
