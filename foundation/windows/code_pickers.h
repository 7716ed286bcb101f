#pragma once
// The picker windows for code-table rows, employees, warehouses and auxiliary-accounting items. Each
// function builds its window, shows it modally, frees it and returns the choice when the operator
// confirmed a row with a non-empty code. The rules behind the windows are in code_picker_rules.h.

#include "foundation/db/data_set.h"
#include "foundation/pickers/code_picker_rules.h"
#include "foundation/pickers/pickers.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace foundation {

class DataGrid;
class FilterBox;
class PagerBar;

std::optional<PickedCode> showCodePicker(const QString& caption, const QString& filter, const QString& table);
std::optional<PickedCode> showEmployeePicker(const QString& caption, const QString& filter, const QString& warehouse);
std::optional<PickedCode> showWarehousePicker();
std::optional<PickedCode> showAuxItemPicker(const QString& kind, const QString& preset);

/// The code picker "<<" + caption + ">>选择" over a flat code table, with rows added and edited in place.
class TFormChoiceCode : public QDialog
{
    Q_OBJECT
public:
    /// Lists every row of `table` and puts the preset text into the filter box. Not `opened` when the
    /// table cannot be read.
    TFormChoiceCode(const QString& presetText, const QString& table, const QString& caption, QWidget* parent = nullptr);
    ~TFormChoiceCode() override;

    /// False when the list could not be read: the failure was shown, and the window is not to be shown.
    bool opened() const { return m_opened; }

    QString code() const { return m_code; }
    QString name() const { return m_name; }

    CodeList& list() { return m_list; }
    DataGrid* grid() const { return m_grid; }
    QComboBox* filterItems() const { return m_filterItems; }
    QLineEdit* filterText() const { return m_filterText; }
    QCheckBox* doubleClickBox() const { return m_doubleClick; }

    /// "选中[&O]", "+", a double click while "双击选中" is ticked, Enter in a non-empty filter text:
    /// takes the current row's `BM` and `MC` and closes with OK when the code is not empty.
    void tbChoiceClick();
    /// "保存[&S]": a row without code or name stops the save on that row; otherwise all rows are
    /// written in one transaction.
    void saveRows();
    /// "简拼[&J]": the pinyin initials of every row made again and written (`RebuildPinyin`).
    void rebuildInitials();
    /// Insert in the grid: a new row with the next free code, made current.
    void appendRow();

    /// Every way of closing asks first while changes are not saved; No keeps the window open.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();
    void doubleClickChanged();
    int currentRow() const;
    void setCurrentRow(int row);

    CodeList m_list;
    bool m_opened = true;
    DataGrid* m_grid = nullptr;
    QComboBox* m_filterItems = nullptr;
    QLineEdit* m_filterText = nullptr;
    QCheckBox* m_doubleClick = nullptr;
    PagerBar* m_pager = nullptr;
    FilterBox* m_filterBox = nullptr;
    QString m_code;
    QString m_name;
};

/// The employee picker "<<" + caption + ">>选择": enabled employees, optionally of one warehouse.
class TFormChoiceYG : public QDialog
{
    Q_OBJECT
public:
    /// Lists the employees (`openEmployeeChoiceList`) and puts the preset text into the filter box.
    /// Not `opened` when they cannot be read.
    TFormChoiceYG(const QString& presetText, const QString& warehouse, const QString& caption,
                  QWidget* parent = nullptr);
    ~TFormChoiceYG() override;

    bool opened() const { return m_opened; }

    QString code() const { return m_code; }
    QString name() const { return m_name; }

    DataSet& employees() { return m_employees; }
    DataGrid* grid() const { return m_grid; }
    QComboBox* filterItems() const { return m_filterItems; }
    QLineEdit* filterText() const { return m_filterText; }
    QLabel* statusLine() const { return m_status; }

    /// "选中[&O]", a double click, "+", Enter in the filter box or the grid: takes the current row's
    /// `BM` and `MC` and closes with OK when the code is not empty.
    void tbChoiceClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();

    DataSet m_employees;
    bool m_opened = true;
    DataGrid* m_grid = nullptr;
    QComboBox* m_filterItems = nullptr;
    QLineEdit* m_filterText = nullptr;
    QLabel* m_status = nullptr;
    PagerBar* m_pager = nullptr;
    FilterBox* m_filterBox = nullptr;
    QString m_code;
    QString m_name;
};

/// The warehouse picker "<<仓库>>选择窗口": the enabled warehouses within the operator's scope.
class TFormChoiceCK : public QDialog
{
    Q_OBJECT
public:
    /// Lists the warehouses (`openWarehouseChoiceList`). Not `opened` when they cannot be read.
    explicit TFormChoiceCK(QWidget* parent = nullptr);
    ~TFormChoiceCK() override;

    bool opened() const { return m_opened; }

    QString code() const { return m_code; }
    QString name() const { return m_name; }

    DataSet& warehouses() { return m_warehouses; }
    DataGrid* grid() const { return m_grid; }
    QLabel* footer() const { return m_footer; }

    /// "选中(&O)", a double click, Enter in the grid, "+": takes the current row's `BM` and `MC` (as
    /// listed) and closes with OK when the code is not empty.
    void tbChoiceClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataSet m_warehouses;
    bool m_opened = true;
    DataGrid* m_grid = nullptr;
    QLabel* m_footer = nullptr;
    QString m_code;
    QString m_name;
};

/// The auxiliary-item picker "辅助核算": one warehouse, department, employee or partner, by typed code
/// or through the picker of its kind.
class TFormChoiceFzhs : public QDialog
{
    Q_OBJECT
public:
    /// The kind is "CK", "BM", "YG" or "DW"; a preset code is looked up without a message. Not
    /// `opened` when the look-up fails.
    TFormChoiceFzhs(const QString& presetCode, const QString& kind, QWidget* parent = nullptr);
    ~TFormChoiceFzhs() override;

    bool opened() const { return m_opened; }

    QString code() const { return m_code; }
    QString name() const { return m_name; }

    QLabel* itemLabel() const { return m_itemLabel; }
    QLineEdit* codeBox() const { return m_codeBox; }
    QToolButton* pickButton() const { return m_pickButton; }
    QLabel* nameLabel() const { return m_nameLabel; }

    /// Leaving the code box: a non-empty code is looked up; when nothing is found the warning
    /// "无符合条件的" + item name + "！" is shown and the box and the name are cleared.
    void codeBoxExit();
    /// The button beside the box: the picker of the kind; a choice fills the box and the name.
    void pickClick();
    /// "确定(&O)": closes with OK, returning the box's code and the shown name, when the box is not
    /// empty.
    void okClick();

protected:
    /// Enter moves to the next control.
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Looks the box's code up and shows what was found (nothing after a failure, which was warned
    /// of); false when nothing was.
    Result<bool> lookUp(const QString& code);
    void showItem(const PickedCode& item);

    AuxItemKind m_kind;
    bool m_opened = true;
    QLabel* m_itemLabel = nullptr;
    QLineEdit* m_codeBox = nullptr;
    QToolButton* m_pickButton = nullptr;
    QLabel* m_nameLabel = nullptr;
    QString m_checkedCode; ///< the code the box showed after the last look-up or choice
    QString m_code;
    QString m_name;
};

} // namespace foundation
