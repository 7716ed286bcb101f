#pragma once
// The headless side of every document window: one document's master row, its lines and settlement
// line, loaded by number and written back in one transaction, with the shared rules of the document
// window — the number box, the partner step, the master fields, the checks, save, delete, the
// approval frame, neighbours, print and export preparation and the unsaved-changes question. What
// product lines add (look-up, line arithmetic, totals, stock) is the layer above, ProductDocumentModel
// in product_document.h; a document kind without product lines derives from this class alone. The
// thin window binds widgets to the model and routes its handlers here.

#include "foundation/db/data_set.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/line_arithmetic.h"
#include "foundation/rules/numbering.h"
#include "foundation/rules/numeric_input.h"
#include "posting/row_locks.h"
#include "posting/stock_posting.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace foundation {
class Catalogue;
class Database;
struct OperatorContext;
struct ResolvedFormat;
} // namespace foundation

namespace documents {

/// What tells one document kind from another where the pattern itself differs.
struct DocumentKind
{
    QString code;              ///< type code and table prefix: "RKD"
    QString caption;           ///< "采购入库单"
    QString partnerLabel;      ///< "供货商"
    QString partnerPicker;     ///< partner picker kind: "GHS" or "KH"
    bool hasPartner = true;    ///< `DWBM` on the master: the partner step and its check
    bool supplierSide = true;  ///< default partner `DEFAULT_GHS` (else `DEFAULT_KH`)
    bool hasWarehouse = true;  ///< `CKBM` on the master
    bool hasSettlement = true; ///< `_JS` settlement line and the settlement method
    /// With `hasSettlement`: the purchase and sales settlement fields `ZHJ`, `TJE`, `YJS`, `XJS`, `EJS`,
    /// `WJS` with their rule, the paid-now check and the un-approval guard on `EJS`, and in the window
    /// the term, the partner's balances and the settlement boxes. A settlement document (receipt,
    /// payment) clears it: it keeps amounts of its own and lays out its own boxes.
    bool settlesOnDocument = true;
    QString settledField = QStringLiteral("XJS");      ///< the amount the settlement line's `JSJE` follows
    bool hasLines = true;                              ///< `_MX` table; without it the document is its master row
    QString termField = QStringLiteral("FKQX");        ///< payment (or receivable) term in days
    QString dueField = QStringLiteral("FKQZ");         ///< its due date
    QString dueLabel = QStringLiteral("应付");         ///< the label of `YJS` in the paid-now refusal
    QString paidNowLabel = QStringLiteral("本次现付"); ///< the label of `XJS`
    bool createsDefaultPartner = true;                 ///< a set without suppliers gets "我的供货商"
    bool startsWithDefaultPartner = true;              ///< a new document starts with the default partner
    QString lineKey = QStringLiteral("XH");            ///< the lines' key besides `ID` ("POS,XH"), and their order
    QString costColumns;                               ///< the grid's extra cost columns, bracketed
    QString numberingCode;                             ///< the serial's type code when not `code`
    QString documentWord = QStringLiteral("该单");     ///< how the delete question and refusal name it
    /// The code of the window's hot keys, print format and default summary when not `code` (the
    /// counter sale "XSD_POS" writes the tables of "XSD").
    QString windowCode;
    /// The word of the approval's messages and stock refusals; empty: "审核通过" / "取消审核".
    QString approvalWord;
    /// The approval says "…成功！" when it committed.
    bool reportsApproval = true;

    // Read by the product-line layer (ProductDocumentModel) only.
    QString quantityLabel = QStringLiteral("数量"); ///< the field named by the missing-quantity message
    bool positiveQuantityOnly = false;              ///< a line passes only with `SL` above 0
    bool lineArithmetic = true;                     ///< line edits run the purchase or sales line arithmetic
    foundation::LineSide side = foundation::LineSide::Purchase;
};

/// The master and line fields a window focuses after a refusal: names of the bound fields, or one of
/// these for the controls that bind none.
inline const QString kFocusNumber = QStringLiteral("@number");
inline const QString kFocusGrid = QStringLiteral("@grid");

/// The document pattern's model: a kind derives from it (or from the product-line layer above it),
/// fills in its posting (`postLine`, `postDocument`) and overrides the hooks where it departs from
/// the pattern.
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
    /// `FormCreate` as the window runs it: a database error is shown; false then.
    bool create();
    /// The account set's user-defined line fields, for the grid's extra columns; a database error is
    /// shown, and there are none then.
    QList<foundation::CustomField> customLineFields() const;
    /// The caption the schema catalogue gives a column of the lines; empty when it gives none.
    QString catalogueLineCaption(const QString& field) const;

