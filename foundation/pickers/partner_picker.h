#pragma once
// The rules of the two partner pickers, apart from their windows: which partner kinds the operator
// may see, the list of one kind, the defaults of a new partner, the checks on a typed code and on a
// delete, saving the edited rows, choosing a row, and the rows the quick list may offer.
// Database work goes through the current account set of the data module.

#include "foundation/db/data_set.h"
#include "foundation/pickers/paging.h"
#include "foundation/pickers/pickers.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace foundation {

/// The partner kinds `DWLX` as the pickers name them.
inline const QString kSupplierKind = QStringLiteral("1");
inline const QString kMemberKind = QStringLiteral("2");
inline const QString kCustomerKind = QStringLiteral("3");

/// Which partner kinds the operator may see: suppliers need the other right `SEE_GHS`, VIP members
/// `HY_SEE`; ordinary customers are always seen.
struct PartnerKindRights
{
    bool suppliers = true;
    bool members = true;
};
/// The operator's rights, asked silently.
PartnerKindRights partnerKindRights();

/// The kind the partner picker opens on for the caller's kind text: "GHS" the first visible of
/// suppliers, members, customers; "KH" members when visible, else customers; any other text none
/// (empty).
QString initialPartnerKind(const QString& kindText, const PartnerKindRights& rights);

/// The fields the partner picker loads, in the order its grid shows them.
const QStringList& partnerPickerFields();

/// The enabled partners of one kind, narrowed by a partner filter item and text (mode 0, no alias).
Condition partnerListCondition(const QString& kind, const QString& filterItem, const QString& filterText);

/// The level, price column and discount a new VIP member starts with (`GetTopMemberLevel`).
struct MemberLevelDefaults
{
    QString level;
    QString priceColumn;
    double discount = 100;
};

/// The partner picker's list and its edits. The list is edited in memory; edits reach the database
/// only through `save`.
class PartnerPicker
{
public:
    PartnerPicker();
    virtual ~PartnerPicker();
    PartnerPicker(const PartnerPicker&) = delete;
    PartnerPicker& operator=(const PartnerPicker&) = delete;

    /// Reads the default member level and opens the list empty with its fields. False, after its
    /// warning, when the account set cannot be read.
    bool start();

    DataSet& partners() { return m_partners; }
    const DataSet& partners() const { return m_partners; }
    const MemberLevelDefaults& memberDefaults() const { return m_memberDefaults; }

    /// The kind listed: "1", "2", "3", or empty before one is chosen.
    const QString& kind() const { return m_kind; }
    void setKind(const QString& kind) { m_kind = kind; }
    /// Sex and birthday (`XB`, `SR`) are shown for members and customers, not for suppliers.
    bool showsPersonColumns() const { return m_kind > kSupplierKind; }

    /// A reload must first ask whether to save: the list holds unsaved changes, unless it is the VIP
    /// member list of an operator without the other right `HY_BJ`, who could not save them.
    bool asksBeforeReload() const;
    /// Reopens one page of the kind's enabled partners under the filter, with the hourglass while it
    /// reads. False after a database failure's warning.
    bool load(PageState& state, const QString& filterItem, const QString& filterText);

    /// Before an insert: remembers the code of the last row.
    void rememberLastCode();
    /// After an insert: fills the new row's code (the next free one of the kind), kind, credit days,
    /// registration date and enabled flag, and the member level, price column and discount of
    /// members and ordinary customers. False, with the row left empty, after a database failure's
    /// warning.
    bool fillNewPartner(int row);
    /// Appends a partner with its defaults (`rememberLastCode`, then `fillNewPartner`) and returns
    /// its row.
    int appendPartner();

    /// A code typed into a row: an empty text is ignored, an existing code refused with its message;
    /// true when the code was taken; false too after a database failure's warning.
    bool setCode(int row, const QString& text);
    /// A name typed into a row; the pinyin initials follow it. False outside the list, or after a
    /// database failure's warning (the name is kept).
    bool setName(int row, const QString& name);

    /// Whether the row may be deleted: a member first needs the other right `HY_Delete` (refused with
    /// its message); then any partner that a table names in `DWBM` is refused with the in-use message,
    /// as a member's documents and account rows would lose their partner. False too after a database
    /// failure's warning.
    bool mayDelete(int row);
    /// Deletes the row from the list after `mayDelete`; true when it went.
    bool deletePartner(int row);

    enum class Report { Shown, Silent };
    /// Writes every pending row in one transaction. Refused on the VIP member list without the other
    /// right `HY_BJ`, and while a row has no code ("当前行的[编码]还没有填呢！"; that row is then
    /// `rowWithoutCode`). Reports success unless silent, and a failure always; a failure keeps the
    /// edits. True once written.
    bool save(Report report);
    /// The row a refused save found without a code; -1 when none.
    int rowWithoutCode() const { return m_rowWithoutCode; }

    /// Choosing a row: a row with unsaved edits is saved silently first (a failed save chooses
    /// nothing, as does a database failure, after its warning); the row's code and name come back
    /// when the code is not empty.
    std::optional<PickedCode> choose(int row);

protected:
    /// The fields and table the list reads; the picker's own fields.
    virtual PageSource listSource() const;
    /// The rows of the kind the list shows: the picker's enabled ones under the filter.
    virtual Condition listCondition(const QString& filterItem, const QString& filterText) const;

private:
    DataSet m_partners;
    MemberLevelDefaults m_memberDefaults;
    QString m_kind;
    QString m_lastCode;
    int m_rowWithoutCode = -1;
};

/// The rows of a partner look-up that the quick list may offer, copied into `list` with the same
/// fields: members are left out without `HY_SEE`, suppliers without `SEE_GHS`. The look-up itself is
/// not touched: removing rows from it would leave them as deletions pending for the table.
void copyVisiblePartners(const DataSet& matches, DataSet& list, const PartnerKindRights& rights);

/// Reopens the look-up on the one partner whose code is given (on none for an empty code). False
/// after a database failure's warning.
bool reopenOnPartner(DataSet& matches, const QString& code);

} // namespace foundation
