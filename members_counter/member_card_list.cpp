/*
 * Shows cards together with the data of their members one page at a time, and lets cards be
 * deleted. load builds a condition from the chosen filter and the one given at construction, then
 * fills m_cards with the page. deleteCard takes a row out of that data set only; the database
 * changes when save applies the updates. A load therefore has to come before a delete, and a save
 * after it.
 */
#include "members_counter/member_card_list.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"

namespace members_counter {
namespace {

const QString kNotice = QStringLiteral("提示：");

foundation::PageSource cardSource()
{
    // The inner join leaves out cards whose member row no longer exists. Column names carry the
    // alias of their table, and conditions added to this source must do the same.
    return {QStringLiteral("HY_CARD C inner join BM_WLDW W on W.BM=C.KHBM"), QStringLiteral("C.CARD"),
            QStringLiteral("C.CARD,C.KHBM,W.MC,W.DZ,W.DH,W.SJ,W.CZ,W.XB,W.SR,W.XQAH,W.DWZY,W.ZJXFRQ,W.JP,C.FKRQ,"
                           "C.YXQZ,C.STATE,C.CZY,C.BZ")};
}

} // namespace

MemberCardList::MemberCardList(foundation::SqlClause memberCondition) : m_memberCondition(std::move(memberCondition)) {}

QList<foundation::ExcelColumn> MemberCardList::columns()
{
    using foundation::ExcelColumn;
    // The fields are the 18 columns selected in cardSource, in the same order, so a column added
    // there needs an entry here to appear. `JP` is listed but not visible.
    const struct
    {
        const char* field;
        const char* caption;
        bool visible;
    } shown[] = {{"CARD", "卡号", true},     {"KHBM", "会员编码", true}, {"MC", "会员名称", true},
                 {"DZ", "地址", true},       {"DH", "电话", true},       {"SJ", "手机", true},
                 {"CZ", "传真", true},       {"XB", "性别", true},       {"SR", "生日", true},
                 {"XQAH", "兴趣爱好", true}, {"DWZY", "单位职业", true}, {"ZJXFRQ", "最近消费日期", true},
                 {"JP", "简拼", false},      {"FKRQ", "发卡日期", true}, {"YXQZ", "有效期至", true},
                 {"STATE", "状态", true},    {"CZY", "操作员", true},    {"BZ", "备注", true}};
    QList<ExcelColumn> list;
    for (const auto& c : shown)
        list << ExcelColumn{QLatin1String(c.field), QString::fromUtf8(c.caption), foundation::ExcelColumnKind::Text, 2,
                            c.visible};
    return list;
}

bool MemberCardList::load(foundation::PageState& state, const QString& filterItem, const QString& filterText)
{
    const auto outcome = foundation::reportFailure(kNotice, [&] {
        foundation::BusyCursor busy(foundation::prompter());
        foundation::Database& db = foundation::dm().accountSet();
        // The filter's columns belong to the card or to the member, each named with its table's alias.
        foundation::FilterTerm term = foundation::filterTerm(foundation::partnerFilterItems(1), filterItem, filterText);
        // "CARD" becomes "C.CARD" and "MC" becomes "W.MC". Whatever is not named here is taken as
        // a member column, so a filter on a further card column has to be added to this test.
        for (QString& column : term.columns)
            column.prepend(column == u"CARD" || column == u"STATE" ? QStringLiteral("C.") : QStringLiteral("W."));
        const foundation::Condition condition = foundation::joinConditions(
            foundation::likeCondition(db.dialect(), term), {m_memberCondition.text, m_memberCondition.params});
        foundation::OpenPage(m_cards, cardSource(), condition, state);
        // The rows come from two tables, but updates go to HY_CARD by card number alone, so
        // deleting a card leaves its member in place.
        m_cards.setUpdateTable(QStringLiteral("HY_CARD"), {QStringLiteral("CARD")});
    });
    return outcome.ok();
}

bool MemberCardList::deleteCard(int row)
{
    // The row is tested first, so an invalid one returns before the right is looked up.
    if (row < 0 || row >= m_cards.rowCount() || foundation::LacksOtherRight(this, QStringLiteral("HY_Delete")))
        return false;
    m_cards.remove(row);
    return true;
}

bool MemberCardList::save()
{
    const auto written = foundation::reportFailure(kNotice, QStringLiteral("保存失败！原因："),
                                                   [&] { m_cards.applyUpdates(foundation::dm().accountSet()); });
    if (!written)
        return false;
    foundation::prompter().message(kNotice, QStringLiteral("保存成功！"));
    return true;
}

foundation::PageSizeSetting cardListPageSetting()
{
    return {QStringLiteral("FormHY_Card_List"), 6};
}

} // namespace members_counter
