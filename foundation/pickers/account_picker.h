#pragma once
// The rules of the account-title picker, apart from its window: the class tabs and the nodes of the
// title tree, the children of the selected node as an editable list, the defaults of a new title,
// sub-titles drawn from warehouses, partners and employees, the delete and save checks, completing
// the path, full name and level of saved titles, and the title chosen. Database work goes through
// the current account set of the data module.

#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/db/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace foundation {

/// The five account classes by tab position: "&1.资产类" to "&5.损益类".
const QStringList& accountClassTabs();
/// The tab of a class digit "1" to "5"; any other text gives the first tab.
int accountClassTab(const QString& classDigit);
/// The class digit of a tab, "1" to "5".
QString accountClassDigit(int tab);
/// The caption of a class root: "全部(" + the tab caption without its first three characters + ")".
QString accountRootCaption(int tab);
/// True for the data of a class root, a class digit "1" to "5"; titles carry their `ID` path.
bool isAccountClassDigit(const QString& nodeData);

/// The pick list of `LX`, the 13 account types.
const QStringList& accountTypes();
/// The pick list of `FX`: "借", "贷".
const QStringList& balanceDirections();
/// The auxiliary flags `FZ_DW`, `FZ_CK`, `FZ_BM`, `FZ_YG`, in the order their kinds are taken.
const QStringList& auxiliaryFlagFields();

/// A title as a tree node: code, name and `ID` path (the node's data).
struct AccountNode
{
    QString code;
    QString name;
    QString path;

    /// `BM` + "." + `MC`
    QString caption() const { return code + QLatin1Char('.') + name; }
    bool operator==(const AccountNode&) const = default;
};

/// The titles whose parent `FL` is the node's data, in code order. Throws DbError.
QList<AccountNode> accountChildNodes(const QString& nodeData);
/// The position of the first node named `name`; -1 for an empty name or none.
int accountNodeNamed(const QList<AccountNode>& nodes, const QString& name);

/// A chosen title: its `ID` path, its full name `QC`, and the auxiliary kind ("DW", "CK", "BM",
/// "YG") of its set flag, empty when none is set.
struct ChosenAccount
{
    QString path;
    QString fullName;
    QString auxKind;

    /// The codes of the path, top-level code first.
    QStringList codes() const { return path.split(QLatin1Char(',')); }
    /// The title's own code, the last element of the path.
    QString code() const { return codes().constLast(); }
    bool operator==(const ChosenAccount&) const = default;
};

/// The auxiliary kind of a row's flags: of `FZ_DW`, `FZ_CK`, `FZ_BM`, `FZ_YG` taken in this order,
/// the last one that is "T" wins; empty when none is.
QString auxiliaryKindOf(const DataSet& rows, int row);

/// The save check of one row below a parent whose code is `parentCode` (n characters): empty when
/// the row passes. Of an empty direction, a code that is a run of "12345" (such as 2, 23 or 345), a
/// code whose first n characters differ from the parent code and an empty code, the last that
/// applies gives the message.
QString accountRowCheck(const QString& code, const QString& direction, const QString& parentCode);

/// Where extracted sub-titles come from.
enum class SubTitleSource { Warehouses, Suppliers, Customers, Employees };

// The rules of editing titles, shared by the picker and the chart window: both list the children
// of one tree node and write them as a batch. Those that read the database throw DbError.

/// The class rows "1" to "5" ("<<资产类>>" …, parent "*", the class's direction, enabled) that
/// the account set lacks are written.
void addMissingAccountClasses();

/// What a node gives the titles listed below it: its own row's code, full name and direction (a
/// class root's row gives its digit and direction); empty when no row has the node's path.
struct AccountParent
{
    QString code;
    QString fullName;
    QString direction;
};
AccountParent accountParent(const QString& nodeData);

/// `LX` is shown for the children of a class root only (tree level 0).
bool showsAccountType(int level);
/// `FZ_DW`, `FZ_CK` and `FZ_YG` are shown for the children of a class root and of top-level titles.
bool showsAuxiliaryFlags(int level);
/// Below a third-level title (tree level 3) no title is added: "科目编码不能超过三级！" is shown
/// and false returned.
bool mayAddAccountBelow(int level);
/// The code of a new title after `basis` (the list's last code) below the parent's code: the next
/// serial after the highest child keeping its width, parent code + "001" for the first; empty when
/// taken.
QString nextAccountCode(const QString& basis, const QString& parentCode);
/// The defaults of a new title below the node: `FL` the node's path, the parent's direction, the
/// auxiliary flags "F" and enabled.
void fillAccountDefaults(DataSet& rows, int row, const QString& nodeData, const QString& direction);
/// Sets one auxiliary flag; setting it to "T" sets the other three to "F".
void tickAuxiliaryFlag(DataSet& rows, int row, const QString& field, bool on);
/// The refusal to give a saved title (its `ID` path) another code while titles lie below it, whose
/// paths hold the old code: "该科目已有下级科目，不能修改编码！"; empty when the change may go.
QString accountCodeChangeRefusal(const QString& path, const QString& code);
/// The save check of a listed row: `accountRowCheck`, then `accountCodeChangeRefusal`; empty when
/// the row passes.
QString accountSaveCheck(const DataSet& rows, int row, const QString& parentCode);
/// Completes a checked row before it is written: `ID` the node's path + "," + code (the code alone
/// at a class root), `QC` the parent's full name + " - " + name (the name alone at a class root)
/// and `CC` the node's level. Rows already holding those values stay unchanged.
void completeAccountRow(DataSet& rows, int row, const QString& nodeData, int level, const QString& parentFullName);
/// The refusal to delete the title with this path: "当前科目在[期初科目余额单]中已使用，不能删除！"
/// while a line of the opening account balances carries it, "请先删除当前科目所属的子科目(明细科目)！"
/// while a title lies below it; empty when it may go.
QString accountDeleteRefusal(const QString& path);
/// Asks "您确信要提取" + the source's word + "吗?" (No preselected); true on Yes.
bool confirmSubTitles(SubTitleSource source);
/// Appends a sub-title below the node for every enabled item of the source whose code (parent code
/// + item code) the list does not hold yet, letter case ignored.
void appendSubTitles(DataSet& rows, SubTitleSource source, const QString& nodeData, const AccountParent& parent);
/// After "您确信要清空科目吗?" is answered Yes, tests every row with `accountDeleteRefusal` (the
/// first refusal is shown and stops it all) and then removes every row. True once removed.
bool clearAccountRows(DataSet& rows);

