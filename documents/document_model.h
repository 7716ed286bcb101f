#pragma once
// The headless side of every document window: one document's master row, lines and settlement
// line, loaded by number and written back in one transaction, with the shared rules of the document
// window — the number box, the partner step, the product look-up, line arithmetic and totals, the
// checks, save, delete, the approval frame, neighbours and the unsaved-changes question. A document
// kind derives from it and plugs its own prices, settlement rule and posting into the hooks; the
// thin window binds widgets to it and routes its handlers here.

#include "foundation/db/data_set.h"
#include "foundation/rules/line_arithmetic.h"
#include "foundation/rules/numbering.h"
#include "foundation/rules/numeric_input.h"
#include "posting/stock_posting.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

namespace foundation {
class Catalogue;
class Database;
struct OperatorContext;
} // namespace foundation

namespace documents {

/// What tells one document kind from another where the pattern itself differs.
struct DocumentKind
{
    QString code;                                      ///< type code and table prefix: "RKD"
    QString caption;                                   ///< "采购入库单"
    QString partnerLabel;                              ///< "供货商"
    QString partnerPicker;                             ///< partner picker kind: "GHS" or "KH"
    bool hasPartner = true;                            ///< `DWBM` on the master: the partner step and its check
    bool supplierSide = true;                          ///< default partner `DEFAULT_GHS` (else `DEFAULT_KH`)
    bool hasWarehouse = true;                          ///< `CKBM` on the master
    bool hasSettlement = true;                         ///< `_JS` table and the settlement fields `TJE` … `WJS`
    QString termField = QStringLiteral("FKQX");        ///< payment (or receivable) term in days
    QString dueField = QStringLiteral("FKQZ");         ///< its due date
    QString dueLabel = QStringLiteral("应付");         ///< the label of `YJS` in the paid-now refusal
    QString paidNowLabel = QStringLiteral("本次现付"); ///< the label of `XJS`
    QString quantityLabel = QStringLiteral("数量");    ///< the field named by the missing-quantity message
    bool positiveQuantityOnly = false;                 ///< a line passes only with `SL` above 0
    bool createsDefaultPartner = true;                 ///< a set without suppliers gets "我的供货商"
    bool startsWithDefaultPartner = true;              ///< a new document starts with the default partner
    QString costColumns;                               ///< the grid's extra cost columns, bracketed
    QString lineKey = QStringLiteral("XH");            ///< the lines' key besides `ID`, and their order
    bool lineArithmetic = true;                        ///< line edits run the purchase or sales line arithmetic
    QString numberingCode;                             ///< the serial's type code when not `code`
    foundation::LineSide side = foundation::LineSide::Purchase;
};

/// The master and line fields a window focuses after a refusal: names of the bound fields, or one of
/// these for the controls that bind none.
inline const QString kFocusNumber = QStringLiteral("@number");
inline const QString kFocusGrid = QStringLiteral("@grid");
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

class DocumentModel : public QObject
{
    Q_OBJECT
public:
    explicit DocumentModel(DocumentKind kind, QObject* parent = nullptr);
    ~DocumentModel() override;

    const DocumentKind& kind() const { return m_kind; }
    foundation::Database& db() const;
    foundation::OperatorContext& context() const;

    /// Creation: hot keys, the warehouse, employee and settlement-method lists. Throws DbError.
    virtual void FormCreate();

    // --- the document ------------------------------------------------------------------------
    foundation::DataSet& master() { return m_master; }
    foundation::DataSet& lines() { return m_lines; }
    foundation::DataSet& settlement() { return m_settlement; }
    /// `SQL_BM_WLDW`: the document's partner row.
    foundation::DataSet& partner() { return m_partner; }
    foundation::DataSet& warehouses() { return m_warehouses; }
    foundation::DataSet& employees() { return m_employees; }
    foundation::DataSet& settlementMethods() { return m_methods; }
    foundation::DataSet& hotKeys() { return m_hotKeys; }
    /// The typed-text checks of the line fields (`CheckNumeric`), for the grid to hand text to.
    foundation::NumericInputHooks& lineHooks() { return *m_lineHooks; }

    bool isOpen() const { return m_master.rowCount() > 0; }
    bool isNew() const { return m_new; }
    bool isApproved() const;
    QString masterText(const QString& field) const;
    double masterNumber(const QString& field) const;
    double lineNumber(int row, const QString& field) const;
    QString currentNumber() const { return m_number; }

    /// The line the grid stands on; the window keeps it in step.
    int currentLine() const { return m_currentLine; }
    void setCurrentLine(int row);

    bool recalculating() const { return m_recalc; }
    void setRecalculating(bool on) { m_recalc = on; }
    double wholeDiscount() const { return m_wholeDiscount; }
    bool salePriceEdited() const { return m_salePriceEdited; }