    // --- the document ------------------------------------------------------------------------
    foundation::DataSet& master() { return m_master; }
    const foundation::DataSet& master() const { return m_master; }
    foundation::DataSet& lines() { return m_lines; }
    const foundation::DataSet& lines() const { return m_lines; }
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

    /// The recalculation switch: off, the change handlers of the lines and the settlement line keep
    /// quiet while a routine fills several fields at once.
    bool recalculating() const { return m_recalc; }
    void setRecalculating(bool on) { m_recalc = on; }

    // --- the number box ------------------------------------------------------------------------
    QString numberText() const { return m_numberText; }
    /// The number box's text changed (`Edit_IDChange`): the document closes and the box is marked to
    /// be loaded.
    void numberTextChanged(const QString& text);
    /// The number box was left (`Edit_IDExit`): loads the document of the box (or starts a new one)
    /// when the box was changed.
    void leaveNumberBox();
    /// "新增" (`tbADDClick`): the next number of the kind, loaded as a new document.
    void newDocument();
    /// Hot keys 701 and 702.
    void GoNeighbour(foundation::NeighbourDirection direction);

    // --- master fields -------------------------------------------------------------------------
    /// The partner step for a typed text (`SQL_ZBDWBMSetText`) or, with `typed` false, the
    /// programmatic one of a new document. Nothing on an approved document.
    virtual void PartnerStep(const QString& text, bool typed);
    /// The partner button (`btTSClick`): the partner picker, then the partner step with the chosen code.
    virtual void choosePartner();
    /// `GetJE`: the partner's `YUFYE`, `YINFYE`, `YINSYE` and `YUSYE`, each empty when zero.
    struct Balances
    {
        QString advanceReceived;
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
    /// Any other master field, with its change handler (`ZHJ`, `TJE`, `XJS`).
    void setMasterValue(const QString& field, const QVariant& value);
    /// Text typed into a master box: the numeric check with the box's label, then the value.
    virtual bool setMasterText(const QString& field, const QString& text);

    // --- lines -------------------------------------------------------------------------------
    /// Text typed into a line cell: numbers get their checks, the rest is taken as typed.
    virtual void setLineText(int row, const QString& field, const QString& text);
    /// A line value set directly, with its change handler.
    void setLineValue(int row, const QString& field, const QVariant& value);
    /// Appends a line (refused on an approved document); its row, or -1.
    virtual int appendLine();
    /// Deletes a line (refused on an approved document); `Calculate` follows.
    virtual bool deleteLine(int row);
    /// `Calculate`: the totals of the lines; nothing here, the product-line layer sums its lines.
    virtual void Calculate() {}
    /// The footer texts of the summed columns, by field.
    virtual QHash<QString, QString> footers() const { return {}; }

