#pragma once
// The other receipt (`ORD`, "其它入库单") and the other issue (`OCD`, "其它出库单"): goods borrowed from
// or lent to a partner outside purchasing and sales, and their return. They never touch the book
// quantity or the stock value; approval moves the lent-out or borrowed-in quantity and with it the
// available quantity, by the document's kind `LX`.

#include "inventory/stock_document.h"

#include <QStringList>

#include <optional>

namespace inventory {

/// The two documents of this window pair.
enum class OtherStock { Receipt, Issue };

class OtherStockDocumentModel : public StockDocumentModel
{
    Q_OBJECT
public:
    explicit OtherStockDocumentModel(OtherStock which, QObject* parent = nullptr);

    static documents::DocumentKind documentKind(OtherStock which);
    OtherStock which() const { return m_which; }

    /// The radio group of the kind `LX`: its caption ("入库类型", "出库类型") and its two items.
    QString kindCaption() const;
    QStringList kindItems() const;
    /// The item the master's `LX` stands for: 0 for "0", 1 for anything else.
    int kindIndex() const;
    QString kindText() const { return kindItems().value(kindIndex()); }
    /// A click on the radio group (document open and not approved): `LX` follows at once.
    void setKindIndex(int index);

    /// The partner step of these documents: by code, or typed code or initials; no match clears the
    /// partner and makes the operator the handler.
    void PartnerStep(const QString& text, bool typed) override;
    bool CheckZB() override;
    /// The shared line check, then the summary with the kind's item text.
    bool CheckMX() override;
    /// `frReport1GetValue` for the variables of its own ("LX"); nullopt for the shared ones.
    std::optional<QString> frReport1GetValue(const QString& variable) const;

protected:
    void newDocumentDefaults() override;
    void postLine(int row, posting::StockDirection direction) override;

private:
    OtherStock m_which;
};

} // namespace inventory
