#pragma once
// The two paged base-data windows: products ("商品资料") by category and partners ("往来单位") by kind.
// Both list one page at a time under a filter, edit the rows in the grid and write them in one batch;
// the rules are those of `Products` and `Partners`.

#include "administration/partners.h"
#include "administration/products.h"
#include "foundation/windows/unsaved_work_window.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAbstractButton;
class QHBoxLayout;
class QRadioButton;
class QVBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace foundation {
class DataGrid;
class FilterBox;
class PagerBar;
class TFormImportData;
} // namespace foundation

namespace administration {

/// The base of the paged base-data windows: tool buttons over a filter row, the grid, the pager and
/// the check boxes below it; the unsaved-changes questions of a reload and of a close.
class PagedMasterWindow : public QDialog, public foundation::UnsavedWorkWindow
{
    Q_OBJECT
public:
    ~PagedMasterWindow() override;

    /// False when the window could not read what it lists: the failure was shown.
    bool opened() const { return m_opened; }
    foundation::DataGrid* grid() const { return DBGridEh1; }
    foundation::PagerBar* pager() const { return m_pager; }
    QComboBox* filterItems() const { return ComboBox_FilterItems; }
    QLineEdit* filterText() const { return Edit_FilterContent; }
    /// A button by object name; null when there is none.
    QToolButton* button(const QString& name) const;

    int currentRow() const;
    void setCurrentRow(int row);

    /// With pending changes asks "数据还没有保存，您确信要退出吗？"; false keeps the window open.
    bool FormCloseQuery();
    bool agreeToClose() override;
    void closeCancelled() override { m_closeAgreed = false; }
    void done(int result) override;

protected:
    PagedMasterWindow(const QString& objectName, const QString& caption, QWidget* parent);

    /// The rows the grid edits.
    virtual foundation::DataSet& rows() = 0;
    /// Writes the window's settings on closing.
    virtual void FormClose() = 0;

    /// Adds a tool button before "退出[&E]".
    QToolButton* addToolButton(const char* name, const QString& caption);
    /// Adds a button to the filter row.
    QToolButton* addFilterButton(const char* name, const QString& caption);
    void addFilterWidget(QWidget* widget);
    /// Adds a check box below the grid.
    QCheckBox* addCheckBox(const char* name, const QString& caption, bool checked);
    /// Puts a widget (the tree) to the left of the list, or one (the detail pages) below the grid.
    void setSideWidget(QWidget* widget);
    void setDetailWidget(QWidget* widget);

    /// Before a reload: pending changes are saved (Yes) or dropped (No) after
    /// "数据没有保存，现在保存吗？"; false when a failed save keeps them. Without `ask` they are dropped.
    bool settlePendingChanges(bool ask, const std::function<bool()>& save);
    void postEdit();

    void closeEvent(QCloseEvent* event) override;

    foundation::DataGrid* DBGridEh1 = nullptr;
    foundation::PagerBar* m_pager = nullptr;
    foundation::FilterBox* m_filter = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    bool m_opened = true;

private:
    bool mayClose();

    QHBoxLayout* m_tools = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    QHBoxLayout* m_footer = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QHBoxLayout* m_body = nullptr;
    QToolButton* m_exit = nullptr;
    bool m_closeAgreed = false;
    bool m_closing = false;
    bool m_closed = false;
};

/// "商品资料", an MDI child: the products of the category chosen in the tree.
class TFormZL_SP : public PagedMasterWindow
{
    Q_OBJECT
public:
    explicit TFormZL_SP(QWidget* parent = nullptr);
    ~TFormZL_SP() override;

    Products& products() { return m_products; }
    QTreeWidget* tree() const { return tv_lb; }
    QCheckBox* moreProperties() const { return CheckBox1; }
    QCheckBox* hideDisabled() const { return CheckBox2; }
    /// The three commission edits of the detail pages.
    QLineEdit* commissionEdit(int index) const { return m_commission[index]; }

    /// Selects the tree node of a category code ("%" the root); false when there is none.
    bool selectCategory(const QString& code);
    /// `ShowGoodsInfo`: pending changes settled, then the current page of the node's products.
    bool ShowGoodsInfo();
    void tv_lbChange();
    /// The command nodes "新增类别" and "刷新列表", each after its question.
    void tv_lbClick(QTreeWidgetItem* node);

    /// The navigator's insert: a new product with its code and defaults, made current.
    int insertProduct();
    /// The navigator's delete: refused while a table names the product.
    void deleteProduct();
    /// A typed cell, as the grid's events take it: true when a rule of the field took it (and stored
    /// or refused it), false for a field stored as typed.
    bool setCell(int row, const QString& field, const QString& text);

    bool tbSaveClick();
    /// "导入[&I]": the import window over the list; the caller shows it.
    std::unique_ptr<foundation::TFormImportData> makeImport();
    void tbImportClick();
    void tbExportClick();
    void tbPrintClick();
    void tbJPClick();
    void tbSplitClick();
    void tbAssembleClick();
    void rbJCClick();
    void tbBLClick();
    void sbCopyClick();
    void sbPasteClick();
    void spGHSClick();
    /// The supplier picker button of the detail page.
    void btGHSClick();
    QLineEdit* supplierEdit() const { return DBEdit_GHS; }
    /// "&1.商品售价设置", "&2.货位编号设置", "&3.商品编码设置", "&4.商品图片设置".
    void settingsClick(int which);
    void CheckBox1Click();
    void CheckBox2Click();

protected:
    foundation::DataSet& rows() override { return m_products.products(); }
    void FormClose() override;

private:
    void FormCreate();
    QString currentCode() const;
    /// The detail pages show the current row's commission rates and supplier.
    void showCurrentDetails();

    Products m_products;
    QTreeWidget* tv_lb = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QTabWidget* PC = nullptr;
    QLineEdit* m_commission[3] = {};
    QLineEdit* DBEdit_GHS = nullptr;
    QLabel* m_supplierName = nullptr;
    QToolButton* m_paste = nullptr;
    QTreeWidgetItem* m_shownNode = nullptr;
};

/// "往来单位", an MDI child: the partners of the kind chosen.
class TFormZL_WLDW : public PagedMasterWindow
{
    Q_OBJECT
public:
    explicit TFormZL_WLDW(QWidget* parent = nullptr);
    ~TFormZL_WLDW() override;

    Partners& partners() { return m_partners; }
    QAbstractButton* kindButton(int kind) const;
    QCheckBox* showSum() const { return CheckBox1; }
    QCheckBox* moreProperties() const { return CheckBox2; }

    /// Chooses a kind ("1", "2", "3") and loads its first page.
    void RB1Click(const QString& kind);
    bool ShowWldwInfo();
    int insertPartner();
    void deletePartner();
    bool tbSaveClick();
    std::unique_ptr<foundation::TFormImportData> makeImport();
    void tbImportClick();
    void tbExportClick();
    void tbPrintClick();
    void tbJPClick();
    void tbBLClick();

protected:
    foundation::DataSet& rows() override { return m_partners.partners(); }
    void FormClose() override;

private:
    void FormCreate();
    QString kindCaption() const;
    void showFooter();

    Partners m_partners;
    QRadioButton* m_kinds[3] = {};
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QTabWidget* PC = nullptr;
    foundation::DataSet m_employees;
};

} // namespace administration
