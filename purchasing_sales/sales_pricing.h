#pragma once
// How a sales line gets its price, discount, flags and cost, and a sales document its figures and
// points: the customer's price column and working discount, the price cascade (last price, approved
// price adjustment, warehouse price, product price), the product look-up and line fill, the
// re-pricing of all lines, the whole-document discount, the discount guards and the sales
// `Calculate`. One routine set serves the sales delivery, return and order and the counter sale; their differences are
// the switches of `SalesPricingSwitches`.
//
// The routines work on the document model's master and line sets and read the account set and the
// operator context of the data module. Every routine that writes line fields expects the model's
// recalculation switch to be OFF while it runs (so the model's change handlers stay quiet) and
// recomputes the lines it prices itself; the caller switches recalculation on again and runs
// `Calculate` afterwards.

#include "documents/product_document.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <memory>

namespace foundation {
class Database;
class DataSet;
struct NumericField;
} // namespace foundation

namespace purchasing_sales {

/// The sales documents that price their lines by these rules. The counter sale writes deliveries
/// and prices them as the delivery does.
enum class SalesKind { Delivery, Return, Order, Counter };

/// Which stock condition the product look-up carries.
enum class SalesLookUp {
    StockInWarehouse, ///< delivery: joined to the warehouse's stock, `KYSL` above 0 unless negative stock allowed
    AnyInWarehouse,   ///< order: joined to the warehouse's stock without condition
    Plain,            ///< return: the product table alone, no warehouse needed
};

/// Where the unit cost `CBJJ` of a filled line comes from.
enum class SalesLineCost {
    StockThenPurchase, ///< the warehouse's stock row, else the product's last purchase price `JJ`
    PurchasePrice,     ///< the product's `JJ`
    None,              ///< the line has no cost
};

/// The steps in which the three documents differ.
struct SalesPricingSwitches
{
    bool lastPrice = true;             ///< the last-price box exists (`GetPrice`)
    bool storeDiscount = true;         ///< `GetJG` lowers the working discount to the store-wide one
    bool adjustmentClearsFlags = true; ///< an adjustment price above 0 sets `DZ` and `JF` to "F"
    bool repricingSetsDiscount = true; ///< the re-pricing sets `ZK`
    bool points = true;                ///< `Calculate` computes `BCJF`
    bool savings = true;               ///< `Calculate` computes `YHE`
    bool shelfNumber = true;           ///< the line fill sets `HWBH`
    bool retailAndMinimum = true;      ///< the line fill sets `DJ_LSJ` and `DJ_ZDJ`
    bool pendingQuantity = false;      ///< the line fill sets `WFSL` := 1
    SalesLookUp lookUp = SalesLookUp::StockInWarehouse;
    SalesLineCost cost = SalesLineCost::StockThenPurchase;

    static SalesPricingSwitches forKind(SalesKind kind);
};

/// The eight sale price columns of a product, in the order of their names "批发价" … "售价五".
const QStringList& salePriceColumns();

/// The customer price column a member's price name (`SYJG`) selects: the name is found as a
/// substring of "批发价,零售价,会员价,售价一,售价二,售价三,售价四,售价五" and the entry holding its first
/// character decides; an empty or unknown name gives `PFJ`.
QString memberPriceColumn(const QString& priceName);

/// The product's shelf number in the warehouse (`SP_HWBH`); empty when none. Throws DbError.
QString shelfNumber(foundation::Database& db, const QString& warehouse, const QString& product);

/// The sales side's entered price column (`SJ_GZFS`): "DJ", "YJ", "YJ_HS" or "DJ_HS", "DJ" when empty.
QString salesEnteredPriceColumn();

/// `GetTJPrice` as a look-up of its own, shared with the price-adjustment documents: the price in
/// `priceColumn` (one of `salePriceColumns()`) of the newest (`RQ`, then number) approved adjustment
/// line for `product` whose master is for `warehouse` or for every warehouse ("%") and whose
/// validity `SSSJ1` … `SSSJ2` covers `date`, both days included. 0 when there is none (a stored 0
/// too); a negative price is returned as it is. Throws DbError.
double PriceAdjustmentPrice(foundation::Database& db, const QString& warehouse, const QString& product,
                            const QDate& date, const QString& priceColumn);

/// The points a line earns by its points rule `JFGZ` ("kind-value", e.g. "1-10"), rounded to the
/// points decimals: kind 1 `JE` ÷ v, 2 v × `SL`, 3 v × `JE` ÷ 100, 4 v × `XSML` ÷ 100; 0 for any other
/// kind or a value that is not above 0 or no number. Kinds 2 to 4 name "积分合计" when out of range.
double RulePoints(const QString& rule, double quantity, double amount, double margin);

/// What the price cascade of one line took.
enum class PriceSource { LastPrice, Adjustment, Warehouse, Product };

/// The pricing state of one open sales document and the routines that apply it. The document model
/// owns one, over its own master and line sets.
class SalesPricing
{
public:
    SalesPricing(SalesKind kind, foundation::DataSet& master, foundation::DataSet& lines);
    ~SalesPricing();

