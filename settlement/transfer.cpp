/*
 * Moves an amount between two cash or bank accounts, as a document without partner, lines or
 * settlement. Creation loads the selectable accounts; choosing one on either side then copies its
 * full name and the codes of its upper levels into the master. The save checks rely on these
 * copies, since the default summary is built from the two full names. Un-approval is refused once
 * a voucher number is stored.
 */
#include "settlement/transfer.h"

#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/form_routines.h"

#include <QSqlQuery>

#include <algorithm>

namespace settlement {

namespace {

const QString kPaying = QStringLiteral("ZC_KMBM");
const QString kReceiving = QStringLiteral("ZR_KMBM");
const QString kAmount = QStringLiteral("JE");
/// The width of the summary and of the full-name columns: an account's full name may be longer (100),
/// and must not make every save fail.
constexpr int kNameWidth = 50;

documents::DocumentKind transferKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("ZZD");
    kind.caption = QStringLiteral("取现.存款.转帐单");
    kind.hasPartner = false;
    kind.hasWarehouse = false;
    kind.hasSettlement = false;
    kind.settlesOnDocument = false;
    kind.hasLines = false;
    // The amount box's typed text is checked under this label.
    kind.settledField = kAmount;
    kind.paidNowLabel = QStringLiteral("金额");
    kind.createsDefaultPartner = false;
    kind.startsWithDefaultPartner = false;
    return kind;
}

} // namespace

TransferModel::TransferModel(QObject* parent) : DocumentModel(transferKind(), parent) {}

void TransferModel::FormCreate()
{
    DocumentModel::FormCreate();
    m_accounts.clear();
    // Cash accounts come before bank accounts in the list; a role with no account code adds
    // nothing.
    for (const char* role : {"现金", "银行存款"}) {
        const QString code = foundation::GetAccountCodeByName(QString::fromUtf8(role));
        if (code.isEmpty())
            continue;
        // ID holds the comma-separated path of an account, so a prefix match brings the account
        // and those below it, and ordering by ID puts a parent ahead of its children.
        QSqlQuery q = db().exec(QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where QY_FLAG='T' and ") +
                                    db().dialect().like(QStringLiteral("ID"), QStringLiteral(":path")) +
                                    QStringLiteral(" order by ID") + db().dialect().textOrder(),
                                {{"path", foundation::Dialect::escapeLike(code) + u'%'}});
        while (q.next()) {
            // Each level below the first indents the name by two spaces: level 3 gets four. A null
            // or zero level counts as 1, which keeps the repeat count from going negative.
            const int level = std::max(1, q.value(4).toInt());
            m_accounts << TransferAccount{q.value(0).toString(), q.value(1).toString(),
                                          QString(2 * (level - 1), u' ') + q.value(2).toString(),
                                          q.value(3).toString()};
        }
    }
}

// The pointer leads into m_accounts and holds until FormCreate fills the list again; an unknown or
// empty code gives null.
const TransferAccount* TransferModel::account(const QString& code) const
{
    for (const TransferAccount& entry : m_accounts)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// The fields that takeAccount writes match neither test, so its own changes cannot start it again.
void TransferModel::afterMasterChange(const QString& field)
{
    if (field == kPaying)
        takeAccount(QStringLiteral("ZC_"));
    else if (field == kReceiving)
        takeAccount(QStringLiteral("ZR_"));
}

// All four derived fields are rewritten each time, so nothing of the previous account remains. A
// path of two codes fills KM1BM and KM2BM and empties KM3BM, because value() returns an empty
// string past the end; an unknown account empties them all.
void TransferModel::takeAccount(const QString& side)
{
    const TransferAccount* entry = account(masterText(side + QStringLiteral("KMBM")));
    setMaster(side + QStringLiteral("KMQC"), entry ? entry->fullName.trimmed().left(kNameWidth) : QString());
    const QStringList path = entry ? entry->path.split(u',') : QStringList();
    for (int level = 1; level <= 3; ++level)
        setMaster(side + QStringLiteral("KM%1BM").arg(level), path.value(level - 1));
}

// Both accounts must be filled before they are compared, otherwise two empty ones would be
// reported as equal. The base checks run last, once the transfer's own have passed.
bool TransferModel::CheckZB()
{
    if (!isOpen())
        return false;
    if (masterText(kPaying).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[付款帐户]呢！"), kPaying);
    if (masterText(kReceiving).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[收款帐户]呢！"), kReceiving);
    if (masterText(kPaying) == masterText(kReceiving))
        return refuseAt(QStringLiteral("[付款帐户]与[收款款帐户]不能相同！"), kPaying);
    // Any other amount passes, a negative one too.
    if (masterNumber(kAmount) == 0)
        return refuseAt(QStringLiteral("还没有填写[金额]呢！"), kAmount);
    return DocumentModel::CheckZB();
}

bool TransferModel::CheckMX()
{
    if (!isOpen())
        return false;
    // A document that cannot be edited passes with its stored summary untouched.
    if (!editable())
        return true;
    foundation::SetDefaultSummary(kind().code, master(),
                                  masterText(QStringLiteral("ZC_KMQC")) + QStringLiteral("=>") +
                                      masterText(QStringLiteral("ZR_KMQC")));
    // Two full names of 50 characters and the arrow already make 102, so the summary is cut to the
    // width after it is built.
    const QString summary = masterText(QStringLiteral("ZY"));
    if (summary.size() > kNameWidth)
        setMaster(QStringLiteral("ZY"), summary.left(kNameWidth));
    return true;
}

void TransferModel::recheckUnapprovalGuards()
{
    // Reads the stored voucher number afresh, since the loaded master may be older; the exception
    // stops the un-approval.
    const QVariant voucher =
        db().scalar(QStringLiteral("select PZH from ZZD_ZB where ID=:id"), {{"id", currentNumber()}});
    if (!voucher.toString().isEmpty())
        throw foundation::DbError(QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
}

} // namespace settlement
