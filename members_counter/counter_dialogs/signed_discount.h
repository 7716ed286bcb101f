#pragma once
// The rules of the manager-signed discount 店长签单优惠 (`TFormXS_QDYH`): on a saved, unapproved sale a
// manager changes the lines' prices and discounts and signs with the log-in password; a signer without the
// price-adjustment right is refused. The sale's `QDR` then holds the signer's name and its lines the new
// prices, written in one transaction. The caller saves the sale before and reads it again afterwards, and
// recomputes the totals from the lines.

#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"

#include <QString>

#include <memory>
#include <optional>

namespace members_counter {

/// The right a signer must hold (`GG_QX` key "售价调整权").
inline const QString kPriceAdjustmentRight = QStringLiteral("SJTZ");

/// Who signed a discount, and the lines' sums after it.
struct SignedDiscountResult
{
    QString signerCode; ///< `BM` of the signer's `BM_YG` row
    QString signerName; ///< written to `QDR`
    double amount = 0;  ///< sum of the lines' `JE`
    double tax = 0;     ///< sum of `SE`
    double total = 0;   ///< sum of `HJ`
};

/// The footers: the quantity and the three amounts of the lines.
struct SignedDiscountTotals
{
    double quantity = 0;
    double amount = 0;
    double tax = 0;
    double total = 0;
};

class SignedDiscount
{
public:
    /// Where the window puts the focus after a refused 确认.
    enum class Outcome { Signed, NoSigner, WrongPassword, NoRight, Failed };

    SignedDiscount();
    ~SignedDiscount();

    /// Reads the master and the lines of the saved sale `number` and the enabled employees (by code).
    /// False when they could not be read or the sale is not stored (the error was shown, caption "提示：").
    bool CreateForDocument(const QString& number);

    const QString& number() const { return m_number; }
    foundation::DataSet& master() { return m_master; }
    foundation::DataSet& lines() { return m_lines; }
    /// The signer list: `BM`, `MC` of the enabled employees ordered by code.
    foundation::DataSet& employees() { return m_employees; }

    /// The columns a typed change may touch: `YJ`, `YJ_HS`, `ZK`, `DJ`, `DJ_HS`, `JE`, `RT`, `SE`, `HJ`.
    static bool isEditableField(const QString& field);
    /// A typed value for `field` of line `row`: checked as a number (message otherwise), assigned and the
    /// line recomputed for that column. A field that may not be edited, or a value whose line does not fit,
    /// is refused and the line stays as it was. True when the line took the value.
    bool setLineText(int row, const QString& field, const QString& text);
    /// The footers (`Calculate`).
    SignedDiscountTotals Calculate() const;

    /// The signer box took the employee `code` (empty: none); its name is shown beside it.
    void DBLookupComboboxEh_QDRKeyValueChanged(const QString& code);
    const QString& signerCode() const { return m_signerCode; }
    const QString& signerName() const { return m_signerName; }

    /// 确认: checks the signer, the password typed and the signer's right (each refusal with its message),
    /// then writes `QDR` and the lines in one transaction. A failure rolls back and shows
    /// "保存失败！原因：" + the reason; the changes stay in the window.
    Outcome BitBtn1Click(const QString& password);
    /// What 确认 signed; nullopt before it succeeded.
    const std::optional<SignedDiscountResult>& result() const { return m_result; }

private:
    void refuse(const QString& text) const;
    void write();

    QString m_number;
    std::unique_ptr<foundation::Catalogue> m_catalogue;
    foundation::DataSet m_master;
    foundation::DataSet m_lines;
    foundation::DataSet m_employees;
    bool m_recalculate = true;
    QString m_signerCode;
    QString m_signerName;
    std::optional<SignedDiscountResult> m_result;
};

} // namespace members_counter
