/*
 * Finds the partner, prepares the default summary, keeps the settlement line in step with the
 * settled amount and blocks un-approval of documents that have a voucher. A partner step queries
 * the partner table, takes one result into the master, refreshes the balances, signals the window
 * and then lets the derived kind react through afterPartnerStep. Edits of the master pass through
 * afterMasterChange, which copies the settled field into row 0 of the settlement data.
 */
#include "settlement/settlement_document.h"

#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/form_routines.h"

#include <QSqlQuery>

#include <cmath>

namespace settlement {

documents::DocumentKind settlementKind(const QString& code, const QString& caption, const QString& partnerPicker,
                                       const QString& settledField, const QString& settledLabel)
{
    documents::DocumentKind kind;
    kind.code = code;
    kind.caption = caption;
    kind.partnerLabel = QStringLiteral("往来单位");
    kind.partnerPicker = partnerPicker;
    kind.hasWarehouse = false;
    kind.hasSettlement = true;
    kind.settlesOnDocument = false;
    // This name links the master to the settlement line: afterMasterChange compares each changed
    // field with it and copies its amount.
    kind.settledField = settledField;
    kind.paidNowLabel = settledLabel;
    kind.createsDefaultPartner = false;
    kind.startsWithDefaultPartner = false;
    return kind;
}

SettlementDocumentModel::SettlementDocumentModel(documents::DocumentKind kind, QObject* parent)
    : DocumentModel(std::move(kind), parent)
{
}

void SettlementDocumentModel::FormCreate()
{
    DocumentModel::FormCreate();
    // Stored-value cards, points and the other kinds settle at the counter, not here.
    settlementMethods().open(db(),
                             QStringLiteral("select * from BM_JSFS where QY_FLAG='T' and LX in (0,1) order by BM") +
                                 db().dialect().textOrder());
}

void SettlementDocumentModel::PartnerStep(const QString& text, bool typed)
{
    if (!editable() || text.isEmpty())
        return;
    QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
    foundation::Params params = {{"bm", text}};
    if (typed) {
        // Typed text matches a whole code or any part of the initials. It is escaped before the
        // outer percent signs are added, so that those two alone act as wildcards.
        sql += QStringLiteral(" or ") + db().dialect().like(QStringLiteral("JP"), QStringLiteral(":p"));
        params << foundation::Param("p",
                                    QStringLiteral("%") + foundation::Dialect::escapeLike(text) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" order by BM") + db().dialect().textOrder();
    foundation::DataSet found;
    try {
        found.open(db(), sql, params);
    } catch (const foundation::DbError& e) {
        warn(e.message());
        return;
    }
    if (found.rowCount() == 0 && !typed)
        return;
    const QString code = takePartner(found, chooseFoundPartner(found, typed));
    // The partner is already taken when the balances are read, so a failure here is shown and the
    // signals below still go out; otherwise the window would keep showing the previous partner.
    try {
        refreshPartner(code);
    } catch (const foundation::DbError& e) {
        warn(e.message());
    }
    emit balancesChanged();
    emit documentLoaded();
    try {
        afterPartnerStep();
    } catch (const foundation::DbError& e) {
        warn(e.message());
    }
}

void SettlementDocumentModel::setSummary()
{
    if (!editable())
        return;
    const QString extra = summaryExtra();
    foundation::SetDefaultSummary(kind().code, master(),
                                  extra.isEmpty() ? QString() : extra + masterText(QStringLiteral("DWMC")));
}

void SettlementDocumentModel::recheckUnapprovalGuards()
{
    // The voucher number is read from the table, not from the loaded master, because it may have
    // been written since the document was opened.
    const QVariant voucher =
        db().scalar(QStringLiteral("select PZH from ") + table(QStringLiteral("_ZB")) + QStringLiteral(" where ID=:id"),
                    {{"id", currentNumber()}});
    if (!voucher.toString().isEmpty())
        throw foundation::DbError(QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
}

void SettlementDocumentModel::afterMasterChange(const QString& field)
{
    if (field != kind().settledField.toUpper() || settlement().rowCount() == 0 ||
        !settlement().hasField(QStringLiteral("JSJE")))
        return;
    const double amount = masterNumber(kind().settledField);
    // A null amount reads as 0 and would look equal to a settled amount of 0, so the null test
    // makes sure that 0 is really written.
    if (std::abs(settlement().value(0, QStringLiteral("JSJE")).toDouble() - amount) > 1e-9 ||
        settlement().value(0, QStringLiteral("JSJE")).isNull())
        settlement().setValue(0, QStringLiteral("JSJE"), amount);
}

void SettlementDocumentModel::setAmount(const QString& field, const QVariant& value)
{
    if (!isOpen() || !master().hasField(field))
        return;
    const QVariant current = master().value(0, field);
    // Null and 0 count as different values here, while two numbers less than 1e-9 apart count as
    // equal.
    const bool same =
        value.isNull() ? current.isNull() : !current.isNull() && std::abs(current.toDouble() - value.toDouble()) < 1e-9;
    if (!same)
        setMaster(field, value);
}

} // namespace settlement
