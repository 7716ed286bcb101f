/*
 * Works out how a grid looks for one operator and keeps the list in which the operator changes it.
 * Saved rows read from the database pass through `decideGridStyle`, which turns them into one
 * decision per column without touching a widget. Number formats take a parallel path:
 * `NumberFormats` collects decimals and catalogue kinds, and `applyFieldFormats` writes them into
 * the field information of a model. `ColumnSetup` edits the same layout tables in memory, so
 * `open` has to come before its other row operations and nothing reaches the database until
 * `save`. Layouts and saved rows are tied to columns by position, not by field name.
 */
#include "foundation/display/grid_style.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QLoggingCategory>
#include <QSqlQuery>

#include <algorithm>

namespace foundation {
namespace {

Q_LOGGING_CATEGORY(lcGridStyle, "korrin.gridstyle")

/// The caption of the column-setup dialog's messages.
const QString kSetupCaption = QStringLiteral("提示：");
// Reading compares with this value exactly, so a null, a blank or a lower-case "t" in
// `AllowDisplay` counts as hidden.
const QString kShown = QStringLiteral("T");
const QString kHidden = QStringLiteral("F");

// Type names outside the list, "money" for example, give Unknown; `applyFieldFormats` then judges
// the field by the model's own `fieldKind`.
FieldKind kindOfCatalogueType(const QString& type)
{
    const QString t = type.trimmed().toLower();
    if (t == u"numeric")
        return FieldKind::Number;
    if (t == u"datetime")
        return FieldKind::DateTime;
    if (t == u"int" || t == u"identity")
        return FieldKind::Integer;
    if (t == u"varchar" || t == u"text")
        return FieldKind::Text;
    return FieldKind::Unknown;
}

// Of two catalogue kinds of one name, the one that decides how it is shown.
FieldKind strongerKind(FieldKind a, FieldKind b)
{
    // The order of this list is the precedence: Number with Text gives Number whichever comes
    // first. Unknown loses to each listed kind, so it serves as the neutral start when kinds are
    // merged.
    for (FieldKind k : {FieldKind::Number, FieldKind::DateTime, FieldKind::Integer, FieldKind::Text})
        if (a == k || b == k)
            return k;
    return FieldKind::Unknown;
}

} // namespace

bool listsBracketedField(const QString& bracketedList, const QString& field)
{
    // The brackets make the match cover a whole name: "CB" is not found in "[CBJJ]". An empty
    // field, as `fieldOfRow` returns for a row without a column, matches nothing.
    return !field.isEmpty() && bracketedList.contains(u'[' + field + u']', Qt::CaseInsensitive);
}

bool listsField(const QString& commaList, const QString& field)
{
    const QStringList names = commaList.split(u',');
    // Whole names are compared, so "P1" does not match "P10". The empty check matters because
    // splitting an empty list still yields one empty name, which an empty field would equal.
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return !field.isEmpty() && name.trimmed().compare(field, Qt::CaseInsensitive) == 0;
    });
}

QList<ColumnStyle> loadColumnStyles(Database& db, const QString& operatorCode, const QString& gridName)
{
    QSqlQuery q = db.exec(QStringLiteral("select XH,DisplayName_Old,DisplayName_New,DisplayWidth,AllowDisplay "
                                         "from GG_TB_GS where CZYBM=:czybm and BBName=:bn order by XH"),
                          {{"czybm", operatorCode}, {"bn", gridName}});
    QList<ColumnStyle> styles;
    while (q.next())
        styles << ColumnStyle{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                              q.value(4).toString() == kShown};
    return styles;
}

