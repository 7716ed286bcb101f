#pragma once
// A whole account set on one engine, built the way the program builds a new one (every catalogue
// table and the initial data), opened as the data module's main connection with the administrator
// logged in: the ground every document test stands on.

#include "documents/product_document.h"
#include "foundation/db/database.h"
#include "foundation/session/data_module.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

class DocumentFixture
{
public:
    /// The working date of every document test, and the clock's day: the sales documents, which
    /// take the server's date, are dated by it too.
    static QDate workingDate() { return QDate(2026, 12, 17); }

    /// Creates the account set on `kind`; false (with the reason in `skipReason`) when the engine
    /// is not available. Fails the test on a creation error.
    bool setUpAccountSet(foundation::DbKind kind);
    void tearDownAccountSet();
    /// `setUpAccountSet`, skipping the test where the engine is not available and failing it when
    /// the set is not made; false when the test is not to go on.
    bool setUpAccountSetOrSkip(foundation::DbKind kind);
    /// Fails the test on a scripted answer or pick left unused, then closes the account set.
    void verifyScriptsAndTearDown();

    foundation::Database& db() { return *m_module.mainConnection(); }
    foundation::DataModule& module() { return m_module; }
    TestDatabase& testDatabase() { return *m_test; }
    QString skipReason() const { return m_test ? m_test->skipReason() : QString(); }

    /// A product with its prices; the other columns keep their defaults.
    void addProduct(const QString& code, const QString& name, double purchasePrice, double retailPrice = 0,
                    const QString& barcode = {});
    /// A supplier (`DWLX` 1) with its balances at 0.
    void addSupplier(const QString& code, const QString& name);
    /// A customer (`DWLX` 3) with its balances at 0.
    void addCustomer(const QString& code, const QString& name, const QString& initials);
    /// The supplier `supplier` (华丰食品) and the products most purchase tests buy: P01 矿泉水
    /// (purchase price 5, retail 8) and P02 方便面 (2.5, 4).
    void addSupplierAndProducts(const QString& supplier);
    /// The ordinary customer 30002 王先生 (WXS) and the products the sales window tests sell, both earning
    /// points and taking discounts: P01 矿泉水 (purchase price 6, retail 10), 20 of them in warehouse 01
    /// worth 120, and P02 电饭煲 (60, 100), none in stock.
    void addSalesCustomerAndProducts();
    /// A warehouse.
    void addWarehouse(const QString& code, const QString& name);
    /// A row of `table` with the given column values, written as they stand (the reports' fixtures
    /// store documents this way, approved or not).
    void insertRow(const QString& table, const QList<std::pair<const char*, QVariant>>& values);
    /// One stock row as stored.
    void setStock(const QString& warehouse, const QString& product, double quantity, double value);

    /// A numeric column of the first row the statement gives; 0 for null or no row.
    double number(const QString& sql, const foundation::Params& params = {});
    QString text(const QString& sql, const foundation::Params& params = {});

    ScriptedPrompter prompter;
    ScriptedPickers pickers;

private:
    FixedClock m_clock{QDateTime(workingDate(), QTime(9, 30))};
    TempProgramFolder m_folder;
    std::unique_ptr<TestDatabase> m_test;
    foundation::DataModule m_module;
    std::unique_ptr<ScopedPrompter> m_scopedPrompter;
    std::unique_ptr<ScopedPickers> m_scopedPickers;
};

/// Fills the current line, or a new one when the current holds a product, with the product picked
/// by code and the quantity.
void fillLine(documents::ProductDocumentModel& model, const QString& product, double quantity);

} // namespace testing_support
