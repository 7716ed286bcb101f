/*
 * Builds and edits an in-memory list of products from `BM_SP`, keeps the codes a user ticks, and
 * writes the edits back on request. `start` opens the list without rows and `load` refills it for
 * the current category, supplier and filter; the edit methods then change single rows, and `save`
 * checks the rows before applying them. Ticking is separate from editing: an ordered list and a
 * set of codes are changed together and never touch the rows. Database calls mostly run inside
 * `reportFailure`, so a failure shows a notice and the method returns false. The free functions
 * supply the conditions, field lists and column settings.
 */
#include "foundation/pickers/product_picker.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/display/grid_style.h"
#include "foundation/pickers/pickers.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/pinyin.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

namespace foundation {
namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kTable = QStringLiteral("BM_SP");
const QString kCode = QStringLiteral("BM");
const QString kCheckMark = QStringLiteral("XZ");
constexpr qsizetype kPinyinWidth = 20; // `JP` is varchar(20)
constexpr int kPriceDecimals = 4;      // the price columns are numeric(16,4)

/// The picker's fields behind the computed check mark, which no table holds.
QString selectedFields()
{
    // The mark column is the constant 'F' in every row read, giving "'F' as XZ,BM,TM,...". The
    // real state of a row comes from `mark`, which consults the chosen codes.
    return QStringLiteral("'F' as ") + kCheckMark + QLatin1Char(',') + productPickerFields().join(QLatin1Char(','));
}

PageSource pickerSource()
{
    return {kTable, kCode, selectedFields()};
}

bool sameField(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString moneyLabel(const QString& field)
{
    // Keys are upper case, so the field name is raised before the search. A field that is no price
    // yields an empty string, which `setupProductListFields` uses as its test for a price column.
    // The keys are the same names as in `productMoneyFields`; a price added to one belongs in the
    // other.
    static const QHash<QString, QString> labels{
        {QStringLiteral("JJ"), QStringLiteral("进价")},    {QStringLiteral("PFJ"), QStringLiteral("批发价")},
        {QStringLiteral("LSJ"), QStringLiteral("零售价")}, {QStringLiteral("HYJ"), QStringLiteral("会员价")},
        {QStringLiteral("P1"), QStringLiteral("售价一")},  {QStringLiteral("P2"), QStringLiteral("售价二")},
        {QStringLiteral("P3"), QStringLiteral("售价三")},  {QStringLiteral("P4"), QStringLiteral("售价四")},
        {QStringLiteral("P5"), QStringLiteral("售价五")},  {QStringLiteral("ZDJ"), QStringLiteral("最低价")},
        {QStringLiteral("GZJ"), QStringLiteral("跟踪价")}};
    return labels.value(field.toUpper());
}

} // namespace

ProductPickerOptions takeProductPickerOptions(QStringList& selection)
{
    ProductPickerOptions options;
    // `value(0)` gives an empty string for an empty list, so no options means no supplier, no add
    // mode and multiple choice.
    const QString first = selection.value(0);
    if (first == kAddNewCode)
        options.addMode = true;
    else
        options.supplier = first;
    // The two entries are independent: {"@@AddNewCode@@", "0"} gives add mode with single choice,
    // while {"S01"} gives supplier S01 with multiple choice.
    options.singleChoice = selection.size() > 1 && selection.at(1) == u"0";
    selection.clear();
    return options;
}

const QStringList& productPickerFields()
{
    // `JP` and `LB` have to be loaded although they come last: `setName` writes the initials, and
    // `fillNewProduct` and `save` use the category.
    static const QStringList fields{
        QStringLiteral("BM"),      QStringLiteral("TM"),      QStringLiteral("MC"),      QStringLiteral("SX01"),
        QStringLiteral("SX02"),    QStringLiteral("SX03"),    QStringLiteral("SX04"),    QStringLiteral("JLDW"),
        QStringLiteral("MJSL"),    QStringLiteral("MIN_KC"),  QStringLiteral("MAX_KC"),  QStringLiteral("JJ"),
        QStringLiteral("PFJ"),     QStringLiteral("LSJ"),     QStringLiteral("HYJ"),     QStringLiteral("P1"),
        QStringLiteral("P2"),      QStringLiteral("P3"),      QStringLiteral("P4"),      QStringLiteral("P5"),
        QStringLiteral("ZDJ"),     QStringLiteral("GZJ"),     QStringLiteral("ZP_FLAG"), QStringLiteral("DZ_FLAG"),
        QStringLiteral("JF_FLAG"), QStringLiteral("QY_FLAG"), QStringLiteral("HWBH"),    QStringLiteral("JP"),
        QStringLiteral("LB")};
    return fields;
}

const QStringList& productMoneyFields()
{
    static const QStringList fields{QStringLiteral("JJ"),  QStringLiteral("PFJ"), QStringLiteral("LSJ"),
                                    QStringLiteral("HYJ"), QStringLiteral("P1"),  QStringLiteral("P2"),
                                    QStringLiteral("P3"),  QStringLiteral("P4"),  QStringLiteral("P5"),
                                    QStringLiteral("ZDJ"), QStringLiteral("GZJ")};
    return fields;
}

// Categories nest by code prefix: category "01" becomes the pattern "01%", which takes in products
// of "01" and of "0102". The root becomes a bare "%", which still leaves out products whose `LB`
// is null.
Condition productListCondition(const QString& category, const QString& supplier, const QString& filterItem,
                               const QString& filterText)
{
    const Dialect& dialect = dm().accountSet().dialect();
    // The root's "%" is the wildcard of every category; a category's own code matches literally.
    const QString pattern = (category == kRootCategory ? QString() : Dialect::escapeLike(category)) + u'%';
    Condition own{dialect.like(QStringLiteral("LB"), QStringLiteral(":lb")) + QStringLiteral(" and QY_FLAG=:qy_flag"),
                  {{"lb", pattern}, {"qy_flag", QStringLiteral("T")}}};
    // An empty supplier adds no condition at all, rather than asking for products with an empty
    // `GHSBM`.
    if (!supplier.isEmpty()) {
        own.sql += QStringLiteral(" and GHSBM=:ghsbm");
        own.params << Param("ghsbm", supplier);
    }
    return joinConditions(own, ProductFilterCondition(filterItem, filterText));
}

ProductPicker::ProductPicker(ProductPickerOptions options) : m_options(std::move(options)) {}

ProductPicker::~ProductPicker() = default;

PageSource ProductPicker::listSource() const
{
    return pickerSource();
}

Condition ProductPicker::listCondition(const QString& filterItem, const QString& filterText) const
{
    // The supplier given by the caller counts only while the session limits lists to it; otherwise
    // the empty string switches that condition off.
    const QString supplier = dm().context().limitToLastSupplier ? m_options.supplier : QString();
    return productListCondition(m_category.code, supplier, filterItem, filterText);
}

bool ProductPicker::start()
{
    const auto outcome = reportFailure(kNotice, [this] {
        // The condition 1=0 is never true, so the query brings the columns without a row, and the
        // list has its fields before the first `load`.
        m_products.open(dm().accountSet(), QStringLiteral("select ") + listSource().fields + QStringLiteral(" from ") +
                                               kTable + QStringLiteral(" where 1=0"));
        // Names the table and the key column under which later edits of the list are written back.
        m_products.setUpdateTable(kTable, {kCode});
    });
    return outcome.ok();
}

bool ProductPicker::load(PageState& state, const QString& filterItem, const QString& filterText)
{
    const auto outcome = reportFailure(kNotice, [&] {
        BusyCursor busy(prompter());
        if (m_options.addMode) {
            // Add mode opens the same fields but skips paging, category and filter; `state` is
            // left as it was.
            m_products.open(dm().accountSet(), QStringLiteral("select ") + listSource().fields +
                                                   QStringLiteral(" from ") + kTable +
                                                   QStringLiteral(" where BM is null"));
            return;
        }
        OpenPage(m_products, listSource(), listCondition(filterItem, filterText), state);
    });
    return outcome.ok();
}

QString ProductPicker::codeOf(int row) const
{
    // Any row outside the list, -1 included, gives an empty code, so callers can pass a row
    // without checking it first.
    return validRow(row) ? m_products.value(row, kCode).toString() : QString();
}

QString ProductPicker::mark(int row) const
{
    const QString code = codeOf(row);
    return !code.isEmpty() && m_chosen.contains(code) ? QStringLiteral("T") : QStringLiteral("F");
}

void ProductPicker::setSelection(const QStringList& codes)
{
    // The list keeps the order and any duplicates, the set only tells whether a code is present.
    // Both must be replaced together, or `mark` and `selection` would disagree.
    m_selection = codes;
    m_chosen = QSet<QString>(codes.begin(), codes.end());
}

void ProductPicker::toggle(int row)
{
    const QString code = codeOf(row);
    // In single choice nothing is ticked here; the row's code is taken by `choose`.
    if (m_options.singleChoice || code.isEmpty())
        return;
    if (!m_chosen.contains(code)) {
        m_selection << code;
        m_chosen.insert(code);
        return;
    }
    m_selection.removeOne(code);
    // `setSelection` may have brought the same code in twice. Only one copy is removed, so the set
    // may forget the code only when no copy is left: from A, A one call leaves A, still marked.
    if (!m_selection.contains(code))
        m_chosen.remove(code);
}

// A page holds thousands of rows when unpaged: the chosen codes are looked up in a set, not searched.
void ProductPicker::selectPage()
{
    // Codes already chosen are skipped and keep their earlier place. With B chosen and a page of
    // A, B, C the order becomes B, A, C.
    for (int row = 0; row < m_products.rowCount(); ++row) {
        const QString code = codeOf(row);
        if (!code.isEmpty() && !m_chosen.contains(code)) {
            m_selection << code;
            m_chosen.insert(code);
        }
    }
}

void ProductPicker::clearPage()
{
    // The page's codes are gathered first so that the list and the set lose exactly the same ones.
    // Codes ticked on other pages stay chosen, and the rest keep their order.
    QSet<QString> page;
    for (int row = 0; row < m_products.rowCount(); ++row)
        page.insert(codeOf(row));
    m_selection.removeIf([&page](const QString& code) { return page.contains(code); });
    m_chosen.subtract(page);
}

bool ProductPicker::choose(int row)
{
    const QString code = codeOf(row);
    // The current row counts only when nothing is chosen. With A ticked and the cursor on B the
    // result is A alone; with nothing ticked it is B.
    if (m_selection.isEmpty() && !code.isEmpty()) {
        m_selection << code;
        m_chosen.insert(code);
    }
    return !m_selection.isEmpty();
}

bool ProductPicker::beforeInsert()
{
    // The root is tested before sub-categories because it needs its own message: no category is
    // chosen yet, whereas the second case asks the user to go down to the lowest level.
    if (m_category.code == kRootCategory) {
        prompter().message(kNotice, QStringLiteral("请先在左侧窗口中选择具体的[") + kCategoryRootCaption +
                                        QStringLiteral("]！"));
        return false;
    }
    if (m_category.hasChildren) {
        prompter().message(kNotice, QStringLiteral("请先在左侧窗口中选择[") + m_category.caption +
                                        QStringLiteral("]的最下一级类别！"));
        return false;
    }
    // This has to happen before the new row is appended, since afterwards the last row would be
    // the new one. In an empty list `last` is -1: the remembered code becomes empty, while the
    // unit from an earlier row is kept.
    const int last = m_products.rowCount() - 1;
    m_lastCode = codeOf(last);
    if (last >= 0)
        rowReached(last);
    return true;
}

void ProductPicker::rowReached(int row)
{
    // The unit is kept as a QVariant, so a null unit is carried over as null.
    if (validRow(row))
        m_lastUnit = m_products.value(row, QStringLiteral("JLDW"));
}

bool ProductPicker::fillNewProduct(int row)
{
    if (!validRow(row))
        return false;
    // `GetNextCode` works on a copy, starting from the last row's code. The row is written only
    // after numbering succeeded, so a failure leaves all its fields untouched and `m_lastCode`
    // unchanged.
    QString code = m_lastCode;
    const auto numbered = reportFailure(
        kNotice, [&] { GetNextCode(code, m_category.code, QStringLiteral("0001"), QStringLiteral("lb"), kTable); });
    if (!numbered)
        return false;
    m_products.setValue(row, kCode, code);
    m_products.setValue(row, QStringLiteral("LB"), m_category.code);
    m_products.setValue(row, QStringLiteral("JLDW"), m_lastUnit);
    m_products.setValue(row, QStringLiteral("ZP_FLAG"), QStringLiteral("F"));
    m_products.setValue(row, QStringLiteral("DZ_FLAG"), QStringLiteral("T"));
    m_products.setValue(row, QStringLiteral("JF_FLAG"), QStringLiteral("T"));
    m_products.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    return true;
}

int ProductPicker::appendProduct()
{
    if (!beforeInsert())
        return -1;
    const int row = m_products.append();
    // The result is not passed on: the row stays in the list even when it could not be numbered,
    // and `save` refuses a row with an empty code.
    fillNewProduct(row);
    return row;
}

bool ProductPicker::setCode(int row, const QString& text)
{
    if (!validRow(row) || text.isEmpty())
        return false;
    // Confirming the code a row already has is no new code.
    if (codeOf(row) == text)
        return true;
    // A failed query counts as an existing code, so a code that could not be checked is never
    // stored.
    if (reportFailure(kNotice, [&] { return CodeExists(kTable, text); }).valueOr(true))
        return false;
    m_products.setValue(row, kCode, text);
    return true;
}

bool ProductPicker::setBarcode(int row, const QString& text)
{
    if (!validRow(row))
        return false;
    if (!text.isEmpty()) {
        // The result has two levels: no value means the check failed and nothing is stored here; a
        // value of true means `CheckBarcode` dealt with the text itself, so it must not be stored
        // again.
        const Result<bool> handled =
            reportFailure(kNotice, [&] { return CheckBarcode(m_products, row, kTable, text); });
        if (!handled)
            return false;
        if (*handled)
            return true;
    }
    // A cleared barcode is no barcode at all, so empty texts never count as shared barcodes.
    m_products.setValue(row, QStringLiteral("TM"), text.isEmpty() ? QVariant() : QVariant(text));
    return true;
}

bool ProductPicker::setName(int row, const QString& name)
{
    if (!validRow(row))
        return false;
    // The name is stored before the initials are worked out, so it stays even when `GetPinyin`
    // fails; `JP` then keeps its former value.
    m_products.setValue(row, QStringLiteral("MC"), name);
    // A longer text would not fit the column; the initials are only a search aid.
    const Result<QString> initials = reportFailure(kNotice, [&] { return GetPinyin(name); });
    if (!initials)
        return false;
    m_products.setValue(row, QStringLiteral("JP"), initials->left(kPinyinWidth));
    return true;
}

bool ProductPicker::CheckNumeric(int row, const QString& field, const QString& text)
{
    // Only the fields of `productMoneyFields` are accepted, in any letter case; others return
    // false before the text is looked at.
    if (!validRow(row) || !productMoneyFields().contains(field.toUpper()))
        return false;
    const NumericField numeric{field.toUpper(), kPriceDecimals, moneyLabel(field), 0};
    if (IsInvalidNumericText(numeric, text))
        return false;
    CheckNumericText(m_products, row, numeric, text);
    // The copy is read back from the row after `CheckNumericText`, so `GZJ` receives the value as
    // stored, not the text as typed.
    if (sameField(field, "JJ"))
        m_products.setValue(row, QStringLiteral("GZJ"), m_products.value(row, QStringLiteral("JJ")));
    return true;
}

std::optional<std::pair<QString, QString>> ProductPicker::lookUpTable(const QString& field) const
{
    // The captions count from 0, so `SX02` takes entry 1 and `SX03` entry 2. `SX01` has no table
    // here, and `lookUp` and `pickFor` therefore return false for it.
    const auto& captions = dm().context().attributeCaptions;
    if (sameField(field, "SX02"))
        return std::pair{QStringLiteral("BM_SX02"), captions[1]};
    if (sameField(field, "SX03"))
        return std::pair{QStringLiteral("BM_SX03"), captions[2]};
    if (sameField(field, "JLDW"))
        return std::pair{QStringLiteral("BM_JLDW"), QStringLiteral("计量单位")};
    return std::nullopt;
}

bool ProductPicker::lookUp(int row, const QString& field, const QString& text)
{
    const auto table = lookUpTable(field);
    if (!validRow(row) || !table)
        return false;
    const Result<QStringList> found = reportFailure(kNotice, [&] {
        Database& db = dm().accountSet();
        const Dialect& dialect = db.dialect();
        // Wildcards in the typed text are escaped, so "5%" looks for those two characters. The
        // pattern serves name and initials, while the code must equal the text in full.
        const QString pattern = u'%' + Dialect::escapeLike(text) + u'%';
        QSqlQuery matches =
            db.exec(QStringLiteral("select MC from ") + table->first + QStringLiteral(" where BM=:bm or ") +
                        dialect.like(QStringLiteral("MC"), QStringLiteral(":mc")) + QStringLiteral(" or ") +
                        dialect.like(QStringLiteral("JP"), QStringLiteral(":jp")),
                    {{"bm", text}, {"mc", pattern}, {"jp", pattern}});
        QStringList names;
        // Two names are enough to tell none, one and several apart, so reading stops there.
        while (matches.next() && names.size() < 2)
            names << matches.value(0).toString();
        return names;
    });
    if (!found)
        return false;
    const QStringList& names = *found;
    const bool unit = sameField(field, "JLDW");
    // A single match is stored by its name, whatever was typed. Text that equals one name but is
    // also part of another, such as "红" beside "深红", gives two matches and goes to the picker.
    if (names.size() == 1) {
        m_products.setValue(row, field, names.first());
        return true;
    }
    // An unknown attribute is accepted as free text. An unknown unit is not: it falls through to
    // the picker, so a unit stored by this method is always a name from `BM_JLDW`.
    if (names.isEmpty() && !unit) {
        m_products.setValue(row, field, text);
        return true;
    }
    const std::optional<PickedCode> picked = pickers().ChooseCode(table->second, text, table->first);
    if (!picked)
        return false;
    m_products.setValue(row, field, picked->name);
    return true;
}

bool ProductPicker::pickFor(int row, const QString& field)
{
    const auto table = lookUpTable(field);
    if (!validRow(row) || !table)
        return false;
    const std::optional<PickedCode> picked = pickers().ChooseCode(table->second, QString(), table->first);
    if (!picked)
        return false;
    m_products.setValue(row, field, picked->name);
    return true;
}

bool ProductPicker::mayDelete(int row)
{
    if (!validRow(row))
        return false;
    const auto unused =
        reportFailure(kNotice, [&] { return !CodeInUse(QStringLiteral("SPBM"), codeOf(row), QStringLiteral("商品")); });
    // A failed check counts as in use, so the row is kept when its use could not be determined.
    return unused.valueOr(false);
}

bool ProductPicker::deleteProduct(int row)
{
    if (!mayDelete(row))
        return false;
    m_products.remove(row);
    return true;
}

void ProductPicker::copyRow(int row)
{
    if (!validRow(row))
        return;
    QVariantList values;
    // All values are kept by field position, the mark and the code included; `pasteRow` is what
    // leaves those two out.
    for (int field = 0; field < m_products.fieldCount(); ++field)
        values << m_products.value(row, field);
    m_copy = values;
}

void ProductPicker::pasteRow(int row)
{
    // Values are matched by position, so a copy with another number of fields is ignored. The list
    // must still have the same field order as when the row was copied.
    if (!validRow(row) || !m_copy || m_copy->size() != m_products.fieldCount())
        return;
    for (int field = 0; field < m_products.fieldCount(); ++field) {
        const QString name = m_products.fieldNames().at(field);
        if (sameField(name, "XZ") || sameField(name, "BM"))
            continue;
        m_products.setValue(row, field, m_copy->at(field));
    }
}

bool ProductPicker::save()
{
    // Reset first, so that a refusal for lack of the right, a failed write or a success does not
    // leave the row of an earlier attempt behind.
    m_rowMissingValue = -1;
    if (LacksOtherRight(this, QStringLiteral("SPTZ")))
        return false;
    // Every loaded row is checked, edited or not, before anything is written. The check stops at
    // the first gap, and within a row a missing code is reported ahead of a missing category.
    for (int row = 0; row < m_products.rowCount(); ++row) {
        QString missing;
        if (codeOf(row).isEmpty())
            missing = QStringLiteral("商品编码");
        else if (m_products.value(row, QStringLiteral("LB")).toString().isEmpty())
            missing = QStringLiteral("类别");
        if (missing.isEmpty())
            continue;
        m_rowMissingValue = row;
        prompter().message(kNotice, QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填呢！"),
                           MessageIcon::Warning);
        return false;
    }
    try {
        m_products.applyUpdates(dm().accountSet());
    } catch (const DbError& e) {
        ShowFailureMessage(QStringLiteral("保存失败！"), e.message(), BoxStyle{Buttons::Ok, MessageIcon::Warning, {}},
                           kNotice);
        return false;
    }
    prompter().message(kNotice, QStringLiteral("保存成功！"));
    return true;
}

void setupProductListFields(DataSetModel& fields, const QString& priceColumns)
{
    const auto& captions = dm().context().attributeCaptions;
    const struct
    {
        const char* field;
        QString caption;
        int width;
    } shown[] = {{"BM", QStringLiteral("商品编码"), 15},
                 {"MC", QStringLiteral("商品名称"), 30},
                 {"SX01", captions[0], 20},
                 {"SX02", captions[1], 20},
                 {"JLDW", QStringLiteral("单位"), 4}};
    for (int column = 0; column < fields.columnCount(); ++column) {
        const QString field = fields.fieldName(column);
        FieldInfo info = fields.fieldInfo(field);
        // Every field starts hidden, and only those in `shown` are turned on again below. The
        // price captions are set even on hidden columns, ready for `ShowPriceFields`.
        info.visible = false;
        // A query carries no captions of its own; the prices, when shown, take their usual ones.
        if (const QString price = moneyLabel(field); !price.isEmpty())
            info.caption = price;
        for (const auto& s : shown) {
            if (sameField(field, s.field)) {
                info.visible = true;
                info.caption = s.caption;
                info.displayWidth = s.width;
            }
        }
        fields.setFieldInfo(field, info);
    }
    // This must follow the loop, which would hide the prices again. The retail price is added to
    // whatever was asked for: "PFJ" becomes "PFJ,LSJ". A blank list leaves all prices hidden, the
    // retail price too.
    if (!priceColumns.trimmed().isEmpty())
        ShowPriceFields(fields, priceColumns + QStringLiteral(",LSJ"));
}

} // namespace foundation