    // --- the number box ------------------------------------------------------------------------
    QString numberText() const { return m_numberText; }
    /// `Edit_IDChange`: a changed text closes the document and marks the box to be loaded.
    void Edit_IDChange(const QString& text);
    /// `Edit_IDExit`: loads the document of the box (or starts a new one) when the box was changed.
    void Edit_IDExit();
    /// `tbADDClick`: the next number of the kind, loaded as a new document.
    void tbADDClick();
    /// Hot keys 701 and 702.
    void GoNeighbour(foundation::NeighbourDirection direction);

    // --- master fields -------------------------------------------------------------------------
    /// The partner step for a typed text (`SQL_ZBDWBMSetText`) or, with `typed` false, the
    /// programmatic one of a new document. Nothing on an approved document.
    virtual void PartnerStep(const QString& text, bool typed);
    /// `btTSClick`: the partner picker, then the partner step with the chosen code.
    virtual void btTSClick();
    /// `GetJE`: the partner's `YUFYE`, `YINFYE`, `YINSYE`, each empty when zero.
    struct Balances
    {
        QString advancePaid;
        QString payable;
        QString receivable;
    };
    Balances GetJE() const;
    /// The warehouse, handler and settlement-method boxes (the bound value changed).
    void setWarehouse(const QString& code);
    void setHandler(const QString& code);
    virtual void setSettlementMethod(const QString& code);
    /// The date picker.
    void setDate(const QDate& date);
    QDate date() const { return m_date; }
    /// Any other master field, with its change handler (`ZDZK`, `ZHJ`, `TJE`, `XJS`).
    void setMasterValue(const QString& field, const QVariant& value);
    /// Text typed into a master box: the numeric check with the box's label, then the value.
    virtual bool setMasterText(const QString& field, const QString& text);
    /// Hot key 409: asks for the whole-document discount and applies it.
    void AskWholeDiscount();

    // --- lines -------------------------------------------------------------------------------
    /// Text typed into a line cell: the product code runs `FillSP` (mode 2), numbers their checks.
    void setLineText(int row, const QString& field, const QString& text);
    /// A line value set directly, with its change handler.
    void setLineValue(int row, const QString& field, const QVariant& value);
    /// Appends a line (refused on an approved document); its row, or -1.
    virtual int appendLine();
    /// Deletes a line (refused on an approved document); `Calculate` follows.
    virtual bool deleteLine(int row);
    /// `DBGridEh1Columns1EditButtonClick`: the multi-select product picker.
    virtual void ProductButtonClick();
    /// `Edit_TXMKeyPress` with Enter: a "+" quantity, a unit price with ".", a settlement method's
    /// short code or a product. False when the box was empty (the focus moves on).
    virtual bool Edit_TXMKeyPress(const QString& text);
    /// The product look-up; true when a product was filled in.
    virtual bool FillSP(const QString& text, LookUpMode mode);
    /// `Calculate`: `ZKJE` of every line and the totals of the master.
    virtual void Calculate();
    /// The footer texts of the summed columns, by field.
    virtual QHash<QString, QString> footers() const { return m_footers; }

