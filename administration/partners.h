#pragma once
// The partners (`BM_WLDW`, "往来单位"): suppliers, VIP members and ordinary customers, one kind a
// page at a time. The rules of a partner row (new codes and defaults, typed codes and names, deletes,
// the member rights) are the partner picker's; this adds the whole record with the disabled partners,
// the balance totals and the import.

#include "foundation/exchange/excel_import.h"
#include "foundation/pickers/paging.h"
#include "foundation/pickers/partner_picker.h"

#include <QList>
#include <QString>

namespace administration {

/// One column of the partners grid.
struct PartnerColumn
{
    QString field;
    QString caption;
    bool number = false;
    bool visible = true;
};

class Partners : public foundation::PartnerPicker
{
public:
    Partners();

    /// The five balance fields, in grid order: advance received and paid, receivable, payable, net.
    static const QStringList& balanceFields();
    /// The grid's columns in order.
    static QList<PartnerColumn> columns();
    static QList<foundation::ExcelColumn> excelColumns();

    /// Only the administrator (log-in name "admin", any letter case) types balances.
    static bool balancesEditable();

    foundation::PageState& page() { return m_page; }
    const foundation::PageState& page() const { return m_page; }

    /// `ShowWldwInfo` without the question: the current page of the kind's partners, disabled ones
    /// included, under the filter. False after a database failure's warning.
    bool loadPage(const QString& filterItem, const QString& filterText);

    /// The look-up of 本单位联络人: the enabled employees (`BM`, `MC`) in code order. False after a
    /// database failure's warning.
    static bool openEmployees(foundation::DataSet& employees);

    /// The check of each imported row: the kind and the enabled flag where the sheet gives none.
    foundation::ImportRowCheck importRowCheck() const;

protected:
    foundation::PageSource listSource() const override;
    foundation::Condition listCondition(const QString& filterItem, const QString& filterText) const override;

private:
    foundation::PageState m_page;
};

/// The page size of the partners window: its `PageSize` in `FormZL_WLDW`, capped by `PageSize3`.
foundation::PageSizeSetting partnersPageSetting();

} // namespace administration
