#include "foundation/rules/line_arithmetic.h"

#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"

#include <QSet>
#include <QVariant>

#include <cmath>
#include <optional>

namespace foundation {

namespace {

namespace column {
const QString SL = QStringLiteral("SL");
const QString MJSL = QStringLiteral("MJSL");
const QString JS = QStringLiteral("JS");
const QString SS = QStringLiteral("SS");
const QString YJ = QStringLiteral("YJ");
const QString YJ_HS = QStringLiteral("YJ_HS");
const QString ZK = QStringLiteral("ZK");
const QString DJ = QStringLiteral("DJ");
const QString DJ_HS = QStringLiteral("DJ_HS");
const QString RT = QStringLiteral("RT");
const QString JE = QStringLiteral("JE");
const QString SE = QStringLiteral("SE");
const QString HJ = QStringLiteral("HJ");
const QString ZP = QStringLiteral("ZP");
const QString YDSL = QStringLiteral("YDSL");
const QString WDSL = QStringLiteral("WDSL");
const QString WFSL = QStringLiteral("WFSL");
const QString SL_DH = QStringLiteral("SL_DH");
const QString SL_XD = QStringLiteral("SL_XD");
} // namespace column

// Products and quotients are formed in extended precision and only the result is held as a double, as
// the stored figures of existing data were computed.
using Extended = long double;

double number(const DataSet& lines, int row, const QString& field)
{
    return lines.value(row, field).toDouble();
}

// Lines of some documents lack a column (only order lines have `WDSL` or `WFSL`): what a set lacks is
// read as 0 and not written.
void setNumber(DataSet& lines, int row, const QString& field, double value)
{
    if (lines.hasField(field))
        lines.setValue(row, field, value);
}

// The sets whose quantity split is running: the writes of a split raise the change events of `SL`,
// `JS` and `SS`, whose handlers call the split again.
QSet<const DataSet*>& splittingSets()
{
    static QSet<const DataSet*> sets;
    return sets;
}

class SplitMark
{
public:
    explicit SplitMark(const DataSet& lines) : m_lines(lines) { splittingSets().insert(&m_lines); }
    ~SplitMark() { splittingSets().remove(&m_lines); }
    SplitMark(const SplitMark&) = delete;
    SplitMark& operator=(const SplitMark&) = delete;

private:
    const DataSet& m_lines;
};

// Thrown by a computation that refuses values which do not fit, at the first of them.
struct DoesNotFit
{
};

// What becomes of a rounded value that does not fit its column: it is 0 and the computation goes on, or
// the computation stops (the caller restores the line).
enum class Overflow { Zero, Refuse };

// One line under computation: f and z are read once, when the computation starts.
class LineCalc
{
public:
    LineCalc(DataSet& lines, int row, LineSide side, Overflow overflow = Overflow::Zero)
        : m_lines(lines), m_row(row), m_side(side), m_overflow(overflow), m_context(dm().context()),
          m_f(static_cast<double>(1 + Extended(get(column::RT)) / 100)), m_z(get(column::ZK))
    {
    }

    double z() const { return m_z; }

    // The price rows of a typed price column, shared with the entered price column of
    // ApplyDiscountAndTax; false for any other field.
    bool priceColumnRow(const QString& changed)
    {
        if (changed == column::YJ) {
            set(column::YJ_HS, price(QStringLiteral("含税原价"), Extended(get(column::YJ)) * m_f));
            discountedPrice();
        } else if (changed == column::DJ) {
            set(column::DJ_HS, price(QStringLiteral("含税单价"), Extended(get(column::DJ)) * m_f));
            if (get(column::YJ) != 0)
                set(column::ZK, money(QStringLiteral("折扣"), Extended(get(column::DJ)) / get(column::YJ) * 100));
            else if (m_z > 0)
                set(column::YJ, price(QStringLiteral("原价"), Extended(get(column::DJ)) / m_z * 100));
            set(column::YJ_HS, price(QStringLiteral("含税原价"), Extended(get(column::YJ)) * m_f));
        } else if (changed == column::YJ_HS) {
            set(column::YJ, price(QStringLiteral("原价"), Extended(get(column::YJ_HS)) / m_f));
            set(column::DJ_HS, price(QStringLiteral("含税单价"), Extended(m_z) * get(column::YJ_HS) / 100));
            set(column::DJ, price(QStringLiteral("单价"), Extended(get(column::DJ_HS)) / m_f));
        } else if (changed == column::DJ_HS) {
            set(column::DJ, price(QStringLiteral("单价"), Extended(get(column::DJ_HS)) / m_f));
            if (get(column::YJ_HS) != 0)
                set(column::ZK, money(QStringLiteral("折扣"), Extended(get(column::DJ_HS)) / get(column::YJ_HS) * 100));
            else if (m_z > 0)
                set(column::YJ_HS, price(QStringLiteral("含税原价"), Extended(get(column::DJ_HS)) / m_z * 100));
            set(column::YJ, price(QStringLiteral("原价"), Extended(get(column::YJ_HS)) / m_f));
        } else {
            return false;
        }
        return true;
    }

