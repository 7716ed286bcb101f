/*
 * Keeps the list of saved numbers and runs approval for the opening documents built on it. Set-up
 * reads the numbers from the header table and can load the last one. Later stateChanged signals
 * let a newly saved number join the list. Approval is a chain of checks ending in WriteKC, and the
 * first one that fails stops it.
 */
#include "inventory/opening_document.h"

#include "foundation/db/database.h"
#include "foundation/rules/rights.h"
#include "foundation/session/operator_context.h"

#include <QDateTime>
#include <QSqlQuery>

namespace inventory {

OpeningDocumentModel::OpeningDocumentModel(documents::DocumentKind kind, QString listOrder, bool loadNewest,
                                           QObject* parent)
    : documents::ProductDocumentModel(std::move(kind), parent), m_listOrder(std::move(listOrder)),
      m_loadNewest(loadNewest)
{
    connect(this, &documents::DocumentModel::stateChanged, this, &OpeningDocumentModel::rememberSavedNumber);
}

void OpeningDocumentModel::FormCreate()
{
    documents::ProductDocumentModel::FormCreate();
    setDate(context().workingDate);
    m_numbers.clear();
    QSqlQuery q = db().exec(QStringLiteral("select ID from ") + table(QStringLiteral("_ZB")) +
                            QStringLiteral(" order by ") + m_listOrder + db().dialect().textOrder());
    while (q.next())
        m_numbers << q.value(0).toString();
    // With no saved numbers there is nothing to load, and the document stays as the pattern's
    // set-up left it.
    if (m_loadNewest && !m_numbers.isEmpty()) {
        chooseNumber(m_numbers.last());
        loadChosenNumber();
    }
}

void OpeningDocumentModel::rememberSavedNumber()
{
    // A new number joins the list with its first save; numbers already listed stay where they are.
    if (isOpen() && !isNew() && !currentNumber().isEmpty() && !m_numbers.contains(currentNumber()))
        m_numbers << currentNumber();
}

void OpeningDocumentModel::writeDate()
{
    // The day is compared at midnight, so an unchanged date does not write the master row again.
    const QDateTime day(date(), QTime(0, 0));
    if (foundation::toDateTime(master().value(0, QStringLiteral("RQ"))) != day)
        setMaster(QStringLiteral("RQ"), day);
}

void OpeningDocumentModel::approve()
{
    // The question comes before the save, so a refusal stores nothing. The save comes before
    // approvalGuards because a guard may query the stored lines, as the partner balances do.
    if (!editable() || !confirmApproval() || !saveForApproval())
        return;
    if (foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")) || !approvalGuards())
        return;
    WriteKC(posting::StockDirection::Approve);
}

} // namespace inventory
