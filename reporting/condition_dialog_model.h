#pragma once
// The rules of the report condition dialog "设置查询.检索.汇总条件": the condition items a report offers
// (`GG_CXXM`), the conditions an operator defines from them and keeps (`GG_CXTJ`), and the WHERE
// fragment they make. A kept condition holds its value (a code, a text, a number or a date-time),
// never SQL; the fragment is built from the item's expression with the value bound, each time it is
// used. An item whose expression is not "alias.column" of a catalogue column, or whose look-up table is
// not a catalogue table, is not offered; a kept condition whose item is not offered or whose value
// does not fit its item is dropped.

#include "foundation/db/data_set.h"
#include "foundation/rules/rights.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace reporting {

/// The page an item's kind (`LX`) shows its entry on.
enum class ConditionEntry { Lookup, Partner, Product, Numeric, Text, Date };

/// One condition item: a row of `GG_CXXM`, or one made from a field of the caller's query.
struct ConditionItem
{
    QString caption;    ///< `XM`
    QString kind;       ///< `LX`: "Lookup1" … "Lookup4", "choice1", "choice2", "numeric", "string", "date"
    QString table;      ///< `Z1`: the code table of Lookup2 … Lookup4
    QString choices;    ///< `Z2`: the fixed list of Lookup1, "code-name;" each
    QString expression; ///< `ZD`: what the condition tests, with the aliases of the caller's query

    std::optional<ConditionEntry> entry() const;
    /// 1 … 4 for the Lookup kinds, 0 for the others.
    int lookupLevel() const;
};

/// A field of the caller's query, as the document search and the running accounts pass it.
struct QueryField
{
    QString name;
    QString caption;
};

/// One defined condition: a row of `GG_CXTJ` without its owner and position.
struct DefinedCondition
{
    QString caption; ///< `XM`
    QString op;      ///< `FH`: "=", "<", ">", "属于", "包含", ">=", "<="
    QString shown;   ///< `Z1`
    QString value;   ///< `Z2`
};

/// The condition of one defined condition over its item, the value bound as `:<prefix>`; nullopt
/// when the operator does not fit the item's kind or the value does not parse as it must.
std::optional<foundation::SqlClause> conditionClause(const ConditionItem& item, const DefinedCondition& condition,
                                                     const QString& placeholder, const foundation::Dialect& dialect);

/// The model of `TFormCX_TJ`.
class ConditionDialogModel : public QObject
{
    Q_OBJECT
public:
    explicit ConditionDialogModel(QObject* parent = nullptr);

    /// `CreateForReport`: the items of the key (PUBLIC when empty), or, with the caller's query
    /// fields, the PUBLIC items matched to them; the operator's kept conditions of the key; both dates
    /// on the working date; the first item chosen. False after a database failure's warning.
    bool CreateForReport(const QString& key, const QList<QueryField>* queryFields = nullptr);

    const QString& key() const { return m_key; }
    const QList<ConditionItem>& items() const { return m_items; }
    /// The defined conditions, as the list shows them (`XM`, `FH`, `Z1`).
    foundation::DataSet& conditions() { return m_conditions; }
    /// The choices of a Lookup item (`BM`, `MC`).
    foundation::DataSet& choices() { return m_choices; }

    /// 自动保存查询条件: offered only with a key of the caller's own.
    bool autoSaveEnabled() const { return m_autoSaveEnabled; }
    bool autoSave = false;

    /// `SQL_CXXMAfterScroll`: the item whose entry is shown; fills the choices of a Lookup item.
    /// False after a database failure's warning.
    bool chooseItem(int index);
    int currentItem() const { return m_current; }
    const ConditionItem* item() const;
    /// The entry page of the current item; nullopt without an item.
    std::optional<ConditionEntry> page() const;
    /// The label of the entry: the item's caption and "：".
    QString entryLabel() const;

    // The entries of the pages.
    int choice = -1; ///< the chosen row of the choices
    QString partnerCode;
    QString partnerName;
    QString productCode;
    QString productName;
    QString numberText;
    QString numberOperator = QStringLiteral("=");
    QString text;
    QDate dateFrom;
    QDate dateTo;

    /// `Edit_DWBMExit`: a typed code or part of the pinyin initials, looked up among all partners.
    void partnerExit();
    /// `btTS_DWClick`: the partner picker on suppliers.
    void choosePartner();
    /// `Edit_SPBMExit`: a typed code or part of the pinyin initials, looked up among the products.
    void productExit();
    /// `btTS_SPClick`: the product picker in single choice; the code is then looked up by code only.
    void chooseProduct();

    /// `BitBtn4Click` 添加条件 >>: the condition (two for a date) of the shown entry; nothing for an
    /// empty entry, and "[item]的值[text]不是合法的数字！" for a number that is not one. True when added.
    bool addCondition();
    /// `BitBtn5Click` << 删除条件: removes the condition at `row`.
    void removeCondition(int row);
    /// `BitBtn1Click` 清除(&E): removes every condition.
    void clearConditions();

    /// `BitBtn3Click` 确定(&O): numbers the conditions, keeps them (or, without 自动保存, deletes the
    /// kept ones) and writes the setting; a failed write shows "保存失败！原因：" and the database's
    /// message. Gives the fragment of the conditions joined by " and ", without a leading " and ".
    foundation::SqlClause accept();
    /// The fragment the conditions now make.
    foundation::SqlClause fragment() const;

private:
    void readItems(foundation::Database& db, const QList<QueryField>* queryFields);
    /// The item's expression is alias.column of a catalogue column (unless it is the caller's own
    /// query field) and its look-up table a catalogue table.
    bool itemIsSafe(foundation::Database& db, const ConditionItem& item, bool callersField = false) const;
    void readConditions(foundation::Database& db);
    const ConditionItem* itemOf(const QString& caption) const;
    void fillChoices(foundation::Database& db, const ConditionItem& item);
    bool valueFits(const ConditionItem& item, const DefinedCondition& condition) const;
    void append(const DefinedCondition& condition);
    void lookUpPartner(const QString& code, bool initials);
    void lookUpProduct(const QString& code, bool initials);

    QString m_key;
    bool m_autoSaveEnabled = true;
    QList<ConditionItem> m_items;
    int m_current = -1;
    foundation::DataSet m_conditions;
    foundation::DataSet m_choices;
};

} // namespace reporting