    SalesKind kind() const { return m_kind; }
    const SalesPricingSwitches& switches() const { return m_switches; }

    // --- state of the open document ------------------------------------------------------------
    /// The customer price column: `PFJ`, `LSJ`, `HYJ`, `P1` … `P5`; "LSJ" at creation.
    QString priceColumn() const { return m_priceColumn; }
    /// An unknown column is taken as "LSJ".
    void setPriceColumn(const QString& column);
    /// The working discount (percent) a discountable line receives as its `ZK`; 100 at creation.
    /// A loaded document sets it to its `ZDZK`, the customer step to 100 before `GetJG`.
    double workingDiscount() const { return m_workingDiscount; }
    void setWorkingDiscount(double discount) { m_workingDiscount = discount; }
    /// The customer is a member (`DWLX` 2): `Calculate` stores `BCJF` only then.
    bool member() const { return m_member; }
    void setMember(bool member) { m_member = member; }
    /// The last-price box "使用当前客户最近一次购买价格"; ignored without the `lastPrice` switch.
    bool useLastPrice() const { return m_useLastPrice; }
    void setUseLastPrice(bool on) { m_useLastPrice = on; }

    // --- customer -------------------------------------------------------------------------------
    /// `GetJG`: the customer price column and the working discount. A member takes its price name
    /// and discount (0 counts as 100); anyone else keeps the working discount and gets `PFJ` for the
    /// sale type "批发", else `LSJ`. With the `storeDiscount` switch a store-wide discount below 100
    /// and below the working discount replaces it. Sets the member flag.
    void GetJG(bool isMember, const QString& memberPriceName, double memberDiscount, const QString& saleType);
    /// `GetJG` from the partner row (first row of `partner`; none: not a member) for the delivery and
    /// the return, which read `DWLX`, `SYJG` and `SYZK` there.
    void GetJG(const foundation::DataSet& partner, const QString& saleType);

    // --- price sources (0: no price) --------------------------------------------------------------
    /// `GetPrice`: the customer's (`DWBM`) newest sales delivery line of the line's product, saved
    /// ones of every state; its `YJ`, `YJ_HS`, `DJ`, `DJ_HS`, `ZK`, `RT` are copied into the line and
    /// the entered price column's value is returned. Throws DbError.
    double GetPrice(int row);
    /// `GetTJPrice`: `PriceAdjustmentPrice` for the master's `CKBM`, the line's product, `date` and
    /// the customer price column. Throws DbError.
    double GetTJPrice(int row, const QDate& date);
    /// `GetCKPrice`: the customer price column of `SP_PRICE` for the master's `CKBM` and the line's
    /// product. Throws DbError.
    double GetCKPrice(int row);
    /// `GetHWBH`: the shelf number of `SP_HWBH` for the master's `CKBM` and the product; empty when
    /// none. Throws DbError.
    QString GetHWBH(const QString& product);

