#pragma once
// `TFormKC_CLD_POS`, the counter split "拆零单": a modal dialog started from a sale line, which shows
// the split's controls over the counter split's model in the sale's warehouse, proposes one whole of
// the line's product, and closes with the whole product and its first part once an approval (or an
// un-approval) went through. `registerCounterSplit` hands it to the sales windows.

#include "inventory/windows/split_document_window.h"

#include <QDialog>

namespace foundation {
class DataSet;
} // namespace foundation

namespace inventory {

/// The split's controls inside the counter split dialog: its own hot keys, the definition dialog
/// proposing the whole product again when it closes.
class CounterSplitPanel : public SplitWindow
{
    Q_OBJECT
public:
    CounterSplitPanel(CounterSplitModel* model, QWidget* parent);

    CounterSplitModel& counter() const { return *m_counter; }

    /// "热键[&H]": the hot keys of "CLD_POS".
    void tbHotKeyClick() override;

protected:
    void definitionClosed() override;

private:
    CounterSplitModel* m_counter;
};

class TFormKC_CLD_POS : public QDialog
{
    Q_OBJECT
public:
    /// `CreateForSale`: the sale's lines with the current one, and its master, read only; the sale's
    /// warehouse is taken now, and a new split started.
    TFormKC_CLD_POS(const foundation::DataSet& saleLines, int saleLine, const foundation::DataSet& saleMaster,
                    QWidget* parent = nullptr);
    ~TFormKC_CLD_POS() override;

    CounterSplitPanel& split() const { return *m_panel; }
    CounterSplitModel& counter() const { return m_panel->counter(); }

    /// The results for the sales window, both empty unless an approval or un-approval succeeded.
    QString wholeProduct() const { return counter().wholeProduct(); }
    QString partProduct() const { return counter().partProduct(); }

    /// `FormActivate`: a new split proposes the sale line's product as its whole.
    void FormActivate();
    /// Esc, "退出[&E]" and the close button: the unsaved-changes question of the split.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CounterSplitPanel* m_panel;
};

/// Lets the sales windows show the counter split ("拆零[&C]"); the program entry calls it at start
/// through `registerInventoryWindows`.
void registerCounterSplit();

} // namespace inventory
