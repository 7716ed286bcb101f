#pragma once
// The split and the assembly both name one whole product in their master (a case broken into its
// parts, a kit built from its components) with its quantity, and fill their lines from its
// definition. How that whole is looked up, posted and printed is the same for both, so it sits here.

#include "inventory/stock_document.h"

#include <QHash>
#include <QString>

#include <optional>

namespace inventory {

/// The base of the split and the assembly: the whole product (`SPBM`, `SPMC`, the attributes and
/// `JLDW`) and its quantity (`SL`) and amount (`JE`) in the master, the parts on the lines.
class WholeProductDocumentModel : public StockDocumentModel
{
    Q_OBJECT
public:
    /// `frReport1GetValue` for the variable of these documents ("SP"): the whole product with its
    /// first two attributes and its quantity; nullopt for the shared ones.
    std::optional<QString> frReport1GetValue(const QString& variable) const;
    /// The whole product whose definition dialog opens; empty when there is none.
    QString definitionProduct() const;
    QHash<QString, QString> footers() const override { return m_footers; }

protected:
    /// Where the whole product is looked up.
    enum class WholeSource {
        AnyProduct, ///< any enabled product: a kit is assembled, not taken from stock
        Stock,      ///< the outgoing look-up of the warehouse's stock
    };

    /// `masterEffect` and `lineEffect`: how the whole and a line post; `quantityCaption`: the
    /// quantity's name in print ("拆零数量").
    WholeProductDocumentModel(documents::DocumentKind kind, posting::StockEffect masterEffect,
                              posting::StockEffect lineEffect, QString quantityCaption, QObject* parent);

    /// The products matching `text` in `products`, one chosen from a list when several match, and
    /// its code, name, attributes and unit put in the master. The chosen row, or nullopt after a
    /// database failure or a refusal was shown; `focusWhenNone`: whether finding nothing puts the
    /// focus back on the whole product.
    std::optional<int> takeWholeProduct(foundation::DataSet& products, const QString& text, documents::LookUpMode mode,
                                        WholeSource source, bool focusWhenNone);
    /// A line's code (from the definition's `partField`), name, attributes and unit from the row of a
    /// definition.
    void copyPart(int row, const foundation::DataSet& definition, int definitionRow, const QString& partField);
    /// Every line removed.
    void removeLines();
    /// The stock document's master check, then the whole product and its positive quantity, each
    /// missing one refused with its text.
    bool checkWholeMaster(const QString& productRefusal, const QString& quantityRefusal);
    /// The footers of the lines' sums, then the totals are announced.
    void setFooters(QHash<QString, QString> footers);

    /// The whole product enters (or leaves) stock before the lines are walked.
    /// The lines' rows and the master product's row.
    posting::StockRowKeys stockRowsToLock() const override;
    void beginPosting(posting::StockDirection direction) override;
    void postLine(int row, posting::StockDirection direction) override;

    /// Set while the model writes its own master and lines, so that its change handlers leave them be.
    bool m_filling = false;

private:
    posting::StockEffect m_masterEffect;
    posting::StockEffect m_lineEffect;
    QString m_quantityCaption;
    QHash<QString, QString> m_footers;
};

} // namespace inventory
