// The member document windows under the offscreen platform: a top-up started for a member and
// approved through its buttons, then opened by number through the registry; both documents started
// for a member under the member window's names; a redemption typed into its boxes with its history;
// the consumption record opened from the sales delivery's and return's "消费[&X]".

#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "members_counter/redemption.h"
#include "members_counter/top_up.h"
#include "members_counter/windows/consumption_record_window.h"
#include "members_counter/windows/member_window.h"
#include "members_counter/windows/redemption_window.h"
#include "members_counter/windows/top_up_window.h"
#include "members_counter/windows/window_setup.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "purchasing_sales/windows/sales_return_window.h"
#include "tests/members_counter/member_fixture.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using members_counter::TFormCX_XFJL;
using members_counter::TFormHY_DFD;
using members_counter::TFormHY_Dxjf;
using members_counter::TFormJS_CZD;
using testing_support::MemberRows;

namespace {

// The trailing full-width colon is part of the caption, and expected messages are matched with it.
// The question about unsaved data further down has the caption without a colon, so this constant
// does not fit there.
const QString kNotice = QStringLiteral("提示：");
const QString kMember = MemberRows::kMember;

class MemberDocumentWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up ends this one too, so no windows are registered and
        // no rows are written into a half-built account set.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        members_counter::registerMemberWindows();
        // After the registration: the recording notifier takes the gateway's place.
        rows.addMemberRows(100);
    }
    void TearDown() override
    {
        // The registry outlives the fixture and was handed the address of the notifier inside
        // `rows`. The registrations are therefore dropped while `rows` still exists.
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    // Keeps only a reference to the fixture, whose base part is already constructed when this
    // member is initialised. The rows themselves are written in SetUp, once the account set is
    // there.
    MemberRows rows{*this};
};

TEST_F(MemberDocumentWindowTest, TopUpStartedForAMemberIsApprovedAndOpensByNumber)
{
    // Declared outside the block so that the number survives the first window, which is destroyed
    // before the document is opened again from the registry.
    QString id;
    {
        const std::unique_ptr<TFormJS_CZD> w = TFormJS_CZD::CreateForMember(nullptr, kMember);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("充值单"));
        EXPECT_EQ(w->DBEdit_DWMC->text(), QStringLiteral("张三"));
        // The new document starts with type 01, so the amount 500.00 and the bonus 50.00 come from
        // that type's row. A type with a fixed amount also locks the amount box.
        EXPECT_EQ(w->DBLookupComboboxEh_LX->currentText(), QStringLiteral("充500送50"));
        EXPECT_EQ(w->DBEdit_JE->text(), QStringLiteral("500.00"));
        EXPECT_EQ(w->DBEdit_ZS->text(), QStringLiteral("50.00"));
        EXPECT_TRUE(w->DBEdit_JE->isReadOnly());
        // The free type lets the amount be typed.
        w->DBLookupComboboxEh_LX->setCurrentIndex(w->DBLookupComboboxEh_LX->findText(QStringLiteral("自由充值")));
        EXPECT_FALSE(w->DBEdit_JE->isReadOnly());
        w->DBEdit_JE->setText(QStringLiteral("200"));
        // setText() on a line edit does not emit editingFinished, so the handler for leaving the
        // box is called by hand to take over the typed 200.
        w->paidNowExit();
        approve(*w);
        id = w->Edit_ID->text();
        EXPECT_FALSE(w->btOK->isEnabled());
        EXPECT_TRUE(w->btNotOK->isEnabled());
    }
    // The member's row is written without a card balance, so 200 paid plus a bonus of 0 gives 200.
    // A bonus left over from the type first shown would make it 250.
    EXPECT_EQ(rows.memberNumber("CARD_YE"), 200);
    EXPECT_EQ(rows.notifier.notices, QStringList{QStringLiteral("20101 13800138000 200.00 200.00")});

    // The window is looked up by its class name as text. The assertion stops the test before the
    // null result would be dereferenced.
    const foundation::WindowRegistration* opener = foundation::windowRegistry().find(QStringLiteral("TFormJS_CZD"));
    ASSERT_NE(opener, nullptr);
    QWidget owner;
    // The callback is arranged before the call that opens the form, because a modal call returns
    // only after the form has gone. Hiding the form ends it.
    testing_support::whenModal<TFormJS_CZD>(&owner, [&id](TFormJS_CZD& form) {
        EXPECT_EQ(form.Edit_ID->text(), id);
        EXPECT_TRUE(form.topUp().isApproved());
        EXPECT_EQ(form.DBEdit_JE->text(), QStringLiteral("200.00"));
        form.hide();
    });
    opener->openNumber(&owner, id);
}

TEST_F(MemberDocumentWindowTest, MemberWindowsNamesStartNewDocumentsForTheMember)
{
    QWidget owner;
    // Collects one text for each form that really opened, such as "20101 new T". If a form stayed
    // closed, the list would be short and the comparison at the end would fail.
    QStringList shown;
    testing_support::whenModal<TFormJS_CZD>(&owner, [&shown](TFormJS_CZD& form) {
        shown << form.topUp().masterText(QStringLiteral("DWBM")) + QStringLiteral(" new ") +
                     (form.topUp().isNew() ? QStringLiteral("T") : QStringLiteral("F"));
        form.hide();
    });
    EXPECT_TRUE(members_counter::openForMember(members_counter::kTopUpWindow, {}, kMember, &owner));
    testing_support::whenModal<TFormHY_DFD>(&owner, [&shown](TFormHY_DFD& form) {
        shown << form.redemption().masterText(QStringLiteral("DWBM")) + QStringLiteral(" new ") +
                     (form.redemption().isNew() ? QStringLiteral("T") : QStringLiteral("F"));
        form.hide();
    });
    EXPECT_TRUE(members_counter::openForMember(members_counter::kRedemptionWindow, {}, kMember, &owner));
    EXPECT_EQ(shown, (QStringList{kMember + QStringLiteral(" new T"), kMember + QStringLiteral(" new T")}));
}

