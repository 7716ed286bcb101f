/*
 * Provides the shared voucher form and its two frames, one with a template tree and one run
 * modally through its own event loop. What the clerk enters goes from the widgets to the
 * VoucherModel behind voucher(), and afterShowMaster brings the stored values back into the two
 * boxes added here. The change handlers of these boxes and of the grid test showing() first, so
 * that values written by the window are not taken for input. Each frame creates its own widgets,
 * then calls initialise(), and may load data only after that.
 */
#include "bookkeeping/windows/voucher_window.h"

#include "bookkeeping/voucher.h"
#include "bookkeeping/windows/voucher_template_window.h"
#include "documents/windows/panel_widgets.h"
#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/print/print_values.h"
#include "foundation/rules/numbering.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>

namespace bookkeeping {

namespace {

constexpr int kEditTag = 9;
const QString kTemplateRole = QStringLiteral("template");

// KMQC is shown but missing from the editable columns, so the full account name is for reading
// beside the code. A new column has to be considered in each of these lists.
documents::DocumentWindowLayout voucherLayout()
{
    documents::DocumentWindowLayout layout;
    layout.customFields = false;
    layout.columnSetup = false;
    layout.voucherButton = false;
    layout.termHotKey = 0;
    layout.paidNowHotKey = 0;
    layout.editableColumns = QStringLiteral("ZY,KMBM,JFJE,DFJE");
    layout.shownColumns = QStringLiteral("ZY,KMBM,KMQC,JFJE,DFJE");
    layout.summedColumns = QStringLiteral("JFJE,DFJE");
    layout.columns = {{QStringLiteral("ZY"), QStringLiteral("摘要"), 24},
                      {QStringLiteral("KMBM"), QStringLiteral("科目编码"), 12},
                      {QStringLiteral("KMQC"), QStringLiteral("科目全称"), 30},
                      {QStringLiteral("JFJE"), QStringLiteral("借方金额"), 12},
                      {QStringLiteral("DFJE"), QStringLiteral("贷方金额"), 12}};
    layout.lineKeyField = QStringLiteral("ZY");
    return layout;
}

/// The node kinds of the template tree besides the templates.
enum class TreeNode { Root, Template, NewTemplate, Refresh };

} // namespace

// The model and the layout are handed to the base, and the shared widgets are built here.
// initialise() is left to the constructors of the two frames, which call it when their own set-up
// is done.
VoucherWindow::VoucherWindow(QWidget* parent) : documents::DocumentWindow(new VoucherModel, voucherLayout(), parent)
{
    setWindowTitle(QStringLiteral("登记记帐凭证(单)"));
    Edit_ID->setMaxLength(20);
    DBComboBox_PZZ = makeLookUpBox("DBComboBox_PZZ", this);
    DBComboBox_PZZ->setEditable(true);
    DBComboBox_PZZ->addItems({QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    DBEdit_FJS = documents::panel::masterBox("DBEdit_FJS", this, true, kEditTag);
    using documents::MasterField;
    // The whole list is replaced, so fields the base put there do not remain.
    masterFields() = QList<MasterField>{MasterField{QStringLiteral("凭证编号："), Edit_ID},
                                        MasterField{QStringLiteral("日期："), DateTimePicker_RQ},
                                        MasterField{QStringLiteral("凭证字："), DBComboBox_PZZ},
                                        MasterField{QStringLiteral("附件数量(张)："), DBEdit_FJS},
                                        MasterField{QStringLiteral("制单人："), DBEdit_ZDR},
                                        MasterField{QStringLiteral("审核人："), DBEdit_SHR}};

    btPrior = documents::panel::pushButton("btPrior", QStringLiteral("前翻(Ctrl+↑)"), this);
    btNext = documents::panel::pushButton("btNext", QStringLiteral("后翻(Ctrl+↓)"), this);
    btBalance = documents::panel::pushButton("btBalance", QStringLiteral("自动找平(&B)"), this);
    for (QPushButton* button : {btPrior, btNext, btBalance})
        addSettlementField({QString(), button});

    // The current line is asked for when the button is pressed, not when it is set up.
    setCellButton(QStringLiteral("ZY"), [this] { voucher().chooseLineSummary(voucher().currentLine()); });
    setCellButton(QStringLiteral("KMBM"), [this] { voucher().chooseLineAccount(voucher().currentLine()); });

    connect(btPrior, &QPushButton::clicked, this, &VoucherWindow::btPriorClick);
    connect(btNext, &QPushButton::clicked, this, &VoucherWindow::btNextClick);
    connect(btBalance, &QPushButton::clicked, this, &VoucherWindow::btBalanceClick);
    connect(DBEdit_FJS, &QLineEdit::editingFinished, this, &VoucherWindow::DBEdit_FJSExit);
    // Qt passes the new cell first and the old one second; lineCellLeft takes them the other way
    // round.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) { lineCellLeft(previous, current); });
    // The signal also comes for each typed character, so the voucher follows the box without
    // waiting for it to be left.
    connect(DBComboBox_PZZ, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!showing() && voucher().isOpen())
            voucher().setMasterText(QStringLiteral("PZZ"), text.trimmed());
    });
}

// The cast relies on the constructor, which gives the base a VoucherModel. Another model type
// there would make each use of this reference undefined.
VoucherModel& VoucherWindow::voucher() const
{
    return static_cast<VoucherModel&>(model());
}

void VoucherWindow::lineCellLeft(const QModelIndex& previous, const QModelIndex& current)
{
    // Only the clerk's moves count, not those of lines removed or replaced by the model.
    if (showing() || !previous.isValid() || !current.isValid() || previous.column() == current.column() ||
        !voucher().recalculating() || !voucher().isOpen() || voucher().isApproved() ||
        previous.row() >= voucher().lines().rowCount())
        return;
    // A line left without its summary or account asks for it at once.
    const QString field = DBGridEh1->fieldName(previous.column()).toUpper();
    const int row = previous.row();
    if (field == u"ZY" && voucher().lines().value(row, field).toString().isEmpty())
        voucher().chooseLineSummary(row);
    else if (field == u"KMBM" && voucher().lines().value(row, field).toString().isEmpty())
        voucher().chooseLineAccount(row);
}

void VoucherWindow::btPriorClick()
{
    // GoNeighbour replaces the voucher in the model, so the text of an open cell has to reach the
    // lines before it.
    DBGridEh1->postEdit();
    voucher().GoNeighbour(foundation::NeighbourDirection::Prior);
}

void VoucherWindow::btNextClick()
{
    DBGridEh1->postEdit();
    voucher().GoNeighbour(foundation::NeighbourDirection::Next);
}

void VoucherWindow::btBalanceClick()
{
    // An amount still in the cell editor must be in the lines first, or the balance would be
    // worked out without it.
    DBGridEh1->postEdit();
    voucher().autoBalance();
}

void VoucherWindow::DBEdit_FJSExit()
{
    // Leaving the box with the stored text in it writes nothing, so merely passing through is not
    // an edit.
    if (showing() || !voucher().isOpen() || DBEdit_FJS->text() == voucher().masterText(QStringLiteral("FJS")))
        return;
    voucher().setMasterText(QStringLiteral("FJS"), DBEdit_FJS->text().trimmed());
    // A refused count gives way to the stored one.
    afterShowMaster();
}

// Each box is written just when its text differs, because setting the text of a line edit also
// moves the cursor to its end.
void VoucherWindow::afterShowMaster()
{
    const QString word = voucher().masterText(QStringLiteral("PZZ"));
    if (DBComboBox_PZZ->currentText() != word) {
        // DBEdit_FJSExit calls this method while showing() is false. Without the blocker the
        // stored word would then be sent back to the voucher as if it had been typed.
        const QSignalBlocker quiet(DBComboBox_PZZ);
        DBComboBox_PZZ->setEditText(word);
    }
    const QString count = voucher().masterText(QStringLiteral("FJS"));
    if (DBEdit_FJS->text() != count)
        DBEdit_FJS->setText(count);
}

void VoucherWindow::afterSetState(bool approved)
{
    btBalance->setEnabled(voucher().isOpen() && !approved);
}

// A null result means that the field has no box of its own here.
QWidget* VoucherWindow::ownControl(const QString& field) const
{
    if (field.compare(u"PZZ", Qt::CaseInsensitive) == 0)
        return DBComboBox_PZZ;
    if (field.compare(u"FJS", Qt::CaseInsensitive) == 0)
        return DBEdit_FJS;
    return nullptr;
}

// True means that the key is used up. That also holds for a closed or approved voucher, where the
// listed codes do nothing.
bool VoucherWindow::runOwnHotKey(int code)
{
    // This list and the switch below belong together: a code added to the switch alone would be
    // turned away here.
    if (code != 103 && code != 104 && code != 361 && code != 411 && code != 412)
        return false;
    if (!voucher().isOpen() || voucher().isApproved())
        return true;
    switch (code) {
    case 103:
        DBComboBox_PZZ->setFocus();
        break;
    case 104:
        DBEdit_FJS->setFocus();
        break;
    case 361:
        focusGridColumn(QStringLiteral("ZY"));
        break;
    // Codes 411 and 412 move the focus to the column and then open its picker for the current
    // line, while 361 stops at the focus.
    case 411:
        focusGridColumn(QStringLiteral("ZY"));
        voucher().chooseLineSummary(voucher().currentLine());
        break;
    case 412:
        focusGridColumn(QStringLiteral("KMBM"));
        voucher().chooseLineAccount(voucher().currentLine());
        break;
    default:
        break;
    }
    return true;
}

// No value means that the variable is not answered here. The two names handled are printed with
// the credit total, and a database error gives an empty text instead of an exception passing
// through the print code.
std::optional<QString> VoucherWindow::printValue(const QString& variable, int row)
{
    // The voucher's amount is its credit total.
    const QString name = variable.toUpper();
    if (name != u"DXJE" && name != u"DX")
        return std::nullopt;
    try {
        return foundation::GetPrintValue(&voucher().master(), &voucher().lines(), row, variable,
                                         voucher().kind().caption, voucher().creditTotal());
    } catch (const foundation::DbError&) {
        return QString();
    }
}

// editingFinished comes with Enter or a lost focus. A count still being typed has to be fetched
// explicitly, which the handler does without writing an unchanged one.
void VoucherWindow::commitOwnEdits()
{
    DBEdit_FJSExit();
}

QString VoucherWindow::exportTitle() const
{
    return foundation::dm().context().companyName + windowTitle();
}

// The modal frame depends on this signal twice: it empties the voucher and it ends the loop in
// exec.
void VoucherWindow::formClose()
{
    emit closed();
}

// ------------------------------------------------------------------------------------------------

TFormZW_Jzpz::TFormZW_Jzpz(QWidget* parent) : VoucherWindow(parent)
{
    setObjectName(QStringLiteral("FormZW_Jzpz"));
    tv_mb = new QTreeWidget(this);
    tv_mb->setObjectName(QStringLiteral("tv_mb"));
    tv_mb->setHeaderHidden(true);
    placeBesideLines(tv_mb, Qt::Horizontal, QStringLiteral("Splitter1"));
    // The tree stands at the left of the lines.
    if (auto* splitter = findChild<QSplitter*>(QStringLiteral("Splitter1"))) {
        // Inserting a widget that the splitter already holds moves it, so the tree changes its
        // place and is not added twice.
        splitter->insertWidget(0, tv_mb);
        // After the move index 0 is the tree and index 1 the lines: of five parts of extra width
        // the tree gets one and the lines four.
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 4);
    }
    connect(tv_mb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { tv_mbClick(item); });
    initialise();
    LoadTemplateTree();
}

