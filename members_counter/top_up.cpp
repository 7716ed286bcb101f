/*
 * Runs the top-up document of a member, from its defaults to the change of the member's balances.
 * A top-up type fills the amounts JE and ZS, CheckZB adds them into HJ, and posting and the notice
 * both work from that stored total. Approval and its withdrawal go through WriteKC with opposite
 * directions, and postDocument adds or subtracts the same total accordingly. The types must be
 * loaded by FormCreate before a default or a chosen type can be applied.
 */
#include "members_counter/top_up.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "foundation/session/operator_context.h"
#include "members_counter/top_up_notice.h"
#include "posting/partner_posting.h"

namespace members_counter {

namespace {

// Shared by the early check in unapprove and the database check in recheckUnapprovalGuards, so
// both refusals read the same.
const QString kBooked = QStringLiteral("该单已记帐，取消审核前，请先反记帐！");

} // namespace

TopUpModel::TopUpModel(QObject* parent)
    : MemberDocumentModel(memberDocumentKind(QStringLiteral("CZD"), QStringLiteral("充值单"), QStringLiteral("JE"),
                                             QStringLiteral("充值金额"), true),
                          false, parent)
{
}

void TopUpModel::FormCreate()
{
    MemberDocumentModel::FormCreate();
    m_types.open(db(),
                 QStringLiteral("select * from BM_CZLX where QY_FLAG='T' order by BM") + db().dialect().textOrder());
}

void TopUpModel::newDocumentDefaults()
{
    // The first enabled type in code order is the default; with no types, -1 makes applyType leave
    // the document as it is.
    applyType(m_types.rowCount() > 0 ? 0 : -1);
    // Without a partner step that would name one, the operator is the handler.
    setHandler(context().operatorCode);
}

// Copies the type's code, name and both amounts into the document, so a later change to the type
// does not alter documents already filled. It overwrites any amount typed before.
void TopUpModel::applyType(int row)
{
    if (row < 0)
        return;
    setMaster(QStringLiteral("LXBM"), m_types.value(row, QStringLiteral("BM")));
    setMaster(QStringLiteral("LXMC"), m_types.value(row, QStringLiteral("MC")));
    setAmount(QStringLiteral("JE"), m_types.value(row, QStringLiteral("CZJE")).toDouble());
    setAmount(QStringLiteral("ZS"), m_types.value(row, QStringLiteral("ZSJE")).toDouble());
}

void TopUpModel::setTopUpType(const QString& code)
{
    if (!editable())
        return;
    const int row = m_types.locate(QStringLiteral("BM"), code);
    if (row < 0)
        return;
    applyType(row);
    // Several master fields changed at once, so listeners are told as if the document had been
    // loaded.
    emit documentLoaded();
}

bool TopUpModel::amountEditable() const
{
    // While ZS is above zero, JE stays as the type set it, since the two amounts come as a pair.
    return masterNumber(QStringLiteral("ZS")) <= 0;
}

bool TopUpModel::setMasterText(const QString& field, const QString& text)
{
    // Upper-casing keeps the lock effective for a field name given as "je" or "zs". ZS can never
    // be typed; it comes from the type.
    const QString name = field.toUpper();
    if (name == u"ZS" || (name == u"JE" && !amountEditable()))
        return false;
    return MemberDocumentModel::setMasterText(field, text);
}

void TopUpModel::setSettlementMethod(const QString& code)
{
    // The base class goes first because the lookup below reads JSFSBM back from the master row. An
    // unknown code leaves the settlement row's LX unchanged.
    MemberDocumentModel::setSettlementMethod(code);
    if (!editable() || settlement().rowCount() == 0 || !settlement().hasField(QStringLiteral("LX")))
        return;
    const int row =
        settlementMethods().locate(QStringLiteral("BM"), masterText(QStringLiteral("JSFSBM")), Qt::CaseInsensitive);
    if (row >= 0)
        settlement().setValue(0, QStringLiteral("LX"), settlementMethods().value(row, QStringLiteral("LX")));
}

bool TopUpModel::CheckZB()
{
    if (!isOpen())
        return false;
    const QDateTime day(date(), QTime(0, 0));
    // RQ is held as midnight of the document date, and is written only when it differs.
    if (foundation::toDateTime(master().value(0, QStringLiteral("RQ"))) != day)
        setMaster(QStringLiteral("RQ"), day);
    // HJ is recomputed before the checks, so it is current even when one of them refuses. JE 500
    // and ZS 50 give 550.
    setAmount(QStringLiteral("HJ"),
              foundation::roundToDecimals(4, masterNumber(QStringLiteral("JE")) + masterNumber(QStringLiteral("ZS"))));
    if (masterText(QStringLiteral("DWBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[会员客户]呢！"), QStringLiteral("DWBM"));
    if (masterNumber(QStringLiteral("JE")) == 0)
        return refuseAt(QStringLiteral("还没有填写[充值金额]呢！"), QStringLiteral("JE"));
    if (masterText(QStringLiteral("JSFSBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[结算方式]呢！"), QStringLiteral("JSFSBM"));
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[经办人]呢！"), QStringLiteral("JBRBM"));
    if (editable())
        foundation::SetDefaultSummary(kind().code, master(), masterText(QStringLiteral("DWMC")));
    return true;
}

void TopUpModel::approve()
{
    if (!isOpen() || foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")))
        return;
    // The notice goes out only after WriteKC succeeds, so a refused or failed approval tells the
    // member nothing.
    if (!WriteKC(posting::StockDirection::Approve))
        return;
    topUpNotifier().SendTopUpSMS(member(), masterNumber(QStringLiteral("HJ")));
}

void TopUpModel::unapprove()
{
    if (!isOpen() || foundation::LacksDocumentRight(kind().code, QStringLiteral("Not OK")))
        return;
    // Looks at the loaded row only, to refuse early with a warning; recheckUnapprovalGuards asks
    // the database.
    if (!masterText(QStringLiteral("PZH")).isEmpty()) {
        warn(kBooked);
        return;
    }
    WriteKC(posting::StockDirection::Withdraw);
}

void TopUpModel::recheckUnapprovalGuards()
{
    // PZH is read afresh because another user may have booked the document since it was loaded. A
    // null or missing value reads as empty and lets the withdrawal go on; otherwise the exception
    // stops it.
    const QVariant voucher =
        db().scalar(QStringLiteral("select PZH from CZD_ZB where ID=:id"), {{"id", currentNumber()}});
    if (!voucher.toString().isEmpty())
        throw foundation::DbError(kBooked);
}

void TopUpModel::postDocument(posting::StockDirection direction)
{
    const bool approve = direction == posting::StockDirection::Approve;
    const double total = masterNumber(QStringLiteral("HJ"));
    posting::PartnerQuery member(db(), masterText(QStringLiteral("DWBM")));
    // The new balances are computed from the row's present values, so it is read again first; a
    // stale row would overwrite changes made by others in between.
    member.reopen();
    if (!member.hasRow())
        throw foundation::DbError(QStringLiteral("会员[") + masterText(QStringLiteral("DWBM")) +
                                  QStringLiteral("]不存在！"));
    const double sign = approve ? 1 : -1;
    // With a total of 550, a CARD_YE of 100 becomes 650 on approval, and withdrawal takes it back
    // to 100. Rounding to four decimals keeps floating-point residue from building up.
    for (const QString& field : {QStringLiteral("CARD_CZ"), QStringLiteral("CARD_YE")})
        member.setValue(field, foundation::roundToDecimals(4, member.value(field).toDouble() + sign * total));
    // Takes the unsigned total, since the direction is passed separately as approve; passing sign
    // * total would apply it twice.
    posting::UpdatePartnerBalance(member, QStringLiteral("YUSYE"), approve, total, true);
    member.dataSet().writeChanges(db());
}

} // namespace members_counter
