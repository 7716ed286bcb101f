/*
 * Edits the titles under one node of the account class tree as rows of `BM_KM`. `selectNode` has
 * to come first: it sets the node, its level and its parent title, which the overrides pass to the
 * title rules for the query, new codes, defaults, checks and row completion. A rule answers with a
 * refusal text, empty when there is nothing against the step, and this class turns it into a
 * warning or a result.
 */
#include "administration/account_titles.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"

namespace administration {
namespace {

using foundation::CodeColumn;
using Kind = CodeColumn::Kind;

const QString kTip = QStringLiteral("提示：");

QList<CodeColumn> titleColumns()
{
    return {
        CodeColumn(QStringLiteral("BM"), QStringLiteral("编码"), Kind::Text, 20),
        CodeColumn(QStringLiteral("MC"), QStringLiteral("名称"), Kind::Text, 30),
        CodeColumn(QStringLiteral("FX"), QStringLiteral("余额方向"), Kind::Choice, 8)
            .pick(foundation::balanceDirections()),
        CodeColumn(QStringLiteral("LX"), QStringLiteral("科目类型"), Kind::Choice, 14).pick(foundation::accountTypes()),
        CodeColumn(QStringLiteral("FZ_DW"), QStringLiteral("辅助核算|往来单位"), Kind::Flag, 8),
        CodeColumn(QStringLiteral("FZ_CK"), QStringLiteral("辅助核算|仓库或库房"), Kind::Flag, 8),
        CodeColumn(QStringLiteral("FZ_BM"), QStringLiteral("辅助核算|部门"), Kind::Flag, 8).hidden(),
        CodeColumn(QStringLiteral("FZ_YG"), QStringLiteral("辅助核算|员工"), Kind::Flag, 8),
        CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), Kind::Flag, 4),
    };
}

void warn(const QString& text)
{
    foundation::prompter().message(kTip, text, foundation::MessageIcon::Warning);
}

} // namespace

AccountTitles::AccountTitles() : CodeTable(QStringLiteral("BM_KM"), titleColumns()) {}

bool AccountTitles::addMissingClasses()
{
    return foundation::reportFailure(kTip, [] { foundation::addMissingAccountClasses(); }).ok();
}

// The parent is looked up before any member changes, so a failed lookup leaves the former node,
// level and parent matching each other. `reopen` runs last because `selectParams` supplies the new
// `m_nodeData`.
bool AccountTitles::selectNode(const QString& nodeData, int level)
{
    const auto parent = foundation::reportFailure(kTip, [&] { return foundation::accountParent(nodeData); });
    if (!parent)
        return false;
    m_nodeData = nodeData;
    m_level = level;
    m_parent = *parent;
    return reopen();
}

QString AccountTitles::selectSql() const
{
    return QStringLiteral("select * from BM_KM where FL=:fl order by BM") +
           foundation::dm().accountSet().dialect().textOrder();
}

foundation::Params AccountTitles::selectParams() const
{
    return {{"fl", m_nodeData}};
}

bool AccountTitles::mayAppendRow()
{
    return hasNode() && foundation::mayAddAccountBelow(m_level);
}

QString AccountTitles::nextCode(const QString& basis)
{
    return foundation::nextAccountCode(basis, m_parent.code);
}

void AccountTitles::fillDefaults(int row)
{
    foundation::fillAccountDefaults(rows(), row, m_nodeData, m_parent.direction);
}

// Only a real change on an open table is put to the rule: typing 1001 over 1001, or an empty code,
// goes straight to the base table's test.
bool AccountTitles::setCode(int row, const QString& code)
{
    if (isOpen() && !code.isEmpty() && code != text(row, QStringLiteral("BM"))) {
        const auto refusal = foundation::reportFailure(
            kTip, [&] { return foundation::accountCodeChangeRefusal(text(row, QStringLiteral("ID")), code); });
        // No value means the lookup itself failed; an empty text means the change is allowed; any
        // other text is the reason to show.
        if (!refusal)
            return false;
        if (!refusal->isEmpty()) {
            warn(*refusal);
            return false;
        }
    }
    return CodeTable::setCode(row, code);
}

std::optional<QString> AccountTitles::checkRow(int row)
{
    const QString message = foundation::accountSaveCheck(rows(), row, m_parent.code);
    if (message.isEmpty())
        return std::nullopt;
    return message;
}

// `m_level` is the level of the node above the row, so a title directly below a class root is
// completed with 0.
void AccountTitles::prepareRow(int row)
{
    foundation::completeAccountRow(rows(), row, m_nodeData, m_level, m_parent.fullName);
}

bool AccountTitles::beforeDelete(int row)
{
    const QString refusal = foundation::accountDeleteRefusal(text(row, QStringLiteral("ID")));
    if (refusal.isEmpty())
        return true;
    warn(refusal);
    return false;
}

// Only the exact value T counts as ticked; an empty or other value passes false. Edits of fields
// outside the auxiliary flags do nothing here.
void AccountTitles::fieldEdited(int row, const QString& field)
{
    if (foundation::auxiliaryFlagFields().contains(field, Qt::CaseInsensitive))
        foundation::tickAuxiliaryFlag(rows(), row, field, text(row, field) == u"T");
}

bool AccountTitles::extractSubTitles(foundation::SubTitleSource source)
{
    if (!isOpen() || !hasNode() || !foundation::confirmSubTitles(source))
        return false;
    return foundation::reportFailure(kTip, [&] { foundation::appendSubTitles(rows(), source, m_nodeData, m_parent); })
        .ok();
}

// A failure leaves no value, which `valueOr` turns into the same false as a refusal by
// `clearAccountRows`.
bool AccountTitles::clearTitles()
{
    if (!isOpen())
        return false;
    return foundation::reportFailure(kTip, [this] { return foundation::clearAccountRows(rows()); }).valueOr(false);
}

} // namespace administration
