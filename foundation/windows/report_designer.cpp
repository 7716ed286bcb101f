/*
 * Edits a print format on a drawn page, with a field list, a property panel and undo. m_format is
 * the one model: the scene's views hold just band and item indexes into it, and the panel is
 * filled from it. An edit copies m_format, changes it and hands the copy to recordEdit(), which
 * pushes both states as one undo step; undo and redo put a whole state back through restore().
 * m_band and m_item name the selection for scene, panel and history alike, with -1 for none. The
 * flags m_rebuilding and m_loadingPanel keep changes made by code from coming back as user edits.
 */
#include "foundation/windows/report_designer.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/windows/report_print.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <list>
#include <utility>

namespace foundation {

namespace {

// Scene units per millimetre. The format is kept in millimetres and the scene in these units, so
// lengths are multiplied on the way to the scene and divided on the way back.
constexpr double dpm = ReportDesigner::dotsPerMm;
constexpr double bandCaptionMm = 5;
// Grid for positions and sizes, and also the distance one arrow key moves or resizes an item.
constexpr double snapMm = 0.5;
// Side of the square resize handle, in scene units and not in millimetres.
constexpr double handlePx = 7;

double snap(double mm)
{
    // Rounds to the nearest half millimetre: 3.3 / 0.5 is 6.6, rounds to 7 and gives 3.5.
    return std::round(mm / snapMm) * snapMm;
}

/// Band-relative geometry kept inside the band and the printable width: a moved item stops at the
/// edges, a resized one keeps its corner and is cut to the room left.
QRectF clampToBand(QRectF g, const ReportFormat& format, const ReportBand& band, bool resized = false)
{
    // Item x counts from the left margin, so the room is the page width less both side margins.
    // With 190 mm of room, an item 40 wide moved to x 170 goes back to 150; the same rectangle
    // taken as a resize keeps x 170 and is cut to width 20.
    const double printable = format.pageWidth() - format.page.marginLeft - format.page.marginRight;
    if (resized) {
        const double left = qBound(0.0, snap(g.left()), printable);
        const double top = qBound(0.0, snap(g.top()), band.height);
        return QRectF(left, top, qBound(0.0, snap(g.width()), printable - left),
                      qBound(0.0, snap(g.height()), band.height - top));
    }
    // The size is limited before the position: the limits below subtract it from the room, and an
    // item wider than the room would otherwise make the upper limit negative. A move does not snap
    // the size, so an odd width survives it.
    g.setWidth(qBound(0.0, g.width(), printable));
    g.setHeight(qBound(0.0, g.height(), band.height));
    g.moveLeft(qBound(0.0, snap(g.left()), printable - g.width()));
    g.moveTop(qBound(0.0, snap(g.top()), band.height - g.height()));
    return g;
}

/// What the designer shows of a barcode whose data is an expression: a sample of its kind.
QString sampleBarcode(Symbology symbology)
{
    // The numeric samples leave out the check digit: 12 digits for EAN-13, 7 for EAN-8, 11 for
    // UPC-A and 6 for UPC-E.
    switch (symbology) {
    case Symbology::Ean13:
        return QStringLiteral("690123456789");
    case Symbology::Ean8:
        return QStringLiteral("1234567");
    case Symbology::UpcA:
        return QStringLiteral("01234567890");
    case Symbology::UpcE:
        return QStringLiteral("123456");
    case Symbology::Code128:
        return QStringLiteral("ABC123");
    }
    return {};
}

QString itemTypeCaption(ItemType type)
{
    switch (type) {
    case ItemType::Text:
        return QStringLiteral("文本");
    case ItemType::Line:
        return QStringLiteral("线");
    case ItemType::Rectangle:
        return QStringLiteral("矩形");
    case ItemType::Image:
        return QStringLiteral("图片");
    case ItemType::Barcode:
        return QStringLiteral("条码");
    }
    return {};
}

/// The single expression an item's text consists of ("SQL_MX."SPMC""), or empty.
QString singleExpression(const QString& text)
{
    // "[A]" gives "A". "[A] [B]" has two opening brackets, "No. [A]" does not start with one and
    // "[]" is too short, so these three give an empty string and the field box stays blank for
    // them.
    if (text.size() > 2 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) &&
        text.count(QLatin1Char('[')) == 1 && text.count(QLatin1Char(']')) == 1)
        return text.mid(1, text.size() - 2);
    return {};
}

// The strip of one band, as wide as the page. Its rectangle is the band itself with the caption
// drawn above it at negative y, so child items can use band coordinates from 0. The ItemViews are
// its children: they sit relative to it and are deleted with it.
class BandView : public QGraphicsRectItem
{
public:
    // qgraphicsitem_cast compares this value, so BandView and ItemView need different ones to be
    // told apart in the scene's item lists.
    enum { Type = UserType + 1 };
    BandView(int band, const QString& caption, double width, double height)
        : QGraphicsRectItem(0, 0, width, height), m_band(band), m_caption(caption)
    {
        setFlag(ItemIsSelectable);
    }
    int type() const override { return Type; }
    int band() const { return m_band; }
    // Reaches up over the caption and one unit below the band for the dashed edge; Qt repaints
    // just what the bounding rectangle covers.
    QRectF boundingRect() const override { return rect().adjusted(0, -bandCaptionMm * dpm, 0, 1); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF caption(0, -bandCaptionMm * dpm, rect().width(), bandCaptionMm * dpm);
        painter->fillRect(caption, isSelected() ? QColor(0xc8, 0xdc, 0xf5) : QColor(0xe4, 0xe4, 0xe4));
        painter->setPen(QColor(0x40, 0x40, 0x40));
        QFont font = painter->font();
        font.setPixelSize(qRound(bandCaptionMm * dpm * 0.6));
        painter->setFont(font);
        painter->drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
        painter->fillRect(rect(), Qt::white);
        painter->setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DashLine));
        painter->drawLine(rect().bottomLeft(), rect().bottomRight());
        if (m_marginLeft > 0 || m_marginRight > 0) {
            painter->setPen(QPen(QColor(0xd0, 0xd0, 0xff), 1, Qt::DotLine));
            painter->drawLine(QPointF(m_marginLeft, 0), QPointF(m_marginLeft, rect().height()));
            painter->drawLine(QPointF(rect().width() - m_marginRight, 0),
                              QPointF(rect().width() - m_marginRight, rect().height()));
        }
    }
    // Takes scene units, not millimetres. It is called before the view enters the scene, so it
    // asks for no repaint.
    void setMargins(double left, double right)
    {
        m_marginLeft = left;
        m_marginRight = right;
    }

private:
    // Index into the format's bands. It holds until bands are inserted or removed, after which
    // rebuildScene() makes new views.
    int m_band;
    QString m_caption;
    double m_marginLeft = 0;
    double m_marginRight = 0;
};

