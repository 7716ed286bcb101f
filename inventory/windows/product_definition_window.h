#pragma once
// `TFormSPSplit` ("商品拆零定义") and `TFormSPAssemble` ("商品组装定义"): the parts of a whole product
// with the share of its cost each carries, and the components of a kit with its fee. Both are one
// grid of the product's rows with a navigator, saved as a whole by their model; the split, the
// counter split, the assembly and the product window open them modally for one product.

#include "inventory/assembly_document.h"

#include <QDialog>

#include <memory>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace inventory {

/// What the two definition dialogs share: the tool bar, the grid of the rows with its cell editors,
/// the navigator and the unsaved-row question.
class ProductDefinitionWindow : public QDialog
{
    Q_OBJECT
public:
    ~ProductDefinitionWindow() override;

    ProductDefinitionModel& definition() const { return *m_model; }

    QToolButton* tbSave = nullptr;
    QToolButton* tbExit = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr;
    QWidget* DBNavigator1 = nullptr;

    /// "保存[&S]": the edit in progress, then the model's check and save.
    void tbSaveClick();
    /// "退出[&E]": closes, asking about a row still being edited.
    void tbExitClick();
    /// The part code cell's button (and Ctrl+Enter in the grid): the product picker for the row.
    void DBGridEh1Columns0EditButtonClick();
    /// Text typed into a cell, as the cell's editor commits it.
    void setCellText(int row, const QString& field, const QString& text);
    /// The part code column; its cells have the picker button.
    const QString& partField() const { return m_partField; }

    /// Ctrl+Enter in the grid; true when the key was used.
    bool FormKeyDown(QKeyEvent* event);
    /// Enter moves to the next control outside the grid; true when used.
    bool FormKeyPress(QWidget* active, QKeyEvent* event);
    /// Lets the dialog see the keys of a control created later (the cell editors).
    void watchKeys(QWidget* widget);

    /// `FormCloseQuery`: a row still being edited is asked about; what is posted but unsaved goes.
    void reject() override;

protected:
    /// Takes ownership of the model. `columns`: the shown columns in order with their captions (an
    /// empty caption keeps the account set's); `editable`: the columns typed into.
    ProductDefinitionWindow(ProductDefinitionModel* model, QString partField,
                            QList<std::pair<QString, QString>> columns, QStringList editable, QWidget* parent);

    /// `CreateForProduct`: the product's rows and the caption. False when they cannot be read (the
    /// failure was shown).
    bool openProduct(const QString& product);
    /// The kind's controls go between the tool bar and the grid, or below the grid.
    QVBoxLayout* body() const { return m_layout; }
    /// Hands the text of the kind's own boxes to the model before a save or closing.
    virtual void commitOwnEdits() {}
    /// After the rows were (re)opened.
    virtual void afterOpen() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGrid();
    void goToRow(int row);

    ProductDefinitionModel* m_model;
    QString m_partField;
    QList<std::pair<QString, QString>> m_columns;
    QStringList m_editable;
    QVBoxLayout* m_layout = nullptr;
};

class TFormSPSplit : public ProductDefinitionWindow
{
    Q_OBJECT
public:
    /// `CreateForProduct`: the dialog over the whole product's parts. Null when they cannot be read
    /// (the failure was shown).
    static std::unique_ptr<TFormSPSplit> CreateForProduct(QWidget* owner, const QString& product);

    SplitDefinitionModel& split() const { return *m_split; }

    /// "提示：当[分摊成本比例]为空或0时,系统自动取平均数补填".
    QLabel* Label_Hint = nullptr;

private:
    explicit TFormSPSplit(QWidget* owner);

    SplitDefinitionModel* m_split;
};

class TFormSPAssemble : public ProductDefinitionWindow
{
    Q_OBJECT
public:
    /// `CreateForProduct`: the dialog over the kit's components and fee. Null when they cannot be
    /// read (the failure was shown).
    static std::unique_ptr<TFormSPAssemble> CreateForProduct(QWidget* owner, const QString& product);

    AssemblyDefinitionModel& assembly() const { return *m_assembly; }

    /// "组装费用：", the kit's fee per kit.
    QLineEdit* DBEdit_FY = nullptr;
    /// The fee box was left: a valid number becomes the kit's fee.
    void DBEdit_FYExit();

protected:
    void commitOwnEdits() override;
    void afterOpen() override;

private:
    explicit TFormSPAssemble(QWidget* owner);

    AssemblyDefinitionModel* m_assembly;
};

} // namespace inventory
