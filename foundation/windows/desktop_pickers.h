/*
 * Declares the implementation of `Pickers` that answers with real windows, so code holding the
 * interface can ask for a choice without knowing any window class. Results come back as optionals,
 * and callers have to handle the empty case before using a value.
 */
#pragma once
// The picker service of the desktop programs: each request shows its picker window modally over the
// active window.

#include "foundation/pickers/pickers.h"

namespace foundation {

// Has no data members, so one object can serve any number of callers; a new request in `Pickers`
// needs its override here as well.
class DesktopPickers final : public Pickers
{
public:
    std::optional<PickedCode> ChoosePartner(const QString& kind) override;
    std::optional<int> ChoosePartnerFromList(DataSet& matches) override;
    std::optional<PickedCode> ChooseCode(const QString& caption, const QString& filter, const QString& table) override;
    std::optional<PickedCode> ChooseEmployee(const QString& caption, const QString& filter,
                                             const QString& warehouse) override;
    std::optional<PickedCode> ChooseWarehouse() override;
    std::optional<PickedCode> ChooseAuxItem(const QString& kind, const QString& preset) override;
    std::optional<QStringList> ChooseProducts(const ProductPickerOptions& options) override;
    std::optional<int> ChooseProductFromList(DataSet& matches, const QString& priceColumns) override;
    std::optional<QStringList> ChooseStockProducts(const StockPickerOptions& options) override;
    std::optional<QString> ChooseSourceDocument(SourcePickerMode mode, DataSet& documents, const QString& typeName,
                                                const QString& table, const QString& partnerCode) override;
    std::optional<PickedCode> ChooseAccountByClass(const QString& classDigit, const QString& name) override;
    std::optional<ChosenAccount> ChooseAccount(const QString& classDigit) override;
    // Unlike the others, this depends on a dialog registered elsewhere and gives an empty result
    // without one.
    std::optional<MemberCardChoice> InputMemberCard() override;
};

} // namespace foundation
