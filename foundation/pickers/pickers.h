#pragma once
// Every choice of a product, partner, code-table row, employee, warehouse, auxiliary item, source
// document, account title or member card goes through one picker service: typed requests, std::optional results. The
// desktop service shows the picker windows; tests install a scripted one.

#include <QString>
#include <QStringList>

#include <optional>

namespace foundation {

class DataSet;
struct ChosenAccount;
struct ProductPickerOptions;
struct StockPickerOptions;
enum class SourcePickerMode;

/// A chosen row: its code (`BM`) and name (`MC`).
struct PickedCode
{
    QString code;
    QString name;
};

/// What the member card dialog settled on: the member and the card that named it.
struct MemberCardChoice
{
    QString memberCode;
    QString cardNumber;
};

/// The member card dialog (`TFormInputCard`) as the members subsystem registers it in the window
/// registry; without one `InputMemberCard` of the desktop pickers gives nothing.
class MemberCardDialog
{
public:
    virtual ~MemberCardDialog() = default;
    /// Shows the dialog modally; the member and card when it closed with OK naming a member.
    virtual std::optional<MemberCardChoice> InputMemberCard() = 0;
};

class Pickers
{
public:
    virtual ~Pickers() = default;

    /// The partner picker; `kind` "GHS" for a supplier-side caller, "KH" for a customer-side one.
    virtual std::optional<PickedCode> ChoosePartner(const QString& kind) = 0;
    /// The quick list over a partner query holding two or more matches: the chosen row, or nullopt
    /// when the list was not confirmed. With fewer than two rows nothing is shown and row 0 (or
    /// nullopt for none) comes back.
    virtual std::optional<int> ChoosePartnerFromList(DataSet& matches) = 0;
    /// A row of a flat code table (`BM`, `MC`, `JP`, `QY_FLAG`).
    virtual std::optional<PickedCode> ChooseCode(const QString& caption, const QString& filter,
                                                 const QString& table) = 0;
    /// An enabled employee, optionally limited by default warehouse.
    virtual std::optional<PickedCode> ChooseEmployee(const QString& caption, const QString& filter,
                                                     const QString& warehouse) = 0;
    /// A warehouse within the operator's warehouse scope.
    virtual std::optional<PickedCode> ChooseWarehouse() = 0;
    /// An auxiliary-accounting item of kind "CK", "BM", "YG" or "DW".
    virtual std::optional<PickedCode> ChooseAuxItem(const QString& kind, const QString& preset) = 0;
    /// The full product picker: the chosen codes in ticking order.
    virtual std::optional<QStringList> ChooseProducts(const ProductPickerOptions& options) = 0;
    /// The quick list over a product query holding two or more matches, with the allowed price
    /// columns: the chosen row, or nullopt when the list was not confirmed.
    virtual std::optional<int> ChooseProductFromList(DataSet& matches, const QString& priceColumns) = 0;
    /// Products with stock in a warehouse: the chosen codes.
    virtual std::optional<QStringList> ChooseStockProducts(const StockPickerOptions& options) = 0;
    /// A document of a master table: its number.
    virtual std::optional<QString> ChooseSourceDocument(SourcePickerMode mode, DataSet& documents,
                                                        const QString& typeName, const QString& table,
                                                        const QString& partnerCode) = 0;
    /// An account title of a class: its own code and full name.
    virtual std::optional<PickedCode> ChooseAccountByClass(const QString& classDigit, const QString& name) = 0;
    /// An account title of a class with its path and auxiliary kind.
    virtual std::optional<ChosenAccount> ChooseAccount(const QString& classDigit) = 0;
    /// The member card dialog: the member and card number when it closed with OK naming a member.
    virtual std::optional<MemberCardChoice> InputMemberCard() = 0;
};

/// The program's picker service; programs install the desktop one at start, tests a scripted one.
Pickers& pickers();
void setPickers(Pickers* service);

} // namespace foundation
