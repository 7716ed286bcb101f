/*
 * Builds the modal dialog that edits voucher templates: two grids show the two data sets held by
 * m_templates, and the lower one follows the current row of the upper one. A cell edit travels
 * from the delegate's editor through setCellText to a setter of m_templates chosen by grid and
 * field name. Saving, adding and deleting first post an open editor, then call m_templates, then
 * apply captions and the current row again. m_showing marks the time in which the form itself does
 * this, so that the selection handler ignores the moves it causes.
 */
#include "bookkeeping/windows/voucher_template_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace bookkeeping {

namespace {

/// Cells are typed as text and handed to the dialog; the account code is picked from the titles.
class TemplateCellEditor final : public QStyledItemDelegate
{
public:
    TemplateCellEditor(TFormZW_JzpzMB* form, foundation::DataGrid* grid)
        : QStyledItemDelegate(grid), m_form(form), m_grid(grid)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (fieldOf(index) != u"KMBM")
            return QStyledItemDelegate::createEditor(parent, option, index);
        // The item text is code, space and name, while the bare code travels as item data: code
        // 1001 with the name Cash reads "1001 Cash" and yields 1001.
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        const foundation::DataSet& accounts = m_form->templates().accounts();
        for (int row = 0; row < accounts.rowCount(); ++row)
            box->addItem(accounts.value(row, QStringLiteral("BM")).toString() + QLatin1Char(' ') +
                             accounts.value(row, QStringLiteral("MC")).toString(),
                         accounts.value(row, QStringLiteral("BM")));
        return box;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The current index can stay on an entry while other text is typed, so its code counts
            // only if the texts still agree. Otherwise the part before the first space is taken:
            // "1001 Ca" gives 1001, and so does "1001".
            text = box->currentIndex() >= 0 && box->currentText() == box->itemText(box->currentIndex())
                       ? box->currentData().toString()
                       : box->currentText().section(QLatin1Char(' '), 0, 0);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            text = line->text();
        }
        m_form->setCellText(m_grid, index.row(), fieldOf(index), text);
    }

private:
    QString fieldOf(const QModelIndex& index) const
    {
        // Without a data model the name is empty and matches no special field, so the default
        // editor is used. Upper case makes the comparisons independent of the case the query
        // returns.
        const foundation::DataSetModel* fields = m_grid->dataModel();
        return fields ? fields->fieldName(index.column()).toUpper() : QString();
    }

    TFormZW_JzpzMB* m_form;
    foundation::DataGrid* m_grid;
};

// A field the grid does not have gives a negative column and is passed over, so a caption may be
// asked for without testing first.
void caption(foundation::DataGrid* grid, const QString& field, const QString& text)
{
    const int column = grid->columnOfField(field);
    if (column >= 0)
        grid->setColumnTitle(column, text);
}

} // namespace

TFormZW_JzpzMB::TFormZW_JzpzMB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormZW_JzpzMB"));
    setWindowTitle(QStringLiteral("记帐凭证模板管理"));
    tbSave = foundation::textToolButton("tbSave", QStringLiteral("保存[&S]"), this);
    tbADD = foundation::textToolButton("tbADD", QStringLiteral("增加[&A]"), this);
    tbDelete = foundation::textToolButton("tbDelete", QStringLiteral("删除[&D]"), this);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {tbSave, tbADD, tbDelete, tbExit})
        tools->addWidget(button);
    tools->addStretch(1);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh2 = new foundation::DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setToolTip(QStringLiteral("双击 = > 选择科目"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(DBGridEh2, 2);

    // The templates are opened before the grids are bound to them, and the captions follow the
    // binding because they need the columns.
    m_templates.open();
    DBGridEh1->setDataSet(&m_templates.templates());
    DBGridEh2->setDataSet(&m_templates.lines());
    for (foundation::DataGrid* grid : {DBGridEh1, DBGridEh2}) {
        // A Qt view does not own its delegate; the grid is passed as its parent and frees it.
        grid->setItemDelegate(new TemplateCellEditor(this, grid));
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Double click is not among the triggers, which leaves it free for ShowKM on the lines.
        grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    }
    showTemplates();
    showLines();

    connect(tbSave, &QToolButton::clicked, this, &TFormZW_JzpzMB::tbSaveClick);
    connect(tbADD, &QToolButton::clicked, this, &TFormZW_JzpzMB::tbADDClick);
    connect(tbDelete, &QToolButton::clicked, this, &TFormZW_JzpzMB::tbDeleteClick);
    // QDialog::reject ends in done, so leaving by this button also passes the question about
    // unsaved edits.
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this] { ShowKM(); });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Dropped are moves made while the form refreshes itself, a current row that has
                // vanished, and a move to the template whose lines are already shown.
                if (m_showing || !current.isValid() || current.row() == m_templates.currentTemplate())
                    return;
                m_templates.setCurrentTemplate(current.row());
                showLines();
            });
}

