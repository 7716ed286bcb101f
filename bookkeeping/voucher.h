#pragma once
// The manual voucher (记帐凭证) on the document pattern without product lines: a master row in
// `JZPZ_ZB` and lines in `JZPZ_MX`, each posting one amount to the debit or the credit of an account
// title, optionally refined by an auxiliary item. Vouchers post no stock and no partner balance: the
// approval only claims and flags the voucher. The summary phrases, the account and auxiliary-item
// coding of a line, the totals and their balance check, automatic balancing and templates live here;
// `TFormZW_Jzpz` and `TFormZW_JzpzShow` bind widgets to it.

#include "documents/document_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace foundation {
struct ChosenAccount;
}

namespace bookkeeping {

/// The voucher's document kind: type code `JZPZ`, no partner, warehouse or settlement.
documents::DocumentKind voucherKind();

/// The origin (`DJLX`) of vouchers entered by hand and of the fixed-asset windows' vouchers.
inline const QString kManualOrigin = QStringLiteral("SG");

/// The line fields that hold an auxiliary item's code, by auxiliary kind ("DW", "CK", "BM", "YG");
/// empty for another kind.
QString auxiliaryField(const QString& kind);

/// The summary a typed text gives: the summary phrase (`BM_ZY`) whose code is the text or whose
/// initials contain it; of several, the one chosen in the phrase picker (nullopt when it is cancelled);
/// none found, the text as typed. Throws DbError.
std::optional<QString> summaryForText(const QString& text);

/// An enabled voucher template as the voucher window lists it.
struct TemplateNode
{
    QString code;
    QString name;
    bool operator==(const TemplateNode&) const = default;
};

/// The enabled templates (`BM_PZMB`, `QY_FLAG` "T") in code order. Throws DbError.
QList<TemplateNode> enabledTemplates();

class VoucherModel : public documents::DocumentModel
{
    Q_OBJECT
public:
    explicit VoucherModel(QObject* parent = nullptr);

    double debitTotal() const { return m_debit; }
    double creditTotal() const { return m_credit; }
    /// The summary every new line receives: the one last typed or chosen, or a template's.
    const QString& rememberedSummary() const { return m_summary; }

    /// Text typed into a cell: the summary looks up the phrases, the account its title, the amounts
    /// get their numeric checks and the totals follow.
    void setLineText(int row, const QString& field, const QString& text) override;
    /// A new line carries the remembered summary.
    int appendLine() override;
    /// `Calculate`: the debit and credit totals.
    void Calculate() override;
    QHash<QString, QString> footers() const override;

    /// The summary's button: a phrase of `BM_ZY` chosen becomes the line's summary.
    void chooseLineSummary(int row);
    /// `ChooseLineAccount`: the account picker, then the line filled from the chosen title.
    void chooseLineAccount(int row);
    /// Fills a line from a title: the path, then, for a title with an auxiliary kind, the item the
    /// auxiliary picker gives (preset with the line's former code of that kind); without an item the
    /// line is booked on the title itself.
    void setAccount(int row, const foundation::ChosenAccount& account);

    /// "自动找平(&B)": the difference of the totals into the first line without amounts (a new one
    /// when there is none), on the side that balances them.
    void autoBalance();
    /// A template node clicked: a new voucher first when none is open; on an editable voucher the
    /// template's summary is remembered and, once confirmed, its lines replace the voucher's.
    void applyTemplate(const QString& code, const QString& caption);

    /// The attachment count takes whole numbers only; the voucher word is taken as typed.
    bool setMasterText(const QString& field, const QString& text) override;

    bool CheckZB() override;
    bool CheckMX() override;
    /// Saves first, then needs the right "OK".
    void approve() override;
    /// Machine vouchers leave the record only through their writer's reversal.
    void unapprove() override;

protected:
    void newDocumentDefaults() override;
    void documentOpened() override;
    void documentClosed() override;
    QSet<QString> partnersToLock() const override { return {}; }
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection) override {}

private:
    void summaryEntry(int row, const QString& text);
    void accountEntry(int row, const QString& text);
    void setSummary(int row, const QString& summary);

    double m_debit = 0;
    double m_credit = 0;
    QString m_summary;
    QDate m_pickerDate; ///< the date shown when a new voucher starts, which it keeps
};

} // namespace bookkeeping