    // --- the document routines -----------------------------------------------------------------
    virtual bool CheckZB();
    virtual bool CheckMX();
    /// `Save`; `silent` suppresses "保存成功！".
    bool Save(bool silent);
    virtual void tbSaveClick() { Save(false); }
    void tbDeleteClick();
    virtual void btOKClick();
    virtual void btNotOKClick();
    /// The approval frame; true when it committed.
    bool WriteKC(posting::StockDirection direction);
    /// `FormCloseQuery`: false when the clerk keeps the window open.
    bool FormCloseQuery();
    /// The master or lines hold unsaved edits.
    bool hasUnsavedChanges() const;
    /// The hot-key actions that touch the document rather than a control (409, 501, 502, 701, 702,
    /// 801); true when the code was one of them.
    bool runHotKeyAction(int code);
    /// Prepares print and export: the rights, then a silent save. True when the caller may go on.
    bool prepareOutput(const QString& right);

signals:
    void documentLoaded();
    void stateChanged();
    void totalsChanged();
    void balancesChanged();
    void focusRequested(const QString& field);
    /// Mode 2 look-ups that end without a product send the focus back to the product cell.
    void backToProductCell();
    void currentLineChanged(int row);

protected:
    /// The price part of `FillSP` for a filled line (recalculation is off).
    virtual void fillLinePrices(int row, const foundation::DataSet& product) = 0;
    /// After the partner step has set a new partner.
    virtual void afterPartnerStep() {}
    /// The settlement-field rule (`SQL_ZBZHJChange`), run when `ZHJ` or `TJE` changes.
    virtual void settlementRule();
    /// The product query of `FillSP` (without the `SQL_SP` text of the kind's own). Throws DbError.
    virtual void openProductQuery(foundation::DataSet& products, const QString& text, LookUpMode mode);
    /// The price columns the quick product list of `FillSP` shows besides the retail price.
    virtual QString productListPrices() const { return QString(); }
    /// No product found: the receipt offers to add one; other kinds only warn.
    virtual void noProductFound(const QString& text, LookUpMode mode);
    /// Extra master defaults of a new document.
    virtual void newDocumentDefaults() {}
    /// The un-approval guards after `PZH` and `EJS`; false refuses (after the kind's message).
    virtual bool unapproveGuards() { return true; }
    /// Inside the un-approval transaction, right after the claim: the guards as stored now, not as
    /// loaded (by default `PZH` and `EJS` against `XJS`). Throws DbError to refuse.
    virtual void recheckUnapprovalGuards();
    /// Orders stay approved once posted, partly settled or taken up by a later document: warns and
    /// returns false when one of these holds. `referrer` gives the first referring document of the
    /// kind `referrerCaption` (empty: none).
    bool orderMayBeUnapproved(const std::function<QString()>& referrer, const QString& referrerCaption);
    /// The same rules on the order as stored now, inside the un-approval. Throws DbError to refuse.
    void recheckOrderUnapproval(const std::function<QString()>& referrer, const QString& referrerCaption);
    /// The product query of a kind whose lines leave `warehouse`: unless negative stock is allowed,
    /// only products it has available, with that quantity as `SL`. Throws DbError.
    void openAvailableProductQuery(foundation::DataSet& products, const QString& warehouse, const QString& text,
                                   LookUpMode mode);
    /// After a save committed (silent or not), before its message.
    virtual void afterSave() {}
    /// Inside the approval transaction, before the lines are walked (the master is claimed).
    virtual void beginPosting(posting::StockDirection) {}
    /// One line's effects, walked from the last line to the first. Throws DbError.
    virtual void postLine(int row, posting::StockDirection direction) = 0;
    /// The partner effect and other master-side writes, before the master row is written.
    virtual void postDocument(posting::StockDirection direction) = 0;
    /// After the transaction ended (either way): closes source queries and the like.
    virtual void endPosting(bool committed) { (void)committed; }
    /// The stock options read for this approval.
    posting::StockPostingOptions stockOptions() const;

    /// The line's entered price column for purchases (`JJ_GZFS`, default `DJ`).
    QString enteredPriceColumn() const;
    /// `GetPrice`: copies the supplier's last receipt prices of the line's product into the line
    /// (every saved receipt counts); the entered price column's value, 0 when there is none.
    double supplierLastPrice(int row);
    /// With the supplier's last price option: a line the supplier delivered before takes those
    /// prices and is recalculated with the totals; false when there is no such price.
    bool applySupplierLastPrice(int row);
    /// The price a purchase line starts from: the product's tracking price `GZJ`, else its `JJ`.
    static double purchasePrice(const foundation::DataSet& product);
    /// Edits a line with recalculation off.
    void fillProductFields(int row, const foundation::DataSet& product);
    /// Recomputes a line for a changed field on the kind's side, recalculation on for that call.
    void recalcLine(int row, const QString& field);
    /// Moves the focus of the window.
    void requestFocus(const QString& field) { emit focusRequested(field); }
    /// The action word and messages of the frame share this.
    void warn(const QString& text) const;
    void inform(const QString& text) const;
    /// The term in days a partner step sets (`FKQX` 30 on the purchase side).
    virtual int partnerTerm(const foundation::DataSet& partners, int row) const;

    /// The kind's table of a suffix: "_ZB", "_MX", "_JS".
    QString table(const QString& suffix) const;
    /// The type code the document numbers are drawn and committed under.
    QString numberingCode() const { return m_kind.numberingCode.isEmpty() ? m_kind.code : m_kind.numberingCode; }
    static bool isSalePriceField(const QString& field);
    /// Open and not approved.
    bool editable() const;
    /// Field writes that skip fields the set does not have.
    void setMaster(const QString& field, const QVariant& value);
    void setLine(int row, const QString& field, const QVariant& value);
    /// Sets a line value and runs its change handler even when the value stays the same.
    void assignLine(int row, const QString& field, const QVariant& value);
    /// The partner balance move of an approval, written inside its transaction.
    void postPartnerBalance(const QString& field, posting::StockDirection direction, double amount);
    /// A line's stock step by the effects table on the master's warehouse.
    std::optional<QString> postStock(posting::StockEffect effect, posting::StockDirection direction, int row,
                                     bool withUserFields);
    void refreshPartner(const QString& code);
    /// The enabled partners of a partner step: by code or, typed, also by initials, phone or mobile
    /// number containing the text. Throws DbError.
    void openPartnerSearch(foundation::DataSet& found, const QString& text, bool typed);
    /// The product look-up of `FillSP`: the query, the no-match handling and, for several matches,
    /// the quick list with `listPrices`. The chosen row of `products`, or none (after its message,
    /// or when the list was cancelled; then a typed look-up sends the focus back to the product
    /// cell when `backOnCancel`).
    std::optional<int> lookUpProduct(foundation::DataSet& products, const QString& text, LookUpMode mode,
                                     const QString& listPrices, bool backOnCancel);
    /// A changed whole-document discount (`ZDZK`) applied to every line, then `Calculate`.
    virtual void applyWholeDiscountToLines();

