// Writes the pictures the README shows into the folder named on the command line: the log-in window,
// the main window with a menu open, the navigator page, the account-set window, the counter program's
// main window, the purchase receipt,
// the sales delivery with its print format in the report designer, the purchase receipt's delivered
// format with the designer's field list, the stock count, the order suggestions under their two-level
// titles, and a message box and the file chooser with Qt's own texts in Chinese. Each picture is made
// as a clerk would make the window look, on a temporary program folder and account set. Run it on an X
// screen (scripts/screenshots): an open menu is a window of its own, caught only by a grab of the screen.

#include "administration/account_set_list.h"
#include "administration/windows/account_set_setup_window.h"
#include "administration/windows/administration_windows.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/print/format_sample.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "foundation/session/login.h"
#include "foundation/session/program_instance.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/desktop_actions.h"
#include "foundation/windows/login_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/navigator_window.h"
#include "foundation/windows/program_look.h"
#include "foundation/windows/qt_prompter.h"
#include "foundation/windows/report_designer.h"
#include "foundation/windows/window_setup.h"
#include "inventory/windows/stock_count_window.h"
#include "inventory/windows/window_setup.h"
#include "pos_program/pos_main.h"
#include "pos_program/windows/pos_main_window.h"
#include "programs/korrin/composition_root.h"
#include "programs/tillet/composition_root.h"
#include "purchasing_sales/windows/order_suggestions_window.h"
#include "purchasing_sales/windows/purchase_receipt_window.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

using testing_support::choose;
using testing_support::typeCell;

/// Where the pictures go, and whether every one was written.
class Pictures
{
public:
    explicit Pictures(const QString& folder) : m_folder(folder) {}

