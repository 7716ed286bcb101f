#pragma once
// `TFormXS_TD`, the held-bill picker 提单: the parked sales of a period, filtered as the cashier types,
// one of which is taken up again by 选中, Enter or a double click. The rules are `HeldBillList`'s.

#include "members_counter/counter_dialogs/held_bills.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace members_counter {

class TFormXS_TD : public QDialog
{
    Q_OBJECT
public:
    /// Shows the picker modally over `owner`: the number of the held bill chosen, or nothing when the
    /// cashier left it or the list could not be read.
    static std::optional<QString> ChooseHeldBill(QWidget* owner);

    explicit TFormXS_TD(QWidget* owner = nullptr);
    ~TFormXS_TD() override;

    /// False when the list could not be read (the error was shown).
    bool opened() const { return m_opened; }
    HeldBillList& list() { return m_list; }
    /// The number taken by 选中; empty until then.
    const QString& chosenNumber() const { return m_chosen; }

    QComboBox* ComboBox_sd = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox_CZY = nullptr;
    QCheckBox* CheckBox_CK = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr;
    QToolButton* tbHZ = nullptr;
    QToolButton* tbChoice = nullptr;
    QToolButton* tbExit = nullptr;

    /// 汇总: the list again for the dates and boxes shown.
    void tbHZClick();
    /// 选中 (and Enter in the filter box, and a double click): the current bill's number, and the window
    /// closes accepted; nothing without a bill.
    void tbChoiceClick();
    void ComboBox_sdChange();
    void ComboBox_FilterItemsChange();
    void Edit_FilterContentChange();
    /// Up and Down move the list's current row, Enter chooses; true when the key was used.
    bool Edit_FilterContentKeyDown(int key);
    void tbExitClick();

protected:
    void done(int result) override;

private:
    void showDates();

    HeldBillList m_list;
    QString m_chosen;
    bool m_opened = false;
};

} // namespace members_counter
