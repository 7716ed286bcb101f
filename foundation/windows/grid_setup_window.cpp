/*
 * Lets the operator edit a grid's column captions, widths, visibility and frozen count, and
 * carries the result over to the live grid on leaving. `ColumnSetup` holds the rows being edited;
 * the list model is a thin view that reads and writes them directly and relays their change
 * signals. Saving and clearing act on the setup alone, while the grid changes in `exitClick`,
 * which every way of closing passes through. The setup has to be opened before the widgets are
 * filled from it, and has to outlive the list model.
 */
#include "foundation/windows/grid_setup_window.h"

#include "foundation/core/prompter.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/title_header.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("提示：");
const QString kSetupRight = QStringLiteral("SetupBL");

/// The setup rows as the dialog lists them, "显示" as a check box.
class SetupListModel final : public QAbstractTableModel
{
public:
    // Each "about to" signal of the set opens a model change and its partner closes it. Qt needs
    // these calls strictly paired, otherwise attached views lose track of their rows.
    SetupListModel(ColumnSetup& setup, QObject* parent) : QAbstractTableModel(parent), m_setup(setup)
    {
        DataSet& rows = setup.rows();
        connect(&rows, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
        connect(&rows, &DataSet::resetDone, this, [this] { endResetModel(); });
        connect(&rows, &DataSet::aboutToAppend, this, [this](int row) { beginInsertRows({}, row, row); });
        connect(&rows, &DataSet::appended, this, [this] { endInsertRows(); });
        connect(&rows, &DataSet::aboutToRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
        connect(&rows, &DataSet::removed, this, [this] { endRemoveRows(); });
        // Refreshes the whole row, because the signal is used for its row number only.
        connect(&rows, &DataSet::valueChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, TFormSetDisplayStyle::ColumnCount - 1));
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_setup.rows().rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : TFormSetDisplayStyle::ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The tick column answers just the check state, so no text is drawn beside the box.
        if (index.column() == TFormSetDisplayStyle::ShownColumn)
            return role == Qt::CheckStateRole ? (m_setup.isShown(index.row()) ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_setup.rows().value(index.row(), fieldOf(index.column()));
    }

    // Returns true only when the setup took the value. Captions and widths are written to the set,
    // whose `valueChanged` signal then refreshes the view, so nothing is emitted here for them.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid())
            return false;
        const int row = index.row();
        switch (index.column()) {
        case TFormSetDisplayStyle::ShownColumn:
            if (role != Qt::CheckStateRole)
                return false;
            if (!m_setup.setShown(row, value.toInt() == Qt::Checked)) {
                emit dataChanged(index, index); // the tick is ignored: show it cleared again
                return false;
            }
            return true;
        case TFormSetDisplayStyle::CustomCaptionColumn:
            if (role != Qt::EditRole)
                return false;
            m_setup.rows().setValue(row, fieldOf(index.column()), value.toString());
            return true;
        case TFormSetDisplayStyle::WidthColumn: {
            bool ok = false;
            const int width = value.toInt(&ok);
            // Text that is no whole number and negative widths are refused and the old value
            // stays: "abc" and -5 fail, while 0 is accepted.
            if (role != Qt::EditRole || !ok || width < 0)
                return false;
            m_setup.rows().setValue(row, fieldOf(index.column()), width);
            return true;
        }
        default:
            return false;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        // Looked up by section number, so the order must match the column constants. The part
        // before the bar is the shared upper title of the two caption columns.
        static const QStringList captions{QStringLiteral("序号"), QStringLiteral("栏名|默认"),
                                          QStringLiteral("栏名|自定义"), QStringLiteral("栏宽"),
                                          QStringLiteral("显示")};
        return section >= 0 && section < captions.size() ? QVariant(captions.at(section)) : QVariant();
    }

    // Must agree with `setData`: the view offers an editor or a check box only where these flags
    // allow it.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        switch (index.column()) {
        case TFormSetDisplayStyle::ShownColumn:
            return f | Qt::ItemIsUserCheckable;
        case TFormSetDisplayStyle::CustomCaptionColumn:
        case TFormSetDisplayStyle::WidthColumn:
            return f | Qt::ItemIsEditable;
        default:
            return f;
        }
    }

private:
    // Maps a list column to its field in the setup rows. The tick column falls to the default,
    // though `data` and `setData` deal with that column before asking for a field.
    static QString fieldOf(int column)
    {
        switch (column) {
        case TFormSetDisplayStyle::XhColumn:
            return QStringLiteral("XH");
        case TFormSetDisplayStyle::DefaultCaptionColumn:
            return QStringLiteral("DisplayName_Old");
        case TFormSetDisplayStyle::CustomCaptionColumn:
            return QStringLiteral("DisplayName_New");
        case TFormSetDisplayStyle::WidthColumn:
            return QStringLiteral("DisplayWidth");
        default:
            return QStringLiteral("AllowDisplay");
        }
    }

    // A reference to the dialog's member, not a copy, so edits reach the setup at once.
    ColumnSetup& m_setup;
};

} // namespace

