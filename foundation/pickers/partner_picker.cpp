/*
 * Keeps one kind of partner from `BM_WLDW` as an in-memory list and carries its edits to the
 * database. `start` has to come first, since it names the table and key that the updates go to;
 * then a kind is set and `load` brings in a page. Typed codes and names, new rows and deletions
 * change only `m_partners`, until `save` applies them together. Most database work runs inside
 * `reportFailure`, which turns an error into a warning and a failed result. The free functions at
 * the end work on a separate look-up result instead.
 */
#include "foundation/pickers/partner_picker.h"

#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/pinyin.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QDateTime>

namespace foundation {
namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kTable = QStringLiteral("BM_WLDW");
constexpr qsizetype kPinyinWidth = 10; // `JP` is varchar(10)

PageSource pickerSource()
{
    // `BM` is the paging key and also one of the fields, which `OpenPage` needs to seek from the
    // keys it last showed.
    return {kTable, QStringLiteral("BM"), partnerPickerFields().join(QLatin1Char(','))};
}

// The owner decides how a refusal is met: null asks silently, while a picker passed as owner lets
// the message appear.
bool lacksMemberEditRight(const void* owner)
{
    return LacksOtherRight(owner, QStringLiteral("HY_BJ"));
}

} // namespace

PartnerKindRights partnerKindRights()
{
    return {!LacksOtherRight(nullptr, QStringLiteral("SEE_GHS")), !LacksOtherRight(nullptr, QStringLiteral("HY_SEE"))};
}

QString initialPartnerKind(const QString& kindText, const PartnerKindRights& rights)
{
    // Without `SEE_GHS` but with `HY_SEE`, "GHS" gives "2"; with neither right it gives "3".
    if (kindText == u"GHS")
        return rights.suppliers ? kSupplierKind : rights.members ? kMemberKind : kCustomerKind;
    if (kindText == u"KH")
        return rights.members ? kMemberKind : kCustomerKind;
    return {};
}

const QStringList& partnerPickerFields()
{
    static const QStringList fields{QStringLiteral("BM"),   QStringLiteral("MC"),   QStringLiteral("XB"),
                                    QStringLiteral("SR"),   QStringLiteral("DH"),   QStringLiteral("SJ"),
                                    QStringLiteral("CZ"),   QStringLiteral("DZ"),   QStringLiteral("EMAIL"),
                                    QStringLiteral("XYTS"), QStringLiteral("XYJE"), QStringLiteral("DWLX"),
                                    QStringLiteral("HYJB"), QStringLiteral("SYJG"), QStringLiteral("SYZK"),
                                    QStringLiteral("DJRQ"), QStringLiteral("JP"),   QStringLiteral("QY_FLAG")};
    return fields;
}

Condition partnerListCondition(const QString& kind, const QString& filterItem, const QString& filterText)
{
    // An empty kind turns into 0 here, as `toInt` does with text that is no number.
    // `joinConditions` needs distinct parameter names, so a name added here must not clash with
    // those of the filter.
    const Condition own{QStringLiteral("DWLX=:dwlx and QY_FLAG=:qy_flag"),
                        {{"dwlx", kind.toInt()}, {"qy_flag", QStringLiteral("T")}}};
    return joinConditions(own, PartnerFilterCondition(filterItem, filterText, {}, 0));
}

PartnerPicker::PartnerPicker() = default;

PartnerPicker::~PartnerPicker() = default;

PageSource PartnerPicker::listSource() const
{
    return pickerSource();
}

Condition PartnerPicker::listCondition(const QString& filterItem, const QString& filterText) const
{
    return partnerListCondition(m_kind, filterItem, filterText);
}

bool PartnerPicker::start()
{
    const auto outcome = reportFailure(kNotice, [this] {
        GetTopMemberLevel(m_memberDefaults.level, m_memberDefaults.priceColumn, m_memberDefaults.discount);
        const PageSource source = listSource();
        // The condition 1=0 matches no row but still delivers the field names, so the list has its
        // columns before a kind is chosen.
        m_partners.open(dm().accountSet(), QStringLiteral("select ") + source.fields + QStringLiteral(" from ") +
                                               source.from + QStringLiteral(" where 1=0"));
        m_partners.setUpdateTable(kTable, {QStringLiteral("BM")});
    });
    return outcome.ok();
}