/// One item on a band; it paints itself as printed and reports mouse moves and resizes to the
/// designer when the button is released.
class ItemView : public QGraphicsItem
{
public:
    enum { Type = UserType + 2 };
    ItemView(ReportDesigner* designer, int band, int item, QGraphicsItem* parent)
        : QGraphicsItem(parent), m_designer(designer), m_band(band), m_item(item)
    {
        // Without ItemSendsGeometryChanges, Qt would not announce position changes to
        // itemChange(), and a dragged item could leave its band.
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges | ItemIsFocusable);
        setAcceptHoverEvents(true);
        sync();
    }
    int type() const override { return Type; }
    int band() const { return m_band; }
    int item() const { return m_item; }

    // Looks the item up by index on each use instead of keeping a pointer, since an edit can
    // reallocate the lists and undo replaces the whole format. After items or bands are added or
    // removed, the scene must be rebuilt before a view paints again.
    const ReportItem& model() const { return m_designer->format().bands.at(m_band).items.at(m_item); }

    /// Takes position and size from the format.
    void sync()
    {
        const ReportItem& it = model();
        // Has to come before m_size changes, because boundingRect() depends on it and the scene
        // must first note the old area.
        prepareGeometryChange();
        m_size = QSizeF(it.width * dpm, it.height * dpm);
        // Tells itemChange() to let this position through. A stored x of 2.3 is shown as it is
        // instead of being snapped to 2.5 just by being displayed.
        m_syncing = true;
        // x is stored from the left margin, while the band view starts at the paper edge: x 12
        // with a margin of 10 is drawn 22 mm from the edge.
        setPos((m_designer->format().page.marginLeft + it.x) * dpm, it.y * dpm);
        m_syncing = false;
        update();
    }

    // Leaves room for the handle, which sticks out by half its size. shape() is not overridden, so
    // this is also the area that reacts to the mouse, and a line of height 0 can still be grabbed.
    QRectF boundingRect() const override
    {
        return QRectF(QPointF(0, 0), m_size).adjusted(-handlePx / 2, -handlePx / 2, handlePx, handlePx);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const ReportItem& it = model();
        const QRectF r(QPointF(0, 0), m_size);
        QString text = it.text;
        // Field text in brackets is no barcode data at design time, so a sample is drawn in its
        // place. The item's own text is not changed.
        if (it.type == ItemType::Barcode && text.contains(QLatin1Char('[')))
            text = sampleBarcode(it.symbology);
        painter->save();
        paintReportItem(*painter, it, r, text, dpm);
        painter->restore();
        // A text without borders would show no edges on the white band, so the designer adds a
        // faint outline. It is drawn here and not in paintReportItem(), which keeps it out of the
        // item's own drawing.
        if (it.type == ItemType::Text && !it.borders.any()) {
            painter->setPen(QPen(QColor(0xb8, 0xb8, 0xb8), 0, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
        }
        if (isSelected()) {
            painter->setPen(QPen(QColor(0x20, 0x60, 0xd0), 0, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
            painter->fillRect(handle(), QColor(0x20, 0x60, 0xd0));
        }
    }

protected:
    // Qt asks here before it moves the item and uses the returned point, so a drag snaps and stops
    // at the band's edges while the mouse still moves. The point is relative to the band view and
    // includes the left margin, which is taken off for clampToBand() and added again after it.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemPositionChange && !m_syncing) {
            const ReportFormat& format = m_designer->format();
            const QPointF p = value.toPointF();
            const QRectF g = clampToBand(
                QRectF(p.x() / dpm - format.page.marginLeft, p.y() / dpm, m_size.width() / dpm, m_size.height() / dpm),
                format, format.bands.at(m_band));
            return QPointF((format.page.marginLeft + g.left()) * dpm, g.top() * dpm);
        }
        return QGraphicsItem::itemChange(change, value);
    }

    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override
    {
        setCursor(isSelected() && handle().contains(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
        QGraphicsItem::hoverMoveEvent(event);
    }

    // A press on the handle starts a resize, but just on an item that is already selected; the
    // first click on an item selects or moves it. Accepting the event gives this item the mouse
    // moves that follow, and the base class is left out so that it does not start a move as well.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        m_resizing = isSelected() && event->button() == Qt::LeftButton && handle().contains(event->pos());
        m_pressSize = m_size;
        if (m_resizing)
            event->accept();
        else
            QGraphicsItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (!m_resizing) {
            QGraphicsItem::mouseMoveEvent(event);
            return;
        }
        // The new size is worked out from the size at the press and the whole distance since then,
        // so steps do not add up rounding. The top-left corner stays put. The lower limit is 0;
        // snapping and the band's edges are applied on release.
        prepareGeometryChange();
        const QPointF delta = event->pos() - event->buttonDownPos(Qt::LeftButton);
        m_size = QSizeF(qMax(0.0, m_pressSize.width() + delta.x()), qMax(0.0, m_pressSize.height() + delta.y()));
        update();
    }

    // Ends a drag or a resize and hands the result to the designer. A plain click changes no
    // geometry, gives an empty list and records nothing. itemsGeometryEdited() syncs the views in
    // place; rebuilding the scene from here would delete this view inside its own event handler.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (m_resizing)
            event->accept();
        else
            QGraphicsItem::mouseReleaseEvent(event);
        m_resizing = false;
        // The mouse moves every selected item, not only the one under it: one edit for all of them.
        QList<ItemView*> moved{this};
        for (QGraphicsItem* other : scene()->selectedItems())
            if (auto* view = qgraphicsitem_cast<ItemView*>(other); view && view != this)
                moved.append(view);
        QList<ReportDesigner::ItemGeometry> edits;
        for (ItemView* view : moved)
            if (const std::optional<QRectF> shown = view->changedGeometry())
                edits.append({view->band(), view->item(), *shown});
        if (!edits.isEmpty())
            m_designer->itemsGeometryEdited(edits);
    }

private:
    /// The position and size shown, when they differ from the format's.
    std::optional<QRectF> changedGeometry() const
    {
        // The format still holds the old values until the designer takes the edit over, so the two
        // can be compared here. QRectF compares approximately, which absorbs the rounding of going
        // from millimetres to scene units and back.
        const ReportItem& it = model();
        const QRectF shown(pos().x() / dpm - m_designer->format().page.marginLeft, pos().y() / dpm,
                           m_size.width() / dpm, m_size.height() / dpm);
        if (QRectF(it.x, it.y, it.width, it.height) == shown)
            return std::nullopt;
        return shown;
    }

    // Centred on the lower right corner, so half of it lies outside the item and a very small item
    // still offers something to grab.
    QRectF handle() const
    {
        return QRectF(m_size.width() - handlePx / 2, m_size.height() - handlePx / 2, handlePx, handlePx);
    }

    ReportDesigner* m_designer;
    int m_band;
    int m_item;
    QSizeF m_size;
    bool m_syncing = false;
    bool m_resizing = false;
    QSizeF m_pressSize;
};

/// Canonical order of the bands on the page, for inserting new ones.
int bandRank(BandKind kind)
{
    switch (kind) {
    case BandKind::Title:
        return 0;
    case BandKind::PageHeader:
        return 1;
    case BandKind::Master:
        return 2;
    case BandKind::Detail:
        return 3;
    case BandKind::GroupFooter:
        return 4;
    case BandKind::Summary:
        return 5;
    case BandKind::PageFooter:
        return 6;
    }
    return 0;
}

/// The first field of the band's source, else the first reference at all.
QString firstReference(const QString& source, const QStringList& references)
{
    // The dot is part of the prefix, so the source "SQL" does not match a field of "SQL_MX".
    // Without a match the first reference is used, and an empty list gives an empty string.
    for (const QString& r : references)
        if (!source.isEmpty() && r.startsWith(source + QLatin1Char('.'), Qt::CaseInsensitive))
            return r;
    return references.value(0);
}

/// Shows or hides the row of a form that holds the widget, directly or in the row's own layout.
void showRow(QFormLayout* form, QWidget* widget, bool visible)
{
    // A row may hold several controls in a nested layout; naming one of them is enough to hide the
    // whole row with its label. A widget found in no row changes nothing.
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        if (field && (field->widget() == widget || (field->layout() && field->layout()->indexOf(widget) >= 0))) {
            form->setRowVisible(row, visible);
            return;
        }
    }
}

QDoubleSpinBox* mmBox(double max)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(0, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

/// The first spot of the band where an item of that size overlaps no other (a millimetre apart),
/// row by row from the top-left; nullopt when the band has none.
std::optional<QPointF> freeSpot(const ReportFormat& format, const ReportBand& band, QSizeF size)
{
    // Tries positions in steps of 1 mm, left to right and then down, inside the printable width
    // and the band's present height.
    const double printable = format.pageWidth() - format.page.marginLeft - format.page.marginRight;
    // QRectF counts a rectangle of height 0 as intersecting nothing, so lines are tested as 0.1 mm
    // high, both the new one and those already there. Otherwise an item could be put right across
    // a line.
    const double height = qMax(size.height(), 0.1);
    // The small tolerance lets an item exactly as high as the room left still fit in spite of
    // floating-point rounding.
    for (double y = 0; y + size.height() <= band.height + 1e-9; y += 1) {
        for (double x = 0; x + size.width() <= printable + 1e-9; x += 1) {
            const QRectF spot(x, y, size.width(), height);
            bool free = true;
            for (const ReportItem& other : band.items)
                if (spot.intersects(
                        QRectF(other.x, other.y, other.width, qMax(other.height, 0.1)).adjusted(-1, -1, 1, 1))) {
                    // After an item from x 0 to 40 the search jumps to 40 and the loop's own step
                    // makes it 41, just where the 1 mm gap ends. Taking the larger value keeps x
                    // from going backwards, so the loop ends.
                    free = false;
                    // Jump past the item in the way.
                    x = qMax(x, other.x + other.width);
                    break;
                }
            if (free)
                return QPointF(x, y);
        }
    }
    return std::nullopt;
}

} // namespace

