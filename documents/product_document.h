#pragma once
// The product-line layer of the document pattern: documents whose lines are products (`SPBM`,
// quantities, prices). It adds the product look-up (`FillSP`, the barcode box, the product picker),
// the line arithmetic and the whole-document discount, the totals of the lines and their footers,
// the stock step of an approval, the completion of imported lines and the copying of a source
// document's lines. Every purchasing, sales and inventory document derives from it.

#include "documents/document_model.h"
#include "foundation/db/row_figures.h"

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace documents {

/// The barcode box, a control that binds no field, for `focusRequested`.
inline const QString kFocusBarcode = QStringLiteral("@barcode");

/// How `FillSP` was reached: 1 the product picker (by code), 2 typed into the product cell, 3 the
/// barcode box (a new line when the current one holds a product).
enum class LookUpMode { ByCode = 1, Typed = 2, Barcode = 3 };

/// A summed line field of an order; those with a master total name its rounding label.
struct OrderTotal
{
    const char* line;
    const char* master;
    const char* label;
    bool quantity;
};

/// A document of product lines: the product look-up, line arithmetic, totals and stock posting over
/// the base. A kind fills in `fillLinePrices` and its posting.
class ProductDocumentModel : public DocumentModel
{
    Q_OBJECT
public:
    explicit ProductDocumentModel(DocumentKind kind, QObject* parent = nullptr);
    ~ProductDocumentModel() override;

    double wholeDiscount() const { return m_wholeDiscount; }
    bool salePriceEdited() const { return m_salePriceEdited; }

    /// `ZDZK` is checked as a number labelled "整单折扣".
    bool setMasterText(const QString& field, const QString& text) override;
    /// Hot key 409: asks for the whole-document discount and applies it.
    void AskWholeDiscount();

    // --- lines -------------------------------------------------------------------------------
    /// Text typed into a line cell: the product code runs `FillSP` (mode 2), numbers their checks. A
    /// number whose line arithmetic or document totals do not fit is refused after the range message,
    /// and the line is put back as it was.
    void setLineText(int row, const QString& field, const QString& text) override;
    /// The product cell's button (`DBGridEh1Columns1EditButtonClick`): the multi-select product picker.
    virtual void chooseProducts();
    /// Enter in the barcode box (`Edit_TXMKeyPress`): a "+" quantity, a unit price with ".", a
    /// settlement method's short code or a product. False when the box was empty (the focus moves on).
    virtual bool enterBarcodeText(const QString& text);
    /// The product look-up; true when a product was filled in.
    virtual bool FillSP(const QString& text, LookUpMode mode);
    /// `Calculate`: `ZKJE` of every line and the totals of the master.
    void Calculate() override;
    QHash<QString, QString> footers() const override { return m_footers; }

    /// The line check: every line with a product has its quantity (`DocumentKind::quantityLabel`).
    bool CheckMX() override;
    /// Adds hot key 409, the whole-document discount.
    bool runHotKeyAction(int code) override;

signals:
    /// Mode 2 look-ups that end without a product send the focus back to the product cell.
    void backToProductCell();

protected:
    /// The price part of `FillSP` for a filled line (recalculation is off); a DbError is shown by
    /// `FillSP`, which then returns false.
    virtual void fillLinePrices(int row, const foundation::DataSet& product) = 0;
    /// The product query of `FillSP` (without the `SQL_SP` text of the kind's own). Throws DbError.
    virtual void openProductQuery(foundation::DataSet& products, const QString& text, LookUpMode mode);
    /// The price columns the quick product list of `FillSP` shows besides the retail price.
    virtual QString productListPrices() const { return QString(); }
    /// No product found: the receipt offers to add one; other kinds only warn.
    virtual void noProductFound(const QString& text, LookUpMode mode);
    /// The product query of a kind whose lines leave `warehouse`: unless negative stock is allowed,
    /// only products it has available, with that quantity as `SL`. Throws DbError.
    void openAvailableProductQuery(foundation::DataSet& products, const QString& warehouse, const QString& text,
                                   LookUpMode mode);
    /// The stock options read for this approval.
    posting::StockPostingOptions stockOptions() const;
    /// A line's stock step by the effects table on the master's warehouse.
    std::optional<QString> postStock(posting::StockEffect effect, posting::StockDirection direction, int row,
                                     bool withUserFields);
    /// A line's quantity and amount (`SL`, `JE`) and, when asked, its `DEF1` to `DEF5`.
    posting::StockLineValues stockValues(int row, bool withUserFields) const;
    /// The stock step of a line, kept for `postQueuedStock`, which posts the lines of the walk
    /// together on the master's warehouse, in the order they were queued. `check`, when given, runs
    /// on the line's stock row just before the line is applied, as the stock step of the line would
    /// have found it, and throws DbError to refuse. One walk queues one effect and direction.
    void queueStock(posting::StockEffect effect, posting::StockDirection direction, const QString& product,
                    const posting::StockLineValues& values,
                    std::function<void(const posting::StockRowLevels&)> check = {});
    /// Posts the queued stock steps (`posting::PostStockLines`) and empties the queue; their notices
    /// are shown after the approval. Throws DbError.
    void postQueuedStock();
    /// Empties the queue, as the approval ends either way.
    void clearQueuedStock();

    /// Edits a line with recalculation off.
    void fillProductFields(int row, const foundation::DataSet& product);
    /// Recomputes a line for a changed field on the kind's side, recalculation on for that call.
    void recalcLine(int row, const QString& field);
    /// Sets a line value and runs its change handler even when the value stays the same.
    void assignLine(int row, const QString& field, const QVariant& value);
    /// The product look-up of `FillSP`: the query, the no-match handling and, for several matches,
    /// the quick list with `listPrices`. The chosen row of `products`, or none (after its message,
    /// or when the list was cancelled; then a typed look-up sends the focus back to the product
    /// cell when `backOnCancel`).
    std::optional<int> lookUpProduct(foundation::DataSet& products, const QString& text, LookUpMode mode,
                                     const QString& listPrices, bool backOnCancel);
    /// A changed whole-document discount (`ZDZK`) applied to every line, then `Calculate`.
    virtual void applyWholeDiscountToLines();
    static bool isSalePriceField(const QString& field);

    /// Fills the current line with the first chosen product and a new line with each other one.
    void fillChosenProducts(const QStringList& products);
    /// Where a copied source line goes: always a new line, or the current line while it is blank.
    enum class CopyTarget { NewLine, BlankCurrentLine };
    /// Copies the lines of document `number` from `lineTable` in their order, recalculation off:
    /// `fields` as they are, then `copyMore` for the rest of each line. A database error is shown
    /// and ends the copy; either way the first line becomes current and the totals are recalculated.
    void copySourceLines(
        const QString& lineTable, const QString& number, CopyTarget target, std::initializer_list<const char*> fields,
        const std::function<void(int row, const foundation::DataSet& source, int sourceRow)>& copyMore = {});
    /// The product code of the current line; empty when closed or off the lines.
    QString currentProduct() const;
    /// After an import added lines past `linesBefore` (none added, a negative count or a closed
    /// document: nothing but recalculation on): each line with a product gets the product's names
    /// where empty and its quantity split into boxes, then `completeLine` with the product row;
    /// the totals follow. Recalculation is on afterwards.
    void
    completeImportedLines(int linesBefore,
                          const std::function<void(int row, const foundation::DataSet& product)>& completeLine = {});

    // --- the orders (purchase and sales) -------------------------------------------------------
    /// Orders stay approved once posted, partly settled or taken up by a later document: warns and
    /// returns false when one of these holds. `referrer` gives the first referring document of the
    /// kind `referrerCaption` (empty: none).
    bool orderMayBeUnapproved(const std::function<QString()>& referrer, const QString& referrerCaption);
    /// The same rules on the order as stored now, inside the un-approval. Throws DbError to refuse.
    void recheckOrderUnapproval(const std::function<QString()>& referrer, const QString& referrerCaption);
    /// Sums the line fields, stores the changed rounded master totals and gives the footer texts.
    QHash<QString, QString> sumOrderTotals(std::span<const OrderTotal> totals);
    /// The prepayment (`YJS`) is carried by the first settlement line.
    void copyPrepaymentToSettlement();

    /// The master warehouse's rows of the lines' products.
    posting::StockRowKeys stockRowsToLock() const override;
    /// The lines' products, for the kinds whose stock rows lie in other warehouses.
    QSet<QString> lineProducts() const;

    void documentOpened() override;
    void documentClosed() override;
    void afterMasterChange(const QString& field) override;
    int lineFieldTag(const QString& field) const override;

private:
    /// A line field changed: the line arithmetic on the kind's side, the boxes split and the totals.
    void runLineArithmetic(int row, int field);
    /// `setLineText` past the product code, without the refusal's restore.
    void applyLineText(int row, const QString& name, const QString& text);
    /// The line arithmetic of a changed field; false when the computation refused and the totals must
    /// not follow (the typed edit is being refused).
    bool lineArithmetic(const QString& name, int row);
    /// RoundMoney that marks the running edit refused when the value does not fit.
    double fittedMoney(const QString& label, double value);

    double m_wholeDiscount = 100;
    bool m_salePriceEdited = false;
    bool m_editing = false;     // a typed line edit is running
    bool m_editRefused = false; // ... and a value it computed did not fit
    QHash<QString, QString> m_footers;
    /// The summed figures of each line, as `Calculate` last found them.
    foundation::RowFigures m_lineFigures;
    /// The stock steps of the approval's walk, with their effect, direction and checks.
    std::optional<std::pair<posting::StockEffect, posting::StockDirection>> m_queuedEffect;
    std::vector<posting::StockLinePosting> m_queuedStock;
    std::vector<std::function<void(const posting::StockRowLevels&)>> m_queuedChecks;
};

} // namespace documents
