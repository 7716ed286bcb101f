/*
 * Implements a table view with frozen left columns, a footer of totals and key-driven data entry,
 * plus helpers that apply saved layouts, sorting and column rights to it. The frozen columns are a
 * second view laid over the first, sharing its model and selection; `syncFrozen` copies widths and
 * visibility to it, and `placeOverlays` positions it and the footer. Column settings live in the
 * model's field info and come back through `fieldInfoChanged`. Widths, tags and the sort marker
 * are kept by field name, so they survive a model reset that changes column positions. Sums are
 * cached per column until the data changes.
 */
#include "foundation/windows/data_grid.h"

#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/title_header.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <utility>

namespace foundation {
namespace {

// Room between a footer text and its cell's edges.
constexpr int kFooterPadding = 3;

bool isNumberKind(FieldKind kind)
{
    return kind == FieldKind::Integer || kind == FieldKind::Number;
}

} // namespace

/// The footer row: draws each column's footer text under its column, the frozen ones in place.
class GridFooter final : public QWidget
{
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setFont(QFont(QStringLiteral("宋体"), 9));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().color(QPalette::ButtonText));
        // Shifts viewport positions into the footer's own coordinates. With a frame of 1 and a row
        // header of 30 the viewport starts at x 31 and the footer at 1, so the origin is 30; 120
        // pixels of frozen columns then end at 150.
        const int origin = m_grid->viewport()->x() - x();
        const int frozenRight = origin + m_grid->frozenWidth();
        const int columns = m_grid->model() ? m_grid->model()->columnCount() : 0;
        for (int pass = 0; pass < 2; ++pass) {
            // Scrolled columns first, clipped at the frozen ones, which are drawn over them.
            const bool frozenPass = pass == 1;
            painter.setClipRect(frozenPass ? rect() : QRect(frozenRight, 0, width() - frozenRight, height()));
            for (int column = 0; column < columns; ++column) {
                if (m_grid->isColumnHidden(column) || m_grid->isFrozen(column) != frozenPass)
                    continue;
                const QString text = m_grid->footerText(column);
                if (text.isEmpty())
                    continue;
                // Each pass takes positions from its own header: the main one moves with
                // horizontal scrolling, the frozen one does not, which keeps frozen totals under
                // their columns.
                const QHeaderView* header =
                    frozenPass ? m_grid->frozenView()->horizontalHeader() : m_grid->horizontalHeader();
                const QRect cell(origin + header->sectionViewportPosition(column), 0, m_grid->columnWidth(column),
                                 height());
                // Numbers are right-aligned; text, the label among it, is left-aligned.
                const bool number = m_grid->dataModel() && isNumberKind(m_grid->dataModel()->fieldKind(column));
                painter.drawText(cell.adjusted(kFooterPadding, 0, -kFooterPadding, 0),
                                 Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft), text);
            }
        }
    }

private:
    DataGrid* m_grid;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_frozen(new QTableView(this)), m_footer(new GridFooter(this))
{
    // Both headers draw titles of several levels; the frozen one lies over the first columns.
    setHorizontalHeader(new TitleHeader(this));
    m_frozen->setHorizontalHeader(new TitleHeader(m_frozen));
    // Scrolling by pixel is required by `moveCursor` and `scrollTo`, which add pixel distances to
    // the scroll bar value.
    setHorizontalScrollMode(ScrollPerPixel);
    m_frozen->setObjectName(QStringLiteral("frozenColumns"));
    // The overlay never takes the focus, so keys go to the main view, where the entry keys are
    // handled.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->hide();
    viewport()->stackUnder(m_frozen);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->hide();

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Hiding a column resizes it to 0 first; its width is the one it had.
        const QString field = fieldName(column);
        if (size > 0 && !field.isEmpty())
            m_widths.insert(field.toLower(), size);
        syncFrozen();
        m_footer->update();
    });
    // Row heights and vertical scrolling are mirrored so that both views show the same rows side
    // by side. The two scroll bar connections do not loop, since a scroll bar signals only when
    // its value really changes.
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, m_footer, qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid()
{
    // The overlay view goes first: it shares the model and selection, which the base class clears.
    delete m_frozen;
    m_frozen = nullptr;
}

// The views move to the new model before the old one is deleted, so they do not hold a destroyed
// model in between. A null set leaves the grid without a model.
void DataGrid::setDataSet(DataSet* set)
{
    DataSetModel* previous = m_ownModel;
    m_ownModel = set ? new DataSetModel(set, this) : nullptr;
    setModel(m_ownModel);
    delete previous;
}

