#pragma once
// The voucher windows over VoucherModel: `TFormZW_Jzpz` 登记记帐凭证(单), the MDI window with the
// template tree, and `TFormZW_JzpzShow`, the same voucher in a modal frame without templates, which
// the windows that write a voucher open right after to let it be checked, completed and approved.

#include "documents/windows/document_window.h"

#include <memory>

class QComboBox;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

namespace bookkeeping {

class VoucherModel;

/// What both voucher frames share: the voucher word and attachment boxes, browsing, automatic
/// balancing, the summary and account pickers of the lines and the voucher's hot keys.
class VoucherWindow : public documents::DocumentWindow
{
    Q_OBJECT
public:
    VoucherModel& voucher() const;

    QComboBox* DBComboBox_PZZ = nullptr;
    QLineEdit* DBEdit_FJS = nullptr;
    QPushButton* btPrior = nullptr;
    QPushButton* btNext = nullptr;
    QPushButton* btBalance = nullptr;

    void btPriorClick();
    void btNextClick();
    void btBalanceClick();
    /// The attachment count was left: its text goes to the voucher when changed.
    void DBEdit_FJSExit();

signals:
    /// The window let itself be closed.
    void closed();

protected:
    explicit VoucherWindow(QWidget* parent);

    void afterShowMaster() override;
    void afterSetState(bool approved) override;
    QWidget* ownControl(const QString& field) const override;
    bool runOwnHotKey(int code) override;
    std::optional<QString> printValue(const QString& variable, int row) override;
    void commitOwnEdits() override;
    void formClose() override;
    /// The company name and the window's caption.
    QString exportTitle() const override;

private:
    /// The grid's cell `previous` was left for `current`: an empty summary or account of the line left
    /// opens its picker.
    void lineCellLeft(const QModelIndex& previous, const QModelIndex& current);
};

/// 登记记帐凭证(单): the voucher window of the menu, with the template tree at its left.
class TFormZW_Jzpz : public VoucherWindow
{
    Q_OBJECT
public:
    explicit TFormZW_Jzpz(QWidget* parent = nullptr);
    /// The window with the number box preset to `id`; nothing is loaded until `Edit_IDExit`.
    static TFormZW_Jzpz* CreateForDocument(const QString& id, QWidget* parent = nullptr);

    QTreeWidget* tv_mb = nullptr;

    /// The root "凭证模版" with the enabled templates, then "新增模板" and "刷新列表".
    void LoadTemplateTree();
    /// A template node applies its template; "新增模板" opens the template manager; "刷新列表"
    /// rebuilds the tree.
    void tv_mbClick(QTreeWidgetItem* item);
};

/// The voucher in a modal frame: loads the voucher given while it is created; the caller shows it
/// with `exec` and frees it.
class TFormZW_JzpzShow : public VoucherWindow
{
    Q_OBJECT
public:
    static std::unique_ptr<TFormZW_JzpzShow> CreateForDocument(const QString& id, QWidget* parent = nullptr);

    /// Shows the dialog modally until it is closed.
    void exec();

private:
    explicit TFormZW_JzpzShow(QWidget* parent);
};

} // namespace bookkeeping
