#pragma once
// The partner picker "<<往来单位>>选择" — one partner kind at a time, paged and filtered, partners
// added and edited in place — and the quick list of the partners a typed text matched. The rules
// are in partner_picker.h; these windows bind them.

#include "foundation/pickers/partner_picker.h"
#include "foundation/windows/picker_dialog.h"

#include <optional>

class QCheckBox;
class QRadioButton;
class QToolButton;

namespace foundation {

class TFormChoiceWldw : public PickerDialog
{
    Q_OBJECT
public:
    /// Opens for the caller's kind text: "GHS" on the first kind the operator may see, "KH" on VIP
    /// members or else ordinary customers, any other text on no kind. Not `opened` when the account
    /// set cannot be read.
    explicit TFormChoiceWldw(const QString& kindText, QWidget* parent = nullptr);
    ~TFormChoiceWldw() override;

    PartnerPicker& picker() { return m_picker; }
    /// The partner chosen with OK; nullopt before.
    const std::optional<PickedCode>& chosen() const { return m_chosen; }

    QRadioButton* supplierButton() const { return m_rb1; } ///< "供货商"
    QRadioButton* memberButton() const { return m_rb2; }   ///< "VIP会员"
    QRadioButton* customerButton() const { return m_rb3; } ///< "普通客户"
    PagerBar* pager() const { return m_pager; }
    FilterBox* filter() const { return m_filter; }
    QComboBox* filterItems() const { return m_filterItems; }
    QLineEdit* filterText() const { return m_filterText; }
    QCheckBox* doubleClickChooses() const { return m_doubleClick; } ///< "双击选中"
    void setCurrentRow(int row);

    /// A radio button was chosen: its kind, page 1, and the list reloaded.
    void RB1Click();
    /// Reloads the list; unsaved changes are settled first. False when a failed save stopped it.
    bool ShowWldwInfo();
    /// Posts the grid's open edit and saves the list; true once written.
    bool Save(PartnerPicker::Report report = PartnerPicker::Report::Shown);
    void tbSaveClick() { Save(); }
    /// Chooses the current row (saving it first when it holds unsaved edits) and closes with OK.
    void tbChoiceClick() override;
    /// "简拼[&J]": the pinyin initials of the loaded rows made anew.
    void tbJPClick();
    /// "表栏[&B]": the column setup, then the sex and birthday columns again as the kind wants.
    void tbBLClick();
    /// "热键[&H]"
    void tbHotKeyClick();
    void tbExitClick() { reject(); }
    void DBGridEh1DblClick();

    // The list's edit events.
    void SQL_BM_WLDWBeforeInsert();
    void SQL_BM_SPAfterInsert(int row);
    bool SQL_BM_WLDWBeforeDelete(int row);
    bool SQL_BM_WLDWBMSetText(int row, const QString& text);
    void SQL_BM_WLDWMCChange(int row, const QString& name);

    /// The navigator's insert: a new partner with its defaults at the end of the list.
    void insertPartner();
    /// The navigator's delete of the current row, after the delete checks.
    void deletePartner();

protected:
    DataSet* editedRows() override { return &m_picker.partners(); }
    bool saveEdits() override { return Save(); }
    /// A refused close keeps nothing chosen.
    void closeRefused(int result) override;

private:
    void buildLayout();
    void showPersonColumns();
    void setupColumns();
    void selectKindButton(const QString& kind);

    PartnerPicker m_picker;
    std::optional<PickedCode> m_chosen;
    QRadioButton* m_rb1;
    QRadioButton* m_rb2;
    QRadioButton* m_rb3;
    QCheckBox* m_doubleClick;
    QToolButton* m_insert;
    QToolButton* m_delete;
};

/// The quick list "<<往来单位>>选择" over a read-only copy of the matches: code, name, address, phone
/// and mobile. A double click, Enter, "+" or "选中(&O)" confirm; Esc closes.
class TFormShowWLDW : public QuickListDialog
{
    Q_OBJECT
public:
    explicit TFormShowWLDW(DataSet& list, QWidget* parent = nullptr);

    /// `BM` of the current row; empty when the list is empty.
    QString currentCode() const;
};

/// `ChoosePartner`: shows the partner picker modally for the kind text ("GHS" or "KH") and returns
/// the partner chosen with OK. A database failure is shown and chooses nothing.
std::optional<PickedCode> showPartnerPicker(const QString& kindText, QWidget* parent = nullptr);

/// `ChoosePartnerFromList`: with fewer than two matches nothing is shown (row 0, or nullopt for
/// none). Otherwise the quick list offers the matches the operator may see; afterwards the look-up
/// is reopened on the partner that was current when the list closed, and row 0 comes back when the
/// list was confirmed, nullopt when not (or when no partner was current).
std::optional<int> showPartnerList(DataSet& matches, QWidget* parent = nullptr);

} // namespace foundation
