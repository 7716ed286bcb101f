#pragma once
// The rights lists of employees and permission groups as the permission window `TFormSetupQX` edits
// them: the menu tree over the main menu and the counter items, the document grid, the warehouse and
// other-rights pages, the group an employee takes its lists from, pushing a group to its members, and
// the signed-in operator's rights read again when the window closes. The rights checks themselves are
// foundation/rules/rights.h.

#include "foundation/db/data_set.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace foundation {
class DataModule;
class Prompter;
} // namespace foundation

namespace administration {

/// The four rights lists of an employee (`BM_YG`) or a permission group (`BM_QXZ`), as stored.
struct RightsLists
{
    QString menu;      ///< `QX_CD`
    QString document;  ///< `QX_DJ`
    QString warehouse; ///< `QX_CK`
    QString other;     ///< `QX_QT`

    bool operator==(const RightsLists&) const = default;
};

/// The stored form of a list: every code in single quotes, joined by "," without blanks; no code
/// gives the empty text.
QString joinRightsList(const QStringList& codes);
/// True when the code occurs in single quotes in the list (letter case counts).
bool listHolds(const QString& list, const QString& code);
/// False for a code the list form cannot hold: one with a single quote or a comma.
bool isListableCode(const QString& code);

/// One node of the menu page: the key written into `QX_CD` (a menu item name, "POS" or a counter
/// code) and the text shown.
struct MenuRightNode
{
    QString key;
    QString text;
    QList<MenuRightNode> children;
};

/// The counter items below "前台" ("POS"), code and caption, in their order.
const QList<std::pair<QString, QString>>& counterRights();

/// The menu page: the main menu's items of every level (separators and the items `shown` refuses
/// are left out, with everything below them), each with its caption up to "(&", then the node
/// "前台" ("POS") with the eight counter items.
QList<MenuRightNode> menuRightTree(const std::function<bool(const QString& name)>& shown);

/// The menu rights to store: the ticked keys of `offered`, in main-menu order (each node before its
/// children), then "POS" and the counter codes. Menu items that were not offered (hidden when the
/// page was shown) keep what `stored` holds for them, so hiding an item never takes its right away.
QString menuRightsText(const QList<MenuRightNode>& offered, const QSet<QString>& ticked, const QString& stored);

/// A row of the document page: the type code and its shown name.
struct DocumentRightRow
{
    QString code;
    QString name;
};

/// The rights of a document row, "查看权" 1 … "反审权" 7.
const QStringList& documentRightCaptions();

/// Whose lists the window edits.
enum class RightsHolder { Employee, Group };

/// The model of the permission window. Every read and write goes to the data module's account set;
/// failures are shown through the prompter.
class PermissionSettings
{
public:
    explicit PermissionSettings(foundation::Prompter& prompter);

    /// `FormCreate`: the other rights, the warehouses and the document rows (the catalogue's
    /// document masters with a `BillName`, then the four opening and voucher rows). False after the
    /// failure was shown.
    bool FormCreate();

    /// `RadioGroup1Click`: lists the employees or the groups, empties the pages and reads the
    /// enabled groups again for the group box. False after a failure was shown.
    bool setMode(RightsHolder mode);
    RightsHolder mode() const { return m_mode; }
    /// The employees or groups of the list, code and name, by code.
    const QList<std::pair<QString, QString>>& holders() const { return m_holders; }
    /// The group box's entries: "" "未分配权限组", then the enabled groups by code.
    const QList<std::pair<QString, QString>>& groupChoices() const { return m_groupChoices; }
    /// Reads the group box's entries again (after the groups were edited). False after a failure
    /// was shown.
    bool readGroupChoices();

    /// `tvChange`: opens the employee's or group's row and fills the pages from it; an empty code, or
    /// a row deleted meanwhile, empties them. False after a failure was shown (the pages are then
    /// empty).
    bool select(const QString& code);
    /// The code of the open row; empty when none.
    const QString& selectedCode() const { return m_code; }
    /// The group the open employee belongs to as the group box shows it; empty in group mode.
    const QString& groupCode() const { return m_groupCode; }
    /// The open row's lists as the pages were last filled from them.
    const RightsLists& lists() const { return m_lists; }

    /// `DBLookupComboboxEh_QXZKeyValueChanged`: the employee now belongs to `code`; a group copies
    /// its stored lists into the open row (not saved) and the pages show them. "" changes no list.
    /// False after a failure was shown.
    bool chooseGroup(const QString& code);

    /// The menu page for the items `shown` offers, ticked from the open row. The window calls it
    /// after every `select` and `chooseGroup`.
    void showMenu(const std::function<bool(const QString& name)>& shown);
    const QList<MenuRightNode>& menuTree() const { return m_menuTree; }
    /// The ticked keys of the menu page as filled from the open row.
    const QSet<QString>& menuTicks() const { return m_menuTicks; }

    /// The document page: `DJLX`, `DJMC`, `QX1` … `QX7` ("T"/"F").
    foundation::DataSet& documents() { return m_documents; }
    /// The warehouse page: `BM`, `MC` (indented by level), `XZ` ("T"/"F").
    foundation::DataSet& warehouses() { return m_warehouses; }
    /// The other-rights page: `BM`, `MC`, `ZJF`, `XZ` ("T"/"F").
    foundation::DataSet& others() { return m_others; }

    /// `QX1Change`: the row's "查看权" given to the whole row.
    void setViewRight(int row, bool ticked);
    /// "全选": every row of the warehouse or other-rights page.
    static void tickAll(foundation::DataSet& page, bool ticked);

    /// `tbSaveClick`: the lists from the menu ticks and the pages, and in employee mode the group,
    /// written to the open row in one transaction; "保存成功！". A ticked code the list form cannot
    /// hold refuses the save and names its row. Nothing happens while no row is open.
    bool save(const QSet<QString>& menuTicks);

    /// `btUpdateClick`: the open group's stored lists copied into every employee of the group, in
    /// one transaction; "更新成功！". Nothing happens outside group mode or while no group is open.
    bool pushGroupToMembers();

private:
    void clearPages();
    void fillPages();
    void tickMenu();
    RightsLists listsFromPages(const QSet<QString>& menuTicks) const;
    QString holderTable() const;

    foundation::Prompter& m_prompter;
    RightsHolder m_mode = RightsHolder::Employee;
    QList<std::pair<QString, QString>> m_holders;
    QList<std::pair<QString, QString>> m_groupChoices;
    QList<DocumentRightRow> m_documentRows;
    QList<MenuRightNode> m_menuTree;
    QSet<QString> m_menuTicks;
    QString m_code;
    QString m_groupCode;
    RightsLists m_lists;
    bool m_open = false;
    foundation::DataSet m_documents;
    foundation::DataSet m_warehouses;
    foundation::DataSet m_others;
    foundation::DataSet m_warehouseRows; ///< the warehouses as read, the page's template
    foundation::DataSet m_otherRows;     ///< `GG_QX` as read, the page's template
};

/// Reads the signed-in operator's four lists from `BM_YG` into the context again (none when the row
/// is missing) and works out the cost right anew. False after a failure was logged: the context then
/// keeps what it had.
bool refreshOperatorRights(foundation::DataModule& module);

} // namespace administration
