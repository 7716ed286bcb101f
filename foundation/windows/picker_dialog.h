#pragma once
// What the picker windows share. `PickerDialog` carries what the grid pickers (partners, products,
// stock, account titles) do alike: the picker keys, the filter box over the pager, the questions about
// unsaved edits and the one close. `QuickListDialog` is the read-only quick list of a typed text's
// matches. The flag-cell routines show the "T"/"F" columns of their grids as check boxes.

#include <QDialog>
#include <QList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
class QLineEdit;
class QModelIndex;
class QToolButton;

namespace foundation {

class DataGrid;
class DataSet;
class FilterBox;
class PagerBar;
struct PageSizeSetting;

/// A "T"/"F" flag cell shows as a check box: its state for the check-state role, no text for the
/// display and edit roles; nullopt for the roles the model answers as for any cell.
std::optional<QVariant> flagCellData(const QString& flag, int role);
/// Writes a ticked or unticked flag cell as "T" or "F"; false for any role but the check state.
bool setFlagCell(DataSet* rows, const QModelIndex& index, const QVariant& checkState, int role);
/// An editable flag cell is ticked rather than typed into.
Qt::ItemFlags tickableFlags(Qt::ItemFlags flags);

/// The base of the grid pickers. A subclass creates the grid (and the filter controls and the pager
/// where it has them) in tab order, names the rows it edits in place and how they are saved, and
/// chooses with `tbChoiceClick`.
class PickerDialog : public QDialog
{
    Q_OBJECT
public:
    DataGrid* grid() const { return m_grid; }
    /// The grid's current row; -1 when the list is empty.
    int currentRow() const;
    /// False when the window could not read what it lists: the failure was shown, and the window
    /// is not to be shown.
    bool opened() const { return m_opened; }

    /// Chooses and closes with OK once something is chosen.
    virtual void tbChoiceClick() = 0;
    /// Esc closes; F1, F2 and F3 give the focus to the controls named to `watchKeys`. True when the
    /// key was used.
    bool FormKeyDown(int key);
    /// "+" chooses; Enter moves to the next control. True when the key was used.
    bool FormKeyPress(QWidget* focused, int key, const QString& text);
    /// With unsaved changes asks whether to leave; false keeps the window open.
    bool FormCloseQuery();
    /// Closes the edited list and writes the page size back.
    void FormClose();
    /// Every close (OK, Esc, the close box) asks `FormCloseQuery` first and runs `FormClose` once.
    void done(int result) override;

protected:
    explicit PickerDialog(QWidget* parent);

    /// The rows edited in place; null for a read-only list.
    virtual DataSet* editedRows() { return nullptr; }
    /// Posts and saves the edited rows; true once written.
    virtual bool saveEdits() { return true; }
    /// A close was refused: what choosing set for it is taken back.
    virtual void closeRefused(int /*result*/) {}

    /// Commits the text of an open cell editor to the list.
    void postEdit();
    /// Asks to save unsaved changes before a reload (Yes saves, No drops them; without `ask` they are
    /// dropped); false when a failed save keeps them.
    bool settlePendingChanges(bool ask = true);
    /// The navigator's insert: a row appended once `beforeInsert` allows it, filled by `afterInsert`
    /// and made current on its name.
    void insertRow(const std::function<bool()>& beforeInsert, const std::function<void(int)>& afterInsert);
    /// The navigator's delete of the current row once `beforeDelete` allows it.
    void deleteCurrentRow(const std::function<bool(int)>& beforeDelete);
    /// Runs a page load (which shows the hourglass while it reads) and shows the pager unless
    /// `unpaged`; false when the load failed and has shown why.
    bool loadPage(const std::function<bool()>& load, bool unpaged = false);
    /// Reads the page size and puts the filter box over the filter controls; Enter in its text chooses.
    void wireFilter(const PageSizeSetting& pageSize);
    /// Lays the window out: the tool buttons over the filter row ("过滤：", the filter controls, then
    /// `filterRow`), the grid and the pager; a category tree stands to the left of all but the tools.
    void layOutList(std::initializer_list<QToolButton*> tools, std::initializer_list<QWidget*> filterRow,
                    QWidget* tree = nullptr);

    /// Where F1, F2 and F3 send the focus (null: nowhere), and the controls that keep their own Enter.
    struct KeyTargets
    {
        QWidget* filterText = nullptr;
        QWidget* grid = nullptr;
        QWidget* tree = nullptr;
        QList<const QWidget*> ownEnter;
    };
    /// Sees the keys of the window's controls (those that take the focus, or all) before they do; open
    /// cell editors come later and are left alone.
    void watchKeys(const KeyTargets& targets, bool focusableOnly = true);
    bool eventFilter(QObject* watched, QEvent* event) override;

    DataGrid* m_grid = nullptr;
    PagerBar* m_pager = nullptr;
    FilterBox* m_filter = nullptr;
    QComboBox* m_filterItems = nullptr;
    QLineEdit* m_filterText = nullptr;
    bool m_opened = true;

private:
    KeyTargets m_keys;
    bool m_closing = false;
};

/// The base of the quick lists: the caller's rows read-only in a grid; a double click, Enter, "+" or
/// "选中(&O)" confirm, Esc closes.
class QuickListDialog : public QDialog
{
    Q_OBJECT
public:
    ~QuickListDialog() override;

    DataGrid* grid() const { return m_grid; }
    /// The grid's current row, the first when none is; -1 when the list is empty.
    int currentRow() const;
    /// Confirms the current row.
    void choose() { accept(); }

protected:
    /// `rows` must outlive the window; the subclass sets up the fields and calls `startAtFirstRow`.
    QuickListDialog(const QString& caption, DataSet& rows, QWidget* parent);

    /// The first row made current on `column`, and the focus in the grid.
    void startAtFirstRow(int column);
    bool eventFilter(QObject* watched, QEvent* event) override;

    DataSet& m_rows;
    DataGrid* m_grid;
};

} // namespace foundation
