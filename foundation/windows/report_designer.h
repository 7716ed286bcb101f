#pragma once
// The designer of our print formats: the bands of a format one under the other, their items placed,
// moved and resized with the mouse or the arrow keys, a property panel for the selected item, band
// or the page, the field list of the print's sources and variables, undo and redo of every edit, a
// preview with the print job's data, and saving back to the file.

#include "foundation/print/format_sample.h"
#include "foundation/print/report_engine.h"
#include "foundation/print/report_format.h"

#include <QDialog>
#include <QRectF>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;

namespace foundation {

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    /// Screen pixels per millimetre at the designer's scale.
    static constexpr double dotsPerMm = 4.0;

    /// The job gives the data sources (their fields are offered in the field box and fill the
    /// preview) and the print variables.
    explicit ReportDesigner(const PrintJob& job, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    /// Opens a format file and saves it to `savePath` (the same file when empty). An empty or missing
    /// file starts a new format; a file that is not our format is refused.
    Result<void> openFormat(const QString& path, const QString& savePath = {});

    /// The field list: the entries grouped by their group, each inserted as a field item by a double
    /// click; their references are offered in the item's field box too. Without entries the fields of
    /// the job's sources are offered.
    void setFieldEntries(const QList<FieldEntry>& entries);

    const ReportFormat& format() const { return m_format; }
    const QString& path() const { return m_path; }
    bool isModified() const;
    QGraphicsView* view() const { return m_view; }
    QTreeWidget* fieldList() const { return m_fieldList; }
    QUndoStack* undoStack() const { return m_undo; }
    /// The print the preview is filled from.
    const PrintJob& job() const { return m_job; }

    /// The selection: a band, or an item of a band; -1 for none.
    int selectedBand() const { return m_band; }
    int selectedItem() const { return m_item; }
    void select(int band, int item = -1);

    // Handlers of the tool bar, the keys and the property panel.
    void openClicked();
    bool saveClicked();
    bool saveAsClicked();
    void previewClicked();
    /// Adds an item of the type to the selected band (the first detail band, else the first band), in
    /// the first free space of the band, which grows when it has none.
    void addItem(ItemType type);
    /// Adds an item where the user clicked: `at` in millimetres from the band's printable top-left.
    void addItemAt(ItemType type, int band, QPointF at);
    /// Adds a text item showing the field or variable, in the free space of the selected band, else of
    /// the band fed by the field's source.
    void addField(const FieldEntry& entry);
    /// A tool of the tool bar: the next click on a band places an item of the type there (a field item
    /// shows the band's first field); Esc or a click beside the bands drops it.
    void armTool(ItemType type, bool field = false);
    std::optional<ItemType> armedTool() const { return m_armed; }
    void addBand(BandKind kind);
    void deleteSelected();
    /// Moves the selected item by millimetres, kept inside its band.
    void moveSelected(double dx, double dy);
    void resizeSelected(double dw, double dh);
    /// Called by the scene when the mouse has moved or resized an item (millimetres, band-relative).
    void itemGeometryEdited(int band, int item, const QRectF& geometry);
    struct ItemGeometry
    {
        int band;
        int item;
        QRectF geometry;
    };
    /// Several items moved by one drag: one edit.
    void itemsGeometryEdited(const QList<ItemGeometry>& edits);
    /// The field references offered in the field box: `SOURCE."FIELD"` of every source of the job,
    /// then the page number and the page count.
    QStringList fieldReferences() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Edit;

    void buildTools();
    QWidget* buildFieldList();
    /// Records the edit made since `before` as one undo step; `mergeKey` joins it to the step before
    /// when that has the same key (typing into one box of the panel).
    void recordEdit(const ReportFormat& before, int band, int item, const QString& text,
                    const void* mergeKey = nullptr);
    /// Shows a state of the undo history.
    void restore(const ReportFormat& format, int band, int item);
    /// Places a new item in its band and selects it; the caller records the edit.
    void placeItem(ReportItem item, int band, std::optional<QPointF> at);
    std::optional<ReportItem> newItem(ItemType type);
    /// The band a field of a source goes to when no band is selected.
    int bandForSource(const QString& source) const;
    bool viewportClicked(const QPointF& scenePos);
    QWidget* buildPanel();
    void rebuildScene();
    void loadPanel();
    void applyItemPanel();
    void applyBandPanel();
    void applyPagePanel();
    void sceneSelectionChanged();
    void updateCaption();
    /// Asks whether to save changes; false when the user cancels.
    bool confirmDiscard();
    bool saveTo(const QString& path);
    ReportItem* currentItem();
    QString fileFilter() const;

    PrintJob m_job;
    ReportFormat m_format;
    QString m_path;
    int m_band = -1;
    int m_item = -1;
    bool m_rebuilding = false;
    bool m_loadingPanel = false;
    const void* m_editSource = nullptr; ///< the panel control whose change is being applied
    QList<FieldEntry> m_entries;
    std::optional<ItemType> m_armed;
    bool m_armedField = false;

    QUndoStack* m_undo = nullptr;
    QTreeWidget* m_fieldList = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QLabel* m_status = nullptr;

    QGroupBox* m_itemGroup = nullptr;
    QLabel* m_itemType = nullptr;
    QLineEdit* m_text = nullptr;
    QComboBox* m_field = nullptr;
    QFontComboBox* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_align = nullptr;
    QComboBox* m_valign = nullptr;
    QCheckBox* m_wordWrap = nullptr;
    QCheckBox* m_borderLeft = nullptr;
    QCheckBox* m_borderTop = nullptr;
    QCheckBox* m_borderRight = nullptr;
    QCheckBox* m_borderBottom = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
    QComboBox* m_numberFormat = nullptr;
    QComboBox* m_symbology = nullptr;
    QCheckBox* m_showBarcodeText = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;

    QGroupBox* m_bandGroup = nullptr;
    QLabel* m_bandKind = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_bandSource = nullptr;
    QLineEdit* m_groupField = nullptr;

    QComboBox* m_paper = nullptr;
    QDoubleSpinBox* m_paperWidth = nullptr;
    QDoubleSpinBox* m_paperHeight = nullptr;
    QCheckBox* m_landscape = nullptr;
    QDoubleSpinBox* m_marginLeft = nullptr;
    QDoubleSpinBox* m_marginTop = nullptr;
    QDoubleSpinBox* m_marginRight = nullptr;
    QDoubleSpinBox* m_marginBottom = nullptr;
    QSpinBox* m_rowsPerPage = nullptr;
    QSpinBox* m_copies = nullptr;
};

} // namespace foundation