void DataGrid::setModel(QAbstractItemModel* model)
{
    // Only the grid's own connections are cut; those the base view made to the model are left for
    // it to manage.
    for (const QMetaObject::Connection& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // Setting a model gives each view a selection model of its own, so the shared one must be
    // assigned after both calls. Without it the overlay would show a different current cell.
    if (model)
        m_frozen->setSelectionModel(selectionModel());
    if (model) {
        // Any change in the data makes the cached sums stale, so they are dropped before the
        // footer is measured and drawn again.
        const auto invalidate = [this] {
            m_sums.clear();
            updateFooter();
        };
        // Connected after both views took the model, so on a reset their own handlers run first
        // and `modelWasReset` finds the headers already rebuilt.
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::modelWasReset)
                           << connect(model, &QAbstractItemModel::dataChanged, this, invalidate)
                           << connect(model, &QAbstractItemModel::rowsInserted, this, invalidate)
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, invalidate);
        if (auto* fields = qobject_cast<DataSetModel*>(model))
            m_modelConnections << connect(fields, &DataSetModel::fieldInfoChanged, this, &DataGrid::fieldInfoChanged);
    }
    modelWasReset();
}

DataSetModel* DataGrid::dataModel() const
{
    return qobject_cast<DataSetModel*>(model());
}

DataSet* DataGrid::dataSet() const
{
    const DataSetModel* fields = dataModel();
    return fields ? fields->dataSet() : nullptr;
}

QString DataGrid::fieldName(int column) const
{
    const DataSetModel* fields = dataModel();
    return fields ? fields->fieldName(column) : QString();
}

