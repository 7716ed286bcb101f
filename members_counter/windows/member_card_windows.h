#pragma once
// The modal member card windows: `TFormInputCard` "会员卡号输入", in which a card read or typed is
// checked and its member shown with the stored value and points, and the card's password changed or
// cleared; and `TFormHY_Card_Sale` "发放会员卡", in which a member is entered and its cards issued.
// The rules are `MemberCardEntry`'s and `MemberCardIssue`'s.

#include "members_counter/member_card_entry.h"
#include "members_counter/member_card_issue.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace members_counter {

class TFormInputCard : public QDialog
{
    Q_OBJECT
public:
    explicit TFormInputCard(QWidget* parent = nullptr);
    ~TFormInputCard() override;

    MemberCardEntry& entry() { return m_entry; }

    QLineEdit* Edit_Card = nullptr;
    QLineEdit* Edit_BM = nullptr;
    QLineEdit* Edit_MC = nullptr;
    /// The six amounts, in the order of `MemberCardEntry::amountFields`.
    QLineEdit* amounts[6] = {};
    QPushButton* btOK = nullptr;
    QPushButton* btExit = nullptr;
    QPushButton* btRead = nullptr;
    QPushButton* btCZ = nullptr;
    QPushButton* btDF = nullptr;
    QPushButton* btFK = nullptr;
    QLineEdit* Edit_OldMM = nullptr;
    QLineEdit* Edit_NewMM = nullptr;
    QLineEdit* Edit_VerifyMM = nullptr;
    QPushButton* btChangeMM = nullptr;
    QPushButton* btClearMM = nullptr;

    /// Typing in the card box forgets the member shown.
    void Edit_CardChange();
    /// The card box left after a change: the card is checked; a refused one empties the box.
    void Edit_CardExit();
    void btReadClick();
    void btOKClick();
    void btFKClick();
    void btCZClick();
    void btDFClick();
    void btChangeMMClick();
    void btClearMMClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMember();
    void afterCheck(bool taken);

    MemberCardEntry m_entry;
    bool m_changed = false;
    bool m_readAtShow = true;
};

/// "发放会员卡": one member's fields and its card grid.
class TFormHY_Card_Sale : public QDialog
{
    Q_OBJECT
public:
    /// `CreateForMember`: the member of the code, or a new member with the next free code.
    explicit TFormHY_Card_Sale(const QString& memberCode, QWidget* parent = nullptr);
    ~TFormHY_Card_Sale() override;

    /// False when the member could not be read: the failure was shown.
    bool opened() const { return m_opened; }
    MemberCardIssue& issue() { return m_issue; }

    QLineEdit* Edit_BM = nullptr;
    QPushButton* btTS = nullptr;
    QComboBox* DBLookupComboBox_HYJB = nullptr;
    QComboBox* DBComboBox_SYJG = nullptr;
    QComboBox* DBComboBox_XB = nullptr;
    /// The member's text fields by column: `MC`, `DZ`, `DH`, `SJ`, `SYZK`, `SR`, `DWZY`, `XQAH`, `BZ`.
    QLineEdit* field(const QString& column) const;
    foundation::DataGrid* DBGridEh1 = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbWrite = nullptr;
    QToolButton* tbCZ = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbFormat = nullptr;
    QToolButton* tbExit = nullptr;

    /// The code box left: that member, or a new one of that code.
    void Edit_BMExit();
    void btTSClick();
    bool tbSaveClick();
    void tbWriteClick();
    void tbCZClick();
    /// "打印[&P]": saves silently, then previews or prints one copy as the format says.
    void tbPrintClick();
    /// "格式[&G]": the print-format setup of the kind "HYK".
    void tbFormatClick();
    int nbInsertClick();
    void nbDeleteClick();
    /// A card cell typed through the grid: the number and valid-until date go through the rules.
    bool setCardCell(int row, const QString& field, const QString& text);

    void done(int result) override;

private:
    void showMember();
    void storeField(const QString& column, const QString& text);

    MemberCardIssue m_issue;
    foundation::DataSet m_levels;
    QList<QLineEdit*> m_fields;
    bool m_opened = true;
    bool m_showing = false;
};

/// Registers the card issue window as a numbered window whose number is the member code.
void registerCardIssueWindow();

} // namespace members_counter