TFormZW_Jzpz* TFormZW_Jzpz::CreateForDocument(const QString& id, QWidget* parent)
{
    auto* form = new TFormZW_Jzpz(parent);
    form->Edit_ID->setText(id);
    return form;
}

void TFormZW_Jzpz::LoadTemplateTree()
{
    tv_mb->clear();
    // Each node carries its kind under UserRole and its template code under the next role;
    // tv_mbClick reads both. The code is empty for nodes that are not templates.
    const auto node = [](const QString& caption, TreeNode kind, const QString& code = {}) {
        auto* item = new QTreeWidgetItem(QStringList{caption});
        item->setData(0, Qt::UserRole, static_cast<int>(kind));
        item->setData(0, Qt::UserRole + 1, code);
        return item;
    };
    QTreeWidgetItem* root = node(QStringLiteral("凭证模版"), TreeNode::Root);
    tv_mb->addTopLevelItem(root);
    // A failed read is reported, and the two action nodes are still added below, so the clerk can
    // try again with the refresh node.
    try {
        for (const TemplateNode& entry : enabledTemplates())
            root->addChild(node(entry.name, TreeNode::Template, entry.code));
    } catch (const foundation::DbError& e) {
        foundation::prompter().message(QStringLiteral("提示："), e.message(), foundation::MessageIcon::Warning);
    }
    tv_mb->addTopLevelItem(node(QStringLiteral("新增模板"), TreeNode::NewTemplate));
    tv_mb->addTopLevelItem(node(QStringLiteral("刷新列表"), TreeNode::Refresh));
    // Expansion is kept by the view, so it is set once the root belongs to the tree.
    root->setExpanded(true);
}

