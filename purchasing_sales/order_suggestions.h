#pragma once
// The purchase order's suggestions ("智能订货"): three ways to propose order lines for a supplier —
// by the products' stock limits, by a sales model over a period, and by the sales of the last days.
// Each computes an in-memory list of products with a suggested quantity `DHSL` and unit price `DHDJ`,
// which the order turns into lines when the clerk confirms it.

#include "foundation/db/data_set.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

namespace purchasing_sales {

/// One column of the result: its field, caption (levels split by "|") and whether the grid shows it.
struct SuggestionColumn
{
    QString field;
    QString caption;
    bool visible = true;
};

class OrderSuggestions
{
public:
    virtual ~OrderSuggestions();
    OrderSuggestions(const OrderSuggestions&) = delete;
    OrderSuggestions& operator=(const OrderSuggestions&) = delete;

    /// The category list (a first row "全部" of code "%") and the window's own setting. Throws DbError.
    virtual void FormCreate();
    /// Writes the window's own setting back.
    virtual void FormClose() {}

    const QString& supplier() const { return m_supplier; }
    /// `DBLookupComboboxEh_LB`: a category code, "%" for all.
    QString category = QStringLiteral("%");
    foundation::DataSet& categories() { return m_categories; }

    /// The result, one row per product in the order of its computation; empty until generated.
    foundation::DataSet& result() { return m_result; }
    /// The result's columns with their captions; the suggested price only with the cost right.
    QList<SuggestionColumn> columns() const;

    /// Computes the list afresh. A database error is shown and leaves it empty.
    void generate();

protected:
    explicit OrderSuggestions(QString supplier);

    /// The extra columns of the kind, between the product's and the suggestion's.
    virtual QList<SuggestionColumn> extraColumns() const = 0;
    /// Fills `result()`, which is empty when this is called. Throws DbError.
    virtual void compute() = 0;

    /// The product conditions of the category box and `LIMIT_GHS`, on the product columns prefixed
    /// with `prefix`; their values are added to `params`.
    QStringList productConditions(const QString& prefix, foundation::Params& params) const;
    /// A new result row with the product data of `products` row `row` (a `BM_SP` row) and its
    /// suggested price.
    int appendProduct(const foundation::DataSet& products, int row);
    /// The working date, the day the periods count from.
    QDate today() const;

private:
    QString m_supplier;
    foundation::DataSet m_categories;
    foundation::DataSet m_result;
};

/// `TFormCG_DHD_ReferKC` "根据最高与最低库存设置生成订单": products whose stock over all
/// warehouses is below their minimum, up to their maximum.
class StockLimitSuggestions : public OrderSuggestions
{
public:
    explicit StockLimitSuggestions(QString supplier) : OrderSuggestions(std::move(supplier)) {}

protected:
    QList<SuggestionColumn> extraColumns() const override;
    void compute() override;
};

/// `TFormCG_DHD_ReferMX` "根据数学模型生成订单": the sales ordered and delivered in a period
/// times a coefficient, less the stock and what is still on order.
class SalesModelSuggestions : public OrderSuggestions
{
public:
    explicit SalesModelSuggestions(QString supplier);

    /// The status bar's text: the model.
    static QString modelText();

    /// Also the period (the working date's month up to it) and the coefficient of `Default.ini`
    /// (`DHD`, `XS`, default "0.75").
    void FormCreate() override;
    void FormClose() override;

    /// The coefficient box; a text that is no number counts as 0.
    QString coefficient;
    QDate from;
    QDate to;
    /// The two dates of a named period.
    void setPeriod(const QString& period);

protected:
    QList<SuggestionColumn> extraColumns() const override;
    void compute() override;
};

/// `TFormCG_DHD_ReferXS` "根据期间销售数量生成订单": what approved deliveries sold in the last days.
class RecentSalesSuggestions : public OrderSuggestions
{
public:
    explicit RecentSalesSuggestions(QString supplier) : OrderSuggestions(std::move(supplier)) {}

    /// Also the days of `Default.ini` (`DHD`, `Days2`, default "30").
    void FormCreate() override;
    void FormClose() override;

    /// The days box; a text that is no number becomes "30" when the list is generated.
    QString days = QStringLiteral("30");

protected:
    QList<SuggestionColumn> extraColumns() const override { return {}; }
    void compute() override;
};

} // namespace purchasing_sales