    // --- the document routines -----------------------------------------------------------------
    virtual bool CheckZB();
    /// The line check before a save; a kind with lines checks them here (see `checkLines`).
    virtual bool CheckMX() { return true; }
    /// `Save`; `silent` suppresses "保存成功！".
    bool Save(bool silent);
    /// "保存" (`tbSaveClick`): `Save` with its message.
    virtual void saveDocument() { Save(false); }
    /// "删除" (`tbDeleteClick`): asks, then deletes an unapproved document in one transaction.
    void deleteDocument();
    /// "审核通过" (`btOKClick`): the right, then the approval frame.
    virtual void approve();
    /// "取消审核" (`btNotOKClick`): the right and the un-approval guards, then the approval frame.
    virtual void unapprove();
    /// The approval frame; true when it committed. The walk posts the document as stored once the
    /// frame has claimed it, not the rows this model holds; a document changed since it was loaded
    /// is refused and reloaded.
    bool WriteKC(posting::StockDirection direction);
    /// The window is closing (`FormCloseQuery`): false when the clerk keeps it open.
    bool mayClose();
    /// The master or lines hold unsaved edits.
    bool hasUnsavedChanges() const;
    /// The hot-key actions that touch the document rather than a control (501, 502, 701, 702, 801);
    /// true when the code was one of them.
    virtual bool runHotKeyAction(int code);
    /// Prepares print and export: the rights, then a silent save. True when the caller may go on.
    bool prepareOutput(const QString& right);
    /// Prepares printing: `prepareOutput` with the print right, then the kind's print format; none
    /// when the caller is not to print (a failure is shown).
    std::optional<foundation::ResolvedFormat> preparePrint();

signals:
    void documentLoaded();
    void stateChanged();
    void totalsChanged();
    void balancesChanged();
    void focusRequested(const QString& field);
    void currentLineChanged(int row);

protected:
    /// After the partner step has set a new partner; a DbError is shown by the step.
    virtual void afterPartnerStep() {}
    /// The settlement-field rule (`SQL_ZBZHJChange`), run when `ZHJ` or `TJE` changes.
    virtual void settlementRule();
    /// Extra master defaults of a new document.
    virtual void newDocumentDefaults() {}
    /// The un-approval guards after `PZH` and `EJS`; false refuses (after the kind's message), and
    /// so does a DbError, whose message `unapprove` shows.
    virtual bool unapproveGuards() { return true; }
    /// Inside the un-approval transaction, right after the claim: the guards as stored now, not as
    /// loaded (by default `PZH` and `EJS` against `XJS`). Throws DbError to refuse.
    virtual void recheckUnapprovalGuards();
    /// The stored master as the un-approval finds it: not deleted, not booked, and the two
    /// settlement fields of `settledPair` ("EJS,XJS") still equal. Throws DbError to refuse.
    void recheckStoredSettlement(const QString& settledPair);
    /// After a save committed (silent or not), before its message.
    virtual void afterSave() {}
    /// The stock rows the approval will post, locked in one order right after the claim so that
    /// approvals sharing rows wait for each other; none here, the product-line layer gives its lines'.
    virtual posting::StockRowKeys stockRowsToLock() const { return {}; }
    /// The partner rows the approval will post, locked after the stock rows: the master's partner.
    virtual QSet<QString> partnersToLock() const;
    /// Inside the approval transaction, before the lines are walked (the master is claimed and the
    /// rows of `stockRowsToLock` and `partnersToLock` are locked).
    virtual void beginPosting(posting::StockDirection) {}
    /// One line's effects, walked from the last line to the first. Throws DbError.
    virtual void postLine(int row, posting::StockDirection direction) = 0;
    /// The partner effect and other master-side writes, before the master row is written.
    virtual void postDocument(posting::StockDirection direction) = 0;
    /// The line columns the walk reads (`postLine`, `stockRowsToLock`, `postDocument` and the rest).
    /// Given, the approval frame compares only these of the stored lines with the held ones and
    /// reads the lines whole again only when they differ; none (the default), it always reads them.
    virtual QStringList postedLineColumns() const { return {}; }
    /// After the transaction ended (either way): closes source queries and the like.
    virtual void endPosting(bool committed) { (void)committed; }

    // Where a layer above the base keeps state of the open document: these keep it in step.
    /// A document was opened: loaded from the database, or started new (then while the defaults of
    /// its master are being written, before `newDocumentDefaults`).
    virtual void documentOpened() {}
    /// The document was closed.
    virtual void documentClosed() {}
    /// A master field was edited (not while loading), after the base's own change handling.
    virtual void afterMasterChange(const QString& field) { (void)field; }
    /// The tag of a numeric line field's check: 2 or more keeps a check of the layer's own, which
    /// the line hooks then leave alone.
    virtual int lineFieldTag(const QString& field) const
    {
        (void)field;
        return 0;
    }
    /// The numeric line field of the catalogue by upper-case name; null when there is none.
    const foundation::NumericField* lineField(const QString& name) const;
    /// The document is being filled from the database: change handlers keep quiet.
    bool loading() const { return m_loading; }
    /// `Save` runs silently (before an approval, printing or export), so the checks may drop what
    /// only a plain save keeps.
    bool savingSilently() const { return m_silentSave; }
    /// The recalculation switch itself, for the line arithmetic that clears it while it writes.
    bool& recalculationGuard() { return m_recalc; }

