/*
 * Carries a document, held as a master row, lines and settlement rows, through loading, editing,
 * checking, saving, deletion, approval and withdrawal. numberTextChanged empties the model, and
 * leaveNumberBox then loads the stored document or starts a new one. Changes of the master pass
 * through onMasterChanged, which derives the settlement figures unless m_loading says that the
 * model is filling itself. Save checks and writes the sets in one transaction; WriteKC saves
 * before an approval, claims the stored row and calls the posting steps. The claims compare the
 * VER stamp or the SH flag, so that work done in another window is not overwritten.
 */
#include "documents/document_model.h"

#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/display/hot_keys.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/print/print_formats.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "posting/partner_posting.h"

#include <QScopedValueRollback>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <utility>

using foundation::DataSet;
using foundation::DbError;
using foundation::MessageIcon;
using foundation::Params;
using foundation::prompter;
using posting::StockDirection;

namespace documents {

namespace {

const QString kNotice = QStringLiteral("提示：");

/// The change stamp of a document master: every save, approval and un-approval counts it up, so a
/// window can tell whether the stored document is still the one it loaded.
const QString kStamp = QStringLiteral("VER");
const QString kChangedElsewhere = QStringLiteral("该单已被其他操作员修改，请重新打开！");

/// A write refused because the stored document is no longer the one the model holds; the model
/// then shows the stored one.
class StaleDocument : public DbError
{
public:
    using DbError::DbError;
};

// The tolerance absorbs the error of binary fractions, so 0.1 + 0.2 counts as 0.3. NULL equals no
// number, not even 0.
bool same(const QVariant& a, double b)
{
    return !a.isNull() && std::abs(a.toDouble() - b) < 1e-9;
}

// The type decides, not the content: the text "12" is not a number here.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

/// Whether a value held in memory is the one stored: numbers by value (a server may give them as
/// text), the rest as text; NULL matches only NULL.
bool sameAsStored(const QVariant& held, const QVariant& stored)
{
    if (held.isNull() || stored.isNull())
        return held.isNull() == stored.isNull();
    // One number is enough to compare by value: 5.0 held and "5.00" stored are the same. Text that
    // cannot be converted, such as "abc", never equals a number.
    if (isNumber(held) || isNumber(stored)) {
        bool heldNumber = false;
        bool storedNumber = false;
        const double a = held.toDouble(&heldNumber);
        const double b = stored.toDouble(&storedNumber);
        return heldNumber && storedNumber && a == b;
    }
    return held.toString() == stored.toString();
}

} // namespace

DocumentModel::DocumentModel(DocumentKind kind, QObject* parent)
    : QObject(parent), m_kind(std::move(kind)), m_lineHooks(std::make_unique<foundation::NumericInputHooks>(m_lines))
{
    // The connection lasts as long as the model, so changes the model makes itself arrive there
    // too; m_loading is what makes the handler stand aside.
    connect(&m_master, &DataSet::valueChanged, this, &DocumentModel::onMasterChanged);
}

DocumentModel::~DocumentModel() = default;

// The connection is asked for at each call and not kept, so the model works on the account set the
// data module gives at that moment.
foundation::Database& DocumentModel::db() const
{
    return foundation::dm().accountSet();
}

foundation::OperatorContext& DocumentModel::context() const
{
    return foundation::dm().context();
}

// Errors leave as DbError; create turns them into a warning and a false result.
void DocumentModel::FormCreate()
{
    foundation::OpenHotKeys(windowCode(), m_hotKeys);
    foundation::LoadWarehouseList(m_warehouses, QString());
    foundation::OpenEmployeeList(m_employees);
    m_methods.open(db(), QStringLiteral("select * from BM_JSFS where QY_FLAG='T' and LX in (0,1,9) order by BM") +
                             db().dialect().textOrder());

    // The catalogue gives the widths checked and the decimals rounded to before writing, and the
    // labels of the typed-number messages.
    m_catalogue = std::make_unique<foundation::Catalogue>(
        foundation::Catalogue::fromDatabase(db(), QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX")));
    // The sets receive a bare pointer, so m_catalogue has to stay alive while they use it.
    m_master.setCatalogue(m_catalogue.get());
    m_lines.setCatalogue(m_catalogue.get());
    m_settlement.setCatalogue(m_catalogue.get());

    QList<foundation::NumericField> decimalFields;
    if (const foundation::CatalogueTable* lineTable = m_catalogue->table(table(QStringLiteral("_MX")))) {
        for (const foundation::CatalogueColumn& column : lineTable->columns) {
            // Other column types get no entry in m_lineFields, so lineField returns null for them.
            if (column.type.compare(u"numeric", Qt::CaseInsensitive) != 0)
                continue;
            foundation::NumericField field;
            field.name = column.name;
            field.decimals = column.decimals;
            field.label = column.comment;
            field.tag = lineFieldTag(column.name);
            decimalFields << field;
            m_lineFields.insert(column.name.toUpper(), field);
        }
    }
    // Attached by the catalogue's columns: the lines are not open yet, so the set has no fields to ask.
    const foundation::NumericTextHandler check = [](DataSet& set, int row, const foundation::NumericField& field,
                                                    const QString& text) {
        foundation::CheckNumericText(set, row, field, text);
    };
    // Numeric fields with a tag of 2 or more stay known to lineField but get no check of typed
    // text.
    for (const foundation::NumericField& field : std::as_const(decimalFields))
        if (field.tag < 2)
            m_lineHooks->attach(field, check);
}

bool DocumentModel::create()
{
    try {
        FormCreate();
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    return true;
}

// A failed read is reported to the user and then treated as having no custom fields.
QList<foundation::CustomField> DocumentModel::customLineFields() const
{
    return foundation::reportFailure(kNotice, [] { return foundation::readCustomFields(); })
        .valueOr(QList<foundation::CustomField>());
}

QString DocumentModel::catalogueLineCaption(const QString& field) const
{
    // m_catalogue is null until FormCreate has built it, and the table or the column may be
    // absent; each of these gives an empty caption.
    const foundation::CatalogueTable* lines = m_catalogue ? m_catalogue->table(table(QStringLiteral("_MX"))) : nullptr;
    const foundation::CatalogueColumn* column = lines ? lines->column(field) : nullptr;
    return column ? column->comment : QString();
}

// The keys are stored in upper case and the name is looked up as given, so it has to come in upper
// case. The pointer leads into m_lineFields and holds while that hash is unchanged.
const foundation::NumericField* DocumentModel::lineField(const QString& name) const
{
    const auto it = m_lineFields.constFind(name);
    return it == m_lineFields.constEnd() ? nullptr : &*it;
}

// Kind code and suffix make the table name: code XX gives XX_ZB for the master, XX_MX for the
// lines and XX_JS for the settlement.
QString DocumentModel::table(const QString& suffix) const
{
    return m_kind.code + suffix;
}

// A closed document is not approved, but it is not editable either; callers that need an open one
// test isOpen as well.
bool DocumentModel::isApproved() const
{
    return isOpen() && masterText(QStringLiteral("SH")) == u"T";
}

// A closed document and a field the master lacks both read as empty, so callers can ask for fields
// that some kinds do not have.
QString DocumentModel::masterText(const QString& field) const
{
    return isOpen() && m_master.hasField(field) ? m_master.value(0, field).toString() : QString();
}

double DocumentModel::masterNumber(const QString& field) const
{
    return isOpen() && m_master.hasField(field) ? m_master.value(0, field).toDouble() : 0.0;
}

// A missing row, a missing field and NULL all read as 0 and cannot be told apart by the result.
double DocumentModel::lineNumber(int row, const QString& field) const
{
    // Read for every figure of every line of a walk: the field is looked up once.
    const int index = row >= 0 && row < m_lines.rowCount() ? m_lines.fieldIndex(field) : -1;
    return index >= 0 ? m_lines.value(row, index).toDouble() : 0.0;
}

// Approval is not tested here, because WriteKC itself has to set the flag on a document being
// approved or withdrawn. Entry points for typed input test editable() first.
void DocumentModel::setMaster(const QString& field, const QVariant& value)
{
    if (isOpen() && m_master.hasField(field))
        m_master.setValue(0, field, value);
}

// A row out of range or a field the set lacks is passed over without a message. As in setMaster,
// the approval is for the caller to test.
void DocumentModel::setLine(int row, const QString& field, const QVariant& value)
{
    if (row >= 0 && row < m_lines.rowCount() && m_lines.hasField(field))
        m_lines.setValue(row, field, value);
}

void DocumentModel::setCurrentLine(int row)
{
    // No signal for an unchanged row: a grid that reports its row and is set from the signal would
    // otherwise answer itself.
    if (row == m_currentLine)
        return;
    m_currentLine = row;
    emit currentLineChanged(row);
}

void DocumentModel::warn(const QString& text) const
{
    prompter().message(kNotice, text, MessageIcon::Warning);
}

void DocumentModel::inform(const QString& text) const
{
    prompter().message(kNotice, text, MessageIcon::Information);
}

// ------------------------------------------------------------------------------------------------
// The number box

void DocumentModel::closeDocument()
{
    // Without the flag, changes reported while the sets are emptied could count as edits. No
    // signal of the model is emitted here; the callers announce the empty document when their own
    // state is settled.
    m_loading = true;
    m_master.clear();
    m_lines.clear();
    m_settlement.clear();
    m_partner.clear();
    m_loading = false;
    m_new = false;
    m_masterEdited = false;
    m_savedForApproval = false;
    m_currentLine = 0;
    documentClosed();
}

// Changing the number empties the model at once, so the old document is not left under a new
// number. Loading waits for leaveNumberBox.
void DocumentModel::numberTextChanged(const QString& text)
{
    m_numberText = text;
    closeDocument();
    m_toLoad = true;
    emit documentLoaded();
    emit balancesChanged();
}

void DocumentModel::leaveNumberBox()
{
    // Leaving the box again without a new number does nothing, so the document and its edits stay
    // as they are.
    if (!m_toLoad)
        return;
    m_toLoad = false;
    // A number with a control character could be stored but never typed or printed again.
    if (foundation::HasControlCharacters(m_numberText)) {
        warn(QStringLiteral("单号中含有控制字符，不能使用！"));
        m_number.clear();
        emit documentLoaded();
        return;
    }
    m_number = m_numberText;
    // With an empty number or without the right to see this kind the model stays empty and no
    // query is run.
    if (m_number.isEmpty() || foundation::LacksDocumentRight(m_kind.code, QStringLiteral("See")))
        return;
    try {
        loadDocument();
    } catch (const DbError& e) {
        // A failure may come halfway through loading; closing drops the parts already read and
        // resets m_loading.
        closeDocument();
        warn(e.message());
        emit documentLoaded();
    }
}

// With withLines false the lines already in memory stay, while master and settlement are read
// again; claimDocument uses this.
void DocumentModel::openQueries(const QString& number, bool withLines)
{
    // An error in a query below leaves this flag set. The handlers of the callers clear it,
    // through closeDocument or in WriteKC.
    m_loading = true;
    const Params id = {{"ID", number}};
    m_master.setUpdateTable(table(QStringLiteral("_ZB")), {QStringLiteral("ID")});
    m_master.open(
        db(), QStringLiteral("select * from ") + table(QStringLiteral("_ZB")) + QStringLiteral(" where ID=:ID"), id);
    if (m_kind.hasLines && withLines) {
        // The key columns identify a row when changes are written back. A lineKey of "A,B" makes
        // the key ID, A, B.
        m_lines.setUpdateTable(table(QStringLiteral("_MX")),
                               QStringList{QStringLiteral("ID")} + m_kind.lineKey.split(u','));
        m_lines.open(db(),
                     QStringLiteral("select * from ") + table(QStringLiteral("_MX")) +
                         QStringLiteral(" where ID=:ID order by ") + m_kind.lineKey,
                     id);
    }
    if (m_kind.hasSettlement) {
        m_settlement.setUpdateTable(table(QStringLiteral("_JS")), {QStringLiteral("ID"), QStringLiteral("XH")});
        m_settlement.open(db(),
                          QStringLiteral("select * from ") + table(QStringLiteral("_JS")) +
                              QStringLiteral(" where ID=:ID order by XH"),
                          id);
    }
    m_loading = false;
}

void DocumentModel::loadDocument()
{
    // The master alone first: the maker decides whether the operator may see the rest.
    m_loading = true;
    m_master.setUpdateTable(table(QStringLiteral("_ZB")), {QStringLiteral("ID")});
    m_master.open(db(),
                  QStringLiteral("select * from ") + table(QStringLiteral("_ZB")) + QStringLiteral(" where ID=:ID"),
                  {{"ID", m_number}});
    m_loading = false;
    if (isOpen()) {
        // A number typed or opened from elsewhere reaches documents the lists keep out of sight.
        if ((masterText(QStringLiteral("ZDR")) != context().operatorName &&
             foundation::LacksOtherRight(this, QStringLiteral("SEE_ALL_DJ"))) ||
            foundation::OutsideWarehouseScope(this, m_kind.code, m_number)) {
            numberTextChanged(QString());
            // numberTextChanged has just asked for a load. The box is empty now, so the request is
            // taken back.
            m_toLoad = false;
            return;
        }
    } else if (foundation::LacksDocumentRight(m_kind.code, QStringLiteral("Add"))) {
        // A number without a stored document would start a new one, which needs the Add right.
        // Stored documents do not come through this branch.
        numberTextChanged(QString());
        m_toLoad = false;
        return;
    }
    const bool found = isOpen();
    // The master is read once more here, together with the lines and the settlement, now that the
    // operator may see them.
    openQueries(m_number);
    m_currentLine = 0;
    if (!found)
        startNewDocument();
    else
        showStoredDocument();
    emit documentLoaded();
    emit stateChanged();
    emit balancesChanged();
}

void DocumentModel::showStoredDocument()
{
    m_new = false;
    // m_date is the working copy of the document date; CheckZB compares it with RQ when saving.
    m_date = foundation::toDateTime(m_master.value(0, QStringLiteral("RQ"))).date();
    documentOpened();
    refreshPartner(masterText(QStringLiteral("DWBM")));
    if (m_lines.rowCount() > 0)
        Calculate();
    // Calculate and the steps before it may write master fields and so mark the document as
    // edited. Clearing the mark last means that opening alone raises no question on closing.
    m_masterEdited = false;
}

// Used after a refused save or a failed posting: what is in memory gives way to what is stored.
void DocumentModel::reloadStoredDocument()
{
    const int line = m_currentLine;
    try {
        openQueries(m_number);
        if (!isOpen()) {
            // Deleted by another clerk: the box empties as after a delete.
            numberTextChanged(QString());
            m_toLoad = false;
            return;
        }
        showStoredDocument();
        // The cursor stays near its line: index 7 with three lines left becomes 2, and with no
        // lines it becomes 0.
        m_currentLine = std::clamp(line, 0, std::max(0, m_lines.rowCount() - 1));
    } catch (const DbError&) {
        // No message here, because both callers show their own warning after this method returns.
        closeDocument();
    }
    emit documentLoaded();
    emit stateChanged();
    emit balancesChanged();
}

void DocumentModel::startNewDocument()
{
    // Save uses this mark to skip the claim, as there is no stored row yet, and to commit the
    // number afterwards.
    m_new = true;
    m_loading = true;
    m_master.append();
    setMaster(QStringLiteral("ID"), m_number);
    setMaster(QStringLiteral("ZDR"), context().operatorName);
    documentOpened();
    setMaster(QStringLiteral("ZY"), QString());
    setMaster(QStringLiteral("BZ"), QString());
    setMaster(QStringLiteral("SH"), QStringLiteral("F"));
    m_date = context().workingDateOrToday();
    setMaster(QStringLiteral("RQ"), QDateTime(m_date, QTime(0, 0)));
    newDocumentDefaults();
    // The settings that follow are meant to pass through onMasterChanged, so that the steps which
    // depend on them run as for the clerk's own changes.
    m_loading = false;
    if (m_kind.hasWarehouse)
        setWarehouse(context().defaultWarehouse);
    if (m_kind.hasSettlement)
        setSettlementMethod(context().defaultSettlement);
    if (m_kind.hasPartner) {
        // The default is taken as an exact code, not as a piece of text to search for.
        if (m_kind.startsWithDefaultPartner)
            PartnerStep(m_kind.supplierSide ? context().defaultSupplier : context().defaultCustomer, false);
    } else {
        // Without a partner whose contact would be the handler, the operator is.
        setHandler(context().operatorCode);
    }
    if (m_kind.hasLines)
        appendLine();
    setCurrentLine(0);
    emit focusRequested(kFocusGrid);
}

// The proposed number takes the same path as a typed one, so the checks of leaveNumberBox and the
// rights apply. If a document with that number is already stored, it is opened.
void DocumentModel::newDocument()
{
    QString number;
    try {
        number = foundation::GetNextDocumentNo(numberingCode());
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    if (number.isEmpty())
        return;
    numberTextChanged(number);
    leaveNumberBox();
}

void DocumentModel::GoNeighbour(foundation::NeighbourDirection direction)
{
    QString result;
    try {
        // The neighbours are those of the operator's warehouses; a number made up past the last one
        // may still be stored for another warehouse, and is stepped over like the others.
        result = foundation::NeighbourDocumentId(m_kind.code, m_numberText, direction);
        QString from = m_numberText;
        // The walk ends at a document within the operator's warehouses, at a number that has no
        // further neighbour and returns itself, or after 10000 steps.
        for (int step = 0;
             step < 10000 && result != from && foundation::OutsideWarehouseScope(nullptr, m_kind.code, result);
             ++step) {
            from = result;
            result = foundation::NeighbourDocumentId(m_kind.code, from, direction);
        }
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    // The document already open is not loaded again, which keeps its unsaved edits. The same
    // number with nothing open is loaded.
    if (result.isEmpty() || (result == m_number && isOpen()))
        return;
    numberTextChanged(result);
    leaveNumberBox();
}

// ------------------------------------------------------------------------------------------------
// Master fields

void DocumentModel::refreshPartner(const QString& code)
{
    // A code that finds no row leaves m_partner empty, and GetJE then returns blank balances.
    m_partner.open(db(), QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", code}});
}

void DocumentModel::openPartnerSearch(DataSet& found, const QString& text, bool typed)
{
    const foundation::Dialect& d = db().dialect();
    // The parenthesis closes after the alternatives, so that the QY_FLAG condition applies to each
    // of them and not to the last one alone.
    QString sql = QStringLiteral("select * from BM_WLDW where (BM=:bm");
    Params params = {{"bm", text}};
    // Typed text is also searched as a part of three more columns: "13" becomes the pattern
    // "%13%". An untyped code has to match BM exactly.
    if (typed) {
        sql += QStringLiteral(" or ") + d.like(QStringLiteral("JP"), QStringLiteral(":p1")) + QStringLiteral(" or ") +
               d.like(QStringLiteral("DH"), QStringLiteral(":p2")) + QStringLiteral(" or ") +
               d.like(QStringLiteral("SJ"), QStringLiteral(":p3"));
        const QString pattern = QStringLiteral("%") + foundation::Dialect::escapeLike(text) + QStringLiteral("%");
        params << foundation::Param("p1", pattern) << foundation::Param("p2", pattern)
               << foundation::Param("p3", pattern);
    }
    sql += QStringLiteral(") and QY_FLAG='T' order by BM") + d.textOrder();
    found.open(db(), sql, params);
}

// Search, choice, master fields, balances and the hook of the derived class follow one another
// here. typed is true for text from the keyboard and false for a picked or default code, which
// allows the fallbacks below.
void DocumentModel::PartnerStep(const QString& text, bool typed)
{
    // An approved document keeps the partner its amounts were posted for.
    if (!editable() || text.isEmpty() || !m_kind.hasPartner)
        return;
    const foundation::Dialect& d = db().dialect();
    DataSet found;
    try {
        openPartnerSearch(found, text, typed);
        // A default code that finds nothing falls back to the first partner by code with DWLX=1.
        // Typed text has no such fallback and ends in the warning of chooseFoundPartner.
        if (found.rowCount() == 0 && !typed) {
            found.open(db(),
                       QStringLiteral("select * from BM_WLDW where DWLX=1 order by BM") + d.textOrder() + d.limit(1));
            if (found.rowCount() == 0) {
                if (!m_kind.createsDefaultPartner)
                    return;
                // A set without any supplier gets one, so that a receipt can always be entered.
                try {
                    db().execute(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG) "
                                                "values ('10001','我的供货商','WDGHS',1,'T')"));
                } catch (const DbError&) {
                    // No message for a failed insert: the document simply stays without a partner.
                    return;
                }
                found.open(db(), QStringLiteral("select * from BM_WLDW where BM='10001'"));
            }
        }
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    const int row = chooseFoundPartner(found, typed);
    // The row may be -1. It is passed on, so a search without result clears the earlier partner.
    const QString code = takePartner(found, row);
    setMaster(m_kind.termField, partnerTerm(found, row));
    // A failure here costs the balances but not the partner just set, so the step goes on and the
    // window is still told.
    try {
        refreshPartner(code);
    } catch (const DbError& e) {
        warn(e.message());
    }
    emit balancesChanged();
    emit documentLoaded();
    // The hook runs after the signals, when the window already shows the new partner.
    try {
        afterPartnerStep();
    } catch (const DbError& e) {
        warn(e.message());
    }
}

// Returns the row to take, or -1 after a warning when nothing was found. A single hit is taken
// without asking.
int DocumentModel::chooseFoundPartner(DataSet& found, bool typed)
{
    if (found.rowCount() == 0) {
        warn(QStringLiteral("无符合条件的") + m_kind.partnerLabel + QStringLiteral("！"));
        emit focusRequested(QStringLiteral("DWBM"));
        return -1;
    }
    if (found.rowCount() == 1)
        return 0;
    const std::optional<int> chosen = foundation::pickers().ChoosePartnerFromList(found);
    if (chosen && *chosen >= 0 && *chosen < found.rowCount())
        return *chosen;
    if (typed)
        emit focusRequested(QStringLiteral("DWBM"));
    // Closing the picker without a choice takes the first hit; after typed text the focus also
    // goes back to the partner box, where the clerk can correct it.
    return 0;
}

QString DocumentModel::takePartner(const DataSet& found, int row)
{
    const QString code = row >= 0 ? found.value(row, QStringLiteral("BM")).toString() : QString();
    setMaster(QStringLiteral("DWBM"), code);
    setMaster(QStringLiteral("DWMC"), row >= 0 ? found.value(row, QStringLiteral("MC")).toString() : QString());
    const QString contact = row >= 0 ? found.value(row, QStringLiteral("LLR")).toString() : QString();
    // A partner without a contact makes the operator the handler, so JBRBM is not left empty by
    // the partner alone.
    setHandler(contact.isEmpty() ? context().operatorCode : contact);
    return code;
}

// The result counts days: CheckZB adds the term to the document date.
int DocumentModel::partnerTerm(const DataSet&, int) const
{
    return 30;
}

void DocumentModel::choosePartner()
{
    if (!isOpen() || isApproved())
        return;
    const std::optional<foundation::PickedCode> chosen = foundation::pickers().ChoosePartner(m_kind.partnerPicker);
    // The picked code goes in as untyped, so it has to match exactly and is not searched as a part
    // of other columns.
    if (chosen)
        PartnerStep(chosen->code, false);
}

DocumentModel::Balances DocumentModel::GetJE() const
{
    Balances b;
    if (m_partner.rowCount() == 0)
        return b;
    const auto text = [this](const char* field) {
        const double v = m_partner.value(0, QString::fromLatin1(field)).toDouble();
        // Zero shows as blank: 1250.5 gives "1250.50", -20 gives "-20.00" and 0 gives an empty
        // text.
        return v != 0 ? QString::number(v, 'f', 2) : QString();
    };
    b.advanceReceived = text("YUSYE");
    b.advancePaid = text("YUFYE");
    b.payable = text("YINFYE");
    b.receivable = text("YINSYE");
    return b;
}

bool DocumentModel::editable() const
{
    return isOpen() && !isApproved();
}

void DocumentModel::setWarehouse(const QString& code)
{
    if (!editable() || code.isEmpty() || !m_kind.hasWarehouse)
        return;
    // The choice is remembered in the operator's context, so the next new document starts with
    // this warehouse.
    context().defaultWarehouse = code;
    setMaster(QStringLiteral("CKBM"), code);
    // The list from FormCreate gives the name; a code it does not hold is looked up in the
    // database.
    const int row = m_warehouses.locate(QStringLiteral("BM"), code);
    setMaster(QStringLiteral("CKMC"), row >= 0 ? m_warehouses.value(row, QStringLiteral("MC")).toString().trimmed()
                                               : foundation::GetNameByCode(QStringLiteral("BM_CK"), code));
}

void DocumentModel::setHandler(const QString& code)
{
    if (!editable())
        return;
    setMaster(QStringLiteral("JBRBM"), code);
    // A code missing from the employee list is still stored, with an empty name beside it.
    const int row = m_employees.locate(QStringLiteral("BM"), code);
    setMaster(QStringLiteral("JBRMC"), row >= 0 ? m_employees.value(row, QStringLiteral("MC")).toString() : QString());
}

void DocumentModel::setSettlementMethod(const QString& code)
{
    if (!editable() || code.isEmpty() || !m_kind.hasSettlement)
        return;
    const int row = m_methods.locate(QStringLiteral("BM"), code, Qt::CaseInsensitive);
    // An unknown method changes nothing, so code and name in the master stay a pair.
    if (row < 0)
        return;
    setMaster(QStringLiteral("JSFSBM"), m_methods.value(row, QStringLiteral("BM")));
    setMaster(QStringLiteral("JSFSMC"), m_methods.value(row, QStringLiteral("MC")));
    // No fields means that the settlement set has not been opened, so there is no row to fill.
    if (m_settlement.fieldCount() == 0)
        return;
    // The first settlement row is reused, so choosing another method replaces it and does not add
    // a second one.
    const int line = m_settlement.rowCount() == 0 ? m_settlement.append() : 0;
    // Fields the settlement table lacks are skipped, so the list below may name more than a kind
    // has.
    const auto put = [&](const char* field, const QVariant& value) {
        if (m_settlement.hasField(QString::fromLatin1(field)))
            m_settlement.setValue(line, QString::fromLatin1(field), value);
    };
    put("ID", m_number);
    put("XH", 1);
    for (const char* field : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
        put(field, m_methods.value(row, QString::fromLatin1(field)));
    // The amount starts from the master; later changes of the settled field are carried over by
    // onMasterChanged.
    put("JSJE", masterNumber(m_kind.settledField));
}

// RQ is not touched here. CheckZB moves the date into the master before it is written.
void DocumentModel::setDate(const QDate& date)
{
    m_date = date;
}

// Three codes go to the setters that also fill the matching name; written directly, code and name
// would drift apart.
void DocumentModel::setMasterValue(const QString& field, const QVariant& value)
{
    if (!editable())
        return;
    const QString name = field.toUpper();
    if (name == u"CKBM")
        setWarehouse(value.toString());
    else if (name == u"JBRBM")
        setHandler(value.toString());
    else if (name == u"JSFSBM")
        setSettlementMethod(value.toString());
    else
        setMaster(field, value);
}

// False means that the text was refused, by the state of the document or by the number check, so a
// window can put the stored value back.
bool DocumentModel::setMasterText(const QString& field, const QString& text)
{
    if (!editable())
        return false;
    const QString name = field.toUpper();
    if (name == u"DWBM") {
        PartnerStep(text, true);
        // True says that the text was dealt with, not that a partner was found.
        return true;
    }
    QString label;
    if (name == m_kind.settledField.toUpper())
        label = m_kind.paidNowLabel;
    else if (name == u"TJE")
        label = QStringLiteral("调减");
    // A label marks the field as an amount and names it in the message of the check. "12.5" is
    // stored as 12.5, and an empty text as NULL instead of 0.
    if (!label.isEmpty()) {
        foundation::NumericField numeric;
        numeric.name = name;
        numeric.decimals = 2;
        numeric.label = label;
        if (foundation::IsInvalidNumericText(numeric, text))
            return false;
        setMaster(name, text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
        return true;
    }
    // Terms are whole numbers, so they are converted as integers; an empty text is again stored as
    // NULL.
    if (name == u"FKQX" || name == u"SKQX") {
        setMaster(name, text.isEmpty() ? QVariant() : QVariant(foundation::StrToIntSafe(text)));
        return true;
    }
    setMaster(name, text);
    return true;
}

void DocumentModel::onMasterChanged(int, int field)
{
    // While the model fills itself nothing is derived and nothing counts as an edit.
    if (m_loading)
        return;
    const QString name = m_master.fieldNames().value(field).toUpper();
    // The settlement method alone is not an edit the closing question asks about.
    if (name != u"JSFSBM" && name != u"JSFSMC")
        m_masterEdited = true;
    // settlementRule writes YJS, WJS and EJS, which come back into this method. None of them
    // starts the rule again, so the recursion ends there.
    if (name == u"ZHJ" || name == u"TJE" || name == u"XJS")
        settlementRule();
    // WriteKC switches m_recalc off during its walk over the lines, and the settlement row then
    // keeps its amount.
    if (name == m_kind.settledField.toUpper() && m_recalc && m_settlement.rowCount() > 0 &&
        m_settlement.hasField(QStringLiteral("JSJE")))
        m_settlement.setValue(0, QStringLiteral("JSJE"), masterNumber(m_kind.settledField));
    afterMasterChange(name);
}

void DocumentModel::settlementRule()
{
    if (!m_kind.hasSettlement || !m_kind.settlesOnDocument || !isOpen() || isApproved())
        return;
    // With ZHJ 100, TJE 5 and XJS 60 the amount due is 95, WJS becomes 35 and EJS 60. Both
    // differences are rounded to two decimals, so that binary remainders do not look like open
    // cents.
    const double due =
        foundation::roundToDecimals(2, masterNumber(QStringLiteral("ZHJ")) - masterNumber(QStringLiteral("TJE")));
    const double paid = masterNumber(QStringLiteral("XJS"));
    setMaster(QStringLiteral("YJS"), due);
    setMaster(QStringLiteral("WJS"), foundation::roundToDecimals(2, due - paid));
    // Until approval EJS equals XJS. unapprove relies on this: a later difference shows that
    // something else has settled the document.
    setMaster(QStringLiteral("EJS"), paid);
    emit totalsChanged();
}

// ------------------------------------------------------------------------------------------------
// Lines

void DocumentModel::setLineText(int row, const QString& field, const QString& text)
{
    if (!editable() || row < 0 || row >= m_lines.rowCount())
        return;
    const QString name = field.toUpper();
    // Editing a cell also makes its row the current one, so actions on the current line reach the
    // line last worked on.
    setCurrentLine(row);
    // Where the hook reports false, the text is written as it stands. Otherwise the hook has dealt
    // with it, and writing it again here would bypass the number check.
    if (!m_lineHooks->setText(row, name, text))
        setLine(row, name, text);
}

// For values that already have their type: no number check is run and the current line does not
// move.
void DocumentModel::setLineValue(int row, const QString& field, const QVariant& value)
{
    if (!editable())
        return;
    setLine(row, field, value);
}

int DocumentModel::appendLine()
{
    if (!editable() || !m_kind.hasLines)
        return -1;
    const int row = m_lines.append();
    setLine(row, QStringLiteral("ID"), m_number);
    // The count already includes the new row, so the third line gets 3. Gaps left by deletions are
    // closed by checkLines.
    setLine(row, QStringLiteral("XH"), m_lines.rowCount());
    setCurrentLine(row);
    return row;
}

bool DocumentModel::deleteLine(int row)
{
    if (!editable() || row < 0 || row >= m_lines.rowCount())
        return false;
    m_lines.remove(row);
    // Deleting the last of three lines while it is current moves the index from 2 to 1; with no
    // lines left it is 0.
    if (m_currentLine >= m_lines.rowCount())
        m_currentLine = std::max(0, m_lines.rowCount() - 1);
    // Emitted even if the index is the same, because another line may now stand at it.
    emit currentLineChanged(m_currentLine);
    Calculate();
    return true;
}

std::optional<QString> DocumentModel::chooseSourceDocument(const QString& caption, const QString& table)
{
    foundation::DataSet documents;
    const std::optional<QString> chosen = foundation::pickers().ChooseSourceDocument(
        foundation::SourcePickerMode::Full, documents, caption, table, masterText(QStringLiteral("DWBM")));
    // An empty choice is treated like none, so a caller that gets a value has a document number.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

// True means that the warehouse is missing and the caller has to stop; the clerk has then been
// told and sent to the field.
bool DocumentModel::needsWarehouse()
{
    if (!masterText(QStringLiteral("CKBM")).isEmpty())
        return false;
    warn(QStringLiteral("请先填写[仓库]！"));
    emit focusRequested(QStringLiteral("CKBM"));
    return true;
}

// The result is remembered so that WriteKC need not save a second time. The mark counts there as
// long as nothing has changed since.
bool DocumentModel::saveForApproval()
{
    m_savedForApproval = Save(true);
    return m_savedForApproval;
}

void DocumentModel::saveAndApprove()
{
    // Saving comes before the test of the approval right, so an operator without it still keeps
    // the saved document.
    if (!isOpen() || isApproved() || !saveForApproval())
        return;
    if (foundation::LacksDocumentRight(m_kind.code, QStringLiteral("OK")))
        return;
    WriteKC(StockDirection::Approve);
}

// A shorter form of PartnerStep: it searches BM and JP, sets no payment term and reads no
// balances.
void DocumentModel::plainPartnerStep(const QString& text, bool typed, bool warnUntypedMiss)
{
    if (!editable())
        return;
    QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
    Params params = {{"bm", text}};
    if (typed) {
        sql += QStringLiteral(" or ") + db().dialect().like(QStringLiteral("JP"), QStringLiteral(":p"));
        params << foundation::Param("p",
                                    QStringLiteral("%") + foundation::Dialect::escapeLike(text) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" order by BM") + db().dialect().textOrder();
    DataSet found;
    try {
        found.open(db(), sql, params);
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    // An untyped code without result leaves the present partner alone. With warnUntypedMiss the
    // search goes on to the warning, and the partner is cleared.
    if (found.rowCount() == 0 && !typed && !warnUntypedMiss)
        return;
    takePartner(found, chooseFoundPartner(found, typed));
    emit documentLoaded();
}

// ------------------------------------------------------------------------------------------------
// Checks and save

bool DocumentModel::CheckZB()
{
    if (!isOpen())
        return false;
    const QDateTime day(m_date, QTime(0, 0));
    const QVariant stored = m_master.value(0, QStringLiteral("RQ"));
    // Date and due date are written only when they differ. An untouched document then has no
    // pending changes, and Save has nothing to write for it.
    if (foundation::toDateTime(stored) != day)
        setMaster(QStringLiteral("RQ"), day);
    // The term counts in days: 1 March with a term of 30 gives 31 March.
    const QDateTime due = day.addDays(static_cast<int>(masterNumber(m_kind.termField)));
    if (m_master.hasField(m_kind.dueField) && foundation::toDateTime(m_master.value(0, m_kind.dueField)) != due)
        setMaster(m_kind.dueField, due);

    // The result false lets each check warn, move the focus and leave in one statement. The first
    // failure ends the checks.
    const auto refuse = [this](const QString& text, const QString& focus) {
        warn(text);
        emit focusRequested(focus);
        return false;
    };
    if (m_kind.hasPartner && masterText(QStringLiteral("DWBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[") + m_kind.partnerLabel + QStringLiteral("]呢！"),
                      QStringLiteral("DWBM"));
    if (m_kind.hasWarehouse && masterText(QStringLiteral("CKBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[仓库]呢！"), QStringLiteral("CKBM"));
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[经办人]呢！"), QStringLiteral("JBRBM"));
    if (m_kind.hasSettlement) {
        if (masterText(QStringLiteral("JSFSBM")).isEmpty())
            return refuse(QStringLiteral("还没有填写[结算方式]呢！"), QStringLiteral("JSFSBM"));
        // A negative remainder means that more was paid than is due: 100 paid on 95 leaves -5 and
        // is refused.
        if (m_kind.settlesOnDocument && masterNumber(QStringLiteral("WJS")) < 0)
            return refuse(QStringLiteral("[") + m_kind.paidNowLabel + QStringLiteral("]不能大于[") + m_kind.dueLabel +
                              QStringLiteral("]！"),
                          QStringLiteral("XJS"));
    }
    return true;
}

// Drops lines without a key, renumbers the rest and stops at the first one that incomplete
// reports. The lines behind that one are not looked at until the next check.
bool DocumentModel::checkLines(const QString& keyField, const QString& summaryField,
                               const std::function<bool(int row)>& incomplete, const QString& missingLabel,
                               const QString& noLinesText)
{
    int row = 0;
    int stopped = -1;
    while (row < m_lines.rowCount()) {
        if (m_lines.value(row, keyField).toString().isEmpty()) {
            m_lines.remove(row);
            // After a removal the next line has the same index, so row must not advance.
            continue;
        }
        if (incomplete(row)) {
            stopped = row;
            break;
        }
        // Numbers follow the position: after the second of three lines is deleted, 1 and 3 become
        // 1 and 2. Lines that already have the right number are not written and so do not become
        // pending.
        if (lineNumber(row, QStringLiteral("XH")) != row + 1)
            setLine(row, QStringLiteral("XH"), row + 1);
        if (m_lines.value(row, QStringLiteral("ID")).toString() != m_number)
            setLine(row, QStringLiteral("ID"), m_number);
        // The first line that keeps its place provides the text for the default summary.
        if (row == 0)
            foundation::SetDefaultSummary(windowCode(), m_master, m_lines.value(row, summaryField).toString());
        ++row;
    }
    if (stopped >= 0) {
        setCurrentLine(stopped);
        warn(QStringLiteral("当前行的[") + missingLabel + QStringLiteral("]还没有填写呢！"));
        emit focusRequested(kFocusGrid);
        return false;
    }
    // This also catches a document whose lines were all removed above for lack of a key.
    if (m_lines.rowCount() == 0) {
        warn(noLinesText);
        emit focusRequested(kFocusGrid);
        return false;
    }
    // Removed lines can leave the current index behind the end; it moves to the last line.
    if (m_currentLine >= m_lines.rowCount())
        setCurrentLine(m_lines.rowCount() - 1);
    return true;
}

bool DocumentModel::Save(bool silent)
{
    if (!isOpen())
        return false;
    try {
        // The checks can read the flag to learn that nobody pressed save. It is restored when this
        // block ends, also after an exception.
        const QScopedValueRollback silently(m_silentSave, silent);
        if (!CheckZB() || !CheckMX())
            return false;
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    // Asked after the checks, because they may themselves change dates, numbers and lines.
    const bool writes = m_master.hasPendingChanges() || m_lines.hasPendingChanges() || m_settlement.hasPendingChanges();
    // A new document has no stored row to claim, and a save without changes has no reason to raise
    // the stamp.
    const bool claims = writes && !m_new;
    try {
        foundation::Transaction tx(db());
        // What another window saved, approved or deleted since this one loaded it is not overwritten.
        if (claims)
            claimStoredDocument(QString());
        m_master.writeChanges(db());
        if (m_kind.hasLines)
            m_lines.writeChanges(db());
        if (m_kind.hasSettlement)
            m_settlement.writeChanges(db());
        tx.commit();
    } catch (const StaleDocument& e) {
        // StaleDocument derives from DbError, so this handler has to come first. Here the edits
        // are given up for the stored document, unlike in the next handler.
        reloadStoredDocument();
        warn(QStringLiteral("保存失败！原因：") + e.message());
        return false;
    } catch (const DbError& e) {
        // The clerk's edits stay in the window, still pending, to be saved again. A new document whose
        // number another clerk saved meanwhile is told so, not in the server's words.
        warn(QStringLiteral("保存失败！原因：") + (m_new && numberTaken() ? numberTakenMessage() : e.message()));
        return false;
    }
    if (claims && m_master.hasField(kStamp)) {
        m_loading = true;
        // The claim raised the stored stamp by one and the held one follows: 4 becomes 5. Left at
        // 4, the next save from this window would be refused as changed elsewhere.
        m_master.setValue(0, kStamp, m_master.value(0, kStamp).toLongLong() + 1);
        m_loading = false;
    }
    // Rows are marked as written only after the commit; after a failure they stay pending. The
    // stamp set above is covered too and does not count as a change.
    m_master.commitChanges();
    m_lines.commitChanges();
    m_settlement.commitChanges();
    m_masterEdited = false;
    if (m_new) {
        // The document is already stored at this point, so a failure here is reported but does not
        // turn the save into a failed one.
        try {
            foundation::CommitDocumentNo(numberingCode(), m_number);
        } catch (const DbError& e) {
            warn(e.message());
        }
        m_new = false;
    }
    afterSave();
    if (!silent)
        inform(QStringLiteral("保存成功！"));
    emit stateChanged();
    return true;
}

bool DocumentModel::numberTaken()
{
    try {
        return !db().scalar(QStringLiteral("select 1 from ") + table(QStringLiteral("_ZB")) +
                                QStringLiteral(" where ID=:ID") + db().dialect().limit(1),
                            {{"ID", m_number}})
                    .isNull();
    } catch (const DbError&) {
        // If even this question fails, the caller falls back to the message of the original error.
        return false;
    }
}

QString DocumentModel::numberTakenMessage() const
{
    return QStringLiteral("单号[%1]已经存在！").arg(m_number);
}

// m_masterEdited is asked instead of the pending changes of the master, because figures
// recalculated on opening and the settlement method should not raise the question.
bool DocumentModel::hasUnsavedChanges() const
{
    return isOpen() &&
           (m_masterEdited || m_master.rowState(0) == DataSet::RowState::Inserted || m_lines.hasPendingChanges());
}

// True means that the window may close. The clerk is asked only about an open, unapproved document
// with edits.
bool DocumentModel::mayClose()
{
    if (!isOpen() || isApproved() || !hasUnsavedChanges())
        return true;
    return foundation::ConfirmLeaveUnsaved();
}

void DocumentModel::deleteDocument()
{
    if (!isOpen() || foundation::LacksDocumentRight(m_kind.code, QStringLiteral("Delete")))
        return;
    // This test uses the flag as loaded and spares the clerk the question; the one inside the
    // transaction decides.
    if (isApproved()) {
        warn(m_kind.documentWord + QStringLiteral("已审核通过，不能删除！"));
        return;
    }
    if (prompter().ask(kNotice, QStringLiteral("您确信要删除") + m_kind.documentWord + QStringLiteral("吗?"),
                       foundation::Buttons::YesNo, foundation::Answer::No) != foundation::Answer::Yes)
        return;
    try {
        foundation::Transaction tx(db());
        // Another clerk may have approved it since it was loaded.
        const QVariant stored = db().scalar(QStringLiteral("select SH from ") + table(QStringLiteral("_ZB")) +
                                                QStringLiteral(" where ID=:id") + db().dialect().forUpdate(),
                                            {{"id", m_number}});
        if (stored.toString() == u"T")
            throw DbError(m_kind.documentWord + QStringLiteral("已审核通过，不能删除！"));
        // Settlement and lines go before the master, all in one transaction, so a failure does not
        // leave part of a document behind.
        const Params id = {{"id", m_number}};
        if (m_kind.hasSettlement)
            db().execute(
                QStringLiteral("delete from ") + table(QStringLiteral("_JS")) + QStringLiteral(" where ID=:id"), id);
        if (m_kind.hasLines)
            db().execute(
                QStringLiteral("delete from ") + table(QStringLiteral("_MX")) + QStringLiteral(" where ID=:id"), id);
        db().execute(QStringLiteral("delete from ") + table(QStringLiteral("_ZB")) + QStringLiteral(" where ID=:id"),
                     id);
        tx.commit();
    } catch (const DbError& e) {
        warn(QStringLiteral("删除失败！原因：") + e.message());
        return;
    }
    numberTextChanged(QString());
    // The number box was emptied by the deletion, so leaving it must not start a load.
    m_toLoad = false;
    inform(QStringLiteral("删除成功！"));
}

// ------------------------------------------------------------------------------------------------
// Approval

void DocumentModel::approve()
{
    if (!isOpen() || foundation::LacksDocumentRight(m_kind.code, QStringLiteral("OK")))
        return;
    WriteKC(StockDirection::Approve);
}

void DocumentModel::unapprove()
{
    if (!isOpen() || foundation::LacksDocumentRight(m_kind.code, QStringLiteral("Not OK")))
        return;
    // PZH and the settlement are tested as loaded, for a quick answer. recheckUnapprovalGuards
    // covers settling kinds again from the stored row, inside the transaction.
    if (!masterText(QStringLiteral("PZH")).isEmpty()) {
        warn(QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
        return;
    }
    // EJS 80 against XJS 60 means that 20 was settled elsewhere. Withdrawing the document would
    // leave that settlement without its base.
    if (m_kind.hasSettlement && m_kind.settlesOnDocument &&
        !same(m_master.value(0, QStringLiteral("EJS")), masterNumber(QStringLiteral("XJS")))) {
        warn(QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
        return;
    }
    try {
        if (!unapproveGuards())
            return;
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    WriteKC(StockDirection::Withdraw);
}

// An empty flagBefore stands for a plain save. F is expected before an approval and T before a
// withdrawal. Returning normally means that the claim holds; every refusal is an exception.
void DocumentModel::claimStoredDocument(const QString& flagBefore)
{
    const QString master = table(QStringLiteral("_ZB"));
    // A set made before the stamp existed lacks the column: there only the row's presence and its
    // flag can be checked.
    const bool stamped = m_master.hasField(kStamp);
    const bool approval = !flagBefore.isEmpty();
    if (stamped || approval) {
        // The claim decides between two clerks at once: the first update holds the row until it
        // commits, and the other one then no longer finds the stamp (or flag) it loaded.
        QString sql = QStringLiteral("update ") + master + QStringLiteral(" set ");
        QString where = QStringLiteral(" where ID=:id");
        Params params = {{"id", m_number}};
        if (stamped) {
            // With stamp 4 loaded, the update finds the row while VER is 4 and makes it 5; a
            // second window that also loaded 4 then changes no row. NULL counts as 0.
            sql += QStringLiteral("VER=coalesce(VER,0)+1");
            where += QStringLiteral(" and coalesce(VER,0)=:stamp");
            params << foundation::Param("stamp", m_master.value(0, kStamp).toLongLong());
        } else {
            // The flag is set to the value it already has: the statement serves to lock the row
            // and to count it, not to change it.
            sql += QStringLiteral("SH=:keep");
            params << foundation::Param("keep", flagBefore);
        }
        if (approval) {
            where += QStringLiteral(" and SH=:before");
            params << foundation::Param("before", flagBefore);
        }
        if (db().execute(sql + where, params) == 1)
            return;
    }
    // Reached when the update did not claim the row or none could be made. The row is read to find
    // out which case applies.
    QSqlQuery stored = db().exec(QStringLiteral("select SH from ") + master + QStringLiteral(" where ID=:id") +
                                     db().dialect().forUpdate(),
                                 {{"id", m_number}});
    if (!stored.next())
        throw StaleDocument(QStringLiteral("该单已被删除！"));
    if (!stamped && !approval) {
        // Without the stamp a save can still tell an approval or un-approval made elsewhere.
        if (stored.value(0).toString() != m_master.value(0, QStringLiteral("SH")).toString())
            throw StaleDocument(kChangedElsewhere);
        return;
    }
    // The flag is looked at before the general message because it tells what the other clerk did.
    if (approval && stored.value(0).toString() != flagBefore)
        throw DbError(flagBefore == u"F" ? QStringLiteral("该单已被其他操作员审核通过！")
                                         : QStringLiteral("该单已被其他操作员取消审核！"));
    throw StaleDocument(kChangedElsewhere);
}

// Runs inside the transaction of WriteKC, before anything is posted. After it the master in memory
// is the stored one, including the stamp the claim has just raised.
void DocumentModel::claimDocument(StockDirection direction)
{
    const bool approve = direction == StockDirection::Approve;
    claimStoredDocument(approve ? QStringLiteral("F") : QStringLiteral("T"));
    // The walk posts the document as stored, read after the claim: never rows this model holds but
    // another window has replaced. Held lines that are the stored ones in every column the walk reads
    // stay as they are; reading a long document whole again is most of what its approval costs
    // besides the posting. The flag stays as it was until the frame writes it at the end.
    openQueries(m_number, !storedLinesAsHeld());
    // The lines may have been read again and be fewer than before.
    m_currentLine = std::clamp(m_currentLine, 0, std::max(0, m_lines.rowCount() - 1));
    if (!approve)
        recheckUnapprovalGuards();
}

// True allows claimDocument to keep the lines in memory. Each doubtful case gives false, which
// costs a second read but no correctness.
bool DocumentModel::storedLinesAsHeld()
{
    // Without the stamp the claim does not show that no other window saved the lines since.
    if (!m_kind.hasLines || !m_master.hasField(kStamp) || m_lines.hasPendingChanges())
        return false;
    QStringList columns = m_kind.lineKey.split(u',');
    const qsizetype keys = columns.size();
    for (const QString& column : postedLineColumns())
        if (m_lines.hasField(column) && !columns.contains(column, Qt::CaseInsensitive))
            columns << column;
    // Without a posted column beyond the key the comparison would say nothing about amounts, so
    // the lines are read again.
    if (columns.size() == keys)
        return false;
    std::vector<int> fields;
    fields.reserve(static_cast<size_t>(columns.size()));
    // The positions are looked up once and then used for each row.
    for (const QString& column : std::as_const(columns))
        fields.push_back(m_lines.fieldIndex(column));
    QSqlQuery& stored =
        db().cached(QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from ") +
                    table(QStringLiteral("_MX")) + QStringLiteral(" where ID=? order by ") + m_kind.lineKey);
    db().run(stored, QVariantList{m_number});
    int row = 0;
    bool matches = true;
    while (matches && stored.next()) {
        // A stored row beyond the last held one means that the sets differ.
        matches = row < m_lines.rowCount();
        for (size_t i = 0; matches && i < fields.size(); ++i)
            matches = sameAsStored(m_lines.value(row, fields[i]), stored.value(static_cast<int>(i)));
        ++row;
    }
    // The statement is cached for reuse, so its result is released even when the loop stopped
    // early.
    stored.finish();
    // This catches fewer stored rows: with three held and two stored, row ends at 2.
    return matches && row == m_lines.rowCount();
}

void DocumentModel::recheckUnapprovalGuards()
{
    if (!m_kind.hasSettlement || !m_kind.settlesOnDocument)
        return;
    // The guards of the un-approval as stored now, not as loaded.
    recheckStoredSettlement(QStringLiteral("EJS,XJS"));
}

// settledPair names two columns separated by a comma, the settled amount and the amount paid on
// the document. They are read as columns 1 and 2 behind PZH and have to agree within a small
// tolerance.
void DocumentModel::recheckStoredSettlement(const QString& settledPair)
{
    QSqlQuery q = db().exec(QStringLiteral("select PZH,") + settledPair + QStringLiteral(" from ") +
                                table(QStringLiteral("_ZB")) + QStringLiteral(" where ID=:id"),
                            {{"id", m_number}});
    if (!q.next())
        throw DbError(QStringLiteral("该单已被删除！"));
    if (!q.value(0).toString().isEmpty())
        throw DbError(QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    if (std::abs(q.value(1).toDouble() - q.value(2).toDouble()) > 1e-9)
        throw DbError(QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
}

// Approves or withdraws in one transaction: claim, locks, lines, document, flag. An error in any
// of these steps undoes the posting, reloads the document and gives false.
bool DocumentModel::WriteKC(StockDirection direction)
{
    const bool approve = direction == StockDirection::Approve;
    // A kind that saved before its own checks has nothing left to save unless something changed since.
    const bool saved = std::exchange(m_savedForApproval, false) && !m_master.hasPendingChanges() &&
                       !m_lines.hasPendingChanges() && !m_settlement.hasPendingChanges();
    // The posting works on the stored document, so pending edits have to be written first. A
    // withdrawal saves nothing.
    if (approve && !saved && !Save(true))
        return false;
    const QString word =
        approve && !m_kind.approvalWord.isEmpty() ? m_kind.approvalWord : posting::actionWord(direction);
    m_postingNotices.clear();
    bool committed = false;
    QString failure;
    {
        foundation::BusyCursor busy(prompter());
        try {
            foundation::Transaction tx(db());
            posting::LimitLockWait(db(), posting::lockTimeoutSeconds(foundation::defaultIni()));
            // Document, stock rows, then partners: the order is the same for both directions. Two
            // transactions that took the same locks in opposite orders could wait for each other.
            claimDocument(direction);
            posting::LockStockRows(db(), stockRowsToLock());
            posting::LockPartners(db(), partnersToLock());
            beginPosting(direction);
            // Changes that posting makes to the master must not spill into the settlement row. The
            // flag returns after the walk or in the handler.
            m_recalc = false;
            // Lines are posted from the last to the first, so a postLine must not count on the
            // lines above it being posted already.
            for (int row = m_lines.rowCount() - 1; row >= 0; --row)
                postLine(row, direction);
            m_recalc = true;
            postDocument(direction);
            // The flag and the name are set under m_loading so that they do not count as edits by
            // the clerk.
            m_loading = true;
            setMaster(QStringLiteral("SH"), approve ? QStringLiteral("T") : QStringLiteral("F"));
            setMaster(QStringLiteral("SHR"), context().operatorName);
            m_loading = false;
            m_master.writeChanges(db());
            tx.commit();
            // Set after the commit, so a commit that fails is treated like a failed posting.
            committed = true;
        } catch (const DbError& e) {
            // The exception may have come from any step, so both flags are put back whatever their
            // state.
            m_recalc = true;
            m_loading = false;
            failure = posting::isLockConflict(e) ? posting::lockConflictMessage() : e.message();
        }
    }
    // Called for success and failure alike, so a derived class can release in one place what
    // beginPosting prepared.
    endPosting(committed);
    if (!committed) {
        // What the walk read and changed in memory is stale: show the document as it is stored.
        reloadStoredDocument();
        warn(word + QStringLiteral("失败！原因：") + failure);
        return false;
    }
    m_master.commitChanges();
    try {
        refreshPartner(masterText(QStringLiteral("DWBM")));
    } catch (const DbError&) {
        // The approval stands even if the partner cannot be read. Blank balances are shown then,
        // not those from before the posting.
        m_partner.clear();
    }
    // The lines shown are those read inside the transaction.
    emit documentLoaded();
    emit stateChanged();
    emit balancesChanged();
    // Notices wait until the transaction is over, so that an open message box does not hold the
    // locks.
    for (const QString& notice : std::as_const(m_postingNotices))
        warn(notice);
    if (m_kind.reportsApproval)
        inform(word + QStringLiteral("成功！"));
    return true;
}

QSet<QString> DocumentModel::partnersToLock() const
{
    return {masterText(QStringLiteral("DWBM"))};
}

// An approval and a withdrawal pass the same amount and differ in the direction flag. The change
// is written through the current connection and so belongs to the transaction of WriteKC when
// called from there.
void DocumentModel::postPartnerBalance(const QString& field, StockDirection direction, double amount)
{
    posting::PartnerQuery partner(db(), masterText(QStringLiteral("DWBM")));
    posting::UpdatePartnerBalance(partner, field, direction == StockDirection::Approve, amount, false);
    partner.dataSet().writeChanges(db());
}

// ------------------------------------------------------------------------------------------------
// Keys, print and export

bool DocumentModel::runHotKeyAction(int code)
{
    // True means that the code is known here, even if the state of the document forbids the
    // action. An unknown code gives false and is left to the caller.
    switch (code) {
    case 501:
        if (editable())
            approve();
        return true;
    case 502:
        if (isApproved())
            unapprove();
        return true;
    case 701:
        GoNeighbour(foundation::NeighbourDirection::Prior);
        return true;
    case 702:
        GoNeighbour(foundation::NeighbourDirection::Next);
        return true;
    case 801:
        // Without lines m_currentLine is 0 and points at nothing, so the count is tested first.
        if (editable() && m_lines.rowCount() > 0)
            deleteLine(m_currentLine);
        return true;
    default:
        return false;
    }
}

// The silent save comes before any output, so paper and database agree. A document that fails its
// checks is not put out.
bool DocumentModel::prepareOutput(const QString& right)
{
    if (!isOpen() || foundation::LacksDocumentRight(m_kind.code, right))
        return false;
    return Save(true);
}

// No value covers a missing right, a failed save and an unreadable format alike; the caller just
// has to stop.
std::optional<foundation::ResolvedFormat> DocumentModel::preparePrint()
{
    if (!prepareOutput(QStringLiteral("Print")))
        return std::nullopt;
    try {
        return foundation::LoadDocumentFormat(windowCode());
    } catch (const DbError& e) {
        warn(e.message());
        return std::nullopt;
    }
}

} // namespace documents