// `grid` must not be null here, as its columns and frozen count are read straight away.
TFormSetDisplayStyle::TFormSetDisplayStyle(DataGrid* grid, const QString& gridName, const QString& extraCostFields,
                                           QWidget* parent)
    : QDialog(parent), m_grid(grid), m_extraCostFields(extraCostFields),
      m_setup(dm().context().operatorCode, gridName, extraCostFields, dm().context().costHidden),
      m_list(new QTableView(this)), m_frozenBox(new QSpinBox(this))
{
    setWindowTitle(QStringLiteral("表栏设置"));
    // Comes before the widgets are filled, since the frozen count and the list rows are taken from
    // the opened setup. The result is kept for `ShowColumnSetup`, which shows the dialog only if
    // opening worked.
    m_opened = m_setup.open(grid->columnStates(), grid->frozenColumns());

    m_frozenBox->setObjectName(QStringLiteral("frozenColumns"));
    // The upper limit covers the stored count too: with 4 columns in the grid and 6 stored, the
    // range is 0 to 6, so the next line shows 6 instead of cutting it to 4.
    m_frozenBox->setRange(0, std::max(grid->model() ? grid->model()->columnCount() : 0, m_setup.frozenColumns()));
    m_frozenBox->setValue(m_setup.frozenColumns());
    // Connected after the initial value is set, so filling the box does not count as a change by
    // the operator.
    connect(m_frozenBox, &QSpinBox::valueChanged, this, [this](int count) { m_setup.setFrozenColumns(count); });

    m_list->setObjectName(QStringLiteral("list"));
    // "栏名" over its two columns "默认" and "自定义".
    m_list->setHorizontalHeader(new TitleHeader(m_list));
    // The model has to be set before the resize modes below, because those address sections that
    // exist only once the header has a model.
    m_list->setModel(new SetupListModel(m_setup, m_list));
    m_list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_list->horizontalHeader()->setSectionResizeMode(DefaultCaptionColumn, QHeaderView::Stretch);
    m_list->horizontalHeader()->setSectionResizeMode(CustomCaptionColumn, QHeaderView::Stretch);

    auto* save = new QPushButton(QStringLiteral("保存[&S]"), this);
    auto* clear = new QPushButton(QStringLiteral("清空[&D]"), this);
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    save->setObjectName(QStringLiteral("save"));
    clear->setObjectName(QStringLiteral("clear"));
    exit->setObjectName(QStringLiteral("exit"));
    // A dialog's push buttons are auto-default otherwise, and Enter pressed while editing could
    // then trigger one of them.
    save->setAutoDefault(false);
    clear->setAutoDefault(false);
    exit->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TFormSetDisplayStyle::saveClick);
    connect(clear, &QPushButton::clicked, this, &TFormSetDisplayStyle::clearClick);
    connect(exit, &QPushButton::clicked, this, &TFormSetDisplayStyle::exitClick);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("锁定栏数："), this));
    top->addWidget(m_frozenBox);
    top->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(clear);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(520, 440);
}

TFormSetDisplayStyle::~TFormSetDisplayStyle()
{
    // The list's model reads the setup, which goes before the child widgets would.
    delete m_list;
}

// Leaves the dialog open and the grid untouched; the grid follows on exit.
void TFormSetDisplayStyle::saveClick()
{
    m_setup.save();
}

void TFormSetDisplayStyle::clearClick()
{
    if (m_setup.mayChange())
        m_setup.clear();
}

// Works in three steps: captions go to the grid, the setup may then refuse the closing, and only
// after that do widths, visibility and the frozen count follow. Captions therefore reach the grid
// even when the dialog stays open, and they don't depend on the setup right.
void TFormSetDisplayStyle::exitClick()
{
    const DataSet& rows = m_setup.rows();
    if (m_grid)
        for (int row = 0; row < rows.rowCount(); ++row) {
            // A negative number means the row has no column in this grid, so it is passed over.
            const int column = m_setup.columnOfRow(row);
            if (column < 0)
                continue;
            const QString custom = rows.value(row, QStringLiteral("DisplayName_New")).toString();
            m_grid->setColumnTitle(
                column, custom.isEmpty() ? rows.value(row, QStringLiteral("DisplayName_Old")).toString() : custom);
        }
    // A refusal shows its reason and returns before `done`, so the operator can correct the setup
    // and leave again.
    if (const std::optional<QString> refusal = m_setup.closeRefusal()) {
        prompter().message(kCaption, *refusal, MessageIcon::Warning);
        return;
    }
    if (m_grid) {
        // Without the right the widths and visibility stay as the grid has them; a silent check.
        const bool mayApply = m_setup.rightGranted() || !LacksOtherRight(nullptr, kSetupRight);
        const bool costHidden = dm().context().costHidden;
        if (mayApply)
            for (int row = 0; row < rows.rowCount(); ++row) {
                const int column = m_setup.columnOfRow(row);
                if (column < 0)
                    continue;
                m_grid->setStoredColumnWidth(column, rows.value(row, QStringLiteral("DisplayWidth")).toInt());
                // Cost columns stay hidden from operators barred from costs, whatever the tick
                // says: with `costHidden` set, a ticked row whose field is in either list gives
                // `true && !true`, so the column is made invisible. Its width is still applied.
                const bool cost =
                    costHidden && listsBracketedField(kCostFields + m_extraCostFields, m_setup.fieldOfRow(row));
                m_grid->setColumnVisible(column, m_setup.isShown(row) && !cost);
            }
        // Applied outside the right check, so the frozen count changes for every operator.
        m_grid->setFrozenColumns(m_setup.frozenColumns());
    }
    // Calls `done` directly because `reject` is overridden to come back here.
    done(QDialog::Accepted);
}

// Escape and the title bar's close button arrive here, so they apply the setup just as the exit
// button does; no path discards the edits. If closing is refused, the dialog stays visible.
void TFormSetDisplayStyle::reject()
{
    exitClick();
}

// Blocks until the dialog closes. `grid` must be valid, since its window becomes the parent; if
// the setup could not be opened, nothing is shown and the grid stays as it was.
void ShowColumnSetup(DataGrid* grid, const QString& gridName, const QString& extraCostFields)
{
    TFormSetDisplayStyle form(grid, gridName, extraCostFields, grid->window());
    if (form.opened())
        form.exec();
}

} // namespace foundation
