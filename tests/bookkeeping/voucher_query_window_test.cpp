// The voucher query window in the main window: its menu command enabled once registered, the list
// of the panel's conditions, a voucher opened in the voucher window, the source document of a
// machine voucher opened in its window while a carry-forward voucher opens nothing, and the export.

#include "bookkeeping/windows/voucher_query_window.h"
#include "bookkeeping/windows/voucher_window.h"
#include "bookkeeping/windows/window_setup.h"
#include "foundation/exchange/excel_import.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using foundation::TFormMain;

namespace {

class VoucherQueryWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        const QDateTime day(QDate(2026, 12, 2), QTime(0, 0));
        db().exec(QStringLiteral("insert into JZPZ_ZB (ID,RQ,PZZ,ZDR,DJLX,PZH,SH,DJMC,DJID) values "
                                 "('26120200001',:rq,:ji,'Admin','XSD','26120200001','T',:xsd,'X0001'),"
                                 "('26120200002',:rq,:zhuan,'Admin','JZ','26120200002','T',NULL,NULL),"
                                 "('2612020101001',:rq,:jizhang,'Admin','SG',NULL,'F',NULL,NULL)"),
                  {{"rq", day},
                   {"ji", QStringLiteral("记")},
                   {"zhuan", QStringLiteral("转")},
                   {"jizhang", QStringLiteral("记帐")},
                   {"xsd", QStringLiteral("销售出库单")}});
        bookkeeping::registerBookkeepingWindows();
        // The delivery window, stood in for: it tells which number it was asked to show.
        foundation::windowRegistry().registerWindow(
            QStringLiteral("XS_XSD"), foundation::WindowKind::Mdi,
            [](QObject* parent) -> QObject* { return new QWidget(qobject_cast<QWidget*>(parent)); },
            [this](QObject*, const QString& number) { opened << number; });
    }

    void TearDown() override
    {
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    QStringList opened;
};

TEST_F(VoucherQueryWindowTest, ListsByTheConditionsAndOpensVouchersAndTheirSourceDocuments)
{
    TFormMain main;
    main.show();
    QMdiSubWindow* frame = testing_support::openFromMenu(main, QStringLiteral("ZW_PZCX"));
    ASSERT_NE(frame, nullptr);
    auto* query = qobject_cast<bookkeeping::TFormZW_JzpzQuery*>(frame->widget());
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->windowTitle(), QStringLiteral("凭证查询"));
    EXPECT_TRUE(query->RadioAll->isChecked());
    EXPECT_TRUE(query->ComboBox_PZZ->currentText().isEmpty());

    query->DateTimePicker1->setDate(QDate(2026, 12, 1));
    query->DateTimePicker2->setDate(QDate(2026, 12, 31));
    query->RadioApproved->setChecked(true);
    ASSERT_TRUE(query->tbHZClick());
    foundation::DataGrid* grid = query->DBGridEh1;
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const int date = grid->columnOfField(QStringLiteral("RQ"));
    EXPECT_EQ(grid->model()->index(0, date).data().toString(), QStringLiteral("2026/12/02"));
    EXPECT_EQ(grid->columnTitle(grid->columnOfField(QStringLiteral("DJMC"))), QStringLiteral("原始单据|类型"));
    EXPECT_FALSE(grid->isColumnVisible(grid->columnOfField(QStringLiteral("DJLX"))));
    QStringList titles;
    for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual) {
        const int column = grid->horizontalHeader()->logicalIndex(visual);
        if (grid->isColumnVisible(column))
            titles << grid->columnTitle(column);
    }
    EXPECT_EQ(titles.join(u','),
              QStringLiteral("凭证编号,编制日期,凭证字,附件数量,制单人,审核人,原始单据|类型,原始单据|编号,审核"));
    EXPECT_EQ(grid->model()->index(0, grid->columnOfField(QStringLiteral("SH"))).data(Qt::CheckStateRole).toInt(),
              Qt::Checked);

    // The delivery's voucher: its delivery on a double click, the voucher itself by the number's button.
    query->setCurrentRow(0);
    query->DBGridEh1DblClick();
    EXPECT_EQ(opened, QStringList{"X0001"});
    query->DBGridEh1EditButtonClick();
    QMdiSubWindow* active = main.mdiArea()->activeSubWindow();
    auto* voucher = active ? qobject_cast<bookkeeping::TFormZW_Jzpz*>(active->widget()) : nullptr;
    ASSERT_NE(voucher, nullptr);
    EXPECT_EQ(voucher->Edit_ID->text(), QStringLiteral("26120200001"));
    // A carry-forward voucher names no document and opens nothing on a double click.
    const qsizetype windows = main.mdiArea()->subWindowList().size();
    query->setCurrentRow(1);
    query->DBGridEh1DblClick();
    EXPECT_EQ(opened, QStringList{"X0001"});
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), windows);

    // The word 记 leaves out the manual voucher still worded 记帐.
    query->RadioAll->setChecked(true);
    query->ComboBox_PZZ->setEditText(QStringLiteral("记"));
    ASSERT_TRUE(query->tbHZClick());
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(query->query().vouchers().value(0, QStringLiteral("ID")).toString(), QStringLiteral("26120200001"));

    // The export of the list under its title.
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("vouchers.xlsx"));
    prompter.expectSaveFile(QStringLiteral("另存为"), QStringLiteral("Excel files (*.xlsx)"), path);
    query->tbDCClick();
    const auto sheet = foundation::readExcelSheet(path);
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    EXPECT_EQ(sheet->captions.value(0), QStringLiteral("记帐凭证清单"));
    bool listed = false;
    for (const QVariantList& row : sheet->rows)
        listed = listed || row.value(0).toString() == u"26120200001";
    EXPECT_TRUE(listed);
}

} // namespace
