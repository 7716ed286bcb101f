#pragma once
// What the three opening documents (stock, partner balances, account balances) share beyond the
// document pattern: the number is chosen in a list of the saved numbers instead of typed into a
// number box, and approval saves first and asks for the right afterwards.

#include "documents/product_document.h"

#include <QStringList>

namespace inventory {

class OpeningDocumentModel : public documents::ProductDocumentModel
{
    Q_OBJECT
public:
    /// The pattern's set-up, then the number list; with `loadNewest` the last number of the list is
    /// loaded at once. Throws DbError.
    void FormCreate() override;

    /// `ComboBox1`: the saved numbers, in the list's order; a new number joins at its end once saved.
    const QStringList& numberList() const { return m_numbers; }
    /// A number chosen in the list: closes the document and marks the number to be loaded.
    void chooseNumber(const QString& number) { numberTextChanged(number); }
    /// Leaving the list: loads the chosen number (or starts a new document under it).
    void loadChosenNumber() { leaveNumberBox(); }

    /// Approval: the kind's question, a silent save, the OK right, the kind's guards, then `WriteKC`.
    void approve() override;

protected:
    /// `listOrder` is the "order by" of the number list.
    OpeningDocumentModel(documents::DocumentKind kind, QString listOrder, bool loadNewest, QObject* parent);

    /// Asked before anything is saved; false stops the approval.
    virtual bool confirmApproval() { return true; }
    /// Checked after the save and the right, before posting; false (after the kind's message) stops.
    virtual bool approvalGuards() { return true; }
    /// `RQ` := the date picker's day.
    void writeDate();

private:
    void rememberSavedNumber();

    QString m_listOrder;
    bool m_loadNewest;
    QStringList m_numbers;
};

} // namespace inventory
