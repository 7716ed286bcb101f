#pragma once
// The picker service of the desktop programs: each request shows its picker window modally over the
// active window.

#include "foundation/pickers.h"

namespace foundation {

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
};

} // namespace foundation