    // `DJ` from the list price and the discount, `DJ_HS` from `DJ`.
    void discountedPrice()
    {
        set(column::DJ, price(QStringLiteral("单价"), Extended(m_z) * get(column::YJ) / 100));
        set(column::DJ_HS, price(QStringLiteral("含税单价"), Extended(get(column::DJ)) * m_f));
    }

    // Everything a typed field changes besides the amounts.
    void typedFieldRow(const QString& changed)
    {
        if (priceColumnRow(changed))
            return;
        if (changed == column::ZK) {
            discountedPrice();
        } else if (changed == column::RT) {
            set(column::YJ_HS, price(QStringLiteral("含税原价"), Extended(get(column::YJ)) * m_f));
            set(column::DJ_HS, price(QStringLiteral("含税单价"), Extended(get(column::DJ)) * m_f));
        } else if (changed == column::HJ) {
            totalRow();
        } else if (changed == column::SL_DH) {
            set(column::WDSL, static_cast<double>(Extended(get(column::SL)) - get(column::YDSL)));
        } else if (changed == column::SL_XD) {
            set(column::WFSL, get(column::SL));
        }
    }

    // The prices and the amounts back from a typed total.
    void totalRow()
    {
        if (get(column::SL) != 0)
            set(column::DJ_HS, price(QStringLiteral("含税单价"), Extended(get(column::HJ)) / get(column::SL)));
        set(column::DJ, price(QStringLiteral("单价"), Extended(get(column::DJ_HS)) / m_f));
        if (m_z != 0)
            set(column::YJ_HS, price(QStringLiteral("含税原价"), Extended(get(column::DJ_HS)) / m_z * 100));
        set(column::YJ, price(QStringLiteral("原价"), Extended(get(column::YJ_HS)) / m_f));
        set(column::JE, amount(QStringLiteral("金额"), Extended(get(column::HJ)) / m_f));
        set(column::SE, money(QStringLiteral("税额"), Extended(get(column::HJ)) - get(column::JE)));
    }

    // A typed amount or tax: the total follows; the prices are not derived back.
    void totalFromAmounts()
    {
        set(column::HJ, money(QStringLiteral("价税合计"), Extended(get(column::JE)) + get(column::SE)));
    }

    void amountsFromPrices()
    {
        if (m_side == LineSide::Sales && isGift()) {
            set(column::JE, 0);
            set(column::SE, 0);
            set(column::HJ, 0);
            return;
        }
        set(column::JE, amount(QStringLiteral("金额"), Extended(get(column::SL)) * get(column::DJ)));
        set(column::HJ, amount(QStringLiteral("价税合计"), Extended(get(column::SL)) * get(column::DJ_HS)));
        set(column::SE, money(QStringLiteral("税额"), Extended(get(column::HJ)) - get(column::JE)));
    }

private:
    double get(const QString& field) const { return number(m_lines, m_row, field); }
    void set(const QString& field, double value) { setNumber(m_lines, m_row, field, value); }