std::optional<int> loadFrozenColumns(Database& db, const QString& operatorCode, const QString& gridName)
{
    QSqlQuery q = db.exec(QStringLiteral("select LS from GG_TB_LS where CZYBM=:czybm and BBName=:bn"),
                          {{"czybm", operatorCode}, {"bn", gridName}});
    // No row and a row holding 0 stay distinct here, although `decideGridStyle` freezes nothing in
    // either case.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

GridStyleDecision decideGridStyle(const QList<GridColumnState>& columns, const QList<ColumnStyle>& saved,
                                  std::optional<int> frozen, bool costHidden, const QString& extraCostFields)
{
    GridStyleDecision decision;
    // Both bounds are strict: with 5 columns, 1 to 4 are accepted, while 0, 5 and negative values
    // leave `frozenColumns` unset.
    if (frozen && *frozen > 0 && *frozen < columns.size())
        decision.frozenColumns = frozen;
    // The extra list is appended as it stands, so its names need their own brackets, as in
    // "[YJ][DJ]".
    const QString costFields = kCostFields + extraCostFields;
    for (int i = 0; i < columns.size(); ++i) {
        ColumnDecision column;
        column.visible = columns.at(i).visible;
        // The match is on position, so inserting or reordering grid columns shifts saved settings
        // onto other columns. If two rows share an `XH`, the first one in the list wins.
        const auto row =
            std::find_if(saved.begin(), saved.end(), [i](const ColumnStyle& style) { return style.xh == i; });
        if (row != saved.end()) {
            column.width = row->width;
            column.visible = row->shown;
            if (!row->customCaption.isEmpty())
                column.title = row->customCaption;
        }
        // This has to follow the saved row: a column saved as shown would otherwise become visible
        // again to an operator without the cost right.
        if (costHidden && listsBracketedField(costFields, columns.at(i).field))
            column.visible = false;
        decision.columns << column;
    }
    return decision;
}

NumberFormats NumberFormats::load(Database& db, const QStringList& fields)
{
    NumberFormats formats;
    // The `XH` order decides the result when two rows name the same field, because `decimalsOf`
    // stops at the first match.
    QSqlQuery xs = db.exec(QStringLiteral("select XSW,FW from GG_TB_XS order by XH"));
    while (xs.next())
        formats.addDecimals(xs.value(0).toInt(), xs.value(1).toString());
    // With no fields the query below would end in an empty "in ()" list. The decimals already read
    // are still returned, and the catalogue kinds stay Unknown.
    if (fields.isEmpty() || !db.hasTable(QStringLiteral("GG_TB_MX")))
        return formats;
    QStringList placeholders;
    Params params;
    // Names are bound as parameters rather than pasted into the SQL: two fields give ":f0,:f1".
    // Upper case on both sides makes the comparison ignore letter case.
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = QStringLiteral("f%1").arg(i);
        placeholders << u':' + name;
        params << Param(name, fields.at(i).toUpper());
    }
    QSqlQuery mx = db.exec(
        QStringLiteral("select MC,LX from GG_TB_MX where upper(MC) in (%1)").arg(placeholders.join(u',')), params);
    while (mx.next()) {
        // A name can come back several times with different types. Each one is merged with the
        // kind stored so far, so varchar in one table and numeric in another end as Number in
        // either row order.
        const QString field = mx.value(0).toString();
        formats.setCatalogueKind(
            field, strongerKind(formats.catalogueKind(field), kindOfCatalogueType(mx.value(1).toString())));
    }
    return formats;
}

void NumberFormats::addDecimals(int decimals, const QString& fieldList)
{
    m_decimals << std::pair{decimals, fieldList};
}

void NumberFormats::setCatalogueKind(const QString& field, FieldKind kind)
{
    // The key is lower-cased here and in `catalogueKind`; both must stay the same or lookups miss.
    // A second call for a name replaces its kind, so merging is left to the caller.
    m_kinds.insert(field.toLower(), kind);
}

std::optional<int> NumberFormats::decimalsOf(const QString& field) const
{
    // The commas prevent partial matches, but the stored list must itself begin and end with one:
    // ",SL,DJ," names SL, whereas "SL,DJ" does not. Blanks are not trimmed, unlike in
    // `listsField`.
    const QString framed = u',' + field + u',';
    for (const auto& [decimals, list] : m_decimals)
        if (list.contains(framed, Qt::CaseInsensitive))
            return decimals;
    return std::nullopt;
}

QString NumberFormats::formatOf(const QString& field) const
{
    const std::optional<int> decimals = decimalsOf(field);
    // Three decimals give "0.000". Zero and negative values both give "0." because the count is
    // clamped at 0.
    return decimals ? QStringLiteral("0.") + QString(std::max(*decimals, 0), u'0') : QStringLiteral("0.00");
}

FieldKind NumberFormats::catalogueKind(const QString& field) const
{
    return m_kinds.value(field.toLower(), FieldKind::Unknown);
}