/// One step of the undo history: the format and the selection before and after an edit.
class ReportDesigner::Edit : public QUndoCommand
{
public:
    // A step keeps the complete format on each side, not the difference, so undo does not need to
    // know what kind of edit it was. The selection goes with it because its indexes make sense for
    // that format alone.
    struct State
    {
        ReportFormat format;
        int band;
        int item;
    };
    // mergeKey is compared and never dereferenced. Null means that the edit always stays a step of
    // its own.
    Edit(ReportDesigner* designer, State before, State after, const QString& text, const void* mergeKey)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after)),
          m_mergeKey(mergeKey)
    {
    }

    void undo() override { m_designer->restore(m_before.format, m_before.band, m_before.item); }
    // QUndoStack::push() calls redo() at once. That first call just sets m_done; later calls are
    // real redos and put the after state back.
    void redo() override
    {
        // The edit is already shown when it is recorded.
        if (std::exchange(m_done, true))
            m_designer->restore(m_after.format, m_after.band, m_after.item);
    }
    // Qt offers two commands for merging when their ids are equal and not -1, so edits without a
    // key are never offered.
    int id() const override { return m_mergeKey ? 1 : -1; }
    // Joins the next edit into this one if it comes from the same control and starts at the
    // selection this one ended with. The before state stays and the after state is taken over, so
    // typing "abc" into the text box is undone in one step. The cast holds because Edit is the one
    // command class pushed here.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const Edit*>(other);
        if (next->m_mergeKey != m_mergeKey || next->m_before.band != m_after.band ||
            next->m_before.item != m_after.item)
            return false;
        m_after = next->m_after;
        return true;
    }

private:
    ReportDesigner* m_designer;
    State m_before;
    State m_after;
    const void* m_mergeKey;
    bool m_done = false;
};

