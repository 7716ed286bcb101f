// The member windows headless on SQLite: "VIP会员管理" opened from the menu, narrowed by its filter and
// by a condition chosen in the condition dialog, a member with documents refused deletion, a card
// issued from its card button; the card number dialog reading a registered reader at once and
// changing the password, and behind hot key 408 of the sales delivery making the card's holder the
// customer.

#include "foundation/core/prompter.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/desktop_pickers.h"
#include "foundation/windows/main_window.h"
#include "members_counter/windows/member_card_windows.h"
#include "members_counter/windows/member_window.h"
#include "members_counter/windows/window_setup.h"
#include "programs/korrin/composition_root.h"
#include "purchasing_sales/member_service.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "reporting/windows/condition_dialog.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/row_texts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using members_counter::TFormHY;
using members_counter::TFormInputCard;
using testing_support::whenModal;

namespace {

const QString kNotice = QStringLiteral("提示：");

class MemberWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        // The tests rely on this order and on these values: rows 0, 1 and 2 are 20001, 20002 and
        // 20003, one name alone holds 王, and level 02 has two members, so that the filter and the
        // condition leave lists of different length.
        addMember(QStringLiteral("20001"), QStringLiteral("张三"), QStringLiteral("01"));
        addMember(QStringLiteral("20002"), QStringLiteral("李四"), QStringLiteral("02"));
        addMember(QStringLiteral("20003"), QStringLiteral("王五"), QStringLiteral("02"));
    }
    void TearDown() override
    {
        // One test registers functions that refer to its own local variables, which are gone by
        // now, so the registry is emptied before the rest is taken down.
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    void addMember(const QString& code, const QString& name, const QString& level)
    {
        insertRow(QStringLiteral("BM_WLDW"), {{"BM", code},
                                              {"MC", name},
                                              {"JP", code},
                                              {"DWLX", 2},
                                              {"HYJB", level},
                                              {"SYJG", QStringLiteral("零售价")},
                                              {"SYZK", 100},
                                              {"YUSYE", 0},
                                              {"YUFYE", 0},
                                              {"YINSYE", 0},
                                              {"YINFYE", 0},
                                              {"QY_FLAG", QStringLiteral("T")}});
    }
    static QStringList listed(TFormHY& w)
    {
        return testing_support::columnTexts(w.members().partners(), QStringLiteral("BM"));
    }
};

TEST_F(MemberWindowTest, MenuOpensTheListThatFilterAndConditionNarrow)
{
    // The program's own set-up is run with the prompter and pickers already in force, so that the
    // main window and what it opens talk to the test's script.
    korrin::installServices(foundation::prompter(), foundation::pickers(), module());
    const std::unique_ptr<foundation::TFormMain> main = korrin::makeMainWindow();
    QMdiSubWindow* sub = testing_support::openFromMenu(*main, QStringLiteral("FZ_HY"));
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<TFormHY*>(sub->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(testing_support::currentTabText(*main), QStringLiteral("VIP会员管理"));
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("20001"), QStringLiteral("20002"), QStringLiteral("20003")}));

    w->ComboBox_FilterItems->setCurrentIndex(w->ComboBox_FilterItems->findText(QStringLiteral("名称")));
    w->Edit_FilterContent->setText(QStringLiteral("王"));
    ASSERT_TRUE(w->tbHZClick());
    EXPECT_EQ(listed(*w), QStringList{QStringLiteral("20003")});
    w->Edit_FilterContent->clear();

    // 条件[&T]: 会员级别 = 02, kept for the next refresh.
    whenModal<reporting::TFormCX_TJ>(w, [](reporting::TFormCX_TJ& dialog) {
        const QList<QListWidgetItem*> items = dialog.DBGridEh1->findItems(QStringLiteral("会员级别"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        dialog.DBGridEh1->setCurrentItem(items.first());
        testing_support::choose(dialog.DBLookupComboBox1, QStringLiteral("02"));
        dialog.BitBtn4Click();
        dialog.BitBtn3->click();
    });
    // The dialog runs modally inside this call, so the steps given to whenModal have to be in
    // place first; they choose the condition and end the dialog, and only then does the call
    // return.
    w->tbTJClick();
    // The condition is taken up but not yet applied: with the filter text cleared the three
    // members are listed, and the next tbHZClick leaves the two of level 02.
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("20001"), QStringLiteral("20002"), QStringLiteral("20003")}));
    ASSERT_TRUE(w->tbHZClick());
    EXPECT_EQ(listed(*w), (QStringList{QStringLiteral("20002"), QStringLiteral("20003")}));

    // Enter in the filter text moves on; Esc from the list closes the window.
    w->Edit_FilterContent->setFocus();
    QTest::keyClick(w->Edit_FilterContent, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), w->Edit_FilterContent);
    // A QPointer turns null when its object is deleted, which lets the test see the closing; w
    // itself must not be used after that.
    QPointer<TFormHY> open = w;
    QTest::keyClick(w->DBGridEh1, Qt::Key_Escape);
    // The window's deletion is put off to the event loop, and none is running here, so the pending
    // deletions are carried out by hand. Without this the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
}

