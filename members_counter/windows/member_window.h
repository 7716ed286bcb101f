#pragma once
// `TFormHY` "VIP会员管理": the member list, one page at a time, with its filter, birthday filter and
// condition dialog, the member account columns, import, export and print, and the buttons that open
// the card, top-up, redemption and card-list windows for the current member. The rules are
// `MemberList`'s.

#include "foundation/windows/unsaved_work_window.h"
#include "members_counter/member_list.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace foundation {
class DataGrid;
class FilterBox;
class PagerBar;
} // namespace foundation

namespace members_counter {

/// The registry names of the windows the member windows open for a member code, each a numbered
/// window whose "number" is the member code: the card issue, top-up, redemption and consumption
/// record. The top-up and the redemption are registered under their window codes for the document
/// opener, which hands them document numbers; for a member they go by their `CreateForMember`.
inline const QString kCardIssueWindow = QStringLiteral("TFormHY_Card_Sale");
inline const QString kTopUpWindow = QStringLiteral("TFormJS_CZD.CreateForMember");
inline const QString kRedemptionWindow = QStringLiteral("TFormHY_DFD.CreateForMember");
inline const QString kConsumptionWindow = QStringLiteral("TFormCX_XFJL");

/// Opens a window registered under `name` for the member code, modally over `owner`, after the
/// other right `right` (none when empty); false when none is registered or the right is lacking.
bool openForMember(const QString& name, const QString& right, const QString& memberCode, QWidget* owner);

class TFormHY : public QWidget, public foundation::UnsavedWorkWindow
{
    Q_OBJECT
public:
    /// `componentName` keys the grid style, the column layout and the page size: "FormHY" in the back
    /// office, "FormHY_POS" for the counter's member window, so a cashier's layout stays its own.
    explicit TFormHY(QWidget* parent = nullptr, const QString& componentName = QStringLiteral("FormHY"));
    ~TFormHY() override;

    /// False when the list could not be read: the failure was shown.
    bool opened() const { return m_opened; }
    MemberList& members() { return m_members; }

    foundation::DataGrid* DBGridEh1 = nullptr;
    foundation::PagerBar* pager = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QCheckBox* CheckBox_SR = nullptr; ///< "过生日的会员(提前"
    QLineEdit* Edit_Days = nullptr;
    QCheckBox* CheckBox_HJ = nullptr; ///< "显示合计"

    /// A tool button by object name; null when none.
    QToolButton* button(const QString& name) const;
    int currentRow() const;
    void setCurrentRow(int row);

    bool tbSaveClick();
    void tbImportClick();
    void tbExcelClick();
    void tbPrintClick();
    void tbBLClick();
    /// "条件[&T]": the condition dialog of "HYGL"; its condition is kept unless cancelled, and applies
    /// from the next refresh.
    void tbTJClick();
    /// "汇总[&H]": asks to save pending edits, then reads the current page.
    bool tbHZClick();
    void tbExitClick();
    void tbCard_SaleClick();
    void tbCZClick();
    void tbDFClick();
    /// "清单[&L]" (right `HY_FK`): the card list under the condition of the condition dialog.
    void tbCard_ListClick();
    /// A double click on a member: its consumption record, once that window is registered.
    void DBGridEh1DblClick();
    int nbInsertClick();
    void nbDeleteClick();
    /// A cell typed through the grid: codes, names, levels and account columns go through the rules.
    bool setCell(int row, const QString& field, const QString& text);

    bool agreeToClose() override;
    void closeCancelled() override { m_closeAgreed = false; }

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Esc closes the window; Enter moves to the next control.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    bool mayClose();
    void showFooter();
    QString currentCode() const;
    void openMemberWindow(const QString& name, const QString& right);

    MemberList m_members;
    foundation::FilterBox* m_filter = nullptr;
    bool m_opened = true;
    bool m_closeAgreed = false;
    bool m_closed = false;
};

} // namespace members_counter