// Compares names without regard to case and returns the logical column, or -1 when the field is
// absent or there is no model.
int DataGrid::columnOfField(const QString& field) const
{
    const int count = model() ? model()->columnCount() : 0;
    for (int column = 0; column < count; ++column)
        if (fieldName(column).compare(field, Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

QString DataGrid::columnTitle(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

void DataGrid::setColumnTitle(int column, const QString& title)
{
    if (model())
        model()->setHeaderData(column, Qt::Horizontal, title);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (DataSetModel* fields = dataModel()) {
        const QString field = fields->fieldName(column);
        if (field.isEmpty())
            return;
        FieldInfo info = fields->fieldInfo(field);
        if (info.visible != visible) {
            info.visible = visible;
            fields->setFieldInfo(field, info); // the grid follows through fieldInfoChanged
            return;
        }
    }
    // Reached when the model keeps no field info, or when the info already says the same; the
    // section itself is still brought into line.
    setColumnHidden(column, !visible);
    syncFrozen();
}

int DataGrid::storedColumnWidth(int column) const
{
    // Qt reports a width of 0 for a hidden column, so the recorded width is returned instead, or
    // the header's default when none was recorded.
    if (!isColumnHidden(column))
        return columnWidth(column);
    return m_widths.value(fieldName(column).toLower(), horizontalHeader()->defaultSectionSize());
}

void DataGrid::setStoredColumnWidth(int column, int width)
{
    const QString field = fieldName(column);
    // A width of 0 or less is refused, because recording it would make the column unreadable once
    // shown.
    if (width <= 0 || field.isEmpty())
        return;
    m_widths.insert(field.toLower(), width);
    setColumnWidth(column, width); // a hidden column takes it when shown
    syncFrozen();
}

int DataGrid::columnTag(int column) const
{
    return m_tags.value(fieldName(column).toLower(), 0);
}

void DataGrid::setColumnTag(const QString& field, int tag)
{
    m_tags.insert(field.toLower(), tag);
}

QColor DataGrid::titleColor(int column) const
{
    if (!model())
        return {};
    const QVariant value = model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole);
    if (value.canConvert<QBrush>())
        return value.value<QBrush>().color();
    return {};
}

void DataGrid::setTitleColor(int column, const QColor& color)
{
    if (model())
        model()->setHeaderData(column, Qt::Horizontal, color.isValid() ? QVariant(QBrush(color)) : QVariant(),
                               Qt::ForegroundRole);
}

bool DataGrid::isColumnReadOnly(int column) const
{
    const DataSetModel* fields = dataModel();
    // A read-only model makes all its columns read-only, whatever the single field says. Without
    // field info the answer is false.
    return fields && (fields->isReadOnly() || fields->fieldInfo(fields->fieldName(column)).readOnly);
}

void DataGrid::setColumnReadOnly(int column, bool readOnly)
{
    DataSetModel* fields = dataModel();
    const QString field = fields ? fields->fieldName(column) : QString();
    if (field.isEmpty())
        return;
    FieldInfo info = fields->fieldInfo(field);
    // An unchanged state is not written back, which saves a round through `fieldInfoChanged` and a
    // new footer.
    if (info.readOnly == readOnly)
        return;
    info.readOnly = readOnly;
    fields->setFieldInfo(field, info);
}

void DataGrid::setFrozenColumns(int count)
{
    m_frozenCount = std::max(count, 0);
    syncFrozen();
}

std::optional<Qt::SortOrder> DataGrid::sortMarker(int column) const
{
    const QString field = fieldName(column);
    // No marker is returned for a column that is not the sorted one, which callers can tell apart
    // from ascending.
    if (field.isEmpty() || field.compare(m_sortField, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return m_sortOrder;
}

void DataGrid::setSortMarker(int column, Qt::SortOrder order)
{
    // The field name is stored as well as the header's column, so `modelWasReset` can put the
    // marker back when the field has moved.
    m_sortField = fieldName(column);
    m_sortOrder = order;
    for (QHeaderView* header : {horizontalHeader(), m_frozen->horizontalHeader()}) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
    }
}

void DataGrid::setFooter(const QString& labelField, const QString& labelText, const QString& sumFields)
{
    m_hasFooter = true;
    m_footerLabelField = labelField;
    m_footerLabel = labelText;
    m_footerSumFields = sumFields;
    m_sums.clear();
    m_footer->show();
    // The viewport's bottom margin is made for the footer first; the texts are measured after
    // that.
    updateGeometries();
    updateFooter();
}

void DataGrid::setFooterTexts(FooterTexts texts)
{
    m_footerTexts = std::move(texts);
    updateFooter();
}

void DataGrid::refreshFooter()
{
    updateFooter();
}

void DataGrid::updateFooter()
{
    if (m_hasFooter && model()) {
        // A total is wider than the figures above it once they add up: its column widens rather
        // than cut the total off.
        const QFontMetrics metrics = m_footer->fontMetrics();
        for (int column = 0; column < model()->columnCount(); ++column) {
            if (isColumnHidden(column) || !dataModel() || !isNumberKind(dataModel()->fieldKind(column)))
                continue;
            const QString text = footerText(column);
            // The text width plus padding on both sides and 2 spare pixels: a total 60 pixels wide
            // needs 60 + 6 + 2 = 68. Columns only grow here, and the new width is recorded like
            // one the user dragged.
            const int needed = metrics.horizontalAdvance(text) + kFooterPadding * 2 + 2;
            if (!text.isEmpty() && columnWidth(column) < needed)
                setColumnWidth(column, needed);
        }
    }
    m_footer->update();
}

void DataGrid::clearFooter()
{
    m_hasFooter = false;
    m_footer->hide();
    updateGeometries();
}

// The label field wins over a sum on the same column. Listed fields first ask the `FooterTexts`
// callback; when it gives nothing, the computed sum is used. All other columns stay empty.
QString DataGrid::footerText(int column) const
{
    if (!m_hasFooter)
        return {};
    const QString field = fieldName(column);
    if (field.isEmpty())
        return {};
    if (field.compare(m_footerLabelField, Qt::CaseInsensitive) == 0)
        return m_footerLabel;
    if (!listsField(m_footerSumFields, field))
        return {};
    if (m_footerTexts)
        if (std::optional<QString> text = m_footerTexts(field))
            return *text;
    const std::optional<double> sum = columnSum(column);
    if (!sum)
        return {};
    const DataSetModel* fields = dataModel();
    // Rounding to 4 decimals removes the tail that adding doubles leaves, before the column's own
    // number format is applied.
    return fields->displayText(roundToDecimals(4, *sum), column);
}

std::optional<double> DataGrid::columnSum(int column) const
{
    // The cached entry may itself be empty: a column that is not a number is remembered as having
    // no sum, so it is not examined again with each paint.
    if (auto it = m_sums.constFind(column); it != m_sums.constEnd())
        return *it;
    std::optional<double> sum;
    const DataSetModel* fields = dataModel();
    if (fields && isNumberKind(fields->fieldKind(column))) {
        const DataSet* set = fields->dataSet();
        double total = 0;
        // Goes over the data set's rows directly. A value that does not convert to a number, such
        // as an empty one, adds 0.
        for (int row = 0; row < set->rowCount(); ++row)
            total += set->value(row, column).toDouble();
        sum = total;
    }
    m_sums.insert(column, sum);
    return sum;
}

QList<GridColumnState> DataGrid::columnStates() const
{
    QList<GridColumnState> states;
    const int count = model() ? model()->columnCount() : 0;
    // The position in the list equals the logical column, and `ApplyGridStyle` relies on that when
    // it applies the decisions by index.
    for (int column = 0; column < count; ++column)
        states << GridColumnState{fieldName(column), columnTitle(column), storedColumnWidth(column),
                                  isColumnVisible(column), columnTag(column)};
    return states;
}

void DataGrid::modelWasReset()
{
    // Cached sums are keyed by column number, which may mean another field after the reset.
    m_sums.clear();
    const int count = model() ? model()->columnCount() : 0;
    for (int column = 0; column < count; ++column) {
        applyFieldToColumn(column);
        // The header keeps sizes by position over a reset; the widths belong to the fields.
        const auto width = m_widths.constFind(fieldName(column).toLower());
        if (width != m_widths.constEnd() && horizontalHeader()->sectionSize(column) != *width)
            setColumnWidth(column, *width); // a hidden column takes it when shown
    }
    // The sorted field is looked up again. If it is gone, the indicator is hidden, but the field
    // name is kept and the marker returns should a later reset bring the field back.
    const int sorted = m_sortField.isEmpty() ? -1 : columnOfField(m_sortField);
    for (QHeaderView* header : {horizontalHeader(), m_frozen->horizontalHeader()}) {
        header->setSortIndicatorShown(sorted >= 0);
        if (sorted >= 0)
            header->setSortIndicator(sorted, m_sortOrder);
    }
    syncFrozen();
    updateFooter();
}

void DataGrid::fieldInfoChanged(int column)
{
    // A negative column belongs to a field without a column in the grid, so there is nothing to
    // update.
    if (column < 0)
        return;
    applyFieldToColumn(column);
    syncFrozen();
    m_sums.remove(column);
    updateFooter();
}

void DataGrid::applyFieldToColumn(int column)
{
    const DataSetModel* fields = dataModel();
    if (!fields)
        return;
    const FieldInfo info = fields->fieldInfo(fields->fieldName(column));
    // `isColumnHidden` is the opposite of `visible`, so equal values mean the two disagree and the
    // section has to change.
    if (isColumnHidden(column) == info.visible)
        setColumnHidden(column, !info.visible);
    // The display width counts characters: 10 at an average of 7 pixels gives 10 * 7 + 8 = 78. A
    // width already recorded for the field, whether dragged or from a saved layout, takes
    // precedence.
    if (info.displayWidth > 0 && !m_widths.contains(fields->fieldName(column).toLower()))
        setColumnWidth(column, fontMetrics().averageCharWidth() * info.displayWidth + 8);
}

bool DataGrid::isFrozen(int column) const
{
    // Reads the state that `syncFrozen` left in the overlay, so it is correct only after that has
    // run for the current columns.
    return m_frozen && !m_frozen->isColumnHidden(column) && m_frozenCount > 0;
}

int DataGrid::frozenWidth() const
{
    if (!m_frozen || !m_frozen->isVisibleTo(this))
        return 0;
    return m_frozen->width();
}

// Makes the overlay match the main view after a change of width, visibility, model or frozen
// count.
void DataGrid::syncFrozen()
{
    if (!m_frozen)
        return;
    const int count = model() ? model()->columnCount() : 0;
    int shown = 0;
    int width = 0;
    for (int visual = 0; visual < count; ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        // Hidden columns do not use up the frozen count. With a count of 2 and the visual order A
        // (hidden), B, C, D, the frozen columns are B and C.
        const bool frozen = !isColumnHidden(column) && shown < m_frozenCount;
        if (frozen) {
            ++shown;
            width += columnWidth(column);
            m_frozen->setColumnWidth(column, columnWidth(column));
        }
        // Touches the section only when its state differs from the one wanted.
        if (m_frozen->isColumnHidden(column) == frozen)
            m_frozen->setColumnHidden(column, !frozen);
        // The overlay draws and edits its cells itself, so it needs the same delegates and edit
        // triggers as the main view.
        m_frozen->setItemDelegateForColumn(column, itemDelegateForColumn(column));
    }
    m_frozen->setEditTriggers(editTriggers());
    m_frozen->setVisible(shown > 0);
    m_frozen->resize(width, m_frozen->height());
    placeOverlays();
}

int DataGrid::footerHeight() const
{
    // Without a footer this is 0, which makes `updateGeometries` take the bottom margin back. A
    // font 12 pixels high gives 18.
    return m_hasFooter ? m_footer->fontMetrics().height() + 6 : 0;
}

void DataGrid::placeOverlays()
{
    if (!m_frozen)
        return;
    const QRect area = viewport()->geometry();
    if (m_frozen->isVisibleTo(this)) {
        const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
        m_frozen->horizontalHeader()->setFixedHeight(headerHeight);
        // The overlay starts above the viewport by the header's height, so its titles line up with
        // the main ones. With the viewport at y 25 and a header of 24 it starts at y 1 and is 24
        // pixels taller than the viewport.
        m_frozen->setGeometry(area.x(), area.y() - headerHeight, m_frozen->width(), area.height() + headerHeight);
    }
    if (m_hasFooter)
        m_footer->setGeometry(frameWidth(), area.bottom() + 1, area.right() + 1 - frameWidth(), footerHeight());
}

void DataGrid::updateGeometries()
{
    // The base lays out the headers and sets the viewport margins without a bottom margin; the
    // footer needs one. Setting it again re-enters here, where the base then does nothing.
    QTableView::updateGeometries();
    QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight()) {
        margins.setBottom(footerHeight());
        setViewportMargins(margins);
    }
    placeOverlays();
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeOverlays();
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // With entry keys on, Tab and Shift+Tab walk the enterable cells instead of all of them.
    if (m_entryKeys && (cursorAction == MoveNext || cursorAction == MovePrevious))
        return entryCell(cursorAction == MoveNext);
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Moving left onto a column that lies under the frozen ones scrolls it out from under them.
    if (cursorAction == MoveLeft && current.isValid() && !isFrozen(current.column())) {
        const int left = visualRect(current).left();
        // For a cell at x 50 under 120 pixels of frozen columns, a scroll value of 300 becomes 300
        // + 50 - 120 = 230, which moves the cell right by 70 to the edge of the frozen part.
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth());
    }
    return current;
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A frozen column is always in view: scroll only to its row.
    if (index.isValid() && isFrozen(index.column())) {
        // The base scrolls sideways to the column's place in the main view, so the horizontal
        // position is saved and put back.
        const int horizontal = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(horizontal);
        return;
    }
    QTableView::scrollTo(index, hint);
    if (index.isValid()) {
        // The base regards a cell under the overlay as visible, because the overlay covers part of
        // the viewport; the same correction as in `moveCursor` brings it out.
        const int left = visualRect(index).left();
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth());
    }
}

void DataGrid::setEntryKeys(const QString& firstField, std::function<int()> appendRow)
{
    m_entryKeys = true;
    m_entryFirstField = firstField;
    m_appendRow = std::move(appendRow);
}

bool DataGrid::isEntryColumn(int column) const
{
    // Rejects -1 too, so a result of `columnOfField` can be passed in without a check of its own.
    return column >= 0 && !isColumnHidden(column) && !isColumnReadOnly(column);
}

// Finds the next or previous enterable cell in the order the columns appear on screen, first in
// the current row, then in the neighbouring one. Past the first or last row, or when that one row
// has no enterable column, the result is invalid.
QModelIndex DataGrid::entryCell(bool forward) const
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return {};
    const QHeaderView* header = horizontalHeader();
    const int columns = model()->columnCount();
    const int step = forward ? 1 : -1;
    for (int visual = header->visualIndex(current.column()) + step; visual >= 0 && visual < columns; visual += step)
        if (const int column = header->logicalIndex(visual); isEntryColumn(column))
            return model()->index(current.row(), column);
    const int row = current.row() + step;
    if (row < 0 || row >= model()->rowCount())
        return {};
    // Going forward, a new row starts at the configured first field, even if other enterable
    // columns stand left of it. If that field cannot be entered, or when going backward, the scan
    // below takes the outermost enterable column.
    if (const int first = columnOfField(m_entryFirstField); forward && isEntryColumn(first))
        return model()->index(row, first);
    for (int i = 0; i < columns; ++i)
        if (const int column = header->logicalIndex(forward ? i : columns - 1 - i); isEntryColumn(column))
            return model()->index(row, column);
    return {};
}

