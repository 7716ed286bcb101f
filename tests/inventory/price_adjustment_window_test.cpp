// The price adjustment window, headless on SQLite: a document typed in with its warehouse, validity,
// a fetched category and a bulk fill, saved and approved; the grid's prices before and after; the
// validity's hot key; the print hook; and the menu command that opens the window.

#include "foundation/db/database.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "inventory/windows/price_adjustment_window.h"
#include "inventory/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using foundation::Answer;
using inventory::TFormKC_TJD;
using testing_support::choose;
using testing_support::openFromMenu;
using testing_support::sendKey;
using testing_support::typeCell;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kWater = QStringLiteral("P01");
const QString kJuice = QStringLiteral("P02");
const QString kNoodles = QStringLiteral("P03");

// Builds on the shared window fixture with a small catalogue whose prices are all different within
// a product, so a test can tell from a number which price was taken. The tests drive the real
// window through its widgets, then check three places: the model's lines, the grid, and the rows
// in TJD_ZB and TJD_MX.
class PriceAdjustmentWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone. Without the wrapper
        // this SetUp would carry on and use a database that was never opened.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        // The fields are code, name, parent and level. The first row is the root, with parent *
        // and level 0; the other two name 01 as their parent and sit on level 1.
        for (const char* row : {"01|食品|*|0", "0101|饮料|01|1", "0102|方便食品|01|1"}) {
            const QStringList f = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values (:bm,:mc,:fl,:cc,'T')"),
                      {{"bm", f.at(0)}, {"mc", f.at(1)}, {"fl", f.at(2)}, {"cc", f.at(3).toInt()}});
        }
        // The prices run purchase, wholesale, retail, member: water is bought at 4 and sold at 6,
        // 8 and 7. The expected values in the tests are worked out from these numbers.
        product(kWater, "矿泉水", "0101", 4, 6, 8, 7);
        // Juice shares category 0101 with water but is the one product that takes no discount, so
        // fetching that category shows whether the flag is respected.
        product(kJuice, "果汁", "0101", 5, 7, 9, 8, false);
        product(kNoodles, "方便面", "0102", 3, 3.5, 4, 3.8);
        addWarehouse(QStringLiteral("02"), QStringLiteral("门店"));
    }
    // addProduct creates the row with name, purchase and retail price, and the update then finds
    // it by code to add the category, the other two prices and the flag. The update must come
    // second, as it would match no row before the insert.
    void product(const QString& code, const char* name, const char* category, double purchase, double wholesale,
                 double retail, double member, bool discountable = true)
    {
        addProduct(code, QString::fromUtf8(name), purchase, retail);
        db().exec(QStringLiteral("update BM_SP set LB=:lb,PFJ=:pfj,HYJ=:hyj,DZ_FLAG=:dz where BM=:bm"),
                  {{"lb", QString::fromLatin1(category)},
                   {"pfj", wholesale},
                   {"hyj", member},
                   {"dz", QString::fromLatin1(discountable ? "T" : "F")},
                   {"bm", code}});
    }

    static void pressCtrlF8(QWidget* target) { sendKey(target, Qt::Key_F8, Qt::ControlModifier); }

    static QString lineText(TFormKC_TJD& w, int row, const char* field)
    {
        return w.model().lines().value(row, QLatin1String(field)).toString();
    }
    // Reads the number held by the model, not the text in the grid, so the display decimals have
    // no effect on it.
    static double line(TFormKC_TJD& w, int row, const char* field)
    {
        return w.model().lineNumber(row, QLatin1String(field));
    }

    // A column name cannot be a bound parameter, so it is put into the statement text, while the
    // values are bound. The query expects a product to appear once in a document.
    double storedLine(const QString& id, const QString& product, const char* field)
    {
        return number(QStringLiteral("select %1 from TJD_MX where ID=:id and SPBM=:sp").arg(QLatin1String(field)),
                      {{"id", id}, {"sp", product}});
    }
};