// Builds the window and connects it, but loads no format: the scene stays empty until openFormat()
// is called.
ReportDesigner::ReportDesigner(const PrintJob& job, QWidget* parent) : QDialog(parent), m_job(job)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    resize(1200, 760);

    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(QColor(0x9a, 0xa0, 0xa6));
    m_view = new QGraphicsView(m_scene);
    m_view->setObjectName(QStringLiteral("designView"));
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setRenderHint(QPainter::TextAntialiasing);
    // Both filters are needed: key presses arrive at the view itself, while mouse presses arrive
    // at its viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &ReportDesigner::sceneSelectionChanged);
    m_undo = new QUndoStack(this);
    connect(m_undo, &QUndoStack::cleanChanged, this, &ReportDesigner::updateCaption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tools = new QToolBar;
    tools->setObjectName(QStringLiteral("designTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(tools);
    auto* splitter = new QSplitter;
    // The field list has to be built before the panel. It fills m_entries, from which buildPanel()
    // fills the field box through fieldReferences().
    splitter->addWidget(buildFieldList());
    splitter->addWidget(m_view);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildPanel());
    scroll->setMinimumWidth(330);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 660, 320});
    layout->addWidget(splitter, 1);
    m_status = new QLabel;
    m_status->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_status);

    // Adds a toolbar button that calls a member function. Some handlers return a bool for use by
    // other callers; the signal connection drops it.
    const auto add = [&](const QString& text, auto handler) {
        QAction* action = tools->addAction(text);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add(QStringLiteral("打开[&O]"), &ReportDesigner::openClicked);
    add(QStringLiteral("保存[&S]"), &ReportDesigner::saveClicked);
    add(QStringLiteral("另存为[&A]"), &ReportDesigner::saveAsClicked);
    tools->addSeparator();
    add(QStringLiteral("预览[&V]"), &ReportDesigner::previewClicked);
    tools->addSeparator();
    QAction* undo = m_undo->createUndoAction(this, QStringLiteral("撤销"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction* redo = m_undo->createRedoAction(this, QStringLiteral("重做"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* action : {undo, redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        tools->addAction(action);
    }
    tools->addSeparator();
    // A tool waits for the click on a band that places its item.
    const QList<std::pair<QString, ItemType>> items{
        {QStringLiteral("文本"), ItemType::Text},  {QStringLiteral("字段"), ItemType::Text},
        {QStringLiteral("线"), ItemType::Line},    {QStringLiteral("矩形"), ItemType::Rectangle},
        {QStringLiteral("图片"), ItemType::Image}, {QStringLiteral("条码"), ItemType::Barcode}};
    for (const auto& [text, type] : items) {
        // The text tool and the field tool both create a Text item, so the caption is what tells
        // them apart; the string here must stay equal to the one in the list above. For a field,
        // addItemAt() replaces the text by a reference.
        const bool field = text == QStringLiteral("字段");
        QAction* action = tools->addAction(text);
        // The type is captured through an initializer because a structured binding cannot be
        // captured by name in every language version.
        connect(action, &QAction::triggered, this, [this, type = type, field] { armTool(type, field); });
    }
    tools->addSeparator();
    auto* bandButton = new QToolButton;
    bandButton->setText(QStringLiteral("添加带区"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(bandButton);
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::Master, BandKind::Detail,
                          BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter})
        connect(bandMenu->addAction(bandKindCaption(kind)), &QAction::triggered, this, [this, kind] { addBand(kind); });
    bandButton->setMenu(bandMenu);
    tools->addWidget(bandButton);
    add(QStringLiteral("删除"), &ReportDesigner::deleteSelected);

    updateCaption();
}

ReportDesigner::~ReportDesigner()
{
    // The scene and the panel outlive this part of the object; their last signals must not reach it.
    m_scene->disconnect(this);
    // findChildren() goes through the whole tree, so the controls deep in the panel and the undo
    // stack are covered too. Lambdas connected with this as their context are cut as well. The
    // children are deleted later, by the QObject base.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

QWidget* ReportDesigner::buildPanel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    // Each control's changes to one item, band or page join into one undo step.
    const auto watch = [this](auto* widget, auto signal, void (ReportDesigner::*apply)()) {
        // Passes a control's change signal on to one of the apply functions. While loadPanel()
        // fills the controls the signal is dropped, since the values then come from the format and
        // not from the user.
        connect(widget, signal, this, [this, apply, widget] {
            if (m_loadingPanel)
                return;
            // The control's address becomes the merge key in recordEdit(): stepping the width from
            // 10 to 12 in four steps of 0.5 leaves one undo step. It is reset afterwards so that
            // no later edit is joined to this control by mistake.
            m_editSource = widget;
            (this->*apply)();
            m_editSource = nullptr;
        });
    };

    m_itemGroup = new QGroupBox(QStringLiteral("项目"));
    auto* item = new QFormLayout(m_itemGroup);
    m_itemType = new QLabel;
    item->addRow(QStringLiteral("种类："), m_itemType);
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("textEdit"));
    item->addRow(QStringLiteral("文本："), m_text);
    m_field = new QComboBox;
    m_field->setObjectName(QStringLiteral("fieldBox"));
    m_field->setEditable(true);
    // A reference typed by hand is applied to the item but not added to the list of choices.
    m_field->setInsertPolicy(QComboBox::NoInsert);
    item->addRow(QStringLiteral("字段："), m_field);
    m_fontFamily = new QFontComboBox;
    m_fontFamily->setEditable(true);
    item->addRow(QStringLiteral("字体："), m_fontFamily);
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setRange(1, 200);
    m_fontSize->setDecimals(1);
    item->addRow(QStringLiteral("字号："), m_fontSize);
    auto* styles = new QHBoxLayout;
    m_bold = new QCheckBox(QStringLiteral("粗体"));
    m_italic = new QCheckBox(QStringLiteral("斜体"));
    m_underline = new QCheckBox(QStringLiteral("下划线"));
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    item->addRow(QString(), styles);
    // The entries must stay in the order of the HAlign values, as the index is cast to the enum
    // and back. The same holds for the vertical alignment below with VAlign.
    m_align = new QComboBox;
    m_align->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    item->addRow(QStringLiteral("水平对齐："), m_align);
    m_valign = new QComboBox;
    m_valign->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    item->addRow(QStringLiteral("垂直对齐："), m_valign);
    m_wordWrap = new QCheckBox(QStringLiteral("自动换行"));
    item->addRow(QString(), m_wordWrap);
    auto* borders = new QHBoxLayout;
    m_borderLeft = new QCheckBox(QStringLiteral("左"));
    m_borderTop = new QCheckBox(QStringLiteral("上"));
    m_borderRight = new QCheckBox(QStringLiteral("右"));
    m_borderBottom = new QCheckBox(QStringLiteral("下"));
    for (QCheckBox* box : {m_borderLeft, m_borderTop, m_borderRight, m_borderBottom})
        borders->addWidget(box);
    item->addRow(QStringLiteral("边框："), borders);
    m_lineWidth = mmBox(10);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    item->addRow(QStringLiteral("线宽："), m_lineWidth);
    m_numberFormat = new QComboBox;
    m_numberFormat->setObjectName(QStringLiteral("numberFormatBox"));
    m_numberFormat->setEditable(true);
    m_numberFormat->setInsertPolicy(QComboBox::NoInsert);
    m_numberFormat->addItems({QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("#,##0"),
                              QStringLiteral("#,##0.00"), QStringLiteral("0.0000")});
    item->addRow(QStringLiteral("数字格式："), m_numberFormat);
    // The order must match the Symbology enum, because the index is cast to it when the panel is
    // applied.
    m_symbology = new QComboBox;
    m_symbology->addItems({QStringLiteral("EAN-13"), QStringLiteral("EAN-8"), QStringLiteral("UPC-A"),
                           QStringLiteral("UPC-E"), QStringLiteral("Code 128")});
    item->addRow(QStringLiteral("条码类型："), m_symbology);
    m_showBarcodeText = new QCheckBox(QStringLiteral("显示条码数字"));
    item->addRow(QString(), m_showBarcodeText);
    m_x = mmBox(2000);
    m_y = mmBox(2000);
    m_width = mmBox(2000);
    m_height = mmBox(2000);
    item->addRow(QStringLiteral("左："), m_x);
    item->addRow(QStringLiteral("上："), m_y);
    item->addRow(QStringLiteral("宽："), m_width);
    item->addRow(QStringLiteral("高："), m_height);
    layout->addWidget(m_itemGroup);

    watch(m_text, &QLineEdit::textChanged, &ReportDesigner::applyItemPanel);
    // Connected by hand and not through watch(), because a chosen field is first turned into the
    // item's text. A blank choice is ignored, so the box going empty never wipes the text.
    connect(m_field, &QComboBox::currentTextChanged, this, [this](const QString& reference) {
        ReportItem* it = currentItem();
        if (m_loadingPanel || !it || reference.trimmed().isEmpty())
            return;
        // Setting the text fires its own change signal. With the flag raised that signal is
        // dropped, and the edit is applied once below with the field box as its merge key.
        m_loadingPanel = true;
        m_text->setText(QLatin1Char('[') + reference.trimmed() + QLatin1Char(']'));
        m_loadingPanel = false;
        m_editSource = m_field;
        applyItemPanel();
        m_editSource = nullptr;
    });
    watch(m_fontFamily, &QFontComboBox::currentTextChanged, &ReportDesigner::applyItemPanel);
    watch(m_fontSize, &QDoubleSpinBox::valueChanged, &ReportDesigner::applyItemPanel);
    for (QCheckBox* box : {m_bold, m_italic, m_underline, m_wordWrap, m_borderLeft, m_borderTop, m_borderRight,
                           m_borderBottom, m_showBarcodeText})
        watch(box, &QCheckBox::toggled, &ReportDesigner::applyItemPanel);
    for (QComboBox* box : {m_align, m_valign, m_symbology})
        watch(box, &QComboBox::currentIndexChanged, &ReportDesigner::applyItemPanel);
    watch(m_numberFormat, &QComboBox::currentTextChanged, &ReportDesigner::applyItemPanel);
    for (QDoubleSpinBox* box : {m_lineWidth, m_x, m_y, m_width, m_height})
        watch(box, &QDoubleSpinBox::valueChanged, &ReportDesigner::applyItemPanel);

    m_bandGroup = new QGroupBox(QStringLiteral("带区"));
    auto* band = new QFormLayout(m_bandGroup);
    m_bandKind = new QLabel;
    band->addRow(QStringLiteral("种类："), m_bandKind);
    m_bandHeight = mmBox(1000);
    band->addRow(QStringLiteral("高度："), m_bandHeight);
    // Offers the print's sources but accepts others too, so a format can name a source that this
    // print does not have; previewClicked() handles that case.
    m_bandSource = new QComboBox;
    m_bandSource->setEditable(true);
    m_bandSource->setInsertPolicy(QComboBox::NoInsert);
    m_bandSource->addItem(QString());
    for (const PrintSource& source : m_job.sources)
        m_bandSource->addItem(source.name);
    band->addRow(QStringLiteral("数据源："), m_bandSource);
    m_groupField = new QLineEdit;
    band->addRow(QStringLiteral("分组字段："), m_groupField);
    layout->addWidget(m_bandGroup);
    watch(m_bandHeight, &QDoubleSpinBox::valueChanged, &ReportDesigner::applyBandPanel);
    watch(m_bandSource, &QComboBox::currentTextChanged, &ReportDesigner::applyBandPanel);
    watch(m_groupField, &QLineEdit::textChanged, &ReportDesigner::applyBandPanel);

    auto* pageGroup = new QGroupBox(QStringLiteral("页面"));
    auto* page = new QFormLayout(pageGroup);
    m_paper = new QComboBox;
    for (const char* name : {"A4", "A3", "A5", "B5", "Letter", "Legal"})
        m_paper->addItem(QLatin1String(name), QLatin1String(name));
    // Must stay the last entry: loadPanel() falls back to it for a paper name it does not find.
    // The item data, not the shown text, is what goes into the format.
    m_paper->addItem(QStringLiteral("自定义"), QStringLiteral("Custom"));
    page->addRow(QStringLiteral("纸张："), m_paper);
    m_paperWidth = mmBox(2000);
    m_paperHeight = mmBox(2000);
    page->addRow(QStringLiteral("纸宽："), m_paperWidth);
    page->addRow(QStringLiteral("纸高："), m_paperHeight);
    m_landscape = new QCheckBox(QStringLiteral("横向"));
    page->addRow(QString(), m_landscape);
    m_marginLeft = mmBox(500);
    m_marginTop = mmBox(500);
    m_marginRight = mmBox(500);
    m_marginBottom = mmBox(500);
    page->addRow(QStringLiteral("左边距："), m_marginLeft);
    page->addRow(QStringLiteral("上边距："), m_marginTop);
    page->addRow(QStringLiteral("右边距："), m_marginRight);
    page->addRow(QStringLiteral("下边距："), m_marginBottom);
    m_rowsPerPage = new QSpinBox;
    m_rowsPerPage->setRange(0, 1000);
    // The box shows this text in place of its minimum, 0.
    m_rowsPerPage->setSpecialValueText(QStringLiteral("不限"));
    page->addRow(QStringLiteral("每页行数："), m_rowsPerPage);
    m_copies = new QSpinBox;
    m_copies->setRange(1, 99);
    page->addRow(QStringLiteral("打印份数："), m_copies);
    layout->addWidget(pageGroup);
    layout->addStretch();
    watch(m_paper, &QComboBox::currentIndexChanged, &ReportDesigner::applyPagePanel);
    watch(m_landscape, &QCheckBox::toggled, &ReportDesigner::applyPagePanel);
    for (QDoubleSpinBox* box : {m_paperWidth, m_paperHeight, m_marginLeft, m_marginTop, m_marginRight, m_marginBottom})
        watch(box, &QDoubleSpinBox::valueChanged, &ReportDesigner::applyPagePanel);
    for (QSpinBox* box : {m_rowsPerPage, m_copies})
        watch(box, &QSpinBox::valueChanged, &ReportDesigner::applyPagePanel);

    // The blank entry goes in first and stays current, so filling the list does not look like a
    // field being chosen.
    m_field->addItem(QString());
    m_field->addItems(fieldReferences());
    return panel;
}

QWidget* ReportDesigner::buildFieldList()
{
    m_fieldList = new QTreeWidget;
    m_fieldList->setObjectName(QStringLiteral("fieldList"));
    m_fieldList->setColumnCount(2);
    m_fieldList->setHeaderLabels({QStringLiteral("字段"), QStringLiteral("名称")});
    m_fieldList->header()->setStretchLastSection(true);
    m_fieldList->setToolTip(QStringLiteral("双击字段，在选中的带区中添加该字段"));
    connect(m_fieldList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The rows store their index plus one. A group heading stores nothing and reads as 0,
        // which becomes -1 here and is ignored on a double click.
        const int at = item->data(0, Qt::UserRole).toInt() - 1;
        if (at >= 0 && at < m_entries.size())
            addField(m_entries.at(at));
    });
    setFieldEntries(printFieldEntries(m_job, QString(), false));
    return m_fieldList;
}

// Replaces the entries in the tree and, once the panel exists, in the field box. The tree rows
// refer to m_entries by position, so both are always renewed together.
void ReportDesigner::setFieldEntries(const QList<FieldEntry>& entries)
{
    m_entries = entries;
    m_fieldList->clear();
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < m_entries.size(); ++i) {
        const FieldEntry& entry = m_entries.at(i);
        // A new heading starts whenever the group differs from the one before. Entries of one
        // group therefore have to be adjacent, or their heading appears twice.
        if (!group || group->text(0) != entry.group) {
            group = new QTreeWidgetItem(m_fieldList, {entry.group});
            group->setExpanded(true);
        }
        // A field by its column name, its caption beside it.
        const qsizetype dot = entry.reference.indexOf(u'.');
        // SQL_MX."SPMC" is shown as SPMC: the part up to the dot goes, then the quotes. A
        // reference without a dot, such as PAGE#, is shown whole.
        QString name = dot < 0 ? entry.reference : entry.reference.mid(dot + 1);
        name.remove(u'"');
        auto* row = new QTreeWidgetItem(group, {name, entry.caption});
        row->setData(0, Qt::UserRole, i + 1);
        row->setToolTip(0, QLatin1Char('[') + entry.reference + QLatin1Char(']'));
    }
    m_fieldList->resizeColumnToContents(0);
    if (m_field) {
        // Clearing and refilling the box changes its current text; with signals on, that could be
        // applied to the selected item as a choice.
        const QSignalBlocker quiet(m_field);
        m_field->clear();
        m_field->addItem(QString());
        m_field->addItems(fieldReferences());
    }
}

// Gives the references of the field list if there are any. Otherwise it builds them from the job,
// so the result is never empty: the two page variables are always in it.
QStringList ReportDesigner::fieldReferences() const
{
    QStringList references;
    for (const FieldEntry& entry : m_entries)
        references.append(entry.reference);
    if (!references.isEmpty())
        return references;
    // A source without data is passed over. A field becomes the source's name, a dot and the field
    // name in quotes, the same form that firstReference() searches by prefix.
    for (const PrintSource& source : m_job.sources)
        if (source.data)
            for (const QString& field : source.data->fieldNames())
                references.append(QStringLiteral("%1.\"%2\"").arg(source.name, field));
    references << QStringLiteral("PAGE#") << QStringLiteral("TOTALPAGES");
    return references;
}

QString ReportDesigner::fileFilter() const
{
    return QStringLiteral("打印格式文件 (*.frf *.rmf)");
}

// Loads a format, or starts a new one if the path is empty or there is no such file. A file that
// exists but cannot be read returns its failure before a member is touched, so the design already
// open stays with its path and history.
Result<void> ReportDesigner::openFormat(const QString& path, const QString& savePath)
{
    ReportFormat format;
    const bool exists = !path.isEmpty() && QFile::exists(path);
    if (exists) {
        Result<ReportFormat> loaded = loadReportFormat(path);
        if (!loaded)
            return loaded.failure();
        format = std::move(loaded).value();
    } else {
        // A new format: a page header and footer, and master and detail bands for the job's sources.
        format.bands.append(ReportBand{BandKind::PageHeader, 10, {}, {}, {}});
        // With two or more sources the first becomes the master band and the last the detail band.
        // A single source gets a detail band alone, and without sources just the page header and
        // footer remain.
        if (m_job.sources.size() > 1)
            format.bands.append(ReportBand{BandKind::Master, 20, m_job.sources.first().name, {}, {}});
        if (!m_job.sources.isEmpty())
            format.bands.append(ReportBand{BandKind::Detail, 7, m_job.sources.last().name, {}, {}});
        format.bands.append(ReportBand{BandKind::PageFooter, 10, {}, {}, {}});
    }
    m_format = std::move(format);
    // From here on the design belongs to savePath if one is given; path was just the file it
    // started from.
    m_path = savePath.isEmpty() ? path : savePath;
    m_band = -1;
    m_item = -1;
    // The old steps hold states of another format and must not be restored into this one. An empty
    // stack is also clean, so the freshly opened format does not count as modified.
    m_undo->clear();
    rebuildScene();
    loadPanel();
    updateCaption();
    if (!exists)
        m_status->setText(QStringLiteral("新格式：%1").arg(m_path));
    else if (m_path != path)
        m_status->setText(QStringLiteral("以%1为基础，保存到：%2").arg(path, m_path));
    else
        m_status->setText(path);
    return {};
}

// Selects an item, or the band itself when item is -1, in the scene and in the panel. A negative
// band clears the selection, whatever item says.
void ReportDesigner::select(int band, int item)
{
    m_band = band;
    m_item = band >= 0 ? item : -1;
    // Clearing and setting the selection would call sceneSelectionChanged(), which overwrites
    // m_band and m_item halfway through. The panel is loaded once at the end instead.
    m_rebuilding = true;
    m_scene->clearSelection();
    for (QGraphicsItem* gi : m_scene->items()) {
        if (auto* v = qgraphicsitem_cast<ItemView*>(gi); v && v->band() == m_band && v->item() == m_item) {
            v->setSelected(true);
            m_view->ensureVisible(v);
        } else if (auto* b = qgraphicsitem_cast<BandView*>(gi); b && b->band() == m_band && m_item < 0) {
            b->setSelected(true);
        }
    }
    m_rebuilding = false;
    loadPanel();
}

// Takes over a selection made with the mouse. If several items are selected, the first in the
// scene's list is the one the panel shows and edits; a drag still moves all of them.
void ReportDesigner::sceneSelectionChanged()
{
    if (m_rebuilding)
        return;
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    m_band = -1;
    m_item = -1;
    if (!selected.isEmpty()) {
        if (auto* v = qgraphicsitem_cast<ItemView*>(selected.first())) {
            m_band = v->band();
            m_item = v->item();
        } else if (auto* b = qgraphicsitem_cast<BandView*>(selected.first())) {
            m_band = b->band();
        }
    }
    loadPanel();
}

// Draws the whole format anew and puts the selection back. It deletes every view, so it must not
// be reached from a view's own event handler, and pointers to views are dead after it.
void ReportDesigner::rebuildScene()
{
    m_rebuilding = true;
    m_scene->clear();
    const double width = m_format.pageWidth() * dpm;
    double y = 0;
    for (int b = 0; b < m_format.bands.size(); ++b) {
        const ReportBand& band = m_format.bands.at(b);
        QString caption = bandKindCaption(band.kind);
        if (!band.source.isEmpty())
            caption += QStringLiteral("：") + band.source;
        if (!band.groupField.isEmpty())
            caption += QStringLiteral(" 按 ") + band.groupField;
        // Leaves room for the caption above the band. With bands 10 mm high, the first starts at 5
        // mm and the second at 20 mm plus the gap of 2 units.
        y += bandCaptionMm * dpm;
        auto* view = new BandView(b, caption, width, band.height * dpm);
        view->setMargins(m_format.page.marginLeft * dpm, m_format.page.marginRight * dpm);
        view->setPos(0, y);
        m_scene->addItem(view);
        // The parent given to the constructor puts the item view into the scene, and the view
        // places itself from the format.
        for (int i = 0; i < band.items.size(); ++i)
            new ItemView(this, b, i, view);
        y += band.height * dpm + 2;
    }
    m_scene->setSceneRect(QRectF(-20, -20, width + 40, y + 40));
    m_rebuilding = false;
    // After a delete or an undo the indexes may point past the end of the format now shown; such a
    // selection is dropped as a whole.
    if (m_band >= m_format.bands.size() || (m_band >= 0 && m_item >= m_format.bands.at(m_band).items.size()))
        m_band = m_item = -1;
    select(m_band, m_item);
}

// Gives the selected item for writing, or nullptr if a band, nothing or an index out of range is
// selected. The pointer goes stale as soon as items are added or removed or m_format is replaced,
// so it is fetched again where needed.
ReportItem* ReportDesigner::currentItem()
{
    if (m_band < 0 || m_item < 0 || m_band >= m_format.bands.size() || m_item >= m_format.bands[m_band].items.size())
        return nullptr;
    return &m_format.bands[m_band].items[m_item];
}

void ReportDesigner::loadPanel()
{
    // Without the flag, the first control filled would call applyItemPanel(), which writes all
    // controls, and the values left from the item selected before would end up in this one.
    m_loadingPanel = true;
    const ReportItem* it = currentItem();
    m_itemGroup->setVisible(it != nullptr);
    if (it) {
        const bool text = it->type == ItemType::Text;
        const bool barcode = it->type == ItemType::Barcode;
        m_itemType->setText(itemTypeCaption(it->type));
        m_text->setText(it->text);
        m_field->setCurrentText(singleExpression(it->text));
        m_fontFamily->setCurrentText(it->font.family);
        m_fontSize->setValue(it->font.size);
        m_bold->setChecked(it->font.bold);
        m_italic->setChecked(it->font.italic);
        m_underline->setChecked(it->font.underline);
        m_align->setCurrentIndex(static_cast<int>(it->align));
        m_valign->setCurrentIndex(static_cast<int>(it->valign));
        m_wordWrap->setChecked(it->wordWrap);
        m_borderLeft->setChecked(it->borders.left);
        m_borderTop->setChecked(it->borders.top);
        m_borderRight->setChecked(it->borders.right);
        m_borderBottom->setChecked(it->borders.bottom);
        m_lineWidth->setValue(it->lineWidth);
        m_numberFormat->setCurrentText(it->numberFormat);
        m_symbology->setCurrentIndex(static_cast<int>(it->symbology));
        m_showBarcodeText->setChecked(it->showBarcodeText);
        m_x->setValue(it->x);
        m_y->setValue(it->y);
        m_width->setValue(it->width);
        m_height->setValue(it->height);
        // Only the rows that apply to the item's type are shown.
        auto* form = static_cast<QFormLayout*>(m_itemGroup->layout());
        // One control stands for its whole row: m_bold for the three style boxes and m_borderLeft,
        // below, for the four border boxes.
        for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_field, m_fontFamily, m_fontSize, m_bold})
            showRow(form, w, text || barcode);
        for (QWidget* w : std::initializer_list<QWidget*>{m_align, m_valign, m_wordWrap, m_borderLeft, m_numberFormat})
            showRow(form, w, text);
        // For a text the width applies to its borders, for the other two types to the shape
        // itself.
        showRow(form, m_lineWidth, text || it->type == ItemType::Line || it->type == ItemType::Rectangle);
        showRow(form, m_symbology, barcode);
        showRow(form, m_showBarcodeText, barcode);
    }
    const bool hasBand = m_band >= 0 && m_band < m_format.bands.size();
    m_bandGroup->setVisible(hasBand);
    if (hasBand) {
        const ReportBand& band = m_format.bands.at(m_band);
        m_bandKind->setText(bandKindCaption(band.kind));
        m_bandHeight->setValue(band.height);
        m_bandSource->setCurrentText(band.source);
        m_groupField->setText(band.groupField);
        // Just these kinds can be given a source here, and of them just a group footer takes a
        // group field; for other kinds the boxes are shown but disabled.
        const bool sourced =
            band.kind == BandKind::Master || band.kind == BandKind::Detail || band.kind == BandKind::GroupFooter;
        m_bandSource->setEnabled(sourced);
        m_groupField->setEnabled(band.kind == BandKind::GroupFooter);
    }
    const ReportPage& page = m_format.page;
    // The name is compared without regard to case. A name not in the list selects the last entry,
    // the custom size, so the format's own width and height can be edited.
    const int paper = m_paper->findData(page.paper, Qt::UserRole, Qt::MatchFixedString);
    m_paper->setCurrentIndex(paper >= 0 ? paper : m_paper->count() - 1);
    m_paperWidth->setValue(page.width);
    m_paperHeight->setValue(page.height);
    const bool custom = m_paper->currentData().toString() == QLatin1String("Custom");
    m_paperWidth->setEnabled(custom);
    m_paperHeight->setEnabled(custom);
    m_landscape->setChecked(page.landscape);
    m_marginLeft->setValue(page.marginLeft);
    m_marginTop->setValue(page.marginTop);
    m_marginRight->setValue(page.marginRight);
    m_marginBottom->setValue(page.marginBottom);
    m_rowsPerPage->setValue(page.rowsPerPage);
    m_copies->setValue(page.copies);
    m_loadingPanel = false;
}