TEST_F(MemberWindowTest, MemberWithDocumentsIsNotDeleted)
{
    insertRow(QStringLiteral("XSD_ZB"), {{"ID", QStringLiteral("XSD-0001")}, {"DWBM", QStringLiteral("20002")}});
    TFormHY w;
    ASSERT_TRUE(w.opened());
    w.setCurrentRow(1);
    prompter.expectMessage(kNotice, QStringLiteral("该[VIP会员]在[销售出库单]中已使用，不能删除！"));
    w.nbDeleteClick();
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("20001"), QStringLiteral("20002"), QStringLiteral("20003")}));
    // The row must not be marked for deletion either, or a later save could still remove it.
    EXPECT_FALSE(w.members().partners().hasPendingChanges());
}

TEST_F(MemberWindowTest, CardButtonIssuesACardToTheCurrentMember)
{
    {
        // Made before the card window is registered, so its button is disabled. The rest of the
        // test uses a window made after the registration.
        TFormHY unregistered;
        EXPECT_FALSE(unregistered.button(QStringLiteral("tbCard_Sale"))->isEnabled());
    }
    members_counter::registerMemberWindows();
    TFormHY w;
    ASSERT_TRUE(w.button(QStringLiteral("tbCard_Sale"))->isEnabled());
    w.setCurrentRow(2);
    whenModal<members_counter::TFormHY_Card_Sale>(&w, [this](members_counter::TFormHY_Card_Sale& form) {
        EXPECT_EQ(form.Edit_BM->text(), QStringLiteral("20003"));
        EXPECT_EQ(form.field(QStringLiteral("MC"))->text(), QStringLiteral("王五"));
        // HY_CARD holds no card of this member yet, but the form already offers one row: the new
        // card, whose number, as the queries below show, is the member code 20003.
        ASSERT_EQ(form.issue().cards().rowCount(), 1);
        form.field(QStringLiteral("SJ"))->setText(QStringLiteral("13900000003"));
        // setText does not emit editingFinished, which normally comes from Enter or the loss of
        // focus, so the test emits it to make the form take over the number.
        emit form.field(QStringLiteral("SJ"))->editingFinished();
        prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        EXPECT_TRUE(form.tbSaveClick());
        form.tbExit->click();
    });
    w.tbCard_SaleClick();
    EXPECT_EQ(text(QStringLiteral("select KHBM from HY_CARD where CARD='20003'")), QStringLiteral("20003"));
    EXPECT_EQ(text(QStringLiteral("select KHMC from HY_CARD where CARD='20003'")), QStringLiteral("王五"));
    // The mobile number typed on the card form ends up in the member's own row, so saving there
    // writes to BM_WLDW as well as to HY_CARD.
    EXPECT_EQ(text(QStringLiteral("select SJ from BM_WLDW where BM='20003'")), QStringLiteral("13900000003"));
}

TEST_F(MemberWindowTest, WindowsOfTheOtherMemberPartsOpenForTheCurrentMember)
{
    QStringList opened;
    for (const QString& name :
         {members_counter::kTopUpWindow, members_counter::kRedemptionWindow, members_counter::kConsumptionWindow})
        foundation::windowRegistry().registerNumberedWindow(
            name, [&opened, name](QObject*, const QString& code) { opened << name + QLatin1Char(':') + code; });
    // Built after the registrations, because the buttons are expected to be enabled from the
    // start. Row 1 is 20002, the code that each of the three openings has to pass on.
    TFormHY w;
    w.setCurrentRow(1);
    for (const char* button : {"tbCZ", "tbDF"}) {
        QToolButton* b = w.button(QLatin1String(button));
        ASSERT_TRUE(b->isEnabled()) << button;
        b->click();
    }
    w.DBGridEh1DblClick();
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("TFormJS_CZD.CreateForMember:20002"),
                           QStringLiteral("TFormHY_DFD.CreateForMember:20002"), QStringLiteral("TFormCX_XFJL:20002")}));
}

/// A reader that hands over one card number, as the card-reader front would.
class FakeReader final : public members_counter::MemberCardReader
{
public:
    explicit FakeReader(QString card) : m_card(std::move(card)) {}
    QString ReadMemberCard() override { return m_card; }
    bool WriteMemberCard(const QString&, const QString&) override { return false; }

private:
    QString m_card;
};