    /// Sums the line fields, stores the changed rounded master totals and gives the footer texts.
    QHash<QString, QString> sumOrderTotals(std::span<const OrderTotal> totals);
    /// The prepayment (`YJS`) is carried by the first settlement line.
    void copyPrepaymentToSettlement();
    /// Fills the current line with the first chosen product and a new line with each other one.
    void fillChosenProducts(const QStringList& products);
    /// Asks for a document of `table` of the master's partner; none when cancelled.
    std::optional<QString> chooseSourceDocument(const QString& caption, const QString& table);
    /// Where a copied source line goes: always a new line, or the current line while it is blank.
    enum class CopyTarget { NewLine, BlankCurrentLine };
    /// Copies the lines of document `number` from `lineTable` in their order, recalculation off:
    /// `fields` as they are, then `copyMore` for the rest of each line. A database error is shown
    /// and ends the copy; either way the first line becomes current and the totals are recalculated.
    void copySourceLines(
        const QString& lineTable, const QString& number, CopyTarget target, std::initializer_list<const char*> fields,
        const std::function<void(int row, const foundation::DataSet& source, int sourceRow)>& copyMore = {});
    /// "请先填写[仓库]！" with the focus on the warehouse when the master has none yet.
    bool needsWarehouse();
    /// The approval of the kinds that save before they check the right.
    void saveAndApprove();
    /// The product code of the current line; empty when closed or off the lines.
    QString currentProduct() const;
    /// The partner step of the kinds without balances or terms: by code or, typed, also by
    /// initials among all partners; the partner's contact becomes the handler. A typed miss clears
    /// the partner with a warning; an untyped miss does the same when `warnUntypedMiss`, else
    /// leaves the master as it is.
    void plainPartnerStep(const QString& text, bool typed, bool warnUntypedMiss);
    /// After an import added lines past `linesBefore` (none added, a negative count or a closed
    /// document: nothing but recalculation on): each line with a product gets the product's names
    /// where empty and its quantity split into boxes, then `completeLine` with the product row;
    /// the totals follow. Recalculation is on afterwards.
    void
    completeImportedLines(int linesBefore,
                          const std::function<void(int row, const foundation::DataSet& product)>& completeLine = {});
    /// The line check of `CheckMX`: lines without `keyField` go, the first line `incomplete` holds
    /// stops it with "当前行的[`missingLabel`]还没有填写呢！", the rest are numbered and the first one's
    /// `summaryField` gives the default summary; no line left warns `noLinesText`.
    bool checkLines(const QString& keyField, const QString& summaryField,
                    const std::function<bool(int row)>& incomplete, const QString& missingLabel,
                    const QString& noLinesText);

    /// The out-of-range notices collected during the approval, shown after it ended.
    QStringList m_postingNotices;

private:
    void closeDocument();
    void loadDocument();
    void openQueries(const QString& number);
    void startNewDocument();
    void onMasterChanged(int row, int field);
    void onLineChanged(int row, int field);
    void claimDocument(posting::StockDirection direction);
    /// The stored master as the un-approval finds it: not deleted, not booked, and the two
    /// settlement fields of `settledPair` ("EJS,XJS") still equal. Throws DbError to refuse.
    void recheckStoredSettlement(const QString& settledPair);

    DocumentKind m_kind;
    foundation::DataSet m_master;
    foundation::DataSet m_lines;
    foundation::DataSet m_settlement;
    foundation::DataSet m_partner;
    foundation::DataSet m_warehouses;
    foundation::DataSet m_employees;
    foundation::DataSet m_methods;
    foundation::DataSet m_hotKeys;
    std::unique_ptr<foundation::NumericInputHooks> m_lineHooks;
    std::unique_ptr<foundation::Catalogue> m_catalogue;
    QHash<QString, foundation::NumericField> m_lineFields; // by upper-case name
    QString m_numberText;
    bool m_toLoad = false;
    QString m_number;
    bool m_new = false;
    bool m_recalc = true;
    bool m_loading = false;
    double m_wholeDiscount = 100;
    bool m_salePriceEdited = false;
    bool m_masterEdited = false; ///< a master edit other than the settlement method
    int m_currentLine = 0;
    QDate m_date;
    QHash<QString, QString> m_footers;
};

} // namespace documents