void applyFieldFormats(DataSetModel& fields, const NumberFormats& formats,
                       const std::array<QString, 4>& attributeCaptions, FormatUse use)
{
    const int count = fields.columnCount();
    for (int column = 0; column < count; ++column) {
        const QString field = fields.fieldName(column);
        FieldInfo info = fields.fieldInfo(field);
        // The captions are indexed from 0 and the field names from 1, so `attributeCaptions[0]`
        // goes to `SX01`.
        for (int i = 0; i < 4; ++i)
            if (field.compare(QStringLiteral("SX0%1").arg(i + 1), Qt::CaseInsensitive) == 0)
                info.caption = attributeCaptions[static_cast<size_t>(i)];
        // A declared kind wins over the catalogue, and a catalogue kind is stored with the field.
        // A kind taken from `fieldKind` below is used for this pass but not stored, so later calls
        // judge the field again.
        if (info.kind == FieldKind::Unknown)
            info.kind = formats.catalogueKind(field);
        const FieldKind kind = info.kind != FieldKind::Unknown ? info.kind : fields.fieldKind(column);
        // A field not judged yet (no values) gets the number format too: it is used only once the
        // field turns out to hold numbers with a fraction.
        if (kind == FieldKind::Number || kind == FieldKind::Unknown) {
            info.displayFormat = formats.formatOf(field);
            const std::optional<int> decimals = formats.decimalsOf(field);
            // In a grid over an in-memory table the declared decimals stay, such as the 4 that
            // `AddClientField` sets for kind 8. The display format above is replaced either way.
            if (decimals && (use == FormatUse::Fields || !fields.isClientTable()))
                info.decimals = *decimals;
        } else if (use == FormatUse::Grid && (kind == FieldKind::Date || kind == FieldKind::DateTime)) {
            info.displayFormat = QStringLiteral("YYYY-MM-DD");
        }
        fields.setFieldInfo(field, info);
        // Unknown is left out on purpose of the condition: a field not judged yet has its number
        // format but no right-aligned title.
        if (kind == FieldKind::Number && use == FormatUse::Grid)
            fields.setHeaderData(column, Qt::Horizontal,
                                 QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)),
                                 Qt::TextAlignmentRole);
    }
}

NumberFormats NumberFormats::loadOrNone(const QStringList& fields)
{
    if (Database* db = dm().mainConnection()) {
        try {
            return load(*db, fields);
        } catch (const DbError& e) {
            qCWarning(lcGridStyle) << "the number formats could not be read:" << e.message();
        }
    }
    // An empty object is usable as it is: `formatOf` answers "0.00" and `catalogueKind` answers
    // Unknown for every field.
    return {};
}

SavedGridLayout savedGridLayout(const QString& operatorCode, const QString& gridName)
{
    SavedGridLayout layout;
    Database* db = dm().mainConnection();
    if (!db || gridName.isEmpty())
        return layout;
    try {
        layout.frozen = loadFrozenColumns(*db, operatorCode, gridName);
        layout.columns = loadColumnStyles(*db, operatorCode, gridName);
    } catch (const DbError& e) {
        qCWarning(lcGridStyle) << "the layout of grid" << gridName << "could not be read:" << e.message();
    }
    return layout;
}

void ApplyNumberFormats(DataSetModel& fields)
{
    const NumberFormats formats =
        NumberFormats::loadOrNone(fields.dataSet() ? fields.dataSet()->fieldNames() : QStringList());
    applyFieldFormats(fields, formats, dm().context().attributeCaptions, FormatUse::Fields);
}

bool AddClientField(DataSetModel& table, const QString& field, const QString& label, bool visible, int displayWidth,
                    int size, int kind)
{
    DataSet* set = table.dataSet();
    if (!set)
        return false;
    // Starting from the existing information keeps properties that are not set below, such as the
    // old caption when `label` is empty.
    FieldInfo info = table.fieldInfo(field);
    switch (kind) {
    case 1:
        info.kind = FieldKind::Text;
        info.size = size;
        break;
    case 3:
        info.kind = FieldKind::Integer;
        break;
    case 8:
        info.kind = FieldKind::Number;
        info.size = 16;
        info.decimals = 4;
        break;
    case 9:
        info.kind = FieldKind::Date;
        break;
    case 11:
        info.kind = FieldKind::DateTime;
        if (size == 10) {
            info.displayWidth = 10;
            info.displayFormat = QStringLiteral("yyyy-mm-dd");
        }
        break;
    default:
        // An unsupported kind leaves before the table is touched, so neither the client flag nor
        // the field list changes.
        return false;
    }
    if (!label.isEmpty())
        info.caption = label;
    info.visible = visible;
    if (displayWidth > 0)
        info.displayWidth = displayWidth;
    // `applyFieldFormats` checks this flag when it decides whether a grid column keeps its
    // declared decimals.
    table.setClientTable(true);
    if (!set->hasField(field))
        set->setFields(QStringList(set->fieldNames()) << field);
    table.setFieldInfo(field, info);
    return true;
}