bool PartnerPicker::asksBeforeReload() const
{
    if (!m_partners.hasPendingChanges())
        return false;
    // Asked with a null owner, because this is only a question about saving and must not raise the
    // refusal message itself.
    return !(m_kind == kMemberKind && lacksMemberEditRight(nullptr));
}

bool PartnerPicker::load(PageState& state, const QString& filterItem, const QString& filterText)
{
    const auto outcome = reportFailure(kNotice, [&] {
        // Lives only as long as the lambda, so the hourglass is gone before `reportFailure` shows
        // a warning.
        BusyCursor busy(prompter());
        OpenPage(m_partners, listSource(), listCondition(filterItem, filterText), state);
    });
    return outcome.ok();
}

// Has to run before the row is added, because afterwards the last row may be the new one, whose
// code is still empty. The code comes from the loaded page, which need not hold the highest code
// of the table.
void PartnerPicker::rememberLastCode()
{
    const int rows = m_partners.rowCount();
    m_lastCode = rows > 0 ? m_partners.value(rows - 1, QStringLiteral("BM")).toString() : QString();
}

bool PartnerPicker::fillNewPartner(int row)
{
    // `GetNextCode` changes its argument, so it gets a copy and `m_lastCode` stays as remembered.
    QString code = m_lastCode;
    const auto numbered = reportFailure(
        kNotice, [&] { GetNextCode(code, m_kind, QStringLiteral("0001"), QStringLiteral("dwlx"), kTable); });
    // Leaving before the first `setValue` keeps a failed numbering from producing a half-filled
    // row.
    if (!numbered)
        return false;
    m_partners.setValue(row, QStringLiteral("BM"), code);
    // Suppliers match neither branch and get no level, price column or discount here.
    if (m_kind == kMemberKind) {
        m_partners.setValue(row, QStringLiteral("HYJB"), m_memberDefaults.level);
        m_partners.setValue(row, QStringLiteral("SYJG"), m_memberDefaults.priceColumn);
        m_partners.setValue(row, QStringLiteral("SYZK"), m_memberDefaults.discount);
    } else if (m_kind == kCustomerKind) {
        m_partners.setValue(row, QStringLiteral("SYZK"), 100.0);
        m_partners.setValue(row, QStringLiteral("SYJG"), QStringLiteral("零售价"));
    }
    m_partners.setValue(row, QStringLiteral("DWLX"), m_kind.toInt());
    m_partners.setValue(row, QStringLiteral("XYTS"), 360);
    const QDate workingDate = dm().context().workingDate;
    // The date is stored as midnight of the working day; without a valid working date the field is
    // set to null.
    m_partners.setValue(row, QStringLiteral("DJRQ"),
                        workingDate.isValid() ? QVariant(QDateTime(workingDate, QTime(0, 0))) : QVariant());
    m_partners.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    return true;
}

int PartnerPicker::appendPartner()
{
    rememberLastCode();
    const int row = m_partners.append();
    // When numbering fails the row stays in the list and its index is still returned; `save` then
    // refuses until the row has a code.
    fillNewPartner(row);
    return row;
}

bool PartnerPicker::setCode(int row, const QString& text)
{
    if (row < 0 || row >= m_partners.rowCount() || text.isEmpty())
        return false;
    // Confirming the code a row already has is no new code.
    if (m_partners.value(row, QStringLiteral("BM")).toString() == text)
        return true;
    // A check that could not be made counts as "exists", so a code is never taken unverified.
    if (reportFailure(kNotice, [&] { return CodeExists(kTable, text); }).valueOr(true))
        return false;
    m_partners.setValue(row, QStringLiteral("BM"), text);
    return true;
}

bool PartnerPicker::setName(int row, const QString& name)
{
    if (row < 0 || row >= m_partners.rowCount())
        return false;
    // Set before the initials are looked up, so a failure there keeps the new name and leaves `JP`
    // at its former value.
    m_partners.setValue(row, QStringLiteral("MC"), name);
    // A longer text would not fit the column; the initials are only a search aid.
    const Result<QString> initials = reportFailure(kNotice, [&] { return GetPinyin(name); });
    if (!initials)
        return false;
    // Initials of 13 letters, for example, keep their first 10.
    m_partners.setValue(row, QStringLiteral("JP"), initials->left(kPinyinWidth));
    return true;
}

