#pragma once
// `TFormKC_TJD`, the price adjustment (promotion) "调价(促销)单": the document window without partner
// and settlement whose lines carry each product's prices before and after, for one warehouse or all,
// within a validity window. It adds the validity pickers, the fetch of a whole category and the bulk
// fill of one price column from the last purchase price.

#include "documents/windows/product_document_window.h"
#include "inventory/price_adjustment.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace inventory {

class TFormKC_TJD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the category and bulk-fill
    /// lists, the validity pickers.
    explicit TFormKC_TJD(QWidget* parent = nullptr);

    PriceAdjustmentModel& adjustment() const { return *m_adjustment; }

    /// The validity "生效日期" … "至".
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    /// The category the fetch takes, "%" for all.
    QComboBox* DBLookupComboboxEh_LB = nullptr;
    QPushButton* BitBtn1 = nullptr;
    /// The percentage and the price column of the bulk fill.
    QLineEdit* Edit_ZK = nullptr;
    QComboBox* ComboBox_ZK = nullptr;
    QPushButton* BitBtn2 = nullptr;

    /// The warehouse box: the document's warehouse only, never the operator's default one.
    void DBLookupComboboxEh_CKKeyValueChanged();
    void BitBtn1Click();
    void BitBtn2Click();

    /// The print hook: every variable through the document's own title "调价单" and no amount.
    std::optional<QString> printValue(const QString& variable, int row) override;

protected:
    void afterFormCreate() override;
    void afterShowMaster() override;
    /// 184: the valid-from picker.
    bool runOwnHotKey(int code) override;
    void commitOwnEdits() override;

private:
    /// The prices before take the number format of the prices after.
    void formatOldPrices();

    PriceAdjustmentModel* m_adjustment;
    bool m_oldPricesFormatted = false;
};

} // namespace inventory