TEST_F(PriceAdjustmentWindowTest, DocumentIsTypedInFetchedBulkFilledSavedAndApproved)
{
    // Set before the window is built; the printed title checked further down starts with this
    // name.
    module().context().companyShortName = QStringLiteral("示例商贸");
    TFormKC_TJD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("调价(促销)单"));
    // No partner, no settlement and nothing to book.
    for (QWidget* absent : std::initializer_list<QWidget*>{w.DBEdit_DW, w.DBComboBox_QX, w.DBEdit_HJ,
                                                           w.DBLookupComboboxEh_JSFS, w.btJSLC, w.btDYPZ})
        EXPECT_FALSE(absent->isVisibleTo(&w)) << absent->objectName().toStdString();
    // isVisibleTo tells whether a widget would show if the window did. The window is never shown
    // in this test, so isVisible would be false for every widget here.
    for (QWidget* present : std::initializer_list<QWidget*>{w.DBLookupComboboxEh_CK, w.DateTimePicker1,
                                                            w.DateTimePicker2, w.DBLookupComboboxEh_LB, w.BitBtn1,
                                                            w.ComboBox_ZK, w.Edit_ZK, w.BitBtn2, w.Edit_TXM})
        EXPECT_TRUE(present->isVisibleTo(&w)) << present->objectName().toStdString();
    EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("提取[&T]"));
    EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("执行[&R]"));
    EXPECT_EQ(w.DBLookupComboboxEh_LB->currentData().toString(), QStringLiteral("%"));
    EXPECT_EQ(w.ComboBox_ZK->currentText(), QStringLiteral("零售价生成幅度"));
    EXPECT_EQ(w.DateTimePicker1->date(), DocumentFixture::workingDate());
    // An untouched validity runs from the working date to 30 days later.
    EXPECT_EQ(w.DateTimePicker2->date(), DocumentFixture::workingDate().addDays(30));

    w.tbADDClick();
    // Kept for the SQL checks and for loading the document again at the end, because the next new
    // document replaces the text in this box.
    const QString id = w.Edit_ID->text();
    EXPECT_EQ(w.DBLookupComboboxEh_CK->currentData().toString(), QStringLiteral("01"));
    // Every warehouse; the operator's default warehouse stays.
    choose(w.DBLookupComboboxEh_CK, QStringLiteral("%"));
    // The choice fills two master fields, the code and the name, and both are saved with the
    // document.
    EXPECT_EQ(w.model().masterText(QStringLiteral("CKBM")), QStringLiteral("%"));
    EXPECT_EQ(w.model().masterText(QStringLiteral("CKMC")), QStringLiteral("全部"));
    EXPECT_EQ(module().context().defaultWarehouse, QStringLiteral("01"));
    w.DateTimePicker1->setDate(QDate(2026, 12, 20));
    w.DateTimePicker2->setDate(QDate(2027, 1, 10));

    // The drinks that take discounts fill the empty first line; the noodles are typed in.
    choose(w.DBLookupComboboxEh_LB, QStringLiteral("0101"));
    // The expected prompt is queued first, because the click runs its handler at once and the
    // question must find its answer waiting.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要提取选中类别中的全部商品吗?"), Answer::Yes);
    w.BitBtn1->click();
    // Category 0101 holds two products, yet one row is expected: juice takes no discount, and
    // water goes into the empty line, not below it.
    ASSERT_EQ(w.DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(lineText(w, 0, "SPBM"), kWater);
    w.DBNavigator1->findChild<QToolButton*>(QStringLiteral("nbInsert"))->click();
    typeCell(w, 1, "SPBM", kNoodles);
    EXPECT_EQ(lineText(w, 1, "SPMC"), QStringLiteral("方便面"));

    // Wholesale prices 10% above the last purchase price; the rest as they were.
    w.ComboBox_ZK->setCurrentText(QStringLiteral("批发价生成幅度"));
    // The 10 is a percentage on top of the purchase price, not of the old wholesale price: water
    // gets 4 × 1.10 = 4.4 and noodles get 3 × 1.10 = 3.3.
    w.Edit_ZK->setText(QStringLiteral("10"));
    w.BitBtn2->click();
    // These are exact comparisons. In doubles 3 × 1.1 gives 3.3000000000000003, so an unrounded
    // result would fail on the noodles.
    EXPECT_EQ(line(w, 0, "PFJ"), 4.4);
    EXPECT_EQ(line(w, 1, "PFJ"), 3.3);
    EXPECT_EQ(line(w, 0, "PFJ_OLD"), 6);
    EXPECT_EQ(line(w, 0, "LSJ"), 8);
    // Typed after the bulk fill, so the saved line carries one computed price and one typed price,
    // each beside its old value.
    typeCell(w, 0, "LSJ", QStringLiteral("7.5"));

    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    EXPECT_EQ(text(QStringLiteral("select CKBM from TJD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("%"));
    EXPECT_EQ(text(QStringLiteral("select CKMC from TJD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("全部"));
    // Two lines are saved, but the summary names just the product of the first.
    EXPECT_EQ(text(QStringLiteral("select ZY from TJD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("调价(促销)[矿泉水]"));
    EXPECT_EQ(
        foundation::toDateTime(db().scalar(QStringLiteral("select SSSJ1 from TJD_ZB where ID=:id"), {{"id", id}})),
        QDateTime(QDate(2026, 12, 20), QTime(0, 0)));
    // The last day is stored as its midnight, like the first day, and not as the end of that day.
    EXPECT_EQ(
        foundation::toDateTime(db().scalar(QStringLiteral("select SSSJ2 from TJD_ZB where ID=:id"), {{"id", id}})),
        QDateTime(QDate(2027, 1, 10), QTime(0, 0)));
    EXPECT_EQ(number(QStringLiteral("select count(*) from TJD_MX where ID=:id"), {{"id", id}}), 2);
    EXPECT_EQ(storedLine(id, kWater, "PFJ_OLD"), 6);
    EXPECT_EQ(storedLine(id, kWater, "PFJ"), 4.4);
    EXPECT_EQ(storedLine(id, kWater, "LSJ_OLD"), 8);
    EXPECT_EQ(storedLine(id, kWater, "LSJ"), 7.5);
    EXPECT_EQ(storedLine(id, kNoodles, "PFJ"), 3.3);
    EXPECT_EQ(storedLine(id, kNoodles, "JJ"), 3);

    // The print hook answers with the document's own title.
    EXPECT_EQ(w.printValue(QStringLiteral("TITLE"), 0), QStringLiteral("示例商贸调价单"));
    EXPECT_EQ(w.printValue(QStringLiteral("SQL_ZB.\"CKMC\""), 0), QStringLiteral("全部"));
    // An unknown variable gives no value at all, which a caller can tell apart from a field that
    // is empty.
    EXPECT_EQ(w.printValue(QStringLiteral("不存在的变量"), 0), std::nullopt);

    // Approval only marks the document, and locks it.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    w.btOKClick();
    EXPECT_EQ(text(QStringLiteral("select SH from TJD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
    EXPECT_EQ(w.DBEdit_SHR->text(), QStringLiteral("系统管理员"));
    for (QWidget* locked : std::initializer_list<QWidget*>{w.DBLookupComboboxEh_CK, w.DateTimePicker1,
                                                           w.DateTimePicker2, w.DBLookupComboboxEh_LB, w.Edit_TXM})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    EXPECT_TRUE(w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QStringLiteral("LSJ"))));
    // A fill that still worked would set the wholesale price to 4 × 1.50 = 6, so finding 4.4 shows
    // that the click changed nothing.
    w.Edit_ZK->setText(QStringLiteral("50"));
    w.BitBtn2->click();
    EXPECT_EQ(line(w, 0, "PFJ"), 4.4);

    // A new document keeps the validity shown; the approved one shows its own again.
    w.tbADDClick();
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 12, 20));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2027, 1, 10));
    // Changes the new document alone. The approved one must still show the 20th when it is loaded
    // again below.
    w.DateTimePicker1->setDate(QDate(2026, 12, 25));
    EXPECT_EQ(w.adjustment().validFrom(), QDate(2026, 12, 25));
    w.Edit_ID->setText(id);
    // Called directly, since setting the text from code does not make the box lose focus, and
    // leaving the box is what loads the typed number.
    w.Edit_IDExit();
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 12, 20));
}

TEST_F(PriceAdjustmentWindowTest, GridShowsEachPriceBeforeAndAfterInThePriceDecimals)
{
    // Must run before the window is created for its grid to show three decimals, as in 4.000.
    db().exec(QStringLiteral("update GG_TB_XS set XSW=3 where XH=2"));
    TFormKC_TJD w;
    w.tbADDClick();
    typeCell(w, 0, "SPBM", kWater);
    foundation::DataGrid* grid = w.DBGridEh1;
    // One row per column to check. A newly typed product starts with each new price equal to its
    // old one, hence 6.000 in both wholesale columns. The P1 to P5 columns are represented by one
    // old and one new column, both present but hidden.
    const struct
    {
        const char* field;
        const char* title;
        bool shown;
        bool editable;
        const char* text; ///< as the grid shows it
    } columns[] = {
        {"JJ", "最近一次进货价", true, false, "4.000"}, {"PFJ_OLD", "批发价\n旧", true, false, "6.000"},
        {"PFJ", "批发价\n新", true, true, "6.000"},     {"LSJ_OLD", "零售价\n旧", true, false, "8.000"},
        {"LSJ", "零售价\n新", true, true, "8.000"},     {"HYJ_OLD", "会员价\n旧", true, false, "7.000"},
        {"HYJ", "会员价\n新", true, true, "7.000"},     {"P1_OLD", "售价一\n旧", false, false, "0.000"},
        {"P5", "售价五\n新", false, true, "0.000"},     {"SPMC", "商品名称", true, false, "矿泉水"},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.field);
        const int column = grid->columnOfField(QLatin1String(c.field));
        // Stops here if the field has no column, because the checks below would otherwise ask the
        // grid about an index it does not have.
        ASSERT_GE(column, 0);
        EXPECT_EQ(grid->columnTitle(column), QString::fromUtf8(c.title));
        EXPECT_EQ(grid->isColumnVisible(column), c.shown);
        EXPECT_EQ(grid->isColumnReadOnly(column), !c.editable);
        // Compares two booleans, so it fails for an editable column without a blue title and also
        // for a read-only column that has one.
        EXPECT_EQ(grid->titleColor(column) == QColor(Qt::blue), c.editable);
        // data() without a role returns the display text, so this checks the formatting as well as
        // the value.
        EXPECT_EQ(grid->model()->index(0, column).data().toString(), QString::fromUtf8(c.text));
    }
}

TEST_F(PriceAdjustmentWindowTest, HotKeyPutsTheClerkIntoTheValidityUntilApproval)
{
    TFormKC_TJD w;
    // hasFocus is true only in the active window, so the window has to be shown and activated
    // before focus can be tested.
    w.show();
    QApplication::setActiveWindow(&w);
    w.tbADDClick();
    typeCell(w, 0, "SPBM", kWater);
    w.Edit_ID->setFocus();
    pressCtrlF8(w.Edit_ID);
    EXPECT_TRUE(w.DateTimePicker1->hasFocus());

    // The document has not been saved by hand; approving it raises this one message and no
    // separate save message.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    w.btOKClick();
    // Focus goes back to the number box first, so that the last check shows the key leaving it
    // where it was.
    w.Edit_ID->setFocus();
    pressCtrlF8(w.Edit_ID);
    EXPECT_TRUE(w.Edit_ID->hasFocus());
}

TEST_F(PriceAdjustmentWindowTest, MenuCommandOpensTheWindowOnce)
{
    // The main window opens windows by command through the registry, so registration comes before
    // the menu is used.
    inventory::registerInventoryWindows();
    foundation::TFormMain main;
    const QString command = QStringLiteral("KC_TJD");
    QMdiSubWindow* sub = openFromMenu(main, command);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->widget()->objectName(), QStringLiteral("FormKC_TJD"));
    // The second run must bring the existing window forward: the same subwindow stays active and
    // the count stays at 1.
    main.runCommand(command);
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    // The registry outlives this test, so it is emptied to keep later tests in the same process
    // from finding these windows.
    foundation::windowRegistry().clear();
}

} // namespace
