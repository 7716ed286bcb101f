#pragma once
// The designer of our print formats: the bands of a format one under the other, their items placed,
// moved and resized with the mouse or the arrow keys, a property panel for the selected item, band
// or the page, a preview with the print job's data, and saving back to the file.

#include "foundation/print/report_engine.h"
#include "foundation/print/report_format.h"

#include <QDialog>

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

    /// Opens a format file. A file that does not exist yet starts a new format saved under that name;
    /// a file that is not our format is refused.
    Result<void> openFormat(const QString& path);

    const ReportFormat& format() const { return m_format; }
    const QString& path() const { return m_path; }
    bool isModified() const { return m_modified; }
    QGraphicsView* view() const { return m_view; }

    /// The selection: a band, or an item of a band; -1 for none.
    int selectedBand() const { return m_band; }
    int selectedItem() const { return m_item; }
    void select(int band, int item = -1);

    // Handlers of the tool bar, the keys and the property panel.
    void openClicked();
    bool saveClicked();
    bool saveAsClicked();
    void previewClicked();
    /// Adds an item of the type to the selected band (the first detail band, else the first band).
    void addItem(ItemType type);
    void addBand(BandKind kind);
    void deleteSelected();
    /// Moves the selected item by millimetres, kept inside its band.
    void moveSelected(double dx, double dy);
    void resizeSelected(double dw, double dh);
    /// Called by the scene when the mouse has moved or resized an item (millimetres, band-relative).
    void itemGeometryEdited(int band, int item, const QRectF& geometry);
    /// The field references offered in the field box: `SOURCE."FIELD"` of every source of the job,
    /// then the page number and the page count.
    QStringList fieldReferences() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTools();
    QWidget* buildPanel();
    void rebuildScene();
    void loadPanel();
    void applyItemPanel();
    void applyBandPanel();
    void applyPagePanel();
    void sceneSelectionChanged();
    void setModified(bool modified);
    void updateCaption();
    /// Asks whether to save changes; false when the user cancels.
    bool confirmDiscard();
    bool saveTo(const QString& path);
    ReportItem* currentItem();
    QString fileFilter() const;

    PrintJob m_job;
    ReportFormat m_format;
    QString m_path;
    bool m_modified = false;
    int m_band = -1;
    int m_item = -1;
    bool m_rebuilding = false;
    bool m_loadingPanel = false;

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
