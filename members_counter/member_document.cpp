/*
 * Sets up the kind record of the member documents and finds the member a document is for. The
 * lookup writes code and name into the master row, has the member's row read again and only then
 * signals, so receivers find both already updated.
 */
#include "members_counter/member_document.h"

#include "foundation/db/database.h"
#include "foundation/db/db_error.h"

namespace members_counter {

documents::DocumentKind memberDocumentKind(const QString& code, const QString& caption, const QString& settledField,
                                           const QString& settledLabel, bool settlementLine)
{
    documents::DocumentKind kind =
        settlement::settlementKind(code, caption, QStringLiteral("KH"), settledField, settledLabel);
    kind.hasLines = false;
    kind.hasSettlement = settlementLine;
    return kind;
}

MemberDocumentModel::MemberDocumentModel(documents::DocumentKind kind, bool matchInitialsAlways, QObject* parent)
    : SettlementDocumentModel(std::move(kind), parent), m_matchInitialsAlways(matchInitialsAlways)
{
}

void MemberDocumentModel::PartnerStep(const QString& text, bool typed)
{
    if (!editable() || text.isEmpty())
        return;
    const bool byInitials = typed || m_matchInitialsAlways;
    QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
    foundation::Params params = {{"bm", text}};
    if (byInitials) {
        // The OR needs no brackets because it is the whole condition; an AND added later would
        // need them.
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
    // An exact code without a match leaves before the master is touched. With initials the empty
    // result goes on, so that a negative row clears the member below.
    if (found.rowCount() == 0 && !byInitials)
        return;
    const int row = chooseFoundPartner(found, byInitials);
    setMaster(QStringLiteral("DWBM"), row >= 0 ? found.value(row, QStringLiteral("BM")) : QVariant(QString()));
    setMaster(QStringLiteral("DWMC"), row >= 0 ? found.value(row, QStringLiteral("MC")) : QVariant(QString()));
    try {
        // Reads by the code just written, so it must follow both setMaster calls. A failure only
        // warns: the new code and name stay and the signals still go out.
        refreshPartner(masterText(QStringLiteral("DWBM")));
    } catch (const foundation::DbError& e) {
        warn(e.message());
    }
    emit balancesChanged();
    emit documentLoaded();
}

} // namespace members_counter
