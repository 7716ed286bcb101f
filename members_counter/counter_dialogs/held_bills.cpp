/*
 * Lists the unapproved sales deliveries of a period and narrows them as the cashier types. The
 * work has two stages: tbHZClick queries the database with the dates and the two limits, and
 * applyFilter then hides rows of the loaded set without another query. A changed date or limit
 * therefore shows only after the next tbHZClick, whereas a changed filter item or text shows at
 * once. FormCreate must run first, as it supplies the limits and dates, and FormClose stores the
 * limits for the next time.
 */
#include "members_counter/counter_dialogs/held_bills.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/data_module.h"

#include <QDateTime>

#include <cmath>

namespace members_counter {
namespace {

const QString kPublic = QStringLiteral("Public");
const QString kOwnKey = QStringLiteral("LIMIT_CZY");
const QString kStoreKey = QStringLiteral("LIMIT_CK");

// An empty text would match every row; applyFilter handles that case before it gets here.
bool contains(const foundation::RowRef& row, const char* field, const QString& text)
{
    return row.value(QString::fromLatin1(field)).toString().contains(text, Qt::CaseInsensitive);
}

// Totals are stored to four decimals; a typed 12 finds 12.0000.
bool equals(const foundation::RowRef& row, const char* field, double number)
{
    // The tolerance is half of the last stored decimal: 12 matches 12.0000 but not 12.0001, and
    // binary rounding does no harm.
    return std::abs(row.value(QString::fromLatin1(field)).toDouble() - number) < 0.00005;
}

} // namespace

// The position of a name equals the value of its HeldBillFilter item, so both lists must change
// together.
const QStringList& heldBillFilterNames()
{
    static const QStringList names = {QStringLiteral("全部"),   QStringLiteral("单号"),   QStringLiteral("客户"),
                                      QStringLiteral("经办人"), QStringLiteral("总数量"), QStringLiteral("总金额")};
    return names;
}

HeldBillList::HeldBillList() = default;

QString HeldBillList::caption() const
{
    return QStringLiteral("提单(操作员：") + foundation::dm().context().operatorName + QStringLiteral(")");
}

// The limits and dates have to be set before tbHZClick, which builds its query from them.
bool HeldBillList::FormCreate()
{
    const foundation::IniFile& ini = foundation::defaultIni();
    m_onlyOwn = ini.readBool(kPublic, kOwnKey, true);
    m_onlyStore = ini.readBool(kPublic, kStoreKey, true);
    const QDate today = foundation::dm().context().workingDateOrToday();
    setDates(today, today);
    return tbHZClick();
}

// The order of the dates is not checked; a first date after the second simply finds no bill.
void HeldBillList::setDates(const QDate& from, const QDate& to)
{
    m_from = from;
    m_to = to;
}

bool HeldBillList::tbHZClick()
{
    const foundation::OperatorContext& context = foundation::dm().context();
    QString sql = QStringLiteral("select ID,RQ,ZY,DWMC,ZSL,ZJE,ZSE,ZHJ,ZZK,CKMC,JBRMC,BZ from XSD_ZB "
                                 "where RQ>=:d1 and RQ<=:d2 and SH='F'");
    foundation::Params params = {{"d1", QDateTime(m_from, QTime(0, 0))}, {"d2", QDateTime(m_to, QTime(23, 59, 59))}};
    // Each limit adds its condition together with its parameter, so the bound values match the
    // placeholders whichever boxes are ticked.
    if (m_onlyOwn) {
        sql += QStringLiteral(" and ZDR=:zdr");
        params << foundation::Param("zdr", context.operatorName);
    }
    if (m_onlyStore) {
        sql += QStringLiteral(" and CKBM=:ckbm");
        params << foundation::Param("ckbm", context.defaultWarehouse);
    }
    sql += QStringLiteral(" order by RQ,ID desc");
    const bool read = foundation::reportFailure(QStringLiteral("提示："), [&] {
                          m_bills.open(foundation::dm().accountSet(), sql, params);
                      }).ok();
    // The filter text outlives a reload, so it is applied to the newly loaded rows as well.
    applyFilter();
    return read;
}

// A name that yields no range leaves both dates as they were.
void HeldBillList::ComboBox_sdChange(const QString& period)
{
    if (const auto range = foundation::periodRange(period, foundation::dm().context().workingDateOrToday()))
        setDates(range->from, range->to);
}

void HeldBillList::ComboBox_FilterItemsChange(HeldBillFilter item)
{
    m_item = item;
    m_text.clear();
    applyFilter();
}

void HeldBillList::Edit_FilterContentChange(const QString& text)
{
    m_text = text;
    applyFilter();
}

// Returns an empty text for a row out of range, so -1 for no selection needs no check by the
// caller.
QString HeldBillList::numberAt(int row) const
{
    if (row < 0 || row >= m_bills.rowCount())
        return {};
    return m_bills.value(row, QStringLiteral("ID")).toString();
}

void HeldBillList::FormClose() const
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeBool(kPublic, kOwnKey, m_onlyOwn);
    ini.writeBool(kPublic, kStoreKey, m_onlyStore);
    ini.save();
}

void HeldBillList::applyFilter()
{
    // The filters below capture this local copy by value. Using m_text inside them would capture
    // the object itself and make them follow later changes of the text.
    const QString text = m_text;
    if (text.isEmpty()) {
        m_bills.clearFilter();
        return;
    }
    const bool numeric = foundation::IsNumber(text);
    const double number = numeric ? text.toDouble() : 0;
    switch (m_item) {
    case HeldBillFilter::All:
        // Typing 12 finds bills with "12" in the customer, number or salesperson, and also those
        // whose quantity or amount is exactly 12.
        m_bills.setFilter([=](const foundation::RowRef& row) {
            return contains(row, "DWMC", text) || contains(row, "ID", text) || contains(row, "JBRMC", text) ||
                   (numeric && (equals(row, "ZSL", number) || equals(row, "ZJE", number)));
        });
        return;
    case HeldBillFilter::Number:
        m_bills.setFilter([=](const foundation::RowRef& row) { return contains(row, "ID", text); });
        return;
    case HeldBillFilter::Customer:
        m_bills.setFilter([=](const foundation::RowRef& row) { return contains(row, "DWMC", text); });
        return;
    case HeldBillFilter::Salesperson:
        m_bills.setFilter([=](const foundation::RowRef& row) { return contains(row, "JBRMC", text); });
        return;
    case HeldBillFilter::Quantity:
    case HeldBillFilter::Amount:
        // Both items look at both totals; a text that is no number filters nothing.
        if (!numeric) {
            m_bills.clearFilter();
            return;
        }
        m_bills.setFilter(
            [=](const foundation::RowRef& row) { return equals(row, "ZSL", number) || equals(row, "ZJE", number); });
        return;
    }
}

} // namespace members_counter