    void save(const QPixmap& picture, const char* name)
    {
        const QString path = m_folder.filePath(QLatin1String(name));
        if (picture.isNull() || !picture.save(path)) {
            std::fprintf(stderr, "screenshots: %s was not written\n", qPrintable(path));
            m_failed = true;
            return;
        }
        std::printf("%s\n", qPrintable(path));
    }
    void fail(const char* what)
    {
        std::fprintf(stderr, "screenshots: %s\n", what);
        m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    QDir m_folder;
    bool m_failed = false;
};

/// Lets every queued paint and layout happen before a grab.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

/// The brand's texts and colours, as the program takes them at its start.
void applyBrand(foundation::DataModule& dm)
{
    foundation::readBrand(dm.brand());
    qApp->setStyleSheet(foundation::brandStyleSheet(dm.brand()));
}

/// The log-in window on the demonstration account set made at the first start, then the main window
/// the administrator's log-in opens, with its navigator page and with the business menu open.
void desktopPictures(Pictures& out)
{
    testing_support::TempProgramFolder folder;
    testing_support::ScriptedPrompter prompter;
    testing_support::ScopedPrompter scoped(prompter);
    // The support staff, web site and telephone an installation names for its navigator page.
    foundation::IniFile& settings = foundation::defaultIni();
    const QString pub = QStringLiteral("Public");
    settings.writeString(pub, QStringLiteral("BrandSupport"), QStringLiteral("1001|王明,1002|李丽,1003|赵强"));
    settings.writeString(pub, QStringLiteral("BrandWeb"), QStringLiteral("www.example.com"));
    settings.writeString(pub, QStringLiteral("BrandPhone"), QStringLiteral("0571-88886666"));
    foundation::DataModule dm;
    foundation::setDataModule(&dm);
    applyBrand(dm);
    auto list = administration::openAccountSetList(prompter);
    if (!list) {
        out.fail("the account-set list was not made");
        foundation::setDataModule(nullptr);
        return;
    }
    dm.setZtConnection(std::move(list).value());
    {
        foundation::TFormLogin login(dm, prompter);
        login.show();
        settle();
        out.save(login.grab(), "login.png");
        login.Edit_Password->setText(foundation::Login::initialAdminPassword());
        login.btLogin->click();
    }
    if (!dm.mainConnection()) {
        out.fail("the administrator was not logged in");
        foundation::setDataModule(nullptr);
        return;
    }
    // Not the name of the computer that happens to make the pictures.
    dm.context().computerName = QStringLiteral("SHOP-01");
    // Every window the program registers, so the tool bar and the page offer what the program offers.
    administration::registerAdministrationWindows();
    foundation::registerFoundationWindows();
    purchasing_sales::registerDocumentWindows();
    inventory::registerInventoryWindows();
    // The support panel as a computer on the internet shows it, without asking the network.
    foundation::desktopActions().online = [] { return true; };
    {
        foundation::TFormMain main;
        foundation::installNavigator(main);
        main.ShowNavigator();
        main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        main.show();
        settle();
        out.save(main.grab(), "navigator.png");

        auto* menus = main.findChild<QMenuBar*>(QStringLiteral("MainMenu"));
        QAction* business = main.menuItem(QStringLiteral("M_YW"));
        if (!menus || !business || !business->menu()) {
            out.fail("the main window has no business menu");
        } else {
            menus->setActiveAction(business);
            settle();
            out.save(QGuiApplication::primaryScreen()->grabWindow(0), "main_window_menu.png");
            business->menu()->close();
        }
    }
    foundation::resetDesktopActions();
    foundation::windowRegistry().clear();
    foundation::setDataModule(nullptr);
}

/// The counter program's main window, as the demonstration set's cashier sees it after the log-in in
/// the counter's form; buttons whose windows are not built yet are disabled.
void counterPicture(Pictures& out)
{
    testing_support::TempProgramFolder folder;
    testing_support::ScriptedPrompter prompter;
    testing_support::ScopedPrompter scoped(prompter);
    foundation::IniFile& settings = foundation::defaultIni();
    const QString pub = QStringLiteral("Public");
    settings.writeString(pub, QStringLiteral("BrandWeb"), QStringLiteral("www.example.com"));
    settings.writeString(pub, QStringLiteral("BrandPhone"), QStringLiteral("0571-88886666"));
    settings.writeString(pub, QStringLiteral("BrandAddress"), QStringLiteral("杭州市西湖区文三路100号"));
    foundation::DataModule dm;
    foundation::setDataModule(&dm);
    applyBrand(dm);
    auto list = administration::openAccountSetList(prompter);
    if (!list) {
        out.fail("the account-set list was not made");
        foundation::setDataModule(nullptr);
        return;
    }
    dm.setZtConnection(std::move(list).value());
    {
        foundation::TFormLogin login(dm, prompter, pos_program::counterLoginCaptionSuffix());
        login.DBLookupComboboxEh_LoginName->setCurrentIndex(-1);
        login.DBLookupComboboxEh_LoginName->setCurrentText(QStringLiteral("wangfang"));
        login.Edit_Password->setText(QStringLiteral("123"));
        login.btLogin->click();
    }
    if (!dm.mainConnection()) {
        out.fail("the cashier was not logged in");
        foundation::setDataModule(nullptr);
        return;
    }
    dm.context().computerName = QStringLiteral("POS-01");
    {
        const std::unique_ptr<pos_program::TFormPosMain> main = tillet::makeMainWindow();
        main->show();
        settle();
        out.save(main->grab(), "tillet-main.png");
        main->hide();
    }
    foundation::windowRegistry().clear();
    foundation::setDataModule(nullptr);
}

/// The account-set window over the list of a new installation, with a branch's server set added and
/// current.
void accountSetPicture(Pictures& out)
{
    testing_support::TempProgramFolder folder;
    testing_support::ScriptedPrompter prompter;
    testing_support::ScopedPrompter scoped(prompter);
    foundation::DataModule dm;
    foundation::setDataModule(&dm);
    applyBrand(dm);
    auto list = administration::openAccountSetList(prompter);
    if (!list) {
        out.fail("the account-set list was not made");
        foundation::setDataModule(nullptr);
        return;
    }
    dm.setZtConnection(std::move(list).value());
    {
        administration::TFormZT_Setup window(dm, prompter);
        administration::AccountSetListModel& model = window.model();
        window.btInsert->click();
        const int row = model.currentRow();
        model.setValue(row, QStringLiteral("MC"), QStringLiteral("城东分店"));
        model.setValue(row, QStringLiteral("DBType"), 1);
        model.setValue(row, QStringLiteral("ZTType"), 1);
        model.setValue(row, QStringLiteral("DBName2"), QStringLiteral("shop_east"));
        model.setValue(row, QStringLiteral("ServerName"), QStringLiteral("192.168.1.10"));
        model.setValue(row, QStringLiteral("UserID"), QStringLiteral("QW_MD5"));
        model.setValue(row, QStringLiteral("Detail"), QStringLiteral("分店服务器"));
        // Not the name and addresses of the computer that happens to make the pictures.
        window.Memo_Computer->setPlainText(QStringLiteral("计算机名：SHOP-01\n本  地IP：192.168.1.20\n互联网IP："));
        window.ShowDatabase();
        window.show();
        settle();
        out.save(window.grab(), "account-sets.png");
    }
    foundation::setDataModule(nullptr);
}

/// A supplier, a member and three products in stock in warehouse 01, with the size, unit
/// and case size a shop enters.
void seedShop(testing_support::DocumentFixture& shop)
{
    shop.addSupplier(QStringLiteral("10001"), QStringLiteral("华丰食品有限公司"));
    // A member at the retail price without discount and without money on the card.
    shop.db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SJ,SYJG,SYZK,YUSYE,YUFYE,YINSYE,YINFYE,WLYE,"
                                  "LJXF,LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,HYJB,QY_FLAG) values ('20001','张小梅',"
                                  "'ZXM',2,'13800000001','零售价',100,0,0,0,0,0,0,0,0,0,0,0,0,'01','T')"));
    const struct
    {
        const char* code;
        const char* name;
        const char* size;
        const char* unit;
        int perCase;
        double purchasePrice;
        double retailPrice;
    } products[] = {
        {"01010001", "矿泉水", "550ml", "瓶", 24, 1.2, 2},
        {"01010002", "橙汁", "1L", "瓶", 12, 5.5, 8.5},
        {"01020002", "苏打饼干", "400g", "盒", 20, 7, 12},
    };
    for (const auto& p : products) {
        const QString code = QLatin1String(p.code);
        shop.addProduct(code, QString::fromUtf8(p.name), p.purchasePrice, p.retailPrice);
        shop.db().exec(QStringLiteral("update BM_SP set SX01=:sx,JLDW=:dw,MJSL=:mj,GZJ=:jj where BM=:bm"),
                       {{"sx", QString::fromUtf8(p.size)},
                        {"dw", QString::fromUtf8(p.unit)},
                        {"mj", p.perCase},
                        {"jj", p.purchasePrice},
                        {"bm", code}});
        shop.setStock(QStringLiteral("01"), code, 100, 100 * p.purchasePrice);
    }
}

