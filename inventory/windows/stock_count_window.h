#pragma once
// `TFormKC_PDD`, the stock count "盘点单": the stock document window without partner and settlement,
// whose lines hold the book and the counted quantity. Beside the grid it has the two ways to generate
// the lines (from the warehouse's count preparation sheet, or from its book stock with filters), the
// selection of lines, the list of products the count missed and the book-quantity check of approval.

#include "documents/windows/product_document_window.h"
#include "inventory/stock_count.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStyledItemDelegate;
class QToolButton;

namespace inventory {

class TFormKC_PDD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the category list and the
    /// state of "含负库存商品".
    explicit TFormKC_PDD(QWidget* parent = nullptr);

    StockCountModel& count() const { return *m_count; }

    QGroupBox* GroupBox_1 = nullptr;            ///< "盘点方式一"
    QPushButton* btPdzbb = nullptr;             ///< "<1> 登记盘点准备表"
    QPushButton* btGenerate1 = nullptr;         ///< "<2> 根据盘点准备表生成盘点单明细"
    QGroupBox* GroupBox_2 = nullptr;            ///< "盘点方式二"
    QComboBox* DBLookupComboboxEh_LB = nullptr; ///< "<1> 商品类别："
    QLineEdit* Edit_HWBH = nullptr;             ///< "货位编号："
    QCheckBox* CheckBox_FKC = nullptr;          ///< "含负库存商品"
    QPushButton* btGenerate2 = nullptr;         ///< "<2> 根据库存帐面数据生成盘点单明细"
    QToolButton* sbLPSP = nullptr;              ///< "漏盘商品[&L]"
    QPushButton* BitBtn1 = nullptr;             ///< "全选"
    QPushButton* BitBtn2 = nullptr;             ///< "全撤"
    QCheckBox* CheckBox_Veryfy = nullptr;       ///< "[审核通过]时先验证[帐面数量]是否变化"

    /// The preparation sheet of the count's warehouse, modal.
    void btPdzbbClick();
    /// Lines from the preparation sheet.
    void btGenerate1Click();
    /// Lines from the book stock, with the filters of its group.
    void btGenerate2Click();
    /// The products of the warehouse that the saved count has no line for, modal.
    void sbLPSPClick();
    void BitBtn1Click();
    void BitBtn2Click();
    /// A click (or the space key) in the selection cell of an unapproved count selects or deselects
    /// the line.
    void toggleSelection(int row);

protected:
    void afterFormCreate() override;
    void formClose() override;
    void afterShowMaster() override;
    /// 404: the product search, which on an unapproved count also takes the counted quantity.
    bool runOwnHotKey(int code) override;

private:
    void searchCountedProduct();
    void focusLineColumn(const QString& field);

    StockCountModel* m_count;
    QStyledItemDelegate* m_selectionCell;
};

} // namespace inventory