TEST_F(MemberDocumentWindowTest, RedemptionTypedIntoItsBoxesShowsItsHistory)
{
    const std::unique_ptr<TFormHY_DFD> w = TFormHY_DFD::CreateForMember(nullptr, kMember);
    EXPECT_EQ(w->stSYJF->text(), QStringLiteral("100.00"));
    // More than the 100 points remaining, so leaving the box must bring up the message, which has
    // to be announced to the prompter beforehand. The 30 typed next is accepted, and approval
    // leaves 100 - 30 = 70.
    w->DBEdit_DXJF->setText(QStringLiteral("120"));
    prompter.expectMessage(kNotice, QStringLiteral("[兑现积分]不能大于[剩余积分]！"));
    w->paidNowExit();
    w->DBEdit_DXJF->setText(QStringLiteral("30"));
    w->paidNowExit();
    // Free text typed into the combo box, not chosen from its list. The query below shows that it
    // is stored as typed.
    w->DBComboBox_DXNR->setEditText(QStringLiteral("毛巾一条"));
    approve(*w);
    EXPECT_EQ(rows.memberNumber("SYJF"), 70);
    EXPECT_EQ(text(QStringLiteral("select DXNR from DFD_ZB where ID=:id"), {{"id", w->Edit_ID->text()}}),
              QStringLiteral("毛巾一条"));
    // The window is still the same one, so the label must have been refreshed by the approval.
    EXPECT_EQ(w->stSYJF->text(), QStringLiteral("70.00"));

    testing_support::whenModal<TFormHY_Dxjf>(w.get(), [](TFormHY_Dxjf& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("兑现积分历程-张三"));
        EXPECT_EQ(form.ClientDataSet1().rowCount(), 1);
        form.hide();
    });
    w->btDXLC->click();
}

TEST_F(MemberDocumentWindowTest, SalesWindowsConsumptionButtonOpensTheCustomersRecord)
{
    // Written directly as an already approved top-up, so the record has one document to list. It
    // is dated on the working date and therefore counts in the current year.
    insertRow(QStringLiteral("CZD_ZB"), {{"ID", QStringLiteral("CZ-1")},
                                         {"RQ", QDateTime(workingDate(), QTime(0, 0))},
                                         {"DWBM", kMember},
                                         {"HJ", 550},
                                         {"SH", QStringLiteral("T")}});
    const struct
    {
        const char* name;
        // A function and not a finished window, so that each window is built inside its own turn
        // of the loop and destroyed at the end of it.
        std::function<std::unique_ptr<purchasing_sales::SalesDocumentWindow>()> create;
        QString withoutCustomer; ///< the warning without a customer; none for silence
    } cases[] = {
        {"delivery", [] { return std::make_unique<purchasing_sales::TFormXS_XSD>(); },
         QStringLiteral("请先填写[客户]！")},
        {"return", [] { return std::make_unique<purchasing_sales::TFormXS_THD>(); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<purchasing_sales::SalesDocumentWindow> w = c.create();
        // click() does nothing on a disabled button, so a disabled one would make the later checks
        // fail for a misleading reason.
        ASSERT_TRUE(w->tbXF->isEnabled());
        w->tbADDClick();
        w->DBEdit_DW->setText(kMember);
        // Called by hand like the other exit handlers; it turns the typed code into the document's
        // customer, which the button reads.
        w->DBEdit_DWExit();
        ASSERT_EQ(w->model().masterText(QStringLiteral("DWBM")), kMember);

        // The expectations in the callback count only if it runs. This flag catches a click that
        // opens nothing.
        bool shown = false;
        testing_support::whenModal<TFormCX_XFJL>(w.get(), [&shown](TFormCX_XFJL& form) {
            shown = true;
            EXPECT_EQ(form.windowTitle(), QStringLiteral("客户消费记录"));
            const foundation::DataSet& record = form.ClientDataSet1();
            // One total row followed by the single top-up inserted above.
            ASSERT_EQ(record.rowCount(), 2);
            EXPECT_EQ(record.value(0, QStringLiteral("LX")).toString(), QStringLiteral("合  计"));
            EXPECT_EQ(record.value(1, QStringLiteral("LX")).toString(), QStringLiteral("会员充值单"));
            EXPECT_EQ(record.value(1, QStringLiteral("CZJE")).toDouble(), 550);
            EXPECT_TRUE(form.Memo2->toPlainText().startsWith(
                QStringLiteral("累计充值：    550.00  (上年结转      0.00 + 本年发生    550.00)")));
            form.hide();
        });
        w->tbXF->click();
        EXPECT_TRUE(shown);

        // With the customer removed, the second click must not open the record: the delivery
        // warns, the return stays silent. No modal form is arranged for this click.
        w->model().setMasterValue(QStringLiteral("DWBM"), QString());
        if (!c.withoutCustomer.isEmpty())
            prompter.expectMessage(kNotice, c.withoutCustomer);
        w->tbXF->click();
        // The document begun with tbADDClick was never saved, so closing asks first, and only the
        // answer Yes lets close() return true.
        prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                foundation::Answer::Yes);
        EXPECT_TRUE(w->close());
    }
}

} // namespace
