/*
 * Turns what an operator types into filters over rows already loaded, opens the lists the small
 * pickers show, and guards the edits of a flat code table. Typed text becomes a pattern, the
 * pattern a row test, so narrowing a list runs no new query. Most database work goes through
 * `reportFailure`; `findAuxItem` lets its error pass to `lookUpAuxItem`, and `writeRows` hands the
 * error text back to its caller. An edited list is meant to be saved with `save`, which looks for
 * incomplete rows before `writeRows` sends the pending ones.
 */
#include "foundation/pickers/code_picker_rules.h"

#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/pickers/paging.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/pinyin.h"
#include "foundation/session/data_module.h"

#include <QLoggingCategory>
#include <QSqlQuery>

#include <algorithm>

namespace foundation {
namespace {

const QString kTip = QStringLiteral("提示：");
const QString kCode = QStringLiteral("BM");
const QString kName = QStringLiteral("MC");
const QString kInitials = QStringLiteral("JP");
const QString kEnabled = QStringLiteral("QY_FLAG");

/// Typed text as a LIKE pattern part: "%" and "_" stay wildcards, the escape character stands for itself.
QString typedPattern(const QString& text)
{
    QString typed = text;
    // A typed `a\b` becomes `a\\b`; left single, the backslash would be read as an escape and
    // swallowed, and the pattern would look for `ab`.
    typed.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return typed;
}

// The list is captured by value because the returned filter outlives this call. Each entry is
// called without a test, so none may be an empty filter.
DataSet::Filter anyOf(const QList<DataSet::Filter>& filters)
{
    return [filters](const RowRef& row) {
        return std::any_of(filters.cbegin(), filters.cend(), [&row](const DataSet::Filter& f) { return f(row); });
    };
}

// Built once and kept for the life of the program, so `employeeFilterItems` can hand out a
// reference to its captions.
const FilterItems& employeeItems()
{
    static const FilterItems items{
        {kFilterAll, QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("登录名称")},
        {{QStringLiteral("编码"), kCode},
         {QStringLiteral("名称"), kName},
         {QStringLiteral("登录名称"), QStringLiteral("DLMC")}},
        {kCode, kName, QStringLiteral("DLMC")},
    };
    return items;
}

} // namespace

const QStringList& codeFilterItems()
{
    static const QStringList items{kFilterAll, QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("简拼")};
    return items;
}

// With "01" typed, the code item keeps `BM` "0105" but not "1001", while the name item keeps a
// name with "01" in any place.
DataSet::Filter codeListFilter(const QString& item, const QString& text)
{
    if (text.isEmpty())
        return {};
    const QString typed = typedPattern(text);
    // Codes are matched from their start, names and initials anywhere.
    const FilterTerm code{{kCode}, typed + QLatin1Char('%')};
    const auto anywhere = [&typed](const QStringList& columns) {
        return FilterTerm{columns, QLatin1Char('%') + typed + QLatin1Char('%')};
    };
    // Two filters are joined here because one `FilterTerm` has a single pattern for all its
    // columns, and the code needs a pattern without the leading "%".
    if (item == kFilterAll)
        return anyOf({likeFilter(code), likeFilter(anywhere({kName, kInitials}))});
    if (item == u"编码")
        return likeFilter(code);
    if (item == u"名称")
        return likeFilter(anywhere({kName}));
    if (item == u"简拼")
        return likeFilter(anywhere({kInitials}));
    return {};
}

const QStringList& employeeFilterItems()
{
    return employeeItems().captions;
}

// An empty text or unknown item gives an empty term, which `likeFilter` turns into no filter.
// Unlike in the code picker, the code is matched anywhere too: "01" also finds "1013".
DataSet::Filter employeeListFilter(const QString& item, const QString& text)
{
    return likeFilter(filterTerm(employeeItems(), item, text));
}

bool openEmployeeChoiceList(DataSet& employees, const QString& warehouse)
{
    const auto outcome = reportFailure(kTip, [&] {
        Database& db = dm().accountSet();
        const Dialect& d = db.dialect();
        // The password hash and the rights lists stay in the database: the picker shows three
        // columns.
        QStringList lines{QStringLiteral("select BM,MC,DLMC from BM_YG where QY_FLAG=:qy")};
        Params params{{"qy", QStringLiteral("T")}};
        if (!warehouse.isEmpty()) {
            // The brackets hold the three alternatives together; without them the `or` would let
            // disabled employees through.
            lines << QStringLiteral("and (") + d.like(QStringLiteral("MRCK"), QStringLiteral(":ck")) +
                         QStringLiteral(" or MRCK=:none or MRCK is null)");
            // The warehouse is a code, not a typed pattern, so its own "%" and "_" are escaped and
            // only the added "%" is a wildcard: "01" finds "01" and "0102". `none` is an empty
            // string that is not null, since a comparison with SQL null is never true.
            params << Param("ck", Dialect::escapeLike(warehouse) + QLatin1Char('%'))
                   << Param("none", QString(QLatin1String("")));
        }
        lines << QStringLiteral("order by BM") + d.textOrder();
        employees.open(db, lines.join(QLatin1Char('\n')), params);
    });
    return outcome.ok();
}

bool openWarehouseChoiceList(DataSet& warehouses)
{
    return reportFailure(kTip, [&] { LoadWarehouseList(warehouses, QString()); }).ok();
}

CodeList::CodeList(const QString& table)
    : CodeTable(table, {{kCode, QStringLiteral("编码")},
                        {kName, QStringLiteral("名称")},
                        {kInitials, QStringLiteral("简拼")},
                        {kEnabled, QStringLiteral("启用"), CodeColumn::Kind::Flag}})
{
}

void CodeList::setFilter(const QString& item, const QString& text)
{
    // The filter is kept here as well as in the rows, because `firstIncompleteRow` lifts it from
    // the rows and must be able to put it back. Both have to change together, or `isFiltered`
    // would give a wrong answer.
    m_filter = codeListFilter(item, text);
    rows().setFilter(m_filter);
}

bool CodeList::setCode(int row, const QString& code)
{
    if (!isOpen())
        return false;
    // The picker takes an empty code; its own check names the row at the save.
    if (code.isEmpty()) {
        // Several rows may have an empty code at the same time while editing; `save` refuses until
        // each has one.
        rows().setValue(row, kCode, code);
        return true;
    }
    return CodeTable::setCode(row, code);
}

bool CodeList::setName(int row, const QString& name)
{
    if (!isOpen())
        return false;
    // Worked out before either value is set, so that a failure cannot leave a new name beside the
    // initials of the old one.
    const Result<QString> initials = reportFailure(kTip, [&] { return GetPinyin(name); });
    if (!initials)
        return false;
    rows().setValue(row, kName, name);
    rows().setValue(row, kInitials, *initials);
    return true;
}

bool CodeList::setField(int row, const QString& field, const QVariant& value)
{
    // Field names are compared without letter case, so "mc" goes this way too; past `setName` the
    // initials would no longer follow the name.
    if (field.compare(kName, Qt::CaseInsensitive) == 0)
        return setName(row, value.toString());
    return CodeTable::setField(row, field, value);
}

std::optional<CodeList::IncompleteRow> CodeList::firstIncompleteRow()
{
    const auto scan = [this]() -> std::optional<IncompleteRow> {
        for (int row = 0; row < rows().rowCount(); ++row) {
            if (text(row, kCode).isEmpty())
                return IncompleteRow{row, QStringLiteral("编码")};
            if (text(row, kName).isEmpty())
                return IncompleteRow{row, QStringLiteral("名称")};
        }
        return std::nullopt;
    };
    // The shown rows come first: when one of them is incomplete, the filter can stay and the
    // position fits what the operator sees.
    if (auto found = scan())
        return found;
    if (!m_filter)
        return std::nullopt;
    // A hidden row would be written unchecked; look at every row, and keep them shown when one is wrong.
    rows().clearFilter();
    if (auto found = scan()) {
        // The position found counts all rows, so the filter must stay off. With five rows of which
        // two are shown, an incomplete hidden row at index 3 could not be reached by that index
        // under the filter.
        m_filter = {};
        return found;
    }
    rows().setFilter(m_filter);
    return std::nullopt;
}

QString CodeList::incompleteRowText(const QString& caption)
{
    return QStringLiteral("当前行的[") + caption + QStringLiteral("]还没有填呢！");
}

Result<void> CodeList::writeRows()
{
    // A list that is not open has nothing to write, and that counts as success.
    if (!isOpen())
        return {};
    try {
        rows().applyUpdates(dm().accountSet());
    } catch (const DbError& e) {
        // The message is returned rather than shown here, so the caller decides how to present it.
        return Result<void>::fail(QStringLiteral("保存失败！原因：") + e.message());
    }
    return {};
}

Result<void> CodeList::save()
{
    if (const auto incomplete = firstIncompleteRow())
        return Result<void>::fail(incompleteRowText(incomplete->caption), incomplete->caption);
    return writeRows();
}

std::optional<AuxItemKind> auxItemKind(const QString& kind)
{
    static const AuxItemKind kinds[] = {
        {QStringLiteral("CK"), QStringLiteral("仓库"), QStringLiteral("BM_CK")},
        {QStringLiteral("BM"), QStringLiteral("部门"), QStringLiteral("BM_BM")},
        {QStringLiteral("YG"), QStringLiteral("员工"), QStringLiteral("BM_YG")},
        {QStringLiteral("DW"), QStringLiteral("往来单位"), QStringLiteral("BM_WLDW")},
    };
    // The comparison is exact, letter case included: "ck" gives no kind.
    for (const AuxItemKind& k : kinds)
        if (k.kind == kind)
            return k;
    return std::nullopt;
}

std::optional<PickedCode> findAuxItem(const AuxItemKind& kind, const QString& code)
{
    Q_ASSERT(isPlainIdentifier(kind.table));
    // The table name is joined into the SQL text because a name cannot be bound as a parameter.
    // The assertion stops only debug builds; this test holds in release builds as well.
    if (code.isEmpty() || !isPlainIdentifier(kind.table))
        return std::nullopt;
    Database& db = dm().accountSet();
    QSqlQuery query =
        db.exec(QStringLiteral("select BM,MC from ") + kind.table + QStringLiteral(" where BM=:bm"), {{"bm", code}});
    if (!query.next())
        return std::nullopt;
    return PickedCode{query.value(0).toString(), query.value(1).toString()};
}

// There are two levels to the answer: a failed result means the lookup itself failed, a successful
// one holding nullopt means that no row has the code.
Result<std::optional<PickedCode>> lookUpAuxItem(const AuxItemKind& kind, const QString& code)
{
    return reportFailure(kTip, [&] { return findAuxItem(kind, code); });
}

QString auxItemNotFoundText(const AuxItemKind& kind)
{
    return QStringLiteral("无符合条件的") + kind.itemName + QStringLiteral("！");
}

// The choice rests on `kind.kind` alone; the item name and table in the argument play no part. An
// unknown kind opens nothing and gives nullopt.
std::optional<PickedCode> pickAuxItem(const AuxItemKind& kind)
{
    if (kind.kind == u"CK")
        return pickers().ChooseWarehouse();
    if (kind.kind == u"BM")
        return pickers().ChooseCode(QStringLiteral("部门"), QString(), QStringLiteral("BM_BM"));
    if (kind.kind == u"YG")
        return pickers().ChooseEmployee(QStringLiteral("员工"), QString(), QString());
    if (kind.kind == u"DW")
        return pickers().ChoosePartner(QStringLiteral("GHS"));
    return std::nullopt;
}

} // namespace foundation
