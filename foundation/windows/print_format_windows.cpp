/*
 * Lets the user set up and design print formats, in a modal dialog for one format or in a grid
 * window over all formats of a kind. Both bring typed values into their setup object first, ask it
 * for the file to design, and pass the answer to `designFormat`, which picks a designer by engine.
 * The dialog saves whenever it is left; the grid window saves on its button and checks with its
 * format list before closing. A row stored elsewhere is announced by an event, on which the grid
 * window reloads if it has no unsaved edits.
 */
#include "foundation/windows/print_format_windows.h"

#include "foundation/core/prompter.h"
#include "foundation/print/format_sample.h"
#include "foundation/print/report_format.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/report_designer.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace foundation {
namespace {

// Runs the built-in designer on a sample job and returns when it is closed. A null `document` is
// allowed, as the grid window passes one.
void designInReportEngine(const FormatDesign& design, const PrintJob* document, QWidget* parent)
{
    // Declared before the designer, so it is destroyed after it and whatever the designer refers
    // to in the sample stays valid.
    FormatSample sample;
    sample.prepareDesign(design.kind == FormatKind::Document, design.code, design.fullName, document);
    ReportDesigner designer(sample.designJob(), parent);
    designer.setFieldEntries(sample.fieldEntries());
    // A format that cannot be opened is reported and the designer is never shown.
    if (const Result<void> opened = designer.openFormat(design.openPath, design.savePath); !opened) {
        prompter().message(QStringLiteral("提示："), opened.message(), MessageIcon::Warning);
        return;
    }
    designer.exec();
}

// The installed designers, one per engine. Both start empty: an empty report slot means the
// built-in designer, an empty receipt slot means none.
struct Designers
{
    FormatDesigner report;
    FormatDesigner receipt;
};

Designers& designers()
{
    // Built on first use, so a designer can be installed during start-up whatever the order of
    // initialisation.
    static Designers installed;
    return installed;
}

/// The file column's editor: the path, with a button that opens the file chooser.
class FileNameDelegate : public QStyledItemDelegate
{
public:
    // The window is also the Qt parent, so it owns the delegate and `m_window` stays valid for the
    // delegate's life.
    explicit FileNameDelegate(GlobalPrintFormatWindow* window) : QStyledItemDelegate(window), m_window(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        QAction* browse =
            editor->addAction(editor->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        // A plain index could point at the wrong row if rows move while the editor is open; the
        // persistent one follows its row and turns invalid when the row goes.
        const QPersistentModelIndex cell(index);
        GlobalPrintFormatWindow* window = m_window;
        // The chooser takes the focus, and the grid then commits and deletes this editor while the
        // chooser is open: the choice goes to the row, and to the editor only while it still exists.
        const QPointer<QLineEdit> alive(editor);
        // With the window as context, the connection ends when the window is destroyed.
        QObject::connect(browse, &QAction::triggered, window, [window, cell, alive] {
            if (!cell.isValid())
                return;
            window->fileButtonClicked(cell.row());
            // The chosen path is read back from the row; with its old text the editor would write
            // the old path over the choice when it commits.
            if (alive)
                alive->setText(cell.data(Qt::EditRole).toString());
        });
        return editor;
    }

private:
    GlobalPrintFormatWindow* m_window;
};

} // namespace

// Replaces what was installed before. An empty function brings the built-in report designer back,
// or leaves receipts without one.
void setFormatDesigner(FormatEngine engine, FormatDesigner designer)
{
    (engine == FormatEngine::Report ? designers().report : designers().receipt) = std::move(designer);
}

void designFormat(const FormatDesign& design, const PrintJob* document, QWidget* parent)
{
    if (design.engine == FormatEngine::Report) {
        if (designers().report)
            designers().report(design, document, parent);
        else
            designInReportEngine(design, document, parent);
        return;
    }
    // Receipt formats have no built-in designer, so nothing opens until one is installed.
    if (designers().receipt)
        designers().receipt(design, document, parent);
}

// True means the dialog was shown, not that anything was changed. `document` may be null and has
// to stay valid until this returns, as the dialog keeps the pointer.
bool OpenPrintFormatSetup(FormatKind kind, const QString& code, QWidget* parent, const PrintJob* document)
{
    if (!printFormatSetupAllowed(kind))
        return false;
    TFormPrintFormat_ALL dialog(kind, code, parent);
    // Loaded before showing, so a format that cannot be read never puts up a dialog with unset
    // controls.
    if (!dialog.loadFormat())
        return false;
    dialog.setDocumentPrint(document);
    dialog.exec();
    return true;
}

void registerPrintFormatWindows()
{
    windowRegistry().registerWindow(QStringLiteral("XT_DJGS"), WindowKind::Mdi, [](QObject* parent) {
        // A parent that is not a widget casts to null, and the window is then created without a
        // parent.
        return new TFormPrintFormat_DJ(qobject_cast<QWidget*>(parent));
    });
    windowRegistry().registerWindow(QStringLiteral("XT_BBGS"), WindowKind::Mdi, [](QObject* parent) {
        return new TFormPrintFormat_BB(qobject_cast<QWidget*>(parent));
    });
}

// TFormPrintFormat_ALL

TFormPrintFormat_ALL::TFormPrintFormat_ALL(FormatKind kind, const QString& code, QWidget* parent)
    : QDialog(parent), m_setup(kind, code)
{
    setObjectName(QStringLiteral("FormPrintFormat_ALL"));
    Edit_FileName = new QLineEdit(this);
    btBrowse = new QPushButton(QStringLiteral("浏览[&B]"), this);
    CheckBox_Preview = new QCheckBox(QStringLiteral("预览"), this);
    Label_Rows = new QLabel(QStringLiteral("每页打印行数："), this);
    SpinEdit_Rows = new QSpinBox(this);
    // The spin box clamps what it is given: a stored -1 shows as 0, and `takeValues` then hands 0
    // on to be saved.
    SpinEdit_Rows->setRange(0, maxRowsPerPage);
    Label_Copies = new QLabel(QStringLiteral("打印份数："), this);
    SpinEdit_Copies = new QSpinBox(this);
    SpinEdit_Copies->setRange(0, maxPrintCopies);
    Label_Path = new QLabel(this);
    Label_Path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btDesign = new QPushButton(QStringLiteral("设计[&D]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("打印格式文件："), this), 0, 0);
    grid->addWidget(Edit_FileName, 0, 1);
    grid->addWidget(btBrowse, 0, 2);
    grid->addWidget(CheckBox_Preview, 1, 1);
    grid->addWidget(Label_Rows, 2, 0);
    grid->addWidget(SpinEdit_Rows, 2, 1);
    grid->addWidget(Label_Copies, 3, 0);
    grid->addWidget(SpinEdit_Copies, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btDesign);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("系统默认的打印格式存放位置是："), this));
    layout->addWidget(Label_Path);
    layout->addLayout(buttons);

    connect(btBrowse, &QPushButton::clicked, this, &TFormPrintFormat_ALL::browseClicked);
    connect(btDesign, &QPushButton::clicked, this, &TFormPrintFormat_ALL::designClicked);
    connect(btExit, &QPushButton::clicked, this, &TFormPrintFormat_ALL::exitClicked);
}

bool TFormPrintFormat_ALL::loadFormat()
{
    if (!m_setup.load())
        return false;
    setWindowTitle(m_setup.caption());
    Label_Path->setText(m_setup.rootPath());
    Label_Rows->setVisible(m_setup.offersRows());
    // A hidden box is still filled and read back, so a setting this format does not offer keeps
    // its loaded value, within the box's range.
    SpinEdit_Rows->setVisible(m_setup.offersRows());
    Label_Copies->setVisible(m_setup.offersCopies());
    SpinEdit_Copies->setVisible(m_setup.offersCopies());
    showValues();
    return true;
}

void TFormPrintFormat_ALL::showValues()
{
    Edit_FileName->setText(m_setup.values.fileName);
    CheckBox_Preview->setChecked(m_setup.values.preview);
    SpinEdit_Rows->setValue(m_setup.values.allRows);
    SpinEdit_Copies->setValue(m_setup.values.allCopies);
}

// The mirror of `showValues`: a setting added to one must be added to the other, or it is shown
// but not saved, or saved without being shown.
void TFormPrintFormat_ALL::takeValues()
{
    m_setup.values.fileName = Edit_FileName->text();
    m_setup.values.preview = CheckBox_Preview->isChecked();
    m_setup.values.allRows = SpinEdit_Rows->value();
    m_setup.values.allCopies = SpinEdit_Copies->value();
}

void TFormPrintFormat_ALL::browseClicked()
{
    // Hands over the typed name before the chooser runs, so that `browse` works on what the user
    // sees. Only the file name is copied back, as the other controls still hold what was just
    // taken.
    takeValues();
    m_setup.browse();
    Edit_FileName->setText(m_setup.values.fileName);
}

void TFormPrintFormat_ALL::designClicked()
{
    takeValues();
    // Without a design nothing opens and the typed name stays.
    if (const auto design = m_setup.fileToDesign()) {
        designFormat(*design, m_document, this);
        // The name must go into the edit box, because `reject` reads it from there; set only in
        // the setup values, it would be overwritten on leaving.
        Edit_FileName->setText(design->fileName);
    }
}

void TFormPrintFormat_ALL::exitClicked()
{
    reject();
}

// Esc, the close box and the exit button all come through here, so each of them saves. A failed
// save skips the base call and the dialog stays open with its values.
void TFormPrintFormat_ALL::reject()
{
    takeValues();
    if (m_setup.save())
        QDialog::reject();
}

// GlobalPrintFormatWindow

GlobalPrintFormatWindow::GlobalPrintFormatWindow(FormatKind kind, QWidget* parent) : QWidget(parent), m_formats(kind)
{
    setWindowTitle(m_formats.caption());
    Grid = new QTableView(this);
    Grid->setModel(&m_formats.model());
    // The column is looked up by field name, so the file editor follows the field if the columns
    // are reordered.
    Grid->setItemDelegateForColumn(m_formats.model().columnOf(QStringLiteral("FileName")), new FileNameDelegate(this));
    // A double click designs, so editing starts from the keyboard or a click on the current cell.
    Grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // A long path shows its file name, not only its folders.
    Grid->setTextElideMode(Qt::ElideLeft);
    btDesign = new QPushButton(QStringLiteral("设计[&D]"), this);
    btSave = new QPushButton(QStringLiteral("保存[&S]"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btDesign);
    buttons->addWidget(btSave);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Grid, 1);

    connect(btDesign, &QPushButton::clicked, this, &GlobalPrintFormatWindow::designClicked);
    connect(btSave, &QPushButton::clicked, this, &GlobalPrintFormatWindow::saveClicked);
    connect(Grid, &QTableView::doubleClicked, this, &GlobalPrintFormatWindow::designClicked);

    m_formats.load();
    // Done after the load, since the widths are measured from the rows.
    Grid->resizeColumnsToContents();
    // A row the print-format dialog stored shows its new values; edits of this window stay as they are.
    connect(&printFormatEvents(), &PrintFormatEvents::rowStored, this, [this](FormatKind stored) {
        // A reload replaces the rows, so it is skipped when this window has edits to lose or the
        // stored row is of the other kind.
        if (stored != m_formats.kind() || m_formats.hasUnsavedEdits())
            return;
        const QModelIndex current = Grid->currentIndex();
        m_formats.load();
        // The cell is restored by position: if the reload changes the order, another format
        // becomes current.
        Grid->setCurrentIndex(m_formats.model().index(current.row(), current.column()));
    });
}

void GlobalPrintFormatWindow::fileButtonClicked(int row)
{
    m_formats.browseFile(row);
}

void GlobalPrintFormatWindow::designClicked()
{
    finishEditing();
    // Read once and used again after the designer closes, so the design goes back to the row it
    // came from even if the current cell has changed. It is -1 when no cell is current.
    const int row = Grid->currentIndex().row();
    if (const auto design = m_formats.fileToDesign(row)) {
        designFormat(*design, nullptr, this);
        m_formats.takeDesign(row, *design);
    }
}

void GlobalPrintFormatWindow::saveClicked()
{
    finishEditing();
    m_formats.save();
}

// Asks ahead of the real close. When the answer is yes, the flag makes the following `closeEvent`
// go through without asking a second time.
bool GlobalPrintFormatWindow::agreeToClose()
{
    finishEditing();
    m_closeAgreed = m_formats.mayClose();
    return m_closeAgreed;
}

// Withdraws the agreement when the close does not follow, so that the next one asks again.
void GlobalPrintFormatWindow::closeCancelled()
{
    m_closeAgreed = false;
}

void GlobalPrintFormatWindow::closeEvent(QCloseEvent* event)
{
    finishEditing();
    // Reading the flag also resets it, so one agreement covers one close. `mayClose` runs only
    // when there was none.
    if (!std::exchange(m_closeAgreed, false) && !m_formats.mayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void GlobalPrintFormatWindow::finishEditing()
{
    // Moving the current cell commits and closes its editor.
    const QModelIndex current = Grid->currentIndex();
    Grid->setCurrentIndex({});
    // Going back to the same cell lets `designClicked` read its row afterwards.
    Grid->setCurrentIndex(current);
}

TFormPrintFormat_DJ::TFormPrintFormat_DJ(QWidget* parent) : GlobalPrintFormatWindow(FormatKind::Document, parent)
{
    setObjectName(QStringLiteral("FormPrintFormat_DJ"));
}

TFormPrintFormat_BB::TFormPrintFormat_BB(QWidget* parent) : GlobalPrintFormatWindow(FormatKind::Report, parent)
{
    setObjectName(QStringLiteral("FormPrintFormat_BB"));
}

} // namespace foundation