std::optional<bool> priceFieldShown(const QString& field, const QString& shownPrices, bool costHidden)
{
    static const QString prices = QStringLiteral("PFJ,LSJ,HYJ,P1,P2,P3,P4,P5,JJ");
    if (!listsField(prices, field))
        return std::nullopt;
    // `JJ` depends on the cost right alone; naming it in `shownPrices` has no effect.
    if (field.compare(QLatin1String("JJ"), Qt::CaseInsensitive) == 0)
        return costHidden ? std::optional<bool>(false) : std::nullopt;
    if (shownPrices.trimmed().isEmpty())
        return std::nullopt;
    // With the list "PFJ,P1", `PFJ` gives true and `P2` gives false.
    return listsField(shownPrices, field);
}

void ShowPriceFields(DataSetModel& fields, const QString& shownPrices)
{
    const bool costHidden = dm().context().costHidden;
    for (int column = 0; column < fields.columnCount(); ++column) {
        const QString field = fields.fieldName(column);
        // The condition tests whether there is a decision, not its value: false still enters and
        // hides the field, while nullopt leaves it alone.
        if (const std::optional<bool> shown = priceFieldShown(field, shownPrices, costHidden)) {
            FieldInfo info = fields.fieldInfo(field);
            info.visible = *shown;
            fields.setFieldInfo(field, info);
        }
    }
}