// Writes all item controls into the selected item, not just the changed one. That works because
// loadPanel() filled them from this same item, so untouched controls write back what they were
// given.
void ReportDesigner::applyItemPanel()
{
    if (!currentItem())
        return;
    // Copied before the item is reached for writing, which detaches the format from the copy.
    const ReportFormat before = m_format;
    ReportItem* it = currentItem();
    it->text = m_text->text();
    it->font.family = m_fontFamily->currentText();
    it->font.size = m_fontSize->value();
    it->font.bold = m_bold->isChecked();
    it->font.italic = m_italic->isChecked();
    it->font.underline = m_underline->isChecked();
    it->align = static_cast<HAlign>(m_align->currentIndex());
    it->valign = static_cast<VAlign>(m_valign->currentIndex());
    it->wordWrap = m_wordWrap->isChecked();
    it->borders = Borders{m_borderLeft->isChecked(), m_borderTop->isChecked(), m_borderRight->isChecked(),
                          m_borderBottom->isChecked()};
    it->lineWidth = m_lineWidth->value();
    it->numberFormat = m_numberFormat->currentText().trimmed();
    it->symbology = static_cast<Symbology>(m_symbology->currentIndex());
    it->showBarcodeText = m_showBarcodeText->isChecked();
    // A changed size counts as a resize, which keeps the corner and cuts the size; otherwise it is
    // a move. With 190 mm of room, typing x 170 for an item 40 wide gives 150, while typing width
    // 60 at x 150 gives 40.
    const QRectF typed(m_x->value(), m_y->value(), m_width->value(), m_height->value());
    const QRectF g =
        clampToBand(typed, m_format, m_format.bands.at(m_band), typed.size() != QSizeF(it->width, it->height));
    it->x = g.x();
    it->y = g.y();
    it->width = g.width();
    it->height = g.height();
    // Snapping and clamping may have changed what was typed, so the result is shown again: 3.3
    // becomes 3.5. The flag keeps this from starting another round of apply.
    m_loadingPanel = true;
    m_field->setCurrentText(singleExpression(it->text));
    m_x->setValue(it->x);
    m_y->setValue(it->y);
    m_width->setValue(it->width);
    m_height->setValue(it->height);
    m_loadingPanel = false;
    // No index has changed, so moving and repainting this one view is enough and the scene is not
    // rebuilt.
    for (QGraphicsItem* gi : m_scene->items())
        if (auto* v = qgraphicsitem_cast<ItemView*>(gi); v && v->band() == m_band && v->item() == m_item)
            v->sync();
    recordEdit(before, m_band, m_item, QStringLiteral("修改项目"), m_editSource);
}

