#pragma once
// The assembly (`ASS`, "组装单") builds a quantity of a kit product from its components inside one
// warehouse: the components leave stock at their amounts and the kit comes in at their total plus
// the assembly fee. The components come from the kit's assembly definition (`SP_ASS`, the fee per kit
// being the product's `FY`) and may be changed by hand. Its numbers are drawn under "ZZD", which the
// cash and bank transfer shares, so both take their serials from one sequence.

#include "inventory/split_document.h"

namespace inventory {

class AssemblyDocumentModel : public WholeProductDocumentModel
{
    Q_OBJECT
public:
    explicit AssemblyDocumentModel(QObject* parent = nullptr);

    static documents::DocumentKind assemblyKind();

    /// `SQL_ZBSPBMSetText`: a typed code, barcode or initials of the kit.
    void SQL_ZBSPBMSetText(const QString& text);
    /// `btTSClick`: the product picker, single choice; the chosen kit by its code.
    void choosePartner() override;
    /// `FillValue`: every line replaced by the kit's definition at the kit quantity.
    void FillValue();

    /// The kit code ("SPBM"), the kit quantity ("SL", checked as "组装数量") and the fee ("FY",
    /// checked as "组装费用") go to their handlers.
    bool setMasterText(const QString& field, const QString& text) override;

    bool CheckZB() override;
    /// Lines without a product go, one with a quantity not above 0 stops the save.
    bool CheckMX() override;
    /// The master totals: the kit amount is the fee plus the components' amounts, the kit unit cost
    /// that amount per kit.
    void Calculate() override;

private:
    void enterKit(const QString& text, documents::LookUpMode mode);
    void onMasterValueChanged(int row, int field);
    /// `SQL_ZBSLChange`: the fee for the kit quantity, then the lines from the definition.
    void SQL_ZBSLChange();
};

/// `TFormSPAssemble`: the components of a kit with their quantities per kit, and the kit's fee.
class AssemblyDefinitionModel : public ProductDefinitionModel
{
    Q_OBJECT
public:
    explicit AssemblyDefinitionModel(QObject* parent = nullptr);

    /// `SQL_ZBASS_SPBMSetText`.
    void SQL_ZBASS_SPBMSetText(int row, const QString& text) { setRowText(row, QStringLiteral("ASS_SPBM"), text); }
    /// "组装费用：": the kit's fee per kit.
    double fee() const;
    void setFee(double fee);

protected:
    /// The kit's fee is saved with the rows.
    void writeProduct() override;
};

} // namespace inventory
