#pragma once
// The stock ledger of a product ("商品进销存台帐"): every approved stock movement of one product in one
// warehouse (or all of the operator's) in date order with the running balance of quantity, value and
// moving-average cost, rebuilt line by line from the documents of the fifteen sources. It is also where
// stock data is repaired: "更新库存" rewrites the product's stock row from the ledger's balance, and
// "重摊成本" changes the cost at which one document moved the product, through its lines, master and
// stock rows.

#include "foundation/db/data_set.h"
#include "foundation/print/report_engine.h"
#include "reporting/result_table.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

namespace reports {

/// The headless model of `TFormCX_TZ`.
class StockLedgerModel : public QObject
{
    Q_OBJECT
public:
    explicit StockLedgerModel(QObject* parent = nullptr);
    ~StockLedgerModel() override;

    static QString caption() { return QStringLiteral("商品进销存台帐"); }
    /// The sources in their fixed order: the document kinds' captions by `SORT` 1 … 15.
    static const QStringList& sourceKinds();
    /// The number of progress steps of a build: one per source and the end.
    static constexpr int progressSteps = 16;

    /// `FormCreate`: from the first of the working date's month to the working date, the warehouse
    /// list with "全部" set to "%", the product filter on "全部" and the first 50 products. False after a
    /// database failure's warning.
    bool FormCreate();

    foundation::DataSet& products() { return m_products; }
    foundation::DataSet& warehouses() { return m_warehouses; }
    /// The ledger rows, shown from the first date on, the totals row last.
    foundation::DataSet& rows() { return m_ledger.rows(); }
    const foundation::DataSet& rows() const { return m_ledger.rows(); }
    reporting::ResultTable& ledger() { return m_ledger; }
    const reporting::ResultTable& ledger() const { return m_ledger; }

    // The filter panel.
    QString filterItem = QStringLiteral("全部");
    QString filterText;
    QString warehouse = QStringLiteral("%");
    QDate dateFrom;
    QDate dateTo;
    /// Re-opens the product list for the filter (the first 50 by code). False after a failure's warning.
    bool filterProducts();
    /// Told after each source of a build, and at its end (`progressSteps`).
    std::function<void(int step)> progress;

    /// `tbHZClick`: builds the ledger of `product`; nothing for an empty code. A range across years
    /// while an approved opening stock document lies in the end year is refused with
    /// "日期范围不能跨年度！" and leaves no rows; a failed query shows its message and leaves none either.
    bool build(const QString& product);
    /// The presetting of another window: warehouse, both dates, the product filter on "编码" with
    /// the code, and the ledger of the product that then stands first.
    bool preset(const QString& warehouseCode, const QDate& from, const QDate& to, const QString& productCode);

    // What the last build kept, which both writers act on.
    const QString& builtWarehouse() const { return m_builtWarehouse; }
    const QString& builtProduct() const { return m_builtProduct; }
    const QString& startText() const { return m_startText; }
    const QString& endText() const { return m_endText; }
    double finalQuantity() const { return m_finalQuantity; }
    double finalValue() const { return m_finalValue; }

    /// `tbUpdateKCClick` "更新库存": with the right `KCTZ` and after the question, the product's stock row
    /// of the built warehouse takes the balance of exactly that warehouse (not the warehouses under
    /// it), and `KYSL` := `KCSL` − `YDSL` − `JCSL` + `JRSL`. True when written.
    bool updateStock();
    /// `tbUpdateCBClick` "重摊成本" on the ledger row `row`: with the right `KCTZ`, the new average cost
    /// asked for is carried into the document's lines and master and the stock row, the ledger is
    /// built again, and the row of the same document is returned; -1 when nothing was changed.
    int reapportionCost(int row);
    /// The row of a document kind and number; -1 when none.
    int rowOf(const QString& kind, const QString& number) const;

    /// The quick table print of the ledger rows.
    foundation::TablePrint tablePrint(const QString& productName) const;

private:
    struct Balance
    {
        double quantity = 0;
        double value = 0;
    };
    /// Reads the fifteen sources of `product` between the two texts into the ledger, with the
    /// warehouse condition (`exact`: the warehouse itself only). Throws DbError.
    void readSources(foundation::Database& db, const QString& product, const QString& warehouseKey, bool exact,
                     const QString& start, const QString& end);
    /// Orders the rows and walks them; the final balance. Throws nothing.
    Balance walk();
    void appendTotals(const Balance& balance);
    bool yearHasOpeningStock(foundation::Database& db, int year);
    /// The balance of exactly one warehouse over the built range. Throws DbError.
    Balance exactBalance(foundation::Database& db);
    void writeStockRow(foundation::Database& db, const Balance& balance);
    void reapportion(foundation::Database& db, const QString& code, const QString& number, double cost);

    foundation::DataSet m_products;
    foundation::DataSet m_warehouses;
    reporting::ResultTable m_ledger;
    QString m_builtWarehouse;
    QString m_builtProduct;
    QString m_startText;
    QString m_endText;
    double m_finalQuantity = 0;
    double m_finalValue = 0;
    // The sums of the last walk, which the totals row shows.
    double m_totalIn = 0;
    double m_totalInAmount = 0;
    double m_totalOut = 0;
    double m_totalOutAmount = 0;
};

} // namespace reports
