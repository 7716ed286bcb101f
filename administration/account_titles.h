#pragma once
// The chart of account titles (`BM_KM`, "会计科目") as a code table: the children of one node of the
// class tree at a time, edited as a batch and written at once. The title rules are the picker's
// (foundation/pickers/account_picker.h); this model puts them into the code-table pattern.

#include "foundation/pickers/account_picker.h"
#include "foundation/rules/code_table.h"

namespace administration {

/// The titles below one node of a class tree: a class root (its digit, tree level 0) or a title
/// (its `ID` path, tree levels 1 to 3).
class AccountTitles : public foundation::CodeTable
{
public:
    AccountTitles();

    /// The class rows the account set lacks are written (as the window opens). False after a
    /// database failure's warning.
    bool addMissingClasses();
    /// Lists the children of a node; pending changes are dropped. False after a failure's warning.
    bool selectNode(const QString& nodeData, int level);
    bool hasNode() const { return m_level >= 0; }
    const QString& nodeData() const { return m_nodeData; }
    int nodeLevel() const { return m_level; }
    const foundation::AccountParent& parent() const { return m_parent; }

    /// A typed code: besides the table's test, a saved title with sub-titles keeps its code
    /// (`accountCodeChangeRefusal`).
    bool setCode(int row, const QString& code) override;
    /// The four extraction commands: after the question, sub-titles from the source's enabled
    /// items not listed yet. True once appended; they are written by the next save.
    bool extractSubTitles(foundation::SubTitleSource source);
    /// "清空科目(&Q)": every row removed once none is refused; written by the next save.
    bool clearTitles();

protected:
    QString selectSql() const override;
    foundation::Params selectParams() const override;
    bool mayAppendRow() override;
    QString nextCode(const QString& basis) override;
    void fillDefaults(int row) override;
    std::optional<QString> checkRow(int row) override;
    void prepareRow(int row) override;
    bool beforeDelete(int row) override;
    void fieldEdited(int row, const QString& field) override;

private:
    QString m_nodeData;
    int m_level = -1;
    foundation::AccountParent m_parent;
};

} // namespace administration