Qt::SortOrder nextSortOrder(std::optional<Qt::SortOrder> marker)
{
    // An unsorted column has no marker, which is unequal to ascending, so the first click sorts
    // ascending and later ones alternate.
    return marker == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

ColumnSetup::ColumnSetup(QString operatorCode, QString gridName, QString extraCostFields, bool costHidden)
    : m_operatorCode(std::move(operatorCode)), m_gridName(std::move(gridName)),
      m_extraCostFields(std::move(extraCostFields)), m_costHidden(costHidden)
{
}

bool ColumnSetup::open(const QList<GridColumnState>& columns, int frozenColumns)
{
    // The account set is fetched inside the lambda, so a failure to get it is reported in the same
    // way as a failed query.
    return reportFailure(kSetupCaption, [&] { open(dm().accountSet(), columns, frozenColumns); }).ok();
}

void ColumnSetup::open(Database& db, const QList<GridColumnState>& columns, int frozenColumns)
{
    // Stored before any row is examined, because `columnOfRow` checks positions against this copy.
    m_columns = columns;
    const Params key{{"czybm", m_operatorCode}, {"bn", m_gridName}};
    m_rows.open(db, QStringLiteral("select * from GG_TB_GS where CZYBM=:czybm and BBName=:bn order by XH"), key);
    m_rows.setUpdateTable(QStringLiteral("GG_TB_GS"),
                          {QStringLiteral("CZYBM"), QStringLiteral("BBName"), QStringLiteral("XH")});
    if (m_rows.rowCount() == 0) {
        for (int i = 0; i < columns.size(); ++i) {
            const GridColumnState& c = columns.at(i);
            // Skipped columns still use up their position: if column 1 of 0 to 2 has tag 1, the
            // rows get `XH` 0 and 2.
            if (c.tag == 1)
                continue;
            const int row = m_rows.append();
            m_rows.setValue(row, QStringLiteral("CZYBM"), m_operatorCode);
            m_rows.setValue(row, QStringLiteral("BBName"), m_gridName);
            m_rows.setValue(row, QStringLiteral("XH"), i);
            m_rows.setValue(row, QStringLiteral("DisplayName_Old"), c.title);
            m_rows.setValue(row, QStringLiteral("DisplayWidth"), c.width);
            m_rows.setValue(row, QStringLiteral("AllowDisplay"), c.visible ? kShown : kHidden);
        }
    } else {
        for (int row = 0; row < m_rows.rowCount(); ++row) {
            // Rows whose `XH` lies outside the grid keep their saved width. Captions and
            // visibility of saved rows are not altered here.
            const int column = columnOfRow(row);
            if (column >= 0 && m_rows.value(row, QStringLiteral("DisplayWidth")).toInt() != columns.at(column).width)
                m_rows.setValue(row, QStringLiteral("DisplayWidth"), columns.at(column).width);
        }
    }

    m_frozen.open(db, QStringLiteral("select * from GG_TB_LS where CZYBM=:czybm and BBName=:bn"), key);
    m_frozen.setUpdateTable(QStringLiteral("GG_TB_LS"), {QStringLiteral("CZYBM"), QStringLiteral("BBName")});
    // Ensures there is a row for `setFrozenColumns` to write to. When one is already saved, its
    // `LS` wins over the argument.
    if (m_frozen.rowCount() == 0) {
        const int row = m_frozen.append();
        m_frozen.setValue(row, QStringLiteral("CZYBM"), m_operatorCode);
        m_frozen.setValue(row, QStringLiteral("BBName"), m_gridName);
        m_frozen.setValue(row, QStringLiteral("LS"), frozenColumns);
    }
}

int ColumnSetup::frozenColumns() const
{
    return m_frozen.rowCount() > 0 ? m_frozen.value(0, QStringLiteral("LS")).toInt() : 0;
}

void ColumnSetup::setFrozenColumns(int count)
{
    if (m_frozen.rowCount() > 0 && frozenColumns() != count)
        m_frozen.setValue(0, QStringLiteral("LS"), count);
}

int ColumnSetup::columnOfRow(int row) const
{
    const QVariant xh = m_rows.value(row, QStringLiteral("XH"));
    // A null would convert to 0 and be taken for the first column.
    if (xh.isNull())
        return -1;
    const int column = xh.toInt();
    return column >= 0 && column < m_columns.size() ? column : -1;
}

QString ColumnSetup::fieldOfRow(int row) const
{
    const int column = columnOfRow(row);
    return column < 0 ? QString() : m_columns.at(column).field;
}

bool ColumnSetup::isShown(int row) const
{
    return m_rows.value(row, QStringLiteral("AllowDisplay")).toString() == kShown;
}

bool ColumnSetup::setShown(int row, bool shown)
{
    // Only ticking is refused; unticking always goes through. A true result means the row now has
    // the wanted state, even if nothing had to change.
    if (shown && m_costHidden && listsBracketedField(kSetupCostFields + m_extraCostFields, fieldOfRow(row)))
        return false;
    if (isShown(row) != shown)
        m_rows.setValue(row, QStringLiteral("AllowDisplay"), shown ? kShown : kHidden);
    return true;
}

int ColumnSetup::shownCount() const
{
    int count = 0;
    for (int row = 0; row < m_rows.rowCount(); ++row)
        count += isShown(row) ? 1 : 0;
    return count;
}

void ColumnSetup::clear()
{
    // `m_frozen` keeps its row. Once the deletion is saved, the next `open` finds no rows and
    // rebuilds the list from the grid.
    while (m_rows.rowCount() > 0)
        m_rows.remove(m_rows.rowCount() - 1);
}

Result<void> ColumnSetup::save(Database& db)
{
    try {
        Transaction tx(db);
        m_rows.writeChanges(db);
        m_frozen.writeChanges(db);
        tx.commit();
    } catch (const DbError& e) {
        return Result<void>::fail(e.message());
    }
    // Runs only after the database commit. A failed write returns earlier, so the two sets are not
    // marked as saved while the database lacks their changes.
    m_rows.commitChanges();
    m_frozen.commitChanges();
    return {};
}

bool ColumnSetup::mayChange()
{
    if (!m_rightGranted) {
        const auto lacks =
            reportFailure(kSetupCaption, [this] { return LacksOtherRight(this, QStringLiteral("SetupBL")); });
        // A failed check counts as lacking the right. Only a grant is remembered, so after a
        // refusal or failure the next call asks again.
        m_rightGranted = !lacks.valueOr(true);
    }
    return m_rightGranted;
}

bool ColumnSetup::save()
{
    if (!mayChange())
        return false;
    const QString failed = QStringLiteral("保存失败！原因：");
    const Result<Database*> db = reportFailure(kSetupCaption, failed, [] { return &dm().accountSet(); });
    if (!db)
        return false;
    // The overload taking a database returns its failure without showing it, so the message is
    // composed here. The first star opens the result, the second follows the pointer.
    const Result<void> saved = save(**db);
    if (!saved) {
        prompter().message(kSetupCaption, failed + saved.message(), MessageIcon::Warning);
        return false;
    }
    prompter().message(kSetupCaption, QStringLiteral("保存成功！"));
    return true;
}

std::optional<QString> ColumnSetup::closeRefusal() const
{
    const int ls = frozenColumns();
    // At least one shown column must remain beyond the `LS` count: with `LS` 3, four shown columns
    // pass and three are refused with "显示列不能少于4！". With `LS` 0, one shown column is enough.
    if (m_rows.rowCount() == 0 || ls < shownCount())
        return std::nullopt;
    return QStringLiteral("显示列不能少于%1！").arg(ls + 1);
}

} // namespace foundation