void purchaseReceiptPicture(Pictures& out)
{
    purchasing_sales::TFormCG_RKD w;
    w.resize(1180, 660);
    w.show();
    w.tbADDClick();
    w.DBEdit_DW->setText(QStringLiteral("10001"));
    w.DBEdit_DWExit();
    choose(w.DBLookupComboboxEh_CK, QStringLiteral("01"));
    choose(w.DBLookupComboboxEh_JSFS, QStringLiteral("1"));
    testing_support::typeLines(w, {{QStringLiteral("01010001"), QStringLiteral("48")},
                                   {QStringLiteral("01010002"), QStringLiteral("24")},
                                   {QStringLiteral("01020002"), QStringLiteral("10")}});
    w.DBMemo_BZ->setPlainText(QStringLiteral("首批到货"));
    w.DBGridEh1->setFocus();
    settle();
    out.save(w.grab(), "purchase-receipt.png");
}

/// The delivery to the member, paid in cash with change; then its print format open in the designer
/// with the delivery's data, the amount of the lines chosen.
void salesDeliveryPictures(Pictures& out, foundation::OperatorContext& c)
{
    c.salesPriceColumn = QStringLiteral("DJ");
    c.defaultTaxRate = 0;
    c.storeDiscount = 100;
    c.amountPerPoint = 1;
    c.defaultSettlement = QStringLiteral("1");
    c.defaultCustomer.clear();
    c.confirmBelowCost = false;

    purchasing_sales::TFormXS_XSD w;
    w.resize(1280, 680);
    w.show();
    w.tbADDClick();
    choose(w.DBLookupComboboxEh_CK, QStringLiteral("01"));
    w.DBEdit_DW->setText(QStringLiteral("20001"));
    w.DBEdit_DWExit();
    testing_support::typeLines(w, {{QStringLiteral("01010001"), QStringLiteral("24")},
                                   {QStringLiteral("01010002"), QStringLiteral("6")},
                                   {QStringLiteral("01020002"), QStringLiteral("2")}});
    w.DBEdit_SK->setText(QStringLiteral("150"));
    w.DBEdit_SKExit();
    // The remark menu's delivery note.
    w.PopupMenu2->actions().at(4)->trigger();
    w.DBGridEh1->setFocus();
    settle();
    out.save(w.grab(), "sales-delivery.png");

    foundation::PrintJob job;
    job.formatPath = foundation::LoadDocumentFormat(QStringLiteral("XSD")).path;
    job.sources = {{QStringLiteral("SQL_ZB"), &w.model().master()}, {QStringLiteral("SQL_MX"), &w.model().lines()}};
    foundation::setDocumentPrintVariables(job, &w.model().master(), &w.model().lines(), QStringLiteral("SQL_MX"),
                                          w.model().kind().caption, w.model().masterNumber(QStringLiteral("ZJE")));
    foundation::ReportDesigner designer(job);
    designer.setFieldEntries(foundation::printFieldEntries(job, QStringLiteral("XSD")));
    if (!designer.openFormat(job.formatPath)) {
        out.fail("the delivery's print format did not open");
        return;
    }
    designer.resize(1280, 800);
    designer.show();
    const QList<foundation::ReportBand>& bands = designer.format().bands;
    for (int band = 0; band < bands.size(); ++band)
        if (bands[band].kind == foundation::BandKind::Detail && !bands[band].items.isEmpty())
            designer.select(band, static_cast<int>(bands[band].items.size()) - 1);
    settle();
    out.save(designer.grab(), "report_designer.png");
}

