// The modal transfer window under the offscreen platform: from its menu item on a new transfer and by
// number from the document opener; accounts chosen in the drop-downs, the same account refused with
// the focus on the paying one, and a transfer saved and approved through its buttons.

#include "foundation/session/window_registry.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/main_window.h"
#include "settlement/transfer.h"
#include "settlement/windows/transfer_window.h"
#include "settlement/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using settlement::TFormJS_ZZD;

namespace {

const QString kNotice = QStringLiteral("提示：");

class TransferWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        db().exec(QStringLiteral("insert into BM_KM (ID,BM,MC,QC,CC,QY_FLAG) values "
                                 "('1002,100201','100201','工行','银行存款 - 工行',2,'T')"));
        settlement::registerSettlementWindows();
    }
    void TearDown() override
    {
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    static void choose(QComboBox* box, const QString& code)
    {
        const int index = box->findData(code);
        ASSERT_GE(index, 0) << code.toStdString();
        box->setCurrentIndex(index);
    }
};

// From the menu: a new transfer; the same account on both sides is refused with the focus on the
// paying account; with another receiving account it is saved and approved.
TEST_F(TransferWindowTest, EnteredFromTheMenu)
{
    foundation::TFormMain main;
    main.show();
    QString id;
    testing_support::whenModal<QDialog>(&main, [&](QDialog& dialog) {
        TFormJS_ZZD* w = TFormJS_ZZD::of(&dialog);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("取现.存款.转帐单"));
        id = w->Edit_ID->text();
        EXPECT_FALSE(id.isEmpty());
        ASSERT_EQ(w->DBLookupComboboxEh_ZCZH->count(), 3);
        choose(w->DBLookupComboboxEh_ZCZH, QStringLiteral("100201"));
        EXPECT_EQ(w->DBEdit_ZCQC->text(), QStringLiteral("银行存款 - 工行"));
        choose(w->DBLookupComboboxEh_ZRZH, QStringLiteral("100201"));
        w->DBEdit_JE->setText(QStringLiteral("800"));
        w->DBEdit_ZPH->setText(QStringLiteral("ZP-01"));
        testing_support::takeKeyboard(w->DBEdit_JE);
        prompter.expectMessage(kNotice, QStringLiteral("[付款帐户]与[收款款帐户]不能相同！"));
        w->tbSaveClick();
        EXPECT_EQ(QApplication::focusWidget(), w->DBLookupComboboxEh_ZCZH);

        choose(w->DBLookupComboboxEh_ZRZH, QStringLiteral("1001"));
        approve(*w);
        EXPECT_FALSE(w->DBLookupComboboxEh_ZCZH->isEnabled());
        EXPECT_TRUE(w->btDYPZ->isEnabled());
        w->tbExitClick();
    });
    main.runCommand(QStringLiteral("JS_ZZD"));
    EXPECT_EQ(text(QStringLiteral("select ZY from ZZD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("取现.存款.转帐[银行存款 - 工行=>现金]"));
    EXPECT_EQ(number(QStringLiteral("select JE from ZZD_ZB where ID=:id"), {{"id", id}}), 800);
    EXPECT_EQ(text(QStringLiteral("select ZPH from ZZD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("ZP-01"));
    EXPECT_EQ(text(QStringLiteral("select SH from ZZD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));

    // By number from the document opener: modal, on the stored transfer.
    testing_support::whenModal<QDialog>(&main, [&](QDialog& dialog) {
        TFormJS_ZZD* w = TFormJS_ZZD::of(&dialog);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Edit_ID->text(), id);
        EXPECT_EQ(w->DBLookupComboboxEh_ZRZH->currentData().toString(), QStringLiteral("1001"));
        EXPECT_EQ(w->DBEdit_JE->text(), QStringLiteral("800.00"));
        w->tbExitClick();
    });
    foundation::OpenDocumentForm(QStringLiteral("ZZD_ZB"), id);
}

} // namespace