// Replaces the base's delayed edit on a second click with a timer of its own; other triggers
// cancel that timer and go to the base unchanged.
bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const EditTrigger last = std::exchange(m_lastTrigger, trigger);
    if (trigger == SelectedClicked) {
        // The base would wait for a double click too, but drop every key typed while it waits.
        m_clickEdit.stop();
        // A click trigger straight after a double click belongs to the same gesture and starts
        // nothing. Cells that are not editable, or that already have a widget, are left alone as
        // well.
        if (last == DoubleClicked || !(editTriggers() & SelectedClicked) || !index.isValid() ||
            !(model()->flags(index) & Qt::ItemIsEditable) || indexWidget(index))
            return false;
        m_clickEditIndex = index;
        m_clickEdit.start(QApplication::doubleClickInterval(), this);
        return true;
    }
    m_clickEdit.stop();
    return QTableView::edit(index, trigger, event);
}

void DataGrid::timerEvent(QTimerEvent* event)
{
    // Timers other than the click timer belong to the base view and must be passed on.
    if (event->timerId() != m_clickEdit.timerId()) {
        QTableView::timerEvent(event);
        return;
    }
    m_clickEdit.stop();
    // The editor opens only if the clicked cell is still the current one, so moving away within
    // the interval cancels the edit. `AllEditTriggers` makes the base open the editor whichever
    // triggers are set.
    if (m_clickEditIndex.isValid() && m_clickEditIndex == currentIndex())
        QTableView::edit(m_clickEditIndex, AllEditTriggers, nullptr);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is ignored, so Enter on the numeric keypad works like Return, while
    // combinations with Shift, Ctrl or Alt go to the base.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (m_entryKeys && plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Also the Enter an open editor passes on: moving away commits the cell.
        const QModelIndex next = entryCell(true);
        // At the last enterable cell there is nowhere to go, so the open editor is posted in place
        // and no row is added; only Down adds one.
        if (next.isValid())
            setCurrentIndex(next);
        else
            postEdit();
        event->accept();
        return;
    }
    // In an empty grid `currentRow()` is -1 and so is the row count less one, so Down adds the
    // first row there as well.
    if (m_entryKeys && plain && event->key() == Qt::Key_Down && m_appendRow && model() &&
        currentRow() == model()->rowCount() - 1) {
        postEdit();
        const int row = m_appendRow();
        // The callback may refuse with -1, and then the current cell stays where it is.
        if (row >= 0 && row < model()->rowCount()) {
            const int first = columnOfField(m_entryFirstField);
            setCurrentIndex(model()->index(row, isEntryColumn(first) ? first : std::max(currentIndex().column(), 0)));
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ApplyGridStyle(DataGrid* grid, const QString& gridName, const QString& extraCostFields)
{
    const OperatorContext& context = dm().context();
    // Formats and captions are applied first, because the decision below is made from the column
    // titles and widths as they then stand.
    if (DataSetModel* fields = grid->dataModel())
        applyFieldFormats(*fields, NumberFormats::loadOrNone(fields->dataSet()->fieldNames()),
                          context.attributeCaptions, FormatUse::Grid);
    const SavedGridLayout saved = savedGridLayout(context.operatorCode, gridName);
    const GridStyleDecision decision =
        decideGridStyle(grid->columnStates(), saved.columns, saved.frozen, context.costHidden, extraCostFields);
    for (int column = 0; column < decision.columns.size(); ++column) {
        const ColumnDecision& c = decision.columns.at(column);
        // A title or width without a value leaves the column as it is; visibility is set for each
        // column.
        if (c.title)
            grid->setColumnTitle(column, *c.title);
        if (c.width)
            grid->setStoredColumnWidth(column, *c.width);
        grid->setColumnVisible(column, c.visible);
    }
    if (decision.frozenColumns)
        grid->setFrozenColumns(*decision.frozenColumns);
}

void SortByColumn(DataGrid* grid, int column)
{
    DataSet* set = grid->dataSet();
    if (!set || column < 0 || column >= set->fieldCount())
        return;
    // The next order follows from the marker the column carries now, so it must be read before the
    // marker is replaced.
    const Qt::SortOrder order = nextSortOrder(grid->sortMarker(column));
    set->sort(set->fieldNames().at(column), order);
    grid->setSortMarker(column, order);
}

// The row count is written into the label at the time of the call: 12 rows give "合计(记录:12)". Later
// changes refresh the sums but not this count, so the caller calls again when rows come or go.
void SetGridFooterTotals(DataGrid* grid, const QString& labelField, const QString& sumFields)
{
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    grid->setFooter(labelField, QStringLiteral("合计(记录:%1)").arg(rows), sumFields);
}

void SetColumnsReadOnly(DataGrid* grid, const QString& fields, bool readOnly, const QColor& titleColor)
{
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    for (int column = 0; column < count; ++column) {
        if (!listsField(fields, grid->fieldName(column)))
            continue;
        grid->setColumnReadOnly(column, readOnly);
        // An invalid color removes the title's own color, since `setTitleColor` then stores an
        // empty value.
        grid->setTitleColor(column, titleColor);
    }
}

// The title color serves as the selection here: exactly `Qt::blue` matches, so columns colored
// through `SetColumnsReadOnly` can be switched later without listing their fields.
void SetBlueColumnsReadOnly(DataGrid* grid, bool readOnly)
{
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    for (int column = 0; column < count; ++column)
        if (grid->titleColor(column) == QColor(Qt::blue))
            grid->setColumnReadOnly(column, readOnly);
}

void ShowPriceColumns(DataGrid* grid, const QString& shownPrices)
{
    const bool costHidden = dm().context().costHidden;
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    // Fields for which `priceFieldShown` gives no answer keep their present visibility.
    for (int column = 0; column < count; ++column)
        if (const std::optional<bool> shown = priceFieldShown(grid->fieldName(column), shownPrices, costHidden))
            grid->setColumnVisible(column, *shown);
}

void EnableEditControls(QWidget* window, bool enabled, int minimumTag)
{
    if (!window)
        return;
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const QWidget* parent = w->parentWidget();
        // Combo boxes and spin boxes contain a line edit of their own. It is skipped so that it
        // follows its parent and is not enabled or disabled separately.
        if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent))
            continue;
        const bool editControl = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                                 qobject_cast<QPushButton*>(w) || qobject_cast<QDateTimeEdit*>(w);
        // A control without a tag property counts as 0, so a minimum of 1 leaves untagged controls
        // as they are and a minimum of 0 includes them.
        if (editControl && w->property("tag").toInt() >= minimumTag)
            w->setEnabled(enabled);
    }
}