/// The delivered format of the purchase receipt as 单据格式 opens it: the kind's columns with their
/// captions and the print variables in the field list, a field of the lines chosen there.
void shippedFormatPicture(Pictures& out)
{
    foundation::FormatSample sample;
    sample.prepareDesign(true, QStringLiteral("RKD"), QStringLiteral("采购入库单"), nullptr);
    foundation::ReportDesigner designer(sample.designJob());
    designer.setFieldEntries(sample.fieldEntries());
    const QString folder = foundation::printFormatFolder(foundation::FormatKind::Document);
    if (!designer.openFormat(QDir(folder).filePath(QStringLiteral("采购入库单/RKD.frf")),
                             QDir(folder).filePath(QStringLiteral("自定义打印格式/采购入库单/RKD.frf")))) {
        out.fail("the purchase receipt's delivered format did not open");
        return;
    }
    designer.resize(1280, 800);
    designer.show();
    QTreeWidget* fields = designer.fieldList();
    for (int group = 0; group < fields->topLevelItemCount(); ++group)
        fields->topLevelItem(group)->setExpanded(group == 1);
    if (fields->topLevelItemCount() > 1 && fields->topLevelItem(1)->childCount() > 3) {
        QTreeWidgetItem* name = fields->topLevelItem(1)->child(3);
        fields->setCurrentItem(name);
        fields->scrollToItem(name);
    }
    const QList<foundation::ReportBand>& bands = designer.format().bands;
    for (int band = 0; band < bands.size(); ++band)
        if (bands[band].kind == foundation::BandKind::Detail)
            designer.select(band);
    settle();
    out.save(designer.grab(), "report-designer-fields.png");
}