void TFormZW_Jzpz::tv_mbClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    switch (static_cast<TreeNode>(item->data(0, Qt::UserRole).toInt())) {
    case TreeNode::Template:
        // The text of an open cell goes into the lines before the template works on them.
        DBGridEh1->postEdit();
        voucher().applyTemplate(item->data(0, Qt::UserRole + 1).toString(), item->text(0));
        break;
    case TreeNode::NewTemplate: {
        // The manager lives for the length of exec. Closing it does not rebuild the tree; a click
        // on the refresh node shows what was changed.
        TFormZW_JzpzMB manager(this);
        manager.exec();
        break;
    }
    case TreeNode::Refresh:
        // Rebuilding deletes the tree's nodes, including the clicked one, so item must not be used
        // after this call.
        LoadTemplateTree();
        break;
    case TreeNode::Root:
        break;
    }
}

// ------------------------------------------------------------------------------------------------

TFormZW_JzpzShow::TFormZW_JzpzShow(QWidget* parent) : VoucherWindow(parent)
{
    setObjectName(QStringLiteral("FormZW_JzpzShow"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Qt applies a changed modality when a window is shown, so it is set here, before exec shows
    // it.
    setWindowModality(Qt::ApplicationModal);
    // Closing closes the voucher; the caller frees the dialog.
    connect(this, &VoucherWindow::closed, this, [this] { voucher().numberTextChanged(QString()); });
    initialise();
}

std::unique_ptr<TFormZW_JzpzShow> TFormZW_JzpzShow::CreateForDocument(const QString& id, QWidget* parent)
{
    // The constructor is private, which std::make_unique could not reach, so the pointer is built
    // from new.
    std::unique_ptr<TFormZW_JzpzShow> form(new TFormZW_JzpzShow(parent));
    form->Edit_ID->setText(id);
    // Filling the box and then leaving it loads the voucher along the same path as a typed number.
    form->Edit_IDExit();
    return form;
}

void TFormZW_JzpzShow::exec()
{
    // Centred on the window that opened it, at the size it was laid out for.
    resize(sizeHint().expandedTo(QSize(860, 560)));
    // The size just computed becomes the fixed one. Each dimension takes the larger value: a hint
    // of 700 by 600 gives 860 by 600.
    setFixedSize(size());
    // With an owner centred at 1000, 500 and a size of 860 by 560 the top left corner lands at
    // 571, 221. Without a parent the position is not set here.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(owner->geometry().center() - rect().center());
    // The local loop makes the call wait until closed() is emitted. The window itself still exists
    // afterwards, for the caller to free.
    QEventLoop loop;
    connect(this, &VoucherWindow::closed, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

} // namespace bookkeeping
