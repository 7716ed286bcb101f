/*
 * Builds an account set on a test database, fills it through plain SQL inserts and reads values
 * back for checks. Setup must have succeeded before a helper that goes through db() runs, because
 * db() dereferences the main connection that setup installs and teardown clears. The scripted
 * prompter and pickers are members that outlive their scoped installation, so a test can load them
 * early and they can be verified at the end.
 */
#include "tests/purchasing_sales/document_fixture.h"

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"

#include <QSqlQuery>

namespace testing_support {

bool DocumentFixture::setUpAccountSet(foundation::DbKind kind)
{
    // Stored before the availability check, so that skipReason() can still read the cause after an
    // early return.
    m_test = std::make_unique<TestDatabase>(kind);
    if (!m_test->db())
        return false;
    m_scopedPrompter = std::make_unique<ScopedPrompter>(prompter);
    m_scopedPickers = std::make_unique<ScopedPickers>(pickers);
    foundation::setDataModule(&m_module);

    auto list = administration::openAccountSetList(prompter);
    EXPECT_TRUE(list) << list.message().toStdString();
    if (!list)
        return false;
    // Both connections must be in the module before the setup below, which dereferences
    // ztConnection() and db().
    m_module.setZtConnection(std::move(list).value());
    m_module.setMainConnection(m_test->connectAgain());
    administration::AccountSetSetup setup(*m_module.ztConnection(), prompter, 0);
    EXPECT_TRUE(setup.CreateTable(db()));
    EXPECT_TRUE(setup.InputData(db(), administration::InitialData::Production));

    foundation::OperatorContext& c = m_module.context();
    c.databaseType = kind;
    c.loginName = QStringLiteral("admin");
    c.operatorCode = QStringLiteral("0000");
    c.operatorName = QStringLiteral("系统管理员");
    c.accountSetPart = QStringLiteral("10");
    c.workingDate = workingDate();
    m_module.LoadSystemOptions();
    // Set after the options are loaded, so these values hold whatever the load put in the context.
    c.priceDecimals = 2;
    c.quantityDecimals = 2;
    c.costHidden = false;
    c.defaultWarehouse.clear();
    return true;
}

// Releases in reverse order of installation. It also works after a setup that stopped early, since
// resetting an empty pointer does nothing. The test database stays until the fixture is destroyed.
void DocumentFixture::tearDownAccountSet()
{
    m_module.setMainConnection(nullptr);
    foundation::setDataModule(nullptr);
    m_scopedPickers.reset();
    m_scopedPrompter.reset();
}

bool DocumentFixture::setUpAccountSetOrSkip(foundation::DbKind kind)
{
    if (setUpAccountSet(kind))
        return true;
    // The skip and the failure end only this lambda; the caller stops on the false.
    [this] {
        // GTEST_SKIP and FAIL return without a value, so they need a void function and cannot
        // stand directly in this bool one.
        if (!skipReason().isEmpty())
            GTEST_SKIP() << skipReason().toStdString();
        FAIL() << "account set not created";
    }();
    return false;
}

void DocumentFixture::verifyScriptsAndTearDown()
{
    // An unused answer is reported as a test failure, and teardown still follows.
    prompter.verifyAllUsed();
    pickers.verifyAllUsed();
    tearDownAccountSet();
}

void DocumentFixture::addProduct(const QString& code, const QString& name, double purchasePrice, double retailPrice,
                                 const QString& barcode)
{
    db().exec(QStringLiteral("insert into BM_SP (BM,TM,MC,JP,JLDW,MJSL,JJ,GZJ,LSJ,LB,QY_FLAG) "
                             "values (:bm,:tm,:mc,:jp,'个',0,:jj,0,:lsj,'01','T')"),
              {{"bm", code},
               {"tm", barcode.isEmpty() ? code : barcode},
               {"mc", name},
               {"jp", code},
               {"jj", purchasePrice},
               {"lsj", retailPrice}});
}

void DocumentFixture::addSupplier(const QString& code, const QString& name)
{
    db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE) "
                             "values (:bm,:mc,:jp,1,'T',0,0,0,0,0)"),
              {{"bm", code}, {"mc", name}, {"jp", code}});
}

void DocumentFixture::addCustomer(const QString& code, const QString& name, const QString& initials)
{
    db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE) "
                             "values (:bm,:mc,:jp,3,'T',0,0,0,0,0)"),
              {{"bm", code}, {"mc", name}, {"jp", initials}});
}

void DocumentFixture::addSupplierAndProducts(const QString& supplier)
{
    addSupplier(supplier, QStringLiteral("华丰食品"));
    addProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 5, 8);
    addProduct(QStringLiteral("P02"), QStringLiteral("方便面"), 2.5, 4);
}

void DocumentFixture::addSalesCustomerAndProducts()
{
    addCustomer(QStringLiteral("30002"), QStringLiteral("王先生"), QStringLiteral("WXS"));
    addProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 6, 10);
    addProduct(QStringLiteral("P02"), QStringLiteral("电饭煲"), 60, 100);
    // 120 for 20 pieces gives an average cost of 6, equal to the purchase price of P01.
    setStock(QStringLiteral("01"), QStringLiteral("P01"), 20, 120);
}

void DocumentFixture::addWarehouse(const QString& code, const QString& name)
{
    db().exec(QStringLiteral("insert into BM_CK (BM,MC,CC,QY_FLAG) values (:bm,:mc,1,'T')"),
              {{"bm", code}, {"mc", name}});
}

// Values are bound, but table and column names go into the statement text as given. Columns BM and
// MC yield "(BM,MC) values (:BM,:MC)".
void DocumentFixture::insertRow(const QString& table, const QList<std::pair<const char*, QVariant>>& values)
{
    QStringList columns;
    QStringList placeholders;
    foundation::Params params;
    for (const auto& [column, value] : values) {
        columns << QString::fromLatin1(column);
        placeholders << QLatin1Char(':') + QString::fromLatin1(column);
        params << foundation::Param(column, value);
    }
    db().exec(QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))),
              params);
}

void DocumentFixture::setStock(const QString& warehouse, const QString& product, double quantity, double value)
{
    // Removing the old row first lets a test call this again for the same pair and replace the
    // stock.
    db().exec(QStringLiteral("delete from KC_KCDTB where CKBM=:ck and SPBM=:sp"), {{"ck", warehouse}, {"sp", product}});
    db().exec(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) "
                             "values (:ck,:sp,:sl,:sl,0,0,0,:je,:cb)"),
              {{"ck", warehouse},
               {"sp", product},
               {"sl", quantity},
               {"je", value},
               {"cb", quantity > 0 ? value / quantity : 0.0}});
}

double DocumentFixture::number(const QString& sql, const foundation::Params& params)
{
    return db().scalar(sql, params).toDouble();
}

QString DocumentFixture::text(const QString& sql, const foundation::Params& params)
{
    return db().scalar(sql, params).toString();
}

void fillLine(documents::ProductDocumentModel& model, const QString& product, double quantity)
{
    int row = model.currentLine();
    // The row count is tested first, so no cell is read from an empty document.
    if (model.lines().rowCount() == 0 || !model.lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
        row = model.appendLine();
    // FillSP takes no row, so the target line is made current beforehand.
    model.setCurrentLine(row);
    // A failed look-up ends only this helper: the quantity stays unwritten and the calling test
    // continues.
    ASSERT_TRUE(model.FillSP(product, documents::LookUpMode::ByCode));
    // The default format keeps six significant digits, so 1234.567 is entered as 1234.57.
    model.setLineText(row, QStringLiteral("SL"), QString::number(quantity));
}

} // namespace testing_support