void ReportDesigner::applyBandPanel()
{
    if (m_band < 0 || m_band >= m_format.bands.size())
        return;
    const ReportFormat before = m_format;
    ReportBand& band = m_format.bands[m_band];
    band.height = m_bandHeight->value();
    band.source = m_bandSource->currentText().trimmed();
    band.groupField = m_groupField->text().trimmed();
    // Items stay inside a band made lower.
    for (ReportItem& it : band.items) {
        // Clamped as a move: an item is shifted up first and loses height just if it is taller
        // than the band. With the band lowered to 10 mm, an item 5 high at y 12 goes to y 5.
        const QRectF g = clampToBand(QRectF(it.x, it.y, it.width, it.height), m_format, band);
        it.x = g.x();
        it.y = g.y();
        it.width = g.width();
        it.height = g.height();
    }
    recordEdit(before, m_band, m_item, QStringLiteral("修改带区"), m_editSource);
    // A new height moves all bands below, and the source and group field are part of the caption,
    // so the scene is drawn anew. It comes after recordEdit() so that the step is stored with the
    // selection as it was.
    rebuildScene();
}

void ReportDesigner::applyPagePanel()
{
    const ReportFormat before = m_format;
    ReportPage& page = m_format.page;
    page.paper = m_paper->currentData().toString();
    // A known paper name sets the width and height; for other names, such as the custom entry, the
    // typed sizes are taken. The rebuild at the end reloads the panel, so the size boxes then show
    // the values of the chosen paper.
    if (!paperSize(page.paper, page.width, page.height)) {
        page.width = m_paperWidth->value();
        page.height = m_paperHeight->value();
    }
    page.landscape = m_landscape->isChecked();
    page.marginLeft = m_marginLeft->value();
    page.marginTop = m_marginTop->value();
    page.marginRight = m_marginRight->value();
    page.marginBottom = m_marginBottom->value();
    page.rowsPerPage = m_rowsPerPage->value();
    page.copies = m_copies->value();
    recordEdit(before, m_band, m_item, QStringLiteral("修改页面"), m_editSource);
    rebuildScene();
}

// Makes an item with starting values but places and records nothing. It gives nullopt just for an
// image whose file dialog is cancelled or whose file cannot be read, so callers ask for the item
// before they change the format.
std::optional<ReportItem> ReportDesigner::newItem(ItemType type)
{
    ReportItem item;
    item.type = type;
    switch (type) {
    case ItemType::Text:
        item.text = QStringLiteral("文本");
        break;
    case ItemType::Line:
        item.width = 40;
        item.height = 0;
        break;
    case ItemType::Rectangle:
        item.width = 40;
        item.height = 15;
        break;
    case ItemType::Image: {
        const std::optional<QString> file =
            prompter().openFileName(QStringLiteral("选择图片"), QFileInfo(m_path).absolutePath(),
                                    QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)"));
        if (!file)
            return std::nullopt;
        // The picture is decoded to check it and to learn its proportions, but the file's own
        // bytes are what is stored, so the format does not depend on the picture file later.
        QFile f(*file);
        const QImage image(*file);
        if (image.isNull() || !f.open(QIODevice::ReadOnly)) {
            prompter().message(QStringLiteral("提示"), QStringLiteral("图片文件[%1]不能读取！").arg(*file),
                               MessageIcon::Warning);
            return std::nullopt;
        }
        item.imageData = f.readAll();
        item.height = 20;
        // The height starts at 20 mm and the width follows the proportions: 400 by 200 pixels
        // gives 40 mm.
        item.width = image.height() > 0 ? 20.0 * image.width() / image.height() : 20;
        break;
    }
    case ItemType::Barcode:
        item.width = 40;
        item.height = 15;
        item.text = sampleBarcode(Symbology::Ean13);
        break;
    }
    return item;
}