// Members are destroyed before the QObject base deletes child widgets. Left to the base, the grids
// would for a while point at data sets that no longer exist.
TFormZW_JzpzMB::~TFormZW_JzpzMB()
{
    // The grids show the model's rows until they are gone.
    delete DBGridEh1;
    delete DBGridEh2;
}

void TFormZW_JzpzMB::showTemplates()
{
    const QScopedValueRollback showing(m_showing, true);
    caption(DBGridEh1, QStringLiteral("BM"), QStringLiteral("模板编码"));
    caption(DBGridEh1, QStringLiteral("MC"), QStringLiteral("模板名称"));
    caption(DBGridEh1, QStringLiteral("ZY"), QStringLiteral("摘要"));
    caption(DBGridEh1, QStringLiteral("QY_FLAG"), QStringLiteral("启用"));
    // A negative index means that there is no current template, and the grid is then left as it
    // is.
    if (m_templates.currentTemplate() >= 0)
        DBGridEh1->setCurrentRow(m_templates.currentTemplate());
}

void TFormZW_JzpzMB::showLines()
{
    const QScopedValueRollback showing(m_showing, true);
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    if (!fields)
        return;
    for (int column = 0; column < fields->columnCount(); ++column) {
        const QString field = fields->fieldName(column).toUpper();
        DBGridEh2->setColumnVisible(column,
                                    field == u"KMBM" || field == u"KMQC" || field == u"JFJE" || field == u"DFJE");
        // KMQC is shown for reading; setCellText has no branch for it on the lines either.
        DBGridEh2->setColumnReadOnly(column, field == u"KMQC");
    }
    caption(DBGridEh2, QStringLiteral("KMBM"), QStringLiteral("科目编码"));
    caption(DBGridEh2, QStringLiteral("KMQC"), QStringLiteral("科目全称"));
    caption(DBGridEh2, QStringLiteral("JFJE"), QStringLiteral("借方金额"));
    caption(DBGridEh2, QStringLiteral("DFJE"), QStringLiteral("贷方金额"));
}

// The grid decides whether a template or a line is meant, and the field name decides the setter.
// Line fields other than the three named here are ignored.
void TFormZW_JzpzMB::setCellText(foundation::DataGrid* grid, int row, const QString& field, const QString& text)
{
    const QString name = field.toUpper();
    if (grid == DBGridEh1) {
        if (name == u"BM")
            m_templates.setTemplateCode(row, text.trimmed());
        else if (name == u"ZY")
            m_templates.setTemplateSummary(row, text);
        else if (name == u"QY_FLAG")
            m_templates.setTemplateValue(row, name,
                                         text.trimmed().toUpper() == u"F" ? QStringLiteral("F") : QStringLiteral("T"));
        else
            m_templates.setTemplateValue(row, name, text);
        return;
    }
    if (name == u"KMBM")
        m_templates.setLineAccountCode(row, text.trimmed());
    else if (name == u"JFJE" || name == u"DFJE")
        m_templates.setLineAmountText(row, name, text.trimmed());
}

void TFormZW_JzpzMB::tbSaveClick()
{
    // Text in an open cell editor has not reached m_templates yet and would be missing from the
    // save.
    DBGridEh1->postEdit();
    DBGridEh2->postEdit();
    m_templates.save();
    showTemplates();
}

void TFormZW_JzpzMB::tbADDClick()
{
    DBGridEh1->postEdit();
    // A negative result means that no template was added, so the display stays unchanged.
    if (m_templates.addTemplate() >= 0) {
        showTemplates();
        showLines();
    }
}

void TFormZW_JzpzMB::tbDeleteClick()
{
    DBGridEh1->postEdit();
    if (m_templates.deleteTemplate()) {
        showTemplates();
        showLines();
    }
}

void TFormZW_JzpzMB::ShowKM()
{
    const int row = DBGridEh2->currentRow();
    if (row >= 0)
        m_templates.chooseLineAccount(row);
}

// Accepting, rejecting and the close button of a QDialog end here. Returning without the base call
// keeps the dialog open and exec running.
void TFormZW_JzpzMB::done(int result)
{
    DBGridEh1->postEdit();
    DBGridEh2->postEdit();
    if (!m_templates.mayClose())
        return;
    QDialog::done(result);
}

} // namespace bookkeeping