/// The picker's list of titles (the children of the selected tree node) and its edits. The list is
/// edited in memory; edits reach the database only through `save`.
class AccountPicker
{
public:
    AccountPicker();
    AccountPicker(const AccountPicker&) = delete;
    AccountPicker& operator=(const AccountPicker&) = delete;

    /// Opens the list empty with the fields of `BM_KM`. The account set's catalogue copy gives the
    /// widths checked before writing. False, after its warning, when the account set cannot be read.
    bool start();

    DataSet& titles() { return m_titles; }
    const DataSet& titles() const { return m_titles; }

    /// Selects a tree node by its data (class digit or `ID` path) and tree level (0 for the class
    /// root): its title's code, full name and direction become the parent values and the list holds
    /// its children in code order. Pending edits are dropped. False after a database failure's warning.
    bool selectNode(const QString& nodeData, int level);
    /// The tree's nodes below a node (`accountChildNodes`); a database failure is warned of.
    Result<QList<AccountNode>> childNodes(const QString& nodeData) const;
    bool hasNode() const { return m_level >= 0; }
    const QString& nodeData() const { return m_nodeData; }
    int nodeLevel() const { return m_level; }
    const QString& parentCode() const { return m_parent.code; }
    const QString& parentFullName() const { return m_parent.fullName; }
    const QString& parentDirection() const { return m_parent.direction; }
    bool showsTypeColumn() const { return showsAccountType(m_level); }
    bool showsAuxiliaryColumns() const { return showsAuxiliaryFlags(m_level); }

    /// Before an insert: below a title at tree level 3 "科目编码不能超过三级！" and false; otherwise
    /// the code of the last row is remembered.
    bool beforeInsert();
    /// After an insert: the next free code below the parent, the parent node, the parent's
    /// direction, the auxiliary flags "F" and enabled. False after a database failure's warning.
    bool afterInsert(int row);
    /// A new title at the end of the list (`beforeInsert`, then `afterInsert`); its row, or -1 when
    /// refused.
    int appendTitle();

    /// Sets one auxiliary flag; setting it to "T" sets the other three to "F".
    void setAuxiliaryFlag(int row, const QString& field, bool on);

    /// The delete test of a row: true, after its warning, when `accountDeleteRefusal` refuses it.
    /// Throws DbError.
    bool accountInUse(int row);
    /// The delete test as the window's delete asks it: true unless `accountInUse`; false too, after
    /// its warning, when the database fails.
    bool mayDelete(int row);
    /// Removes the row from the list once `mayDelete`; true when it went.
    bool deleteTitle(int row);

    /// After "您确信要提取" + item word + "吗?" is answered Yes, appends a sub-title for every enabled
    /// item of the source whose code (parent code + item code) the list does not hold yet, letter
    /// case ignored; the insert checks do not apply. False when not confirmed, or after a database
    /// failure's warning.
    bool extractSubTitles(SubTitleSource source);
    /// After "您确信要清空科目吗?" is answered Yes, tests every row with `accountInUse` (the first
    /// refusal stops it all) and then removes every row. True once removed; false after a database
    /// failure's warning.
    bool clearTitles();

    /// Checks every row (`accountSaveCheck`; the first failing row stops the save with its warning
    /// and is `rowWithMessage`), completes `ID`, `QC` and `CC` of every row, and writes the list in
    /// one transaction: "保存成功！", or "保存失败！原因：" + the database's message with the edits
    /// kept. True once written.
    bool save();
    /// The row whose check stopped the last save; -1 when none did.
    int rowWithMessage() const { return m_rowWithMessage; }

    /// The selected node's title read by its path; nullopt for a class root, a title no longer
    /// stored, or after a database failure's warning.
    std::optional<ChosenAccount> chooseNode();
    /// A row of the list; nullopt when its path is empty (a title not saved yet).
    std::optional<ChosenAccount> chooseRow(int row) const;

private:
    /// Reads the catalogue columns of `BM_KM` from the account set's copy; none when it lacks them.
    void loadCatalogue(Database& db);
    void openNode(const QString& nodeData, int level);

    DataSet m_titles;
    Catalogue m_catalogue;
    QString m_nodeData;
    int m_level = -1;
    AccountParent m_parent;
    QString m_lastCode;
    int m_rowWithMessage = -1;
};

} // namespace foundation