// Puts the item into the band and selects it. It checks no index, records no undo step and redraws
// nothing: the caller validates the band, copies the format beforehand, and calls recordEdit() and
// then rebuildScene().
void ReportDesigner::placeItem(ReportItem item, int band, std::optional<QPointF> at)
{
    ReportBand& target = m_format.bands[band];
    if (!at) {
        // The first free spot; a full band grows below its lowest item.
        at = freeSpot(m_format, target, QSizeF(item.width, item.height));
        if (!at) {
            double bottom = 0;
            for (const ReportItem& other : target.items)
                bottom = qMax(bottom, other.y + other.height);
            // If the lowest item ends at 13 mm and the new one is 15 high, the band becomes at
            // least 29 mm high and the item goes to y 14.
            target.height = qMax(target.height, bottom + 1 + item.height);
            at = QPointF(0, bottom + 1);
        }
    }
    item.x = at->x();
    item.y = at->y();
    // A spot given by a click can be too near the right or lower edge; the item is then shifted
    // back into the band.
    const QRectF g = clampToBand(QRectF(item.x, item.y, item.width, item.height), m_format, target);
    item.x = g.x();
    item.y = g.y();
    item.width = g.width();
    item.height = g.height();
    target.items.append(item);
    // The new item is the last of its band. The selection is set here so that recordEdit() stores
    // it in the after state and a redo selects the item again.
    m_band = band;
    m_item = static_cast<int>(target.items.size()) - 1;
}

void ReportDesigner::addItem(ItemType type)
{
    if (m_format.bands.isEmpty())
        return;
    // The item goes to the selected band. Without one it goes to the first detail band, and if
    // there is none, to the first band of the format.
    int band = m_band;
    if (band < 0) {
        band = 0;
        for (int b = 0; b < m_format.bands.size(); ++b)
            if (m_format.bands.at(b).kind == BandKind::Detail) {
                band = b;
                break;
            }
    }
    std::optional<ReportItem> item = newItem(type);
    if (!item)
        return;
    // The state before is taken after newItem(), as that call may end in a cancel, and before
    // placeItem(), which changes both the format and the selection.
    const ReportFormat before = m_format;
    const int beforeBand = m_band;
    const int beforeItem = m_item;
    placeItem(*item, band, std::nullopt);
    recordEdit(before, beforeBand, beforeItem, QStringLiteral("添加项目"));
    rebuildScene();
}

// Adds an item where the user clicked. The point is in millimetres from the band's top and the
// left margin, the same origin as the item's x and y.
void ReportDesigner::addItemAt(ItemType type, int band, QPointF at)
{
    if (band < 0 || band >= m_format.bands.size())
        return;
    std::optional<ReportItem> item = newItem(type);
    if (!item)
        return;
    // viewportClicked() clears this flag only after the call, so it still tells the field tool
    // from the text tool here. The band's own source is preferred for the first reference.
    if (m_armedField)
        item->text =
            QLatin1Char('[') + firstReference(m_format.bands.at(band).source, fieldReferences()) + QLatin1Char(']');
    const ReportFormat before = m_format;
    const int beforeBand = m_band;
    const int beforeItem = m_item;
    placeItem(*item, band, at);
    recordEdit(before, beforeBand, beforeItem, QStringLiteral("添加项目"));
    rebuildScene();
}

// Picks a band for a field when none is selected: first one that prints the field's source,
// compared without regard to case. A group footer with that source is passed over, so the field
// lands among the rows and not below them.
int ReportDesigner::bandForSource(const QString& source) const
{
    for (int b = 0; b < m_format.bands.size(); ++b)
        if (!source.isEmpty() && m_format.bands.at(b).source.compare(source, Qt::CaseInsensitive) == 0 &&
            m_format.bands.at(b).kind != BandKind::GroupFooter)
            return b;
    // A master field or a variable goes to the top of the page.
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::Master})
        for (int b = 0; b < m_format.bands.size(); ++b)
            if (m_format.bands.at(b).kind == kind)
                return b;
    // With none of those kinds present the first band has to do; -1 means that the format has no
    // bands, and the caller then adds nothing.
    return m_format.bands.isEmpty() ? -1 : 0;
}

void ReportDesigner::addField(const FieldEntry& entry)
{
    const int band = m_band >= 0 ? m_band : bandForSource(entry.group);
    if (band < 0)
        return;
    std::optional<ReportItem> item = newItem(ItemType::Text);
    // The result is used without a check because newItem() gives nullopt for images alone.
    item->text = QLatin1Char('[') + entry.reference + QLatin1Char(']');
    const ReportFormat before = m_format;
    const int beforeBand = m_band;
    const int beforeItem = m_item;
    placeItem(*item, band, std::nullopt);
    recordEdit(before, beforeBand, beforeItem, QStringLiteral("添加字段"));
    rebuildScene();
}

// Starts waiting for a click that places an item. Choosing another tool before the click simply
// replaces this one; viewportClicked() or reject() ends the wait.
void ReportDesigner::armTool(ItemType type, bool field)
{
    m_armed = type;
    m_armedField = field;
    m_view->viewport()->setCursor(Qt::CrossCursor);
    m_status->setText(QStringLiteral("单击带区中要放置新项目的位置（Esc取消）"));
}

// Returns whether the click was used up by a waiting tool, so that the event filter can keep it
// from the scene. The click ends the tool even if it hits no band.
bool ReportDesigner::viewportClicked(const QPointF& scenePos)
{
    if (!m_armed)
        return false;
    const ItemType type = *m_armed;
    // The tool is dropped before the item is made, because an image opens a file dialog and its
    // cancel must not leave the tool waiting.
    m_armed.reset();
    m_view->viewport()->unsetCursor();
    m_status->clear();
    for (QGraphicsItem* gi : m_scene->items(scenePos)) {
        QGraphicsItem* top = gi;
        // A click may land on an item lying on the band. Going up to the topmost parent finds the
        // band, so a new item can also be put over an existing one.
        while (top->parentItem())
            top = top->parentItem();
        if (auto* band = qgraphicsitem_cast<BandView*>(top)) {
            const QPointF local = band->mapFromScene(scenePos);
            if (local.y() < 0)
                break; // the band's caption
            // 25.2 mm from the paper edge with a left margin of 10 is 15.2 and snaps to 15. The
            // call rebuilds the scene and deletes the band view, so the loop has to be left right
            // after it.
            addItemAt(type, band->band(),
                      QPointF(snap(local.x() / dpm - m_format.page.marginLeft), snap(local.y() / dpm)));
            break;
        }
    }
    m_armedField = false;
    return true;
}

void ReportDesigner::addBand(BandKind kind)
{
    ReportBand band;
    band.kind = kind;
    band.height = kind == BandKind::Detail ? 7 : 12;
    // Detail and group-footer bands start with the job's last source and a master band with its
    // first, the same split openFormat() uses for a new format.
    if (kind == BandKind::Detail || kind == BandKind::GroupFooter)
        band.source = m_job.sources.isEmpty() ? QString() : m_job.sources.last().name;
    else if (kind == BandKind::Master && !m_job.sources.isEmpty())
        band.source = m_job.sources.first().name;
    const ReportFormat before = m_format;
    const int beforeBand = m_band;
    const int beforeItem = m_item;
    // Goes past all bands of the same or a lower rank. In a format with page header, detail and
    // page footer, a summary (rank 5) is inserted at index 2, before the footer (rank 6); a second
    // detail band goes after the first.
    int at = 0;
    while (at < m_format.bands.size() && bandRank(m_format.bands.at(at).kind) <= bandRank(kind))
        ++at;
    m_format.bands.insert(at, band);
    m_band = at;
    m_item = -1;
    recordEdit(before, beforeBand, beforeItem, QStringLiteral("添加带区"));
    rebuildScene();
}

// Deletes the selected item or, if just a band is selected, the band with everything on it.
void ReportDesigner::deleteSelected()
{
    if (m_band < 0)
        return;
    const ReportFormat before = m_format;
    const int beforeBand = m_band;
    const int beforeItem = m_item;
    if (m_item >= 0)
        m_format.bands[m_band].items.removeAt(m_item);
    else
        m_format.bands.removeAt(m_band);
    // After an item is deleted its band stays selected. After a band is deleted the index means
    // the band that followed it, and if there was none the selection is cleared.
    m_item = -1;
    if (m_band >= m_format.bands.size())
        m_band = -1;
    recordEdit(before, beforeBand, beforeItem, QStringLiteral("删除"));
    rebuildScene();
}

// Goes through the same path as a mouse drag, so an arrow key obeys the same grid and edges. Each
// effective key press becomes its own undo step, since no merge key is passed.
void ReportDesigner::moveSelected(double dx, double dy)
{
    if (const ReportItem* it = currentItem())
        itemGeometryEdited(m_band, m_item, QRectF(it->x + dx, it->y + dy, it->width, it->height));
}