void DataGrid::postEdit()
{
    const QModelIndex current = currentIndex();
    // While a cell is being edited its editor is the cell's index widget; with none open there is
    // nothing to post.
    QWidget* editor = current.isValid() ? indexWidget(current) : nullptr;
    if (!editor)
        return;
    // The value is committed before the editor closes, as closing alone does not write it.
    // `NoHint` keeps the view from moving on to another cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int DataGrid::currentRow() const
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return -1;
    const QModelIndex current = currentIndex();
    // With rows but no current cell the first row is reported, so -1 always means an empty grid.
    return current.isValid() && current.row() < rows ? current.row() : 0;
}

void DataGrid::setCurrentRow(int row, int column)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex current = currentIndex();
    // `column` is used only when there is no current cell; otherwise the user stays in the same
    // column while the row changes.
    setCurrentIndex(model()->index(row, current.isValid() ? current.column() : column));
}

PickListCellEditor::PickListCellEditor(PickList pickList, QObject* parent)
    : QStyledItemDelegate(parent), m_pickList(std::move(pickList))
{
}

QWidget* PickListCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    const auto* fields = qobject_cast<const DataSetModel*>(index.model());
    const QString field = fields ? fields->fieldName(index.column()) : QString();
    // A null list, or no callback at all, means the field has no pick list and gets the standard
    // editor.
    if (const QStringList* list = m_pickList ? m_pickList(field) : nullptr) {
        auto* box = new QComboBox(parent);
        box->addItems(*list);
        return box;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    const FieldInfo info = fields ? fields->fieldInfo(field) : FieldInfo();
    // Typing is limited to the field's size, for text fields with a known size only; a size of 0
    // sets no limit.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && info.kind == FieldKind::Text && info.size > 0)
        line->setMaxLength(info.size);
    return editor;
}

void PickListCellEditor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Matches by the displayed text; a value that is not in the list gives index -1 and
        // selects no entry.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void PickListCellEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace foundation