    // --- product look-up and line fill -------------------------------------------------------------
    /// True, after "请先填写[仓库]！", when the look-up needs a warehouse and the master has none;
    /// the caller then focuses the warehouse box and stops.
    bool warnIfNoWarehouse() const;
    /// The look-up query of `FillSP` by the `lookUp` switch: mode 1 the code, modes 2 and 3 barcode,
    /// code or pinyin initials; enabled products in category and code order. Throws DbError.
    void openProductQuery(foundation::DataSet& products, const QString& text, documents::LookUpMode mode) const;
    /// The line fill of a chosen product (row `productRow` of `product`): code, name, attributes,
    /// unit, case size, points rule and the flags `JF`, `ZP`, `DZ`, `RT` (the default tax rate when
    /// above 0), `SL` and `SS` 1 (`WFSL` 1), `YJ` and `YJ_HS` emptied; shelf number, cost, retail and
    /// minimum price by the switches; then the price cascade, and the line recomputed on the sales
    /// side. Recalculation OFF during the call; the caller runs `Calculate`. Throws DbError.
    PriceSource fillLine(int row, const foundation::DataSet& product, int productRow, const QDate& date);
    /// The price cascade of one filled line: last price (when the box is checked and it is above 0
    /// the line is recomputed for `SL` and that is all), else adjustment, warehouse, product price
    /// (`productPrice`, the product row's value in the customer price column); `ZK` := the working
    /// discount when the line's `DZ` is "T" (after the fill the product's `DZ_FLAG`, unless an
    /// adjustment cleared it), else 100; the price into the entered price column and the line
    /// recomputed from it. Recalculation OFF during the call. Throws DbError.
    PriceSource priceLine(int row, double productPrice, const QDate& date);

    // --- re-pricing ---------------------------------------------------------------------------------
    /// The re-pricing of every line with a product after the customer step or a sale type change:
    /// last price, else adjustment, warehouse and product price; `ZK` by the `repricingSetsDiscount`
    /// switch; re-priced with the discount routine "SJ". Changes prices, `ZK`, `DZ` and `JF` only.
    /// Recalculation OFF during the call; the caller returns to its line and runs `Calculate`.
    /// Throws DbError.
    void repriceLines(const QDate& date);
    /// `SQL_ZBZDZKChange`: the working discount := `discount`; every line whose `DZ` is "T" gets it
    /// as `ZK`, and every line is re-priced with the discount routine "ZK_XS" (its own discount and
    /// tax rate). Recalculation OFF during the call; the caller runs `Calculate`.
    void applyWholeDiscount(double discount);

    // --- discount entry -----------------------------------------------------------------------------
    /// `SQL_MXZKSetText`: typed text for the line's `ZK`, checked as a number of `field` first; a
    /// valid text is stored (an empty one as null) only when the line's `DZ` is "T", otherwise
    /// "该商品不允许打折！". True when it was stored (the model's change handler then recomputes).
    bool SQL_MXZKSetText(int row, const QString& text, const foundation::NumericField& field);
    /// Whether the up/down buttons of the line's `ZK` may change it (no message).
    bool discountAllowed(int row) const;

    // --- figures --------------------------------------------------------------------------------
    /// `Calculate` of the delivery and the return: every line's `XSCB`, `XSML` and `ZKJE` (null for a
    /// gift or when not above 0); the master's `ZSL`, `ZJS`, `ZSS`, `ZJE`, `ZSE`, `ZHJ`, `ZZK`, `ZCB`,
    /// `ZML`, with the `savings` switch `YHE`, with the `points` switch `BCJF` (rule points plus the
    /// pool of `JE` of points lines without a rule ÷ the amount per point; null unless a member).
    /// Only values that change are written. Returns the footer texts by line field.
    QHash<QString, QString> Calculate();

private:
    foundation::Database& db() const;
    bool hasLine(int row, const QString& field) const;
    QString lineText(int row, const QString& field) const;
    double lineNumber(int row, const QString& field) const;
    void setLine(int row, const QString& field, const QVariant& value);
    QString masterText(const QString& field) const;
    /// Adjustment, then warehouse price; sets `DZ`/`JF` to "F" by the switch. Throws DbError.
    double adjustmentOrWarehousePrice(int row, const QDate& date, PriceSource& source);

    SalesKind m_kind;
    SalesPricingSwitches m_switches;
    foundation::DataSet& m_master;
    foundation::DataSet& m_lines;
    QString m_priceColumn = QStringLiteral("LSJ");
    double m_workingDiscount = 100;
    bool m_member = false;
    bool m_useLastPrice = false;
    /// Per line: the summed fields, the savings, the points by rule and the amount in the points pool.
    static constexpr int kLineFigures = 12;
    std::unique_ptr<foundation::RowFigures> m_lineFigures;
};

} // namespace purchasing_sales