void ReportDesigner::resizeSelected(double dw, double dh)
{
    if (const ReportItem* it = currentItem())
        itemGeometryEdited(m_band, m_item, QRectF(it->x, it->y, it->width + dw, it->height + dh));
}

void ReportDesigner::itemGeometryEdited(int band, int item, const QRectF& geometry)
{
    itemsGeometryEdited({{band, item, geometry}});
}

// Takes over new positions and sizes for one or more items as a single undo step. Indexes outside
// the format are skipped. Each view is synced because it may show a size that clamping has cut; if
// nothing differs in the end, recordEdit() stores no step.
void ReportDesigner::itemsGeometryEdited(const QList<ItemGeometry>& edits)
{
    const ReportFormat before = m_format;
    for (const ItemGeometry& edit : edits) {
        if (edit.band < 0 || edit.band >= m_format.bands.size() || edit.item < 0 ||
            edit.item >= m_format.bands[edit.band].items.size())
            continue;
        ReportItem& it = m_format.bands[edit.band].items[edit.item];
        const bool resized = edit.geometry.size() != QSizeF(it.width, it.height);
        const QRectF g = clampToBand(edit.geometry, m_format, m_format.bands[edit.band], resized);
        it.x = g.x();
        it.y = g.y();
        it.width = g.width();
        it.height = g.height();
        for (QGraphicsItem* gi : m_scene->items())
            if (auto* v = qgraphicsitem_cast<ItemView*>(gi); v && v->band() == edit.band && v->item() == edit.item)
                v->sync();
    }
    recordEdit(before, m_band, m_item, QStringLiteral("移动"));
    loadPanel();
}

void ReportDesigner::openClicked()
{
    if (!confirmDiscard())
        return;
    // Answering no to the question above changes nothing yet: if the file dialog is cancelled, or
    // the file cannot be opened, the present design stays open with its changes.
    const std::optional<QString> file =
        prompter().openFileName(QStringLiteral("打开打印格式"), QFileInfo(m_path).absolutePath(), fileFilter());
    if (!file)
        return;
    if (Result<void> opened = openFormat(*file); !opened)
        prompter().message(QStringLiteral("提示"), opened.message(), MessageIcon::Warning);
}

bool ReportDesigner::saveTo(const QString& path)
{
    // The format is checked as it will be read back, so a saved file always opens and prints.
    Result<ReportFormat> check = reportFormatFromJson(reportFormatToJson(m_format), path);
    // A design of a delivered format goes to the custom folder, made on its first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A format that fails the check is never written, so an existing file at the path is not
    // replaced by it. Both kinds of failure are reported in the same way.
    Result<void> saved = check ? saveReportFormat(m_format, path) : Result<void>(check.failure());
    if (!saved) {
        prompter().message(QStringLiteral("提示"), saved.message(), MessageIcon::Warning);
        return false;
    }
    // The path changes just after a successful write, so a failed save under another name leaves
    // the design with its old file.
    m_path = path;
    m_undo->setClean();
    // Called directly because a save under a new name may find the stack already clean; no signal
    // comes then, yet the file name in the title has changed.
    updateCaption();
    m_status->setText(QStringLiteral("已保存：%1").arg(path));
    return true;
}

// The result tells confirmDiscard() whether the changes are really on disk.
bool ReportDesigner::saveClicked()
{
    return m_path.isEmpty() ? saveAsClicked() : saveTo(m_path);
}

bool ReportDesigner::saveAsClicked()
{
    const std::optional<QString> file = prompter().saveFileName(QStringLiteral("打印格式另存为"), m_path, fileFilter());
    // A cancelled dialog counts as not saved.
    return file && saveTo(*file);
}

void ReportDesigner::previewClicked()
{
    // A source the format names and the print lacks (a report's, designed without its window) is
    // shown empty rather than refused.
    PrintJob job = m_job;
    // The job stores pointers to these data sets. A list does not move its elements when it grows,
    // so they stay valid until the preview returns; a vector could move them.
    std::list<DataSet> empty;
    for (const ReportBand& band : m_format.bands) {
        // Looks in the copy that grows in this loop, so a source named by two bands is added once.
        // m_job itself is not changed.
        const bool known = std::any_of(job.sources.cbegin(), job.sources.cend(), [&band](const PrintSource& s) {
            return s.name.compare(band.source, Qt::CaseInsensitive) == 0;
        });
        if (!band.source.isEmpty() && !known)
            job.sources.append({band.source, &empty.emplace_back()});
    }
    (void)previewReport(m_format, job, this);
}

bool ReportDesigner::isModified() const
{
    // The undo stack's clean mark is the sole record of changes, so undoing back to the last saved
    // state also counts as unmodified.
    return !m_undo->isClean();
}

// Called after an edit, when m_format and the selection already have their new values; the
// parameters carry the old ones. A change that snapping or clamping took back leaves the format
// equal and makes no step.
void ReportDesigner::recordEdit(const ReportFormat& before, int band, int item, const QString& text,
                                const void* mergeKey)
{
    if (before == m_format)
        return;
    // The stack owns the command from here on and may merge it into the previous one and delete
    // it, so it must not be used afterwards.
    m_undo->push(new Edit(this, {before, band, item}, {m_format, m_band, m_item}, text, mergeKey));
    updateCaption();
}

// Puts back a state from the undo history. It goes around recordEdit(), as an undo must not become
// a new step, and leaves it to rebuildScene() to drop a selection that does not fit.
void ReportDesigner::restore(const ReportFormat& format, int band, int item)
{
    m_format = format;
    m_band = band;
    m_item = item;
    rebuildScene();
    updateCaption();
}

void ReportDesigner::updateCaption()
{
    QString caption = QStringLiteral("打印格式设计");
    if (!m_path.isEmpty())
        caption += QStringLiteral(" - ") + QFileInfo(m_path).fileName();
    if (isModified())
        caption += QStringLiteral(" *");
    setWindowTitle(caption);
}

// Returns true if the present design may be replaced or closed. On yes that depends on the save: a
// failed write or a cancelled file dialog gives false and the design stays open.
bool ReportDesigner::confirmDiscard()
{
    if (!isModified())
        return true;
    switch (prompter().ask(QStringLiteral("提示"), QStringLiteral("打印格式已修改，要保存吗？"), Buttons::YesNoCancel,
                           Answer::Yes)) {
    case Answer::Yes:
        return saveClicked();
    case Answer::No:
        return true;
    default:
        return false;
    }
}

void ReportDesigner::closeEvent(QCloseEvent* event)
{
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    // Answered: the close that follows asks no more.
    m_undo->setClean();
    // The base class calls reject() for a visible dialog, which would put the question a second
    // time if the stack were not clean.
    QDialog::closeEvent(event);
}

// Esc arrives here, and so does closing the window. With a tool waiting, the first Esc drops the
// tool and the next one closes the designer.
void ReportDesigner::reject()
{
    if (m_armed) {
        // Esc drops a tool waiting for its click.
        m_armed.reset();
        m_armedField = false;
        m_view->viewport()->unsetCursor();
        m_status->clear();
        return;
    }
    if (confirmDiscard()) {
        m_undo->setClean();
        QDialog::reject();
    }
}

bool ReportDesigner::eventFilter(QObject* watched, QEvent* event)
{
    // Catches the press before the scene sees it, so placing an item does not also select or move
    // what lies under the mouse. Other buttons go on to the scene and the tool keeps waiting.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress && m_armed) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            return viewportClicked(m_view->mapToScene(mouse->position().toPoint()));
    }
    // The filter sits on the view, so arrows and Delete keep their normal meaning while the user
    // types in the panel. They act on a selected item alone: a selected band is not deleted by
    // key.
    if (watched == m_view && event->type() == QEvent::KeyPress && m_item >= 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With Shift the arrows change the size: right and down enlarge, left and up shrink, with
        // the top-left corner fixed.
        const bool resize = key->modifiers() & Qt::ShiftModifier;
        double dx = 0;
        double dy = 0;
        switch (key->key()) {
        case Qt::Key_Left:
            dx = -snapMm;
            break;
        case Qt::Key_Right:
            dx = snapMm;
            break;
        case Qt::Key_Up:
            dy = -snapMm;
            break;
        case Qt::Key_Down:
            dy = snapMm;
            break;
        case Qt::Key_Delete:
            deleteSelected();
            return true;
        default:
            return QDialog::eventFilter(watched, event);
        }
        if (resize)
            resizeSelected(dx, dy);
        else
            moveSelected(dx, dy);
        // Reports the key as handled, which keeps the view from scrolling on the same arrow.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace foundation
