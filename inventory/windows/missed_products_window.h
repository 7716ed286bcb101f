#pragma once
// `TFormKC_LPMX`, the missed-products list "漏盘商品明细表": the products in stock in a warehouse that
// a count, or the warehouse's preparation sheet, leaves out, filtered by shelf number and category.
// Modal and read-only; opened from the count and from the sheet.

#include "inventory/missed_products.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace inventory {

class TFormKC_LPMX : public QDialog
{
    Q_OBJECT
public:
    /// `CreateForCount`: the count (empty for the sheet), its warehouse and what it compares with; the
    /// list stays empty until "汇总[&H]". Null when the categories cannot be read (the failure was
    /// shown).
    static std::unique_ptr<TFormKC_LPMX> CreateForCount(QWidget* owner, const QString& number, const QString& warehouse,
                                                        MissedSource source);
    ~TFormKC_LPMX() override;

    MissedProductsModel& missed() { return m_model; }

    QToolButton* tbHZ = nullptr;
    QToolButton* tbDC = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbExit = nullptr;
    QLineEdit* Edit_HWBH = nullptr;             ///< "货位编号："
    QComboBox* DBLookupComboboxEh_LB = nullptr; ///< "商品类别："
    foundation::DataGrid* DBGridEh1 = nullptr;

    /// "汇总[&H]": the list for the filters.
    void tbHZClick();
    void tbDCClick();
    /// The quick table print of the list, when it is open.
    void tbPrintClick();
    void tbExitClick();

private:
    explicit TFormKC_LPMX(QWidget* owner);

    void setUpGrid();

    MissedProductsModel m_model;
};

} // namespace inventory
