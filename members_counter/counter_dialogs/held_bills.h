#pragma once
// The rules of the held-bill picker 提单 (`TFormXS_TD`): the parked sales — sales deliveries saved and not
// approved, whether held at the counter or saved in the back office — of a period, limited to the
// operator's own and to the default store as the two check boxes say, filtered as the cashier types, and
// the number of the one taken up again. It only reads.

#include "foundation/db/data_set.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace members_counter {

/// The filter items of the picker, in the order its combo lists them.
enum class HeldBillFilter { All, Number, Customer, Salesperson, Quantity, Amount };

/// The captions of the filter items: 全部, 单号, 客户, 经办人, 总数量, 总金额.
const QStringList& heldBillFilterNames();

class HeldBillList
{
public:
    HeldBillList();

    /// The window's caption: "提单(操作员：" + the operator's name + ")".
    QString caption() const;
    /// Takes the two limits from [Public] LIMIT_CZY and LIMIT_CK (both true by default), sets both dates to
    /// the working date and loads the list. False when it could not be read (the error was shown).
    bool FormCreate();

    bool onlyOwnBills() const { return m_onlyOwn; }
    void setOnlyOwnBills(bool only) { m_onlyOwn = only; }
    bool onlyDefaultStore() const { return m_onlyStore; }
    void setOnlyDefaultStore(bool only) { m_onlyStore = only; }
    const QDate& from() const { return m_from; }
    const QDate& to() const { return m_to; }
    void setDates(const QDate& from, const QDate& to);

    /// 汇总: loads the unapproved sales deliveries dated from the first date 00:00:00 to the second
    /// 23:59:59, limited as the boxes say, by date and then by number descending; the filter applies again.
    /// False when the list could not be read (the error was shown, caption "提示：").
    bool tbHZClick();
    /// A period name sets both dates (relative to the working date); the list is loaded only by 汇总.
    void ComboBox_sdChange(const QString& period);
    /// Another filter item empties the filter text and so shows every loaded bill.
    void ComboBox_FilterItemsChange(HeldBillFilter item);
    /// The filter text changed: the loaded bills it matches under the current item are shown.
    void Edit_FilterContentChange(const QString& text);
    HeldBillFilter filterItem() const { return m_item; }
    const QString& filterText() const { return m_text; }

    /// The shown bills (`ID`, `RQ`, `ZY`, `DWMC`, `ZSL`, `ZJE`, `ZSE`, `ZHJ`, `ZZK`, `CKMC`, `JBRMC`, `BZ`).
    foundation::DataSet& bills() { return m_bills; }
    /// The number of the shown bill `row`; empty when there is none.
    QString numberAt(int row) const;

    /// Writes the two limits back to [Public] LIMIT_CZY and LIMIT_CK.
    void FormClose() const;

private:
    void applyFilter();

    foundation::DataSet m_bills;
    bool m_onlyOwn = true;
    bool m_onlyStore = true;
    QDate m_from;
    QDate m_to;
    HeldBillFilter m_item = HeldBillFilter::All;
    QString m_text;
};

} // namespace members_counter
