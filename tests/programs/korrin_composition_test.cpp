// Korrin's composition root: the main window it makes finds every library's windows and services
// registered, so the commands of built windows are enabled, the counter split, the settlement
// history, the consumption record and the member documents are offered and closing offers a backup;
// Qt's own texts are in Chinese, every window shows the program's icon and small dialogs keep their
// captions whole.

#include "documents/windows/document_window.h"
#include "foundation/core/prompter.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/dialog_title_fit.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/program_look.h"
#include "members_counter/sms/sms_gateway.h"
#include "members_counter/top_up_notice.h"
#include "programs/korrin/composition_root.h"
#include "purchasing_sales/member_service.h"
#include "purchasing_sales/windows/consumption_record_hook.h"
#include "purchasing_sales/windows/counter_split_hook.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

class KorrinCompositionTest : public testing_support::WindowTest
{
protected:
    void TearDown() override
    {
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }
};

TEST_F(KorrinCompositionTest, MainWindowComesWithEveryLibrarysWindowsAndServices)
{
    korrin::installServices(foundation::prompter(), foundation::pickers(), module());
    const std::unique_ptr<foundation::TFormMain> main = korrin::makeMainWindow();
    // One command of each library's windows, and one of a window not built.
    for (const char* command :
         {"Help_About", "XT_ChangePass", "CG_RKD", "XS_XSD", "KC_DBD", "KC_PDD", "ZT_SPKC", "XT_UpdateDB", "XT_Backup",
          "XT_Restore", "JS_SKD", "JS_FKD", "FZ_HY", "ZW_JZPZ", "ZL_KM", "ZW_PZCX"}) {
        SCOPED_TRACE(command);
        const QAction* item = main->menuItem(QString::fromLatin1(command));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
    }
    EXPECT_FALSE(main->menuItem(QStringLiteral("FA_Add"))->isEnabled());
    EXPECT_TRUE(purchasing_sales::hasCounterSplitDialog());
    EXPECT_NE(documents::settlementHistoryDialog(), nullptr);
    EXPECT_TRUE(purchasing_sales::hasConsumptionRecordDialog());
    for (const char* code : {"TFormJS_CZD", "TFormHY_DFD"})
        EXPECT_TRUE(foundation::windowRegistry().isRegistered(QString::fromLatin1(code))) << code;
    // The members subsystem's SMS gateway sends the sale's spend notice and the top-up notice, and
    // offers its settings window.
    EXPECT_NE(foundation::windowRegistry().service<purchasing_sales::SpendNotifier>(), nullptr);
    EXPECT_NE(foundation::windowRegistry().service<members_counter::TopUpNotifier>(), nullptr);
    EXPECT_NE(foundation::windowRegistry().service<members_counter::SmsOptionsDialog>(), nullptr);
}

TEST_F(KorrinCompositionTest, AccountSetWindowIsRegisteredBeforeTheLogIn)
{
    foundation::windowRegistry().clear();
    korrin::installServices(foundation::prompter(), foundation::pickers(), module());
    EXPECT_TRUE(foundation::windowRegistry().isRegistered(QStringLiteral("TFormZT_Setup")));
}

TEST_F(KorrinCompositionTest, WithTheBackupWindowClosingOffersABackupFirst)
{
    korrin::installServices(foundation::prompter(), foundation::pickers(), module());
    const std::unique_ptr<foundation::TFormMain> main = korrin::makeMainWindow();
    main->show();
    prompter.expectQuestion(QStringLiteral("提示"),
                            QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"),
                            foundation::Answer::Cancel);
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
}

TEST(KorrinLookTest, QtsOwnDialogTextsAreInChinese)
{
    ASSERT_TRUE(foundation::installTranslations());
    // A second call installs nothing more.
    EXPECT_TRUE(foundation::installTranslations());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    const std::pair<QMessageBox::StandardButton, QString> buttons[] = {
        {QMessageBox::Yes, QStringLiteral("是")},
        {QMessageBox::No, QStringLiteral("否")},
        {QMessageBox::Ok, QStringLiteral("确定")},
        {QMessageBox::Cancel, QStringLiteral("取消")},
    };
    for (const auto& [button, text] : buttons) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_NE(box.button(button), nullptr);
        // The mnemonic, if any, follows the word: "是(&Y)".
        EXPECT_TRUE(box.button(button)->text().startsWith(text)) << box.button(button)->text().toStdString();
    }
    // The file chooser's own labels come from the same translation.
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("查找范围："));
}

TEST(KorrinLookTest, EveryWindowShowsTheProgramsIcon)
{
    korrin::installProgramIcon();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(64, 64)});
    QWidget window;
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
}

TEST(KorrinLookTest, SmallDialogsKeepTheirWholeCaption)
{
    foundation::installDialogHabits();
    const auto smallDialog = [](const QString& title) {
        auto dialog = std::make_unique<QDialog>();
        dialog->setWindowTitle(title);
        auto* layout = new QVBoxLayout(dialog.get());
        layout->addWidget(new QLineEdit(dialog.get()));
        return dialog;
    };
    const auto dialog = smallDialog(QStringLiteral("登录密码修改 - 欧阳明月(财务部出纳员)"));
    const int own = dialog->sizeHint().width();
    dialog->show();
    const int needed = foundation::titleBarWidth(dialog.get());
    ASSERT_GT(needed, own); // the title is what needs the room here
    EXPECT_GE(dialog->width(), needed);
    EXPECT_GE(dialog->minimumWidth(), needed);

    // A longer title given while it is shown widens it again; a short one leaves a dialog as it was.
    dialog->setWindowTitle(dialog->windowTitle() + QStringLiteral("，以及更长的说明文字"));
    EXPECT_GE(dialog->width(), foundation::titleBarWidth(dialog.get()));
    const auto plain = smallDialog(QStringLiteral("提示"));
    plain->resize(500, 100);
    plain->show();
    EXPECT_EQ(plain->width(), 500);
}

} // namespace