/// A count of warehouse 01 generated from the book stock, with what the clerk counted.
void stockCountPicture(Pictures& out)
{
    inventory::TFormKC_PDD w;
    w.resize(1180, 660);
    w.show();
    w.tbADDClick();
    w.btGenerate2Click();
    const QStringList counted = {QStringLiteral("98"), QStringLiteral("100"), QStringLiteral("103")};
    for (int row = 0; row < counted.size() && row < w.DBGridEh1->model()->rowCount(); ++row)
        typeCell(w.DBGridEh1, row, QStringLiteral("SPSL"), counted.at(row));
    w.DBMemo_BZ->setPlainText(QStringLiteral("月末盘点"));
    w.DBGridEh1->setFocus();
    settle();
    out.save(w.grab(), "stock-count.png");
}

/// The order suggestions by the stock limits: two products below their lowest stock, under the
/// two-level titles of the stock limits and of the suggested order.
void orderSuggestionsPicture(Pictures& out, testing_support::DocumentFixture& shop)
{
    shop.db().exec(QStringLiteral("update BM_SP set MIN_KC=120,MAX_KC=300 where BM in ('01010001','01010002')"));
    const auto w = purchasing_sales::TFormCG_DHD_ReferKC::CreateForSupplier(QStringLiteral("10001"));
    w->resize(1000, 360);
    w->show();
    w->tbGenerateClick();
    settle();
    out.save(w->grab(), "order-suggestions.png");
}

void documentPictures(Pictures& out)
{
    testing_support::DocumentFixture shop;
    if (!shop.setUpAccountSet(foundation::DbKind::SQLite)) {
        out.fail("the account set was not made");
        return;
    }
    applyBrand(shop.module());
    seedShop(shop);
    purchaseReceiptPicture(out);
    stockCountPicture(out);
    orderSuggestionsPicture(out, shop);
    salesDeliveryPictures(out, shop.module().context());
    shippedFormatPicture(out);
    shop.verifyScriptsAndTearDown();
}

/// Grabs the dialog the program's prompter has open, once it is up, and closes it unanswered.
void grabDialog(Pictures& out, const char* name)
{
    QTimer::singleShot(300, [&out, name] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            out.fail("no dialog came up");
            return;
        }
        settle();
        out.save(dialog->grab(), name);
        dialog->close();
    });
}

/// A question and the save-as chooser exactly as the program's prompter shows them, with Qt's own
/// buttons and labels in Chinese.
void dialogPictures(Pictures& out)
{
    foundation::QtPrompter prompter;
    grabDialog(out, "message-box.png");
    prompter.ask(QStringLiteral("提示"), QStringLiteral("您确信要删除该单吗?"), foundation::Buttons::YesNo,
                 foundation::Answer::No);
    // A folder with two earlier exports, not whatever the computer's temporary folder holds.
    QTemporaryDir folder;
    for (const char* earlier : {"采购入库单.xlsx", "库存盘点单.xlsx"}) {
        QFile file(QDir(folder.path()).filePath(QString::fromUtf8(earlier)));
        if (!file.open(QIODevice::WriteOnly))
            out.fail("an earlier export was not made");
    }
    grabDialog(out, "file-chooser.png");
    prompter.saveFileName(QStringLiteral("另存为"), QDir(folder.path()).filePath(QStringLiteral("销售出库单.xlsx")),
                          QStringLiteral("Excel files (*.xlsx)"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "screenshots: %s cannot be made\n", qPrintable(folder));
        return 2;
    }
    // One date form everywhere, as the program has it.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    foundation::installTranslations();
    korrin::installProgramIcon();
    foundation::installDialogHabits();
    // The secrets of the temporary account sets never touch the user's own key file.
    QTemporaryDir keyFolder;
    foundation::setSecretKeyFile(keyFolder.filePath(QStringLiteral("secret.key")));

    Pictures out(folder);
    desktopPictures(out);
    accountSetPicture(out);
    counterPicture(out);
    documentPictures(out);
    dialogPictures(out);
    // A step of the shared window helpers that went wrong has reported itself as a failure.
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed())
        out.fail("a step failed");
    return out.failed() ? 1 : 0;
}
