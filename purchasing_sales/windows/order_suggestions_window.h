#pragma once
// The three order-suggestion windows of the purchase order ("智能订货"): modal, created with the
// order's supplier, computing their list on "生成[&G]" and closing with OK ("确定[&O]") or Cancel
// ("退出[&E]"); the order takes every listed row when OK closed it. The lists are computed by
// OrderSuggestions; these windows bind its settings and show its rows.

#include "purchasing_sales/order_suggestions.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolButton;
class QHBoxLayout;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace purchasing_sales {

/// What the three windows share: the category box, the three buttons and the read-only list.
class OrderSuggestionWindow : public QDialog
{
    Q_OBJECT
public:
    ~OrderSuggestionWindow() override;

    OrderSuggestions& suggestions() const { return *m_suggestions; }

    QComboBox* DBLookupComboboxEh_LB = nullptr;
    QToolButton* tbGenerate = nullptr;
    QToolButton* tbOK = nullptr;
    QToolButton* tbExit = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr;

    /// "生成[&G]": the window's settings to the computation, then the list afresh, its first row current.
    void tbGenerateClick();
    void tbOKClick() { accept(); }
    void tbExitClick() { reject(); }

    /// Every close writes the window's setting back (`FormClose`).
    void done(int result) override;

protected:
    /// Takes ownership of the computation; the kind's constructor adds its own controls with
    /// `addSetting` and then calls `initialise()`.
    OrderSuggestionWindow(OrderSuggestions* suggestions, const QString& caption, QWidget* parent);

    /// `FormCreate`: the computation's creation (a database failure is shown), the category list and
    /// the list's columns.
    void initialise();
    /// Places a control of the kind's settings beside the category box.
    void addSetting(QWidget* control);
    /// The kind's boxes shown from the computation, after its creation.
    virtual void showSettings() {}
    /// The kind's boxes handed to the computation, before it runs and before the window closes.
    virtual void takeSettings() {}

private:
    void setUpColumns();

    std::unique_ptr<OrderSuggestions> m_suggestions;
    QHBoxLayout* m_settings = nullptr;
    bool m_closing = false;
};

/// `TFormCG_DHD_ReferKC` "根据最高与最低库存设置生成订单".
class TFormCG_DHD_ReferKC : public OrderSuggestionWindow
{
    Q_OBJECT
public:
    static std::unique_ptr<TFormCG_DHD_ReferKC> CreateForSupplier(const QString& supplier, QWidget* parent = nullptr);

private:
    TFormCG_DHD_ReferKC(const QString& supplier, QWidget* parent);
};

/// `TFormCG_DHD_ReferMX` "根据数学模型生成订单": the period and the coefficient; the status bar
/// states the model.
class TFormCG_DHD_ReferMX : public OrderSuggestionWindow
{
    Q_OBJECT
public:
    static std::unique_ptr<TFormCG_DHD_ReferMX> CreateForSupplier(const QString& supplier, QWidget* parent = nullptr);

    SalesModelSuggestions& model() const { return static_cast<SalesModelSuggestions&>(suggestions()); }

    QComboBox* ComboBox_sd = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLineEdit* Edit_XS = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    /// A period chosen: both dates follow.
    void ComboBox_sdChange();

protected:
    void showSettings() override;
    void takeSettings() override;

private:
    TFormCG_DHD_ReferMX(const QString& supplier, QWidget* parent);
};

/// `TFormCG_DHD_ReferXS` "根据期间销售数量生成订单": the number of days counted back.
class TFormCG_DHD_ReferXS : public OrderSuggestionWindow
{
    Q_OBJECT
public:
    static std::unique_ptr<TFormCG_DHD_ReferXS> CreateForSupplier(const QString& supplier, QWidget* parent = nullptr);

    RecentSalesSuggestions& model() const { return static_cast<RecentSalesSuggestions&>(suggestions()); }

    QLineEdit* Edit_Days = nullptr;

protected:
    void showSettings() override;
    void takeSettings() override;

private:
    TFormCG_DHD_ReferXS(const QString& supplier, QWidget* parent);
};

} // namespace purchasing_sales
