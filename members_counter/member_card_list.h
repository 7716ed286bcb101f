#pragma once
// The rules of the card list "会员卡清单": every card with its member's details, one page at a time in
// card-number order, narrowed by the filter and by the member condition of the member window's
// condition dialog; cards are deleted here and the deletions written at once.

#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/pickers/paging.h"
#include "foundation/rules/rights.h"

#include <QString>

namespace members_counter {

class MemberCardList
{
public:
    /// `CreateForCondition`: the member condition (on `BM_WLDW` as "W"), empty for none.
    explicit MemberCardList(foundation::SqlClause memberCondition = {});

    static QList<foundation::ExcelColumn> columns();

    foundation::DataSet& cards() { return m_cards; }

    /// The page of `state` under the filter and the member condition. False after a database
    /// failure's warning.
    bool load(foundation::PageState& state, const QString& filterItem, const QString& filterText);
    /// Removes a card from the list (right `HY_Delete`); the save deletes it.
    bool deleteCard(int row);
    /// Writes the deletions in one transaction: "保存成功！", or "保存失败！原因：" and the message with
    /// the deletions kept.
    bool save();

private:
    foundation::SqlClause m_memberCondition;
    foundation::DataSet m_cards;
};

/// The page size of the card list: `PageSize` of `FormHY_Card_List`, capped by `PageSize6`.
foundation::PageSizeSetting cardListPageSetting();

} // namespace members_counter
