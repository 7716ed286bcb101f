// The voucher viewer: the vouchers of a document's voucher number in its combo, the read-only lines
// of the chosen one with their totals, a number without vouchers, closing, and the launcher. The
// queries run on both engines.

#include "foundation/db/data_set.h"
#include "foundation/display/voucher_viewer.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/voucher_viewer_window.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"
#include "tests/support/widget_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::DbKind;
using foundation::TFormCX_JZPZ;
using testing_support::columnTexts;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::shownColumnTitles;

namespace {

// Runs the voucher viewer against two small tables, voucher headers and voucher lines, on SQLite
// and PostgreSQL. The fixture stores a few vouchers; each test then opens the form for a voucher
// number and follows the data from the query to the combo, the line set, the grid and its footer.
// Choosing another combo entry must replace the lines and totals together. The launcher is driven
// from inside its own modal loop, because it returns only after the form is closed.
const QString kVoucherNo = QStringLiteral("24031500001");

class VoucherViewerTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // Without its tables the fixture stops here, before any insert.
        if (!setUpTables({"JZPZ_ZB", "JZPZ_MX"}))
            return;
        // A sale gives a revenue and a cost voucher under one number; a manual voucher has none.
        for (const char* row :
             {"24031500001-2|24031500001", "24031500001-1|24031500001", "24031500002|24031500002", "2403150101001|"}) {
            // split keeps empty parts, so the last row, which ends in "|", still yields two
            // fields, the second an empty voucher number. The -2 voucher goes in before -1, so the
            // combo's order cannot come from the order of insertion.
            const QStringList c = QString::fromLatin1(row).split(u'|');
            db().exec(QStringLiteral("insert into JZPZ_ZB (ID,PZH) values (:id,:pzh)"),
                      {{"id", c.at(0)}, {"pzh", c.at(1)}});
        }
        for (const char* row :
             {"24031500001-1|2|销售商品|6001|主营业务收入||100.5",
              "24031500001-1|1|销售商品|1122001|应收账款 - 张三(001)|100.5|",
              "24031500001-2|1|结转成本|6401|主营业务成本|80.25|", "24031500001-2|2|结转成本|1405|库存商品||80.25"}) {
            // The texts hold Chinese, hence fromUtf8. Empty parts keep their place: "||100.5"
            // leaves field 5 (debit) empty and puts 100.5 in field 6 (credit).
            const QStringList c = QString::fromUtf8(row).split(u'|');
            // An empty side is stored as null and not as 0; a voucher line here carries either a
            // debit or a credit.
            const auto amount = [](const QString& text) {
                return text.isEmpty() ? QVariant() : QVariant(text.toDouble());
            };
            db().exec(QStringLiteral("insert into JZPZ_MX (ID,XH,ZY,KMBM,KMQC,JFJE,DFJE) "
                                     "values (:id,:xh,:zy,:kmbm,:kmqc,:jf,:df)"),
                      {{"id", c.at(0)},
                       {"xh", c.at(1).toInt()},
                       {"zy", c.at(2)},
                       {"kmbm", c.at(3)},
                       {"kmqc", c.at(4)},
                       {"jf", amount(c.at(5))},
                       {"df", amount(c.at(6))}});
        }
    }

    static QStringList comboItems(const TFormCX_JZPZ& form)
    {
        return testing_support::comboTexts(*form.voucherCombo());
    }

    ScriptedPrompter m_prompter;
    // Declared after m_prompter, which it refers to: members are built in this order and destroyed
    // in reverse, so the prompter outlives it.
    ScopedPrompter m_scoped{m_prompter};
};

TEST_P(VoucherViewerTest, OffersEveryVoucherOfTheNumberAndShowsTheChosenOnesLines)
{
    const auto form = TFormCX_JZPZ::CreateForVoucherNo(kVoucherNo);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("调阅记帐凭证"));
    EXPECT_EQ(comboItems(*form), (QStringList{"24031500001-1", "24031500001-2"}));
    EXPECT_EQ(form->voucherCombo()->currentIndex(), 0);
    EXPECT_EQ(columnTexts(form->lines(), QStringLiteral("XH")), (QStringList{"1", "2"}));
    EXPECT_EQ(columnTexts(form->lines(), QStringLiteral("KMBM")), (QStringList{"1122001", "6001"}));

    foundation::DataGrid* grid = form->grid();
    // Fatal mode aborts as soon as the model breaks the Qt item model contract. The tester lives
    // to the end of the test, so it also watches the change of voucher further down.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The line number XH is in the data but has no visible column.
    EXPECT_EQ(shownColumnTitles(*grid), (QStringList{"摘要", "科目编码", "科目全称", "借方金额", "贷方金额"}));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    const int debit = grid->columnOfField(QStringLiteral("JFJE"));
    EXPECT_EQ(grid->model()->index(0, debit).data().toString(), QStringLiteral("100.50"));
    EXPECT_EQ(grid->footerText(grid->columnOfField(QStringLiteral("ZY"))), QStringLiteral("合  计"));
    EXPECT_EQ(grid->footerText(debit), QStringLiteral("100.50"));
    EXPECT_EQ(grid->footerText(grid->columnOfField(QStringLiteral("DFJE"))), QStringLiteral("100.50"));

    // Changing the index is enough to load the other voucher; the footer must follow, from 100.50
    // to 80.25.
    form->voucherCombo()->setCurrentIndex(1);
    EXPECT_EQ(columnTexts(form->lines(), QStringLiteral("KMBM")), (QStringList{"6401", "1405"}));
    EXPECT_EQ(grid->footerText(debit), QStringLiteral("80.25"));
}

TEST_P(VoucherViewerTest, ANumberWithoutVouchersShowsNothing)
{
    // The empty number matters because the fixture holds a voucher stored with an empty number,
    // which must not be offered.
    for (const QString& number : {QStringLiteral("24031599999"), QString()}) {
        SCOPED_TRACE(number.toStdString());
        EXPECT_EQ(foundation::vouchersWithNumber(number), QStringList());
        const auto form = TFormCX_JZPZ::CreateForVoucherNo(number);
        EXPECT_EQ(form->voucherCombo()->count(), 0);
        EXPECT_EQ(form->lines().rowCount(), 0);
        // With no lines the total reads 0.00 and not an empty text.
        EXPECT_EQ(form->grid()->footerText(form->grid()->columnOfField(QStringLiteral("JFJE"))),
                  QStringLiteral("0.00"));
    }
}

TEST_P(VoucherViewerTest, TheLauncherShowsTheViewerModallyAndClosingClosesTheLines)
{
    // Queued before the launcher is called, since that call blocks in the modal loop; the loop
    // then runs this function, and closing the form lets the launcher return.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormCX_JZPZ*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->voucherCombo()->count(), 1);
        EXPECT_EQ(form->lines().rowCount(), 0) << "a voucher without lines";
        form->close();
    });
    foundation::showVoucherViewer(QStringLiteral("24031500002"));

    const auto form = TFormCX_JZPZ::CreateForVoucherNo(kVoucherNo);
    ASSERT_EQ(form->lines().rowCount(), 2);
    // The form object is still owned here, so its line set can be read after closing: it has gone
    // from two rows to none.
    form->reject();
    EXPECT_EQ(form->lines().rowCount(), 0);
}

// Runs each TEST_P above once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, VoucherViewerTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