TEST_F(MemberWindowTest, CardDialogReadsTheReaderAtOnceAndChangesThePassword)
{
    // The card is valid for 30 more days, counted from the working date and not from the
    // computer's date, so the test does not age.
    insertRow(QStringLiteral("HY_CARD"), {{"CARD", QStringLiteral("8800003")},
                                          {"KHBM", QStringLiteral("20003")},
                                          {"KHMC", QStringLiteral("王五")},
                                          {"YXQZ", QDateTime(workingDate().addDays(30), QTime(0, 0))},
                                          {"STATE", QStringLiteral("在用")}});
    // A clerk without the right to type cards takes them from the reader only.
    module().context().loginName = QStringLiteral("clerk");
    module().context().otherRights = QStringLiteral("'HY_FK'");
    {
        // With neither the right to type nor a reader, the card number cannot be entered: the
        // field is read-only and the read button is disabled.
        TFormInputCard noReader;
        EXPECT_TRUE(noReader.Edit_Card->isReadOnly());
        EXPECT_FALSE(noReader.btRead->isEnabled());
    }
    foundation::windowRegistry().registerService<members_counter::MemberCardReader>(
        std::make_shared<FakeReader>(QStringLiteral("8800003")));
    TFormInputCard form;
    ASSERT_TRUE(form.btRead->isEnabled());
    // Showing the dialog is enough to have the card read; no click on btRead is needed. The card
    // number then brings up its holder's code and name.
    form.show();
    EXPECT_EQ(form.Edit_Card->text(), QStringLiteral("8800003"));
    EXPECT_EQ(form.Edit_BM->text(), QStringLiteral("20003"));
    EXPECT_EQ(form.Edit_MC->text(), QStringLiteral("王五"));

    form.Edit_NewMM->setText(QStringLiteral("6688"));
    form.Edit_VerifyMM->setText(QStringLiteral("6688"));
    prompter.expectMessage(kNotice, QStringLiteral("修改密码成功！"));
    form.btChangeMM->click();
    EXPECT_TRUE(form.Edit_NewMM->text().isEmpty());
    const QString stored = text(QStringLiteral("select MM from HY_CARD where CARD='8800003'"));
    // The stored text is handed to VerifyCardPassword and not compared with 6688, so the test does
    // not depend on the form in which MM is kept.
    EXPECT_TRUE(
        purchasing_sales::VerifyCardPassword({QStringLiteral("8800003"), {}, {}, stored}, QStringLiteral("6688")));
    prompter.expectMessage(kNotice, QStringLiteral("清空密码成功！"));
    form.btClearMM->click();
    EXPECT_TRUE(text(QStringLiteral("select MM from HY_CARD where CARD='8800003'")).isEmpty());
    form.hide();
}

TEST_F(MemberWindowTest, HotKey408MakesTheHolderOfTheEnteredCardTheCustomer)
{
    insertRow(QStringLiteral("HY_CARD"), {{"CARD", QStringLiteral("8800002")},
                                          {"KHBM", QStringLiteral("20002")},
                                          {"KHMC", QStringLiteral("李四")},
                                          {"YXQZ", QDateTime(workingDate().addDays(30), QTime(0, 0))},
                                          {"STATE", QStringLiteral("在用")}});
    addSalesCustomerAndProducts();
    members_counter::registerMemberWindows();
    // The desktop pickers replace the scripted ones until usingDesktop goes out of scope, since
    // the hot key is meant to open the real card dialog.
    foundation::DesktopPickers desktop;
    testing_support::ScopedPickers usingDesktop(desktop);

    purchasing_sales::TFormXS_XSD w;
    w.tbADDClick();
    // Another customer is entered first, so that 20002 at the end can only come from the card.
    w.DBEdit_DW->setText(QStringLiteral("30002"));
    w.DBEdit_DWExit();
    ASSERT_EQ(w.model().masterText(QStringLiteral("DWBM")), QStringLiteral("30002"));

    whenModal<TFormInputCard>(&w, [](TFormInputCard& dialog) {
        EXPECT_FALSE(dialog.btRead->isEnabled()); // no card reader is registered
        // A swiped card arrives as typed text with a start mark and an end mark, here ; and ?. The
        // dialog has to drop them: 8800002 is looked up and later reported as the card number.
        dialog.Edit_Card->setText(QStringLiteral(";8800002?"));
        dialog.Edit_CardChange();
        dialog.Edit_CardExit();
        EXPECT_EQ(dialog.Edit_MC->text(), QStringLiteral("李四"));
        dialog.btOKClick();
    });
    // F10 is the key that stands for hot key 408 in this test. The dialog is opened and answered
    // inside pressKey, so the customer has already changed when it returns.
    EXPECT_TRUE(testing_support::pressKey(w, Qt::Key_F10, Qt::NoModifier));
    EXPECT_EQ(w.model().masterText(QStringLiteral("DWBM")), QStringLiteral("20002"));
    EXPECT_EQ(w.sales().memberCardNumber(), QStringLiteral("8800002"));
    EXPECT_EQ(w.DBEdit_DW->text(), QStringLiteral("20002"));

    // The delivery was never saved, so closing the window asks first, and the answer has to be
    // scripted before close() is called.
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                            foundation::Answer::Yes);
    EXPECT_TRUE(w.close());
}

} // namespace
