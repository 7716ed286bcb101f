// The voucher generation window, headless: opened modally by its menu command, the type list with
// its stored ticks, "全撤"/"全选", a run through "编制[&B]" with its buttons disabled while it goes
// on, the prompt line, the last generation date and the log, then "反编制[&F]".

#include "bookkeeping/windows/voucher_generation_window.h"
#include "bookkeeping/windows/window_setup.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/main_window.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using bookkeeping::TFormZW_MakeJzpz;

namespace {

// Drives the window against the test database: each test registers the bookkeeping windows afresh,
// and outcomes are read both from the widgets and from the tables. One test goes through the main
// window's command, the other builds the window directly and calls its handlers, so no modal loop
// blocks it. The long test depends on its order, since the run that takes vouchers back needs the
// number written by the run before it. `RKD_ZB.PZH` links the two: filled when a receipt is
// booked, empty again once that is undone.
class VoucherGenerationWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base; the macro makes this method
        // return too, before anything is registered.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        bookkeeping::registerBookkeepingWindows();
    }
    void TearDown() override
    {
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    // Stores an approved receipt of 100 dated on the working date. `xjs` is the part settled at
    // once: 0 leaves 100 payable, 100 leaves nothing.
    void receipt(const QString& id, double xjs)
    {
        insertRow(QStringLiteral("RKD_ZB"), {{"ID", id},
                                             {"RQ", QDateTime(workingDate(), QTime(0, 0))},
                                             {"CKBM", "01"},
                                             {"CKMC", "主仓库"},
                                             {"DWBM", "S01"},
                                             {"DWMC", "华丰食品"},
                                             {"ZJE", 100},
                                             {"YJS", 100},
                                             {"XJS", xjs},
                                             {"ZY", "采购入库"},
                                             {"SH", "T"}});
    }
    QString booked(const QString& id)
    {
        return text(QStringLiteral("select PZH from RKD_ZB where ID=:id"), {{"id", id}});
    }
    // Gives -1 for a name not listed, so a caller must check the result before using it as a row.
    static int rowOf(const QTableWidget* grid, const QString& name)
    {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->text() == name)
                return row;
        return -1;
    }
};

TEST_F(VoucherGenerationWindowTest, TheMenuCommandOpensTheWindowModally)
{
    foundation::TFormMain main;
    bool reached = false;
    // Queued before the command because a modal window blocks `runCommand`; the timer fires inside
    // that window's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* w = qobject_cast<TFormZW_MakeJzpz*>(modal)) {
            reached = true;
            EXPECT_EQ(w->windowTitle(), QStringLiteral("编制记帐凭证"));
        }
        // Closes whatever modal window came up, even one of the wrong type, or `runCommand` would
        // not return.
        if (modal)
            modal->close();
    });
    main.runCommand(QStringLiteral("ZW_MakeJzpz"));
    EXPECT_TRUE(reached);
}

TEST_F(VoucherGenerationWindowTest, RunsTheTickedTypesAndTakesThemBack)
{
    receipt(QStringLiteral("R001"), 0);
    receipt(QStringLiteral("R002"), 0);
    // The role stays in the table but loses its account code, so only a receipt with a payable
    // line, here R001, fails on it.
    db().exec(QStringLiteral("update GG_KM set KMBM=null where KMMC='应付账款'"));
    // Settled at once: no payable line, so it is booked all the same.
    db().exec(QStringLiteral("update RKD_ZB set XJS=100 where ID='R002'"));
    insertRow(QStringLiteral("RKD_JS"),
              {{"ID", "R002"}, {"XH", 1}, {"KM1BM", "1001"}, {"KMBM", "1001"}, {"KMQC", "现金"}, {"JSJE", 100}});

    TFormZW_MakeJzpz w;
    ASSERT_TRUE(w.opened());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("编制记帐凭证"));
    EXPECT_EQ(w.DBGridEh1->horizontalHeaderItem(0)->text(), QStringLiteral("单据名称"));
    EXPECT_EQ(w.DBGridEh1->horizontalHeaderItem(1)->text(), QStringLiteral("选择"));
    // The listed types in `GG_PZ` order, ticked as stored; kinds that never become vouchers are absent.
    EXPECT_EQ(w.DBGridEh1->item(0, 0)->text(), QStringLiteral("采购订货单"));
    EXPECT_EQ(rowOf(w.DBGridEh1, QStringLiteral("拆零单")), -1);
    EXPECT_EQ(rowOf(w.DBGridEh1, QStringLiteral("记帐凭证")), -1);
    const int receipts = rowOf(w.DBGridEh1, QStringLiteral("采购入库单"));
    ASSERT_GE(receipts, 0);
    EXPECT_EQ(w.DBGridEh1->item(receipts, 1)->checkState(), Qt::Checked);
    EXPECT_FALSE(w.DBGridEh1->item(receipts, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(w.DateTimePicker_rq1->date(), workingDate());
    EXPECT_EQ(w.DateTimePicker_rq2->date(), QDate(1899, 12, 30));
    EXPECT_FALSE(w.DateTimePicker_rq2->isEnabled());
    EXPECT_TRUE(w.lbTS->text().isEmpty());

    // Everything is unticked first so that the run below covers receipts alone and `seen` holds
    // one type's prompt.
    w.BitBtn2Click();
    for (int row = 0; row < w.DBGridEh1->rowCount(); ++row)
        EXPECT_EQ(w.DBGridEh1->item(row, 1)->checkState(), Qt::Unchecked) << row;
    w.DBGridEh1->item(receipts, 1)->setCheckState(Qt::Checked);

    // While the run goes on, neither command nor the list can be used; afterwards they can.
    QStringList seen;
    // The lambda samples the controls at the moment of each prompt; a single enabled one is enough
    // to give "/open".
    QObject::connect(&w.generation(), &bookkeeping::VoucherGeneration::promptChanged, &w, [&](const QString& text) {
        seen << text + (w.btJG->isEnabled() || w.btFJG->isEnabled() || w.DBGridEh1->isEnabled() ? "/open" : "/closed");
    });
    w.btJG->click();
    // The final prompt still comes with the controls disabled; they are enabled only after it.
    EXPECT_EQ(seen, QStringList({QStringLiteral("正在编制采购入库单.../closed"), QStringLiteral("完成！！/closed")}));
    EXPECT_EQ(w.lbTS->text(), QStringLiteral("完成！！"));
    EXPECT_TRUE(w.btJG->isEnabled());
    EXPECT_EQ(booked(QStringLiteral("R001")), QString());
    // R002 gets serial 1 although R001 was stored first: the refused receipt used up no number.
    EXPECT_EQ(booked(QStringLiteral("R002")), QStringLiteral("26121700001"));
    EXPECT_EQ(w.DateTimePicker_rq2->date(), workingDate());
    EXPECT_EQ(w.mmLog->toPlainText(), QStringLiteral("[R001]：科目角色[应付账款]未设置"));

    w.BitBtn1Click();
    EXPECT_EQ(w.DBGridEh1->item(0, 1)->checkState(), Qt::Checked);
    w.btFJG->click();
    EXPECT_EQ(w.lbTS->text(), QStringLiteral("完成！！"));
    EXPECT_EQ(booked(QStringLiteral("R002")), QString());
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_ZB")), 0);
    // With no voucher left, the date falls back to the value shown before the first run.
    EXPECT_EQ(w.DateTimePicker_rq2->date(), QDate(1899, 12, 30));
}

} // namespace
