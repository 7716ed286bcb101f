#pragma once
// `TFormHY_Card_List` "会员卡清单": the cards with their members, paged and filtered, narrowed by the
// member window's condition; cards are deleted, written to the card medium, exported and printed.
// The rules are `MemberCardList`'s.

#include "members_counter/member_card_list.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace foundation {
class DataGrid;
class FilterBox;
class PagerBar;
} // namespace foundation

namespace members_counter {

class TFormHY_Card_List : public QDialog
{
    Q_OBJECT
public:
    /// `CreateForCondition`: the member condition of the member window, empty for none.
    explicit TFormHY_Card_List(const foundation::SqlClause& memberCondition, QWidget* parent = nullptr);
    ~TFormHY_Card_List() override;

    bool opened() const { return m_opened; }
    MemberCardList& list() { return m_list; }

    foundation::DataGrid* DBGridEh1 = nullptr;
    foundation::PagerBar* pager = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QToolButton* tbWrite = nullptr;

    /// Reads the current page under the filter.
    bool refresh();
    bool tbSaveClick();
    void tbWriteClick();
    void tbExcelClick();
    void tbPrintClick();
    void tbBLClick();
    void nbDeleteClick();

    void done(int result) override;

private:
    MemberCardList m_list;
    foundation::FilterBox* m_filter = nullptr;
    bool m_opened = true;
};

} // namespace members_counter