    /// Moves the focus of the window.
    void requestFocus(const QString& field) { emit focusRequested(field); }
    /// A check's refusal: shows `text`, moves the focus to `field` and gives false.
    bool refuseAt(const QString& text, const QString& field)
    {
        warn(text);
        requestFocus(field);
        return false;
    }
    /// The action word and messages of the frame share this.
    void warn(const QString& text) const;
    void inform(const QString& text) const;
    /// The row of `found` a partner step takes: the only one; of several the one chosen from the list
    /// (the first when the list is cancelled, and a typed step then sends the focus back to the
    /// partner box); none (-1) after "无符合条件的<partner>！" when nothing was found.
    int chooseFoundPartner(foundation::DataSet& found, bool typed);
    /// Puts the partner of `row` of `found` into the master (none: cleared), its contact (else the
    /// operator) as the handler; gives its code.
    QString takePartner(const foundation::DataSet& found, int row);
    /// The term in days a partner step sets (`FKQX` 30 on the purchase side).
    virtual int partnerTerm(const foundation::DataSet& partners, int row) const;

    /// The kind's table of a suffix: "_ZB", "_MX", "_JS".
    QString table(const QString& suffix) const;
    /// The type code the document numbers are drawn and committed under.
    QString numberingCode() const { return m_kind.numberingCode.isEmpty() ? m_kind.code : m_kind.numberingCode; }
    /// The code of the window's hot keys, print format and summary.
    QString windowCode() const { return m_kind.windowCode.isEmpty() ? m_kind.code : m_kind.windowCode; }
    /// Open and not approved.
    bool editable() const;
    /// Field writes that skip fields the set does not have.
    void setMaster(const QString& field, const QVariant& value);
    void setLine(int row, const QString& field, const QVariant& value);
    /// The partner balance move of an approval, written inside its transaction.
    void postPartnerBalance(const QString& field, posting::StockDirection direction, double amount);
    void refreshPartner(const QString& code);
    /// The enabled partners of a partner step: by code or, typed, also by initials, phone or mobile
    /// number containing the text. Throws DbError.
    void openPartnerSearch(foundation::DataSet& found, const QString& text, bool typed);
    /// Asks for a document of `table` of the master's partner; none when cancelled.
    std::optional<QString> chooseSourceDocument(const QString& caption, const QString& table);
    /// "请先填写[仓库]！" with the focus on the warehouse when the master has none yet.
    bool needsWarehouse();
    /// The silent save of an approval whose kind checks more before the frame: `WriteKC` then saves
    /// again only when something changed since. False when the save failed.
    bool saveForApproval();
    /// The approval of the kinds that save before they check the right.
    void saveAndApprove();
    /// The partner step of the kinds without balances or terms: by code or, typed, also by
    /// initials among all partners; the partner's contact becomes the handler. A typed miss clears
    /// the partner with a warning; an untyped miss does the same when `warnUntypedMiss`, else
    /// leaves the master as it is.
    void plainPartnerStep(const QString& text, bool typed, bool warnUntypedMiss);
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
    /// Reads the master, the lines (unless `withLines` is false) and the settlement line as stored.
    void openQueries(const QString& number, bool withLines = true);
    /// Inside the approval frame, after a claim by the change stamp: the stored lines are the held
    /// ones, row for row, in every column of `postedLineColumns`. Throws DbError.
    bool storedLinesAsHeld();
    /// Whether the master table holds a document of the current number (false when it cannot be read).
    bool numberTaken();
    QString numberTakenMessage() const;
    void startNewDocument();
    /// The state of a document just read from the database (not new, its date, the layers' state,
    /// partner and totals).
    void showStoredDocument();
    /// Reads the document again as stored, keeping the current line where it can; a document deleted
    /// meanwhile empties the number box, as after a delete.
    void reloadStoredDocument();
    void onMasterChanged(int row, int field);
    /// Inside a write's transaction: the stored master must still be the one this model loaded (its
    /// change stamp `VER`), and for the approval frame still carry the flag `SH` as `flagBefore`. The
    /// master row is claimed (stamped and locked) for the rest of the transaction. Throws DbError.
    void claimStoredDocument(const QString& flagBefore);
    void claimDocument(posting::StockDirection direction);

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
    bool m_silentSave = false;
    bool m_savedForApproval = false; ///< `saveForApproval` saved; the frame's own save is spared
    bool m_masterEdited = false;     ///< a master edit other than the settlement method
    int m_currentLine = 0;
    QDate m_date;
};

} // namespace documents