bool PartnerPicker::mayDelete(int row)
{
    if (row < 0 || row >= m_partners.rowCount())
        return false;
    const auto outcome = reportFailure(kNotice, [&] {
        if (m_kind == kMemberKind && LacksOtherRight(this, QStringLiteral("HY_Delete")))
            return false;
        return !CodeInUse(QStringLiteral("DWBM"), m_partners.value(row, QStringLiteral("BM")).toString(),
                          QStringLiteral("往来单位"));
    });
    // A failed check counts as "may not be deleted".
    return outcome.valueOr(false);
}

bool PartnerPicker::deletePartner(int row)
{
    if (!mayDelete(row))
        return false;
    // The deletion is only pending in the list until `save` applies it.
    m_partners.remove(row);
    return true;
}

bool PartnerPicker::save(Report report)
{
    // Reset first, so that a row number from an earlier refusal does not outlast it.
    m_rowWithoutCode = -1;
    if (m_kind == kMemberKind && lacksMemberEditRight(this))
        return false;
    // Every row is checked before anything is written, and the first one without a code stops the
    // save.
    for (int row = 0; row < m_partners.rowCount(); ++row) {
        if (m_partners.value(row, QStringLiteral("BM")).toString().isEmpty()) {
            m_rowWithoutCode = row;
            prompter().message(kNotice, QStringLiteral("当前行的[编码]还没有填呢！"), MessageIcon::Warning);
            return false;
        }
    }
    try {
        m_partners.applyUpdates(dm().accountSet());
    } catch (const DbError& e) {
        ShowFailureMessage(QStringLiteral("保存失败！"), e.message(), BoxStyle{Buttons::Ok, MessageIcon::Warning, {}},
                           kNotice);
        return false;
    }
    // `Silent` drops only this success message; the warnings above appear either way.
    if (report == Report::Shown)
        prompter().message(kNotice, QStringLiteral("保存成功！"));
    return true;
}

// Saving covers the whole list, not just the chosen row: with row 3 edited and row 5 lacking a
// code, choosing row 3 gives nothing.
std::optional<PickedCode> PartnerPicker::choose(int row)
{
    if (row < 0 || row >= m_partners.rowCount())
        return std::nullopt;
    // The silent save checks the edit right, whose caption is read from the database.
    if (m_partners.rowState(row) != DataSet::RowState::Unchanged &&
        !reportFailure(kNotice, [this] { return save(Report::Silent); }).valueOr(false))
        return std::nullopt;
    PickedCode picked{m_partners.value(row, QStringLiteral("BM")).toString(),
                      m_partners.value(row, QStringLiteral("MC")).toString()};
    if (picked.code.isEmpty())
        return std::nullopt;
    return picked;
}

void copyVisiblePartners(const DataSet& matches, DataSet& list, const PartnerKindRights& rights)
{
    // Both sets then share one field order, which lets the copy below go by field index.
    list.setFields(matches.fieldNames());
    const int kindField = matches.fieldIndex(QStringLiteral("DWLX"));
    for (int row = 0; row < matches.rowCount(); ++row) {
        // Going through a number brings the stored value to the form of the kind constants, such
        // as "2". A null kind becomes "0", matches neither test and is copied.
        const QString kind = QString::number(matches.value(row, kindField).toInt());
        if ((kind == kMemberKind && !rights.members) || (kind == kSupplierKind && !rights.suppliers))
            continue;
        // Once a row is skipped, row numbers in `list` no longer match those in `matches`, so a
        // choice has to be carried back by its code.
        const int copy = list.append();
        for (int field = 0; field < matches.fieldCount(); ++field)
            list.setValue(copy, field, matches.value(row, field));
    }
}

// Success means only that the query ran: an unknown code also gives true, with no rows in
// `matches`.
bool reopenOnPartner(DataSet& matches, const QString& code)
{
    const auto outcome = reportFailure(kNotice, [&] {
        Database& db = dm().accountSet();
        if (code.isEmpty())
            matches.open(db, QStringLiteral("select * from BM_WLDW where 1=0"));
        else
            matches.open(db, QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", code}});
    });
    return outcome.ok();
}

} // namespace foundation