    // The range message is shown either way; a refusing computation stops after it.
    double rounded(int decimals, const QString& label, Extended value) const
    {
        const double exact = static_cast<double>(value);
        const double result = RoundDecimals(decimals, label, exact);
        if (m_overflow == Overflow::Refuse && result == 0 && roundToDecimals(decimals, exact) != 0)
            throw DoesNotFit{};
        return result;
    }
    double price(const QString& label, Extended value) const { return rounded(m_context.priceDecimals, label, value); }
    double money(const QString& label, Extended value) const { return rounded(2, label, value); }
    // Only the sales side knows the configurable amount decimals.
    double amount(const QString& label, Extended value) const
    {
        if (m_side == LineSide::Purchase)
            return money(label, value);
        return rounded(m_context.amountDecimals, label, value);
    }

    bool isGift() const
    {
        const QVariant flag = m_lines.value(m_row, column::ZP);
        if (flag.typeId() == QMetaType::Bool)
            return flag.toBool();
        return flag.toString() == u"T";
    }

    DataSet& m_lines;
    int m_row;
    LineSide m_side;
    Overflow m_overflow;
    const OperatorContext& m_context;
    double m_f;
    double m_z;
};

} // namespace

void SplitBoxQuantity(const QString& changedField, DataSet& lines, int row)
{
    if (splittingSets().contains(&lines))
        return;
    const SplitMark mark(lines);

    const QString changed = changedField.toUpper();
    const double perCase = number(lines, row, column::MJSL);
    const auto quantity = [](Extended value) {
        return RoundDecimals(dm().context().quantityDecimals, std::nullopt, static_cast<double>(value));
    };
    if (changed == column::SL) {
        const double total = number(lines, row, column::SL);
        if (perCase == 0) {
            setNumber(lines, row, column::JS, 0);
            setNumber(lines, row, column::SS, total);
        } else {
            const double cases = static_cast<double>(std::trunc(Extended(total) / perCase));
            setNumber(lines, row, column::JS, cases);
            setNumber(lines, row, column::SS,
                      static_cast<double>(std::trunc(Extended(total) - Extended(cases) * perCase)));
        }
    } else if (changed == column::JS) {
        if (perCase > 0) {
            setNumber(lines, row, column::SS, 0);
            setNumber(lines, row, column::SL, quantity(Extended(perCase) * number(lines, row, column::JS)));
        }
    } else if (changed == column::SS) {
        setNumber(lines, row, column::SL,
                  quantity(Extended(number(lines, row, column::JS)) * perCase + number(lines, row, column::SS)));
    }
}

void ApplyDiscountAndTax(const QString& kind, DataSet& lines, int row, int mode, double discount, double taxRate)
{
    const QString k = kind.toUpper();
    const OperatorContext& context = dm().context();
    QString entered;
    if (k == u"JJ" || k == u"SJ") {
        entered = (k == u"JJ" ? context.purchasePriceColumn : context.salesPriceColumn).trimmed().toUpper();
        if (entered.isEmpty())
            entered = column::DJ;
    }

    if (mode == 1) {
        setNumber(lines, row, column::ZK, discount);
        if (taxRate > 0)
            setNumber(lines, row, column::RT, taxRate);
    }

    LineCalc calc(lines, row, k == u"SJ" || k == u"ZK_XS" ? LineSide::Sales : LineSide::Purchase);
    // Without an entered price column (or with one the rule does not know) the list price stays fixed,
    // unless there is no discount to apply.
    if (!calc.priceColumnRow(entered) && calc.z() != 0)
        calc.discountedPrice();
    calc.amountsFromPrices();
}

bool RecalcDetailRow(const QString& changedField, DataSet& lines, int row, bool& guard, LineSide side)
{
    if (!guard)
        return true;
    guard = false;

    // Field names of PostgreSQL sets come in lower case.
    const QString changed = changedField.toUpper();
    bool fits = true;
    try {
        LineCalc calc(lines, row, side, Overflow::Refuse);
        calc.typedFieldRow(changed);
        if (changed == column::JE || changed == column::SE)
            calc.totalFromAmounts();
        else if (changed != column::HJ)
            calc.amountsFromPrices();
    } catch (const DoesNotFit&) {
        fits = false;
    }

    guard = true;
    return fits;
}

} // namespace foundation
