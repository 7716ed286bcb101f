#pragma once
// `TFormCX_TZ`, the stock ledger "商品进销存台帐": the product list beside the ledger of the chosen
// product, under the product filter and the warehouse and dates. An MDI child with the frame of the
// report windows; every rule is the model's (reports/stock_ledger.h).

#include "reports/stock_ledger.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QProgressBar;
class QSplitter;
class QToolButton;

namespace foundation {
class DataGrid;
}

namespace reports {

class TFormCX_TZ : public QWidget
{
    Q_OBJECT
public:
    explicit TFormCX_TZ(QWidget* parent = nullptr);
    ~TFormCX_TZ() override;

    StockLedgerModel& model() { return m_model; }
    /// False when the lists could not be read.
    bool opened() const { return m_opened; }

    QToolButton* tbHZ = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbDC = nullptr;
    QToolButton* tbUpdateKC = nullptr;
    QToolButton* tbUpdateCB = nullptr;
    QToolButton* tbExit = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QComboBox* DBLookupComboBox_CK = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr; ///< the products
    foundation::DataGrid* DBGridEh2 = nullptr; ///< the ledger
    QProgressBar* ProgressBar1 = nullptr;

    /// `tbHZClick` 汇总 and a double click on the product list: the ledger of the product under the cursor.
    bool tbHZClick();
    /// A changed filter text: the product list again, and the ledger of the product that stands first.
    void Edit_FilterContentChange();
    /// A changed filter item clears the filter text.
    void ComboBox_FilterItemsChange();
    /// A double click on the ledger: the row's document; nothing on the totals row.
    void DBGridEh2DblClick();
    void tbPrintClick();
    void tbDCClick();
    void tbUpdateKCClick();
    void tbUpdateCBClick();
    void tbExitClick();

    /// The presetting of another window (the stock list, the stock analysis): the warehouse (when
    /// given), both dates (when valid) and the product code in the filter on "编码", then the ledger.
    void preset(const QString& warehouse, const QDate& from, const QDate& to, const QString& productCode);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void commitParameters();
    void showParameters();
    void styleLedger();
    QString productName();

    StockLedgerModel m_model;
    bool m_opened = false;
    bool m_filling = false;
};

/// Opens the stock ledger (the open one or a new one) in the main window and presets it; the stock
/// list and the stock analysis call it. Null when there is no main window or no ledger window.
TFormCX_TZ* showStockLedger(const QString& warehouse, const QDate& from, const QDate& to, const QString& productCode);

} // namespace reports
