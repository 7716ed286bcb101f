#pragma once
// The picker service of tests: a script of the picker requests a test expects, in order, each with
// its answer. Every request is recorded; an unexpected request, and a script entry never used, fail
// the test.

#include "foundation/pickers/account_picker.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/pickers/stock_picker.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <ostream>

namespace foundation {

// Tests compare and print chosen rows whole.
inline bool operator==(const PickedCode& a, const PickedCode& b)
{
    return a.code == b.code && a.name == b.name;
}
inline void PrintTo(const PickedCode& picked, std::ostream* os)
{
    *os << picked.code.toStdString() << " " << picked.name.toStdString();
}

} // namespace foundation

namespace testing_support {

enum class PickerKind {
    Partner,
    PartnerFromList,
    Code,
    Employee,
    Warehouse,
    AuxItem,
    Products,
    ProductFromList,
    StockProducts,
    SourceDocument,
    AccountByClass,
    Account,
    MemberCard
};

/// One request as it was made, with its arguments in the order of the service's method. For the
/// quick partner list the arguments are the codes (`BM`) of the matches.
struct PickerRecord
{
    PickerKind kind = PickerKind::Partner;
    QStringList arguments;
};

class ScriptedPickers : public foundation::Pickers
{
public:
    ScriptedPickers() = default;
    ~ScriptedPickers() override;
    ScriptedPickers(const ScriptedPickers&) = delete;
    ScriptedPickers& operator=(const ScriptedPickers&) = delete;

    void expectPartner(const QString& kind, std::optional<foundation::PickedCode> answer);
    /// The quick list over matches with exactly these codes, in order; the answer is a row of them.
    void expectPartnerFromList(const QStringList& codes, std::optional<int> answer);
    void expectCode(const QString& caption, const QString& filter, const QString& table,
                    std::optional<foundation::PickedCode> answer);
    void expectEmployee(const QString& caption, const QString& filter, const QString& warehouse,
                        std::optional<foundation::PickedCode> answer);
    void expectWarehouse(std::optional<foundation::PickedCode> answer);
    void expectAuxItem(const QString& kind, const QString& preset, std::optional<foundation::PickedCode> answer);
    /// The product picker with these options (supplier, "add"/"list", "single"/"multiple").
    void expectProducts(const foundation::ProductPickerOptions& options, std::optional<QStringList> answer);
    /// The quick product list over matches with exactly these codes, in order.
    void expectProductFromList(const QStringList& codes, const QString& priceColumns, std::optional<int> answer);
    void expectStockProducts(const foundation::StockPickerOptions& options, std::optional<QStringList> answer);
    void expectSourceDocument(foundation::SourcePickerMode mode, const QString& table, const QString& partnerCode,
                              std::optional<QString> answer);
    void expectAccountByClass(const QString& classDigit, const QString& name,
                              std::optional<foundation::PickedCode> answer);
    void expectAccount(const QString& classDigit, std::optional<foundation::ChosenAccount> answer);
    /// The member card dialog, closed with the member and card given (or cancelled).
    void expectMemberCard(std::optional<foundation::MemberCardChoice> answer);

    /// Every request made so far, expected or not, in order.
    const QList<PickerRecord>& requests() const { return m_requests; }
    /// Fails the test for every script entry not used yet, and drops them.
    void verifyAllUsed();

    std::optional<foundation::PickedCode> ChoosePartner(const QString& kind) override;
    std::optional<int> ChoosePartnerFromList(foundation::DataSet& matches) override;
    std::optional<foundation::PickedCode> ChooseCode(const QString& caption, const QString& filter,
                                                     const QString& table) override;
    std::optional<foundation::PickedCode> ChooseEmployee(const QString& caption, const QString& filter,
                                                         const QString& warehouse) override;
    std::optional<foundation::PickedCode> ChooseWarehouse() override;
    std::optional<foundation::PickedCode> ChooseAuxItem(const QString& kind, const QString& preset) override;
    std::optional<QStringList> ChooseProducts(const foundation::ProductPickerOptions& options) override;
    std::optional<int> ChooseProductFromList(foundation::DataSet& matches, const QString& priceColumns) override;
    std::optional<QStringList> ChooseStockProducts(const foundation::StockPickerOptions& options) override;
    std::optional<QString> ChooseSourceDocument(foundation::SourcePickerMode mode, foundation::DataSet& documents,
                                                const QString& typeName, const QString& table,
                                                const QString& partnerCode) override;
    std::optional<foundation::PickedCode> ChooseAccountByClass(const QString& classDigit, const QString& name) override;
    std::optional<foundation::ChosenAccount> ChooseAccount(const QString& classDigit) override;
    std::optional<foundation::MemberCardChoice> InputMemberCard() override;

private:
    struct Expected
    {
        Expected(PickerRecord made, std::optional<foundation::PickedCode> answer, std::optional<int> answerRow)
            : request(std::move(made)), picked(std::move(answer)), row(answerRow)
        {
        }
        PickerRecord request;
        std::optional<foundation::PickedCode> picked;
        std::optional<int> row;
        std::optional<QStringList> codes;
        std::optional<QString> number;
        std::optional<foundation::ChosenAccount> account;
        std::optional<foundation::MemberCardChoice> card;
    };
    std::optional<int> scriptedRow(const std::optional<Expected>& entry, const foundation::DataSet& matches);

    /// Records the request and returns its script entry, or nullopt (with a test failure) when it is
    /// not the one expected next. A request of the expected kind with other arguments spends the
    /// entry; a request of another kind keeps it for the request after it.
    std::optional<Expected> take(const PickerRecord& made);

    std::deque<Expected> m_script;
    QList<PickerRecord> m_requests;
};

/// Installs a picker service for the life of the object and then restores the one before.
class ScopedPickers
{
public:
    explicit ScopedPickers(foundation::Pickers& service);
    ~ScopedPickers();
    ScopedPickers(const ScopedPickers&) = delete;
    ScopedPickers& operator=(const ScopedPickers&) = delete;

private:
    foundation::Pickers* m_previous;
};

} // namespace testing_support
