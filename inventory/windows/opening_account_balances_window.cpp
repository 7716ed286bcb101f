/*
 * Edits the opening balances of accounts, with an account tree beside the lines and a row of
 * trial-balance totals below them. Selecting a tree node moves the model to that account's line,
 * and clicking a node without children loads its sub-accounts. The totals are computed on request
 * or on OK, and are remembered with the document number they belong to, so that showing another
 * document clears them. Handlers that act on the lines first post the open cell edit, because the
 * model would otherwise work without the value being typed.
 */
#include "inventory/windows/opening_account_balances_window.h"

#include "foundation/db/data_set.h"
#include "foundation/windows/data_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace inventory {
namespace {

using documents::LineColumnCaption;

const QString kOpeningDebit = QStringLiteral("NC_JF");
const QString kAllAccounts = QStringLiteral("%");

documents::ProductWindowLayout openingAccountLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.barcodeBox = false;
    layout.columnSetup = false;
    layout.voucherButton = false;
    // Only these four amounts can be typed; the account's code, name and direction and the two YE
    // columns are shown but not editable.
    layout.editableColumns = QStringLiteral("NC_JF,NC_DF,LJ_JF,LJ_DF");
    layout.shownColumns = QStringLiteral("KMBM,KMMC,FX,NC_JF,NC_DF,LJ_JF,LJ_DF,YE_JF,YE_DF");
    layout.summedColumns.clear();
    layout.columns << LineColumnCaption{QStringLiteral("KMBM"), QStringLiteral("科目编码"), 14}
                   << LineColumnCaption{QStringLiteral("KMMC"), QStringLiteral("科目名称"), 26}
                   << LineColumnCaption{QStringLiteral("FX"), QStringLiteral("余额方向"), 6}
                   << LineColumnCaption{kOpeningDebit, QStringLiteral("本年年初|借方"), 12}
                   << LineColumnCaption{QStringLiteral("NC_DF"), QStringLiteral("本年年初|贷方"), 12}
                   << LineColumnCaption{QStringLiteral("LJ_JF"), QStringLiteral("本年累计|借方"), 12}
                   << LineColumnCaption{QStringLiteral("LJ_DF"), QStringLiteral("本年累计|贷方"), 12}
                   << LineColumnCaption{QStringLiteral("YE_JF"), QStringLiteral("期初余额|借方"), 12}
                   << LineColumnCaption{QStringLiteral("YE_DF"), QStringLiteral("期初余额|贷方"), 12};
    return layout;
}

// The account key travels in the item's user data, where `tv_kmChange` and `tv_kmClick` read it
// back; the caption is for display only.
QTreeWidgetItem* treeNode(const AccountNode& account)
{
    auto* node = new QTreeWidgetItem(QStringList{account.caption});
    node->setData(0, Qt::UserRole, account.key);
    return node;
}

QLabel* balanceLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The minimum width fits eight digits and two decimals, so an empty label keeps its place and
    // the row does not jump when totals appear.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("00000000.00")));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TFormQC_KMD::TFormQC_KMD(QWidget* parent)
    : OpeningDocumentWindow(new OpeningAccountBalancesModel, openingAccountLayout(), parent),
      m_accounts(static_cast<OpeningAccountBalancesModel*>(&model()))
{
    setObjectName(QStringLiteral("FormQC_KMD"));
    makeSummaryEditable();
    masterFields() = {{QStringLiteral("单号："), ComboBox1},      {QStringLiteral("日期："), DateTimePicker_RQ},
                      {QStringLiteral("制单人："), DBEdit_ZDR},   {QStringLiteral("审核人："), DBEdit_SHR},
                      {QStringLiteral("摘  要："), DBEdit_ZY, 2}, {QStringLiteral("备注："), DBMemo_BZ, 3}};
    // Lines come from the document itself, never from the clerk.
    DBNavigator1->findChild<QToolButton*>(QStringLiteral("nbInsert"))->hide();

    tv_km = new QTreeWidget(this);
    tv_km->setObjectName(QStringLiteral("tv_km"));
    tv_km->setHeaderHidden(true);
    tv_km->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The root's key is "%", which `tv_kmChange` passes on like an account key when the root is
    // selected.
    QTreeWidgetItem* root = treeNode({kAllAccounts, QStringLiteral("会计科目快速定位")});
    tv_km->addTopLevelItem(root);
    for (const AccountNode& account : OpeningAccountBalancesModel::classNodes())
        root->addChild(treeNode(account));
    tv_km->expandAll();
    tv_km->setCurrentItem(root);
    // The tree stands at the left of the lines.
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    // Only direct children are searched, so a widget of the same name deeper in the window cannot
    // be taken by mistake.
    QWidget* lines = findChild<QWidget*>(QStringLiteral("Panel_MX"), Qt::FindDirectChildrenOnly);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // `replaceWidget` puts the splitter in the panel's place and returns the old layout item,
    // which the caller owns. Deleting that item does not delete the panel, which moves into the
    // splitter next.
    delete column->replaceWidget(lines, splitter);
    splitter->addWidget(tv_km);
    splitter->addWidget(lines);
    // Index 1 is the lines panel: it takes the extra width when the window grows, while the tree
    // keeps its size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({tv_km->fontMetrics().horizontalAdvance(QStringLiteral("会计科目快速定位")) * 2, width()});

    btGetData = new QPushButton(this);
    btGetData->setObjectName(QStringLiteral("btGetData"));
    btGetData->setAutoDefault(false);
    btGetData->hide();
    addGridButton(btGetData);

    ButtonTest = new QPushButton(QStringLiteral("试算平衡(&P)"), this);
    ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
    ButtonTest->setAutoDefault(false);
    stAssets = balanceLabel(this);
    stLiabilities = balanceLabel(this);
    stEquity = balanceLabel(this);
    stDifference = balanceLabel(this);
    auto* balance = new QWidget(this);
    auto* row = new QHBoxLayout(balance);
    row->setContentsMargins(0, 0, 0, 0);
    for (const auto& [caption, value] :
         {std::pair{QStringLiteral("资产合计："), stAssets}, std::pair{QStringLiteral("负债合计："), stLiabilities},
          std::pair{QStringLiteral("权益合计："), stEquity},
          std::pair{QStringLiteral("资产－负债－权益："), stDifference}}) {
        row->addWidget(new QLabel(caption, balance));
        row->addWidget(value);
        row->addSpacing(12);
    }
    row->addStretch(1);
    row->addWidget(ButtonTest);
    addBelowGrid(balance);

    // The tree is connected after it was filled and its root selected, so building it does not
    // trigger a search for an account.
    connect(tv_km, &QTreeWidget::currentItemChanged, this, &TFormQC_KMD::tv_kmChange);
    connect(tv_km, &QTreeWidget::itemClicked, this, &TFormQC_KMD::tv_kmClick);
    connect(ButtonTest, &QPushButton::clicked, this, &TFormQC_KMD::ButtonTestClick);
    connect(btGetData, &QPushButton::clicked, this, &TFormQC_KMD::btGetDataClick);
    // The fetch button's caption can differ from line to line, so it is asked for again on each
    // move.
    connect(m_accounts, &documents::DocumentModel::currentLineChanged, this, &TFormQC_KMD::showFetchButton);
    // Amounts are typed from the year-opening debit on.
    connect(
        m_accounts, &documents::DocumentModel::focusRequested, this,
        [this](const QString& field) {
            // The connection is queued: the focus moves when control is back in the event loop,
            // after the code that raised the request has finished. Requests for other fields are
            // ignored here.
            if (field == documents::kFocusGrid)
                focusLineColumn(kOpeningDebit);
        },
        Qt::QueuedConnection);

    initialise();
}

// Destroying the tree can change its current item, and the signal would then call a handler of a
// window already partly destroyed. Blocking the signals prevents that.
TFormQC_KMD::~TFormQC_KMD()
{
    // The tree goes with the base's children, after this part of the window.
    tv_km->blockSignals(true);
}

void TFormQC_KMD::afterShowMaster()
{
    OpeningDocumentWindow::afterShowMaster();
    // Nothing is summed: no footer row.
    if (DBGridEh1->hasFooter())
        DBGridEh1->clearFooter();
    // The cursor is placed only when the grid has none, so a position the clerk chose survives.
    // The check for rows also protects `clamp`, whose upper bound would be below zero on an empty
    // document. With 5 rows, a current line of -1 gives row 0 and one of 7 gives row 4.
    const int debit = DBGridEh1->columnOfField(kOpeningDebit);
    const int rows = m_accounts->lines().rowCount();
    if (debit >= 0 && rows > 0 && !DBGridEh1->currentIndex().isValid())
        DBGridEh1->setCurrentIndex(
            DBGridEh1->model()->index(std::clamp(m_accounts->currentLine(), 0, rows - 1), debit));
    // The totals stay only while the document they were computed for is shown. After a trial
    // balance on one number, showing another number or closing the document empties all four
    // labels.
    if (!m_accounts->isOpen() || m_accounts->currentNumber() != m_balancedNumber)
        for (QLabel* value : {stAssets, stLiabilities, stEquity, stDifference})
            value->clear();
    showFetchButton();
}

void TFormQC_KMD::showTrialBalance()
{
    // All four labels come from one result, so they always agree with each other; the number is
    // stored last for the check in `afterShowMaster`.
    const TrialBalance balance = m_accounts->trialBalance();
    stAssets->setText(TrialBalance::text(balance.assets));
    stLiabilities->setText(TrialBalance::text(balance.liabilities));
    stEquity->setText(TrialBalance::text(balance.equity));
    stDifference->setText(TrialBalance::text(balance.difference()));
    m_balancedNumber = m_accounts->currentNumber();
}

// An empty caption from the model means there is nothing to fetch for the current state, and the
// button is hidden.
void TFormQC_KMD::showFetchButton()
{
    const QString caption = m_accounts->fetchCaption();
    btGetData->setText(caption);
    btGetData->setVisible(!caption.isEmpty());
}

void TFormQC_KMD::ButtonTestClick()
{
    // Posting first brings the amount still in the cell editor into the totals.
    DBGridEh1->postEdit();
    if (m_accounts->isOpen() && !m_accounts->isApproved())
        showTrialBalance();
    // The model's method of the same name is called in every case, while the labels are filled
    // only for an open, unapproved document.
    m_accounts->showTrialBalance();
}

// The totals are refreshed before the base handles OK, so the labels show the amounts as they
// stood when OK was pressed.
void TFormQC_KMD::btOKClick()
{
    DBGridEh1->postEdit();
    if (m_accounts->isOpen() && !m_accounts->isApproved())
        showTrialBalance();
    OpeningDocumentWindow::btOKClick();
}

void TFormQC_KMD::btGetDataClick()
{
    DBGridEh1->postEdit();
    m_accounts->fetch();
    // Fetching may change what the button offers, so its caption is read again.
    showFetchButton();
}

void TFormQC_KMD::tv_kmChange(QTreeWidgetItem* node)
{
    // The signal also arrives with no item, when the tree loses its current one.
    if (!node)
        return;
    // The edit is posted before the current line moves, so the typed amount goes to the line it
    // was typed in.
    DBGridEh1->postEdit();
    m_accounts->locateAccount(node->data(0, Qt::UserRole).toString());
}

void TFormQC_KMD::tv_kmClick(QTreeWidgetItem* node)
{
    // Sub-accounts are loaded on the first click. A node that already has children is left alone,
    // which avoids adding them twice; one whose list came back empty is asked for again on the
    // next click.
    if (!node || node->childCount() > 0)
        return;
    const std::optional<QList<AccountNode>> children =
        m_accounts->childAccounts(node->data(0, Qt::UserRole).toString());
    // No value means the list could not be had, which differs from an empty list; the node stays
    // as it was.
    if (!children)
        return;
    for (const AccountNode& account : *children)
        node->addChild(treeNode(account));
    node->setExpanded(true);
}

bool TFormQC_KMD::runOwnHotKey(int code)
{
    const bool editable = m_accounts->isOpen() && !m_accounts->isApproved();
    // Both codes are reported as handled even when the document is closed or approved, so the key
    // does nothing then instead of being passed on. For other codes the result is false.
    if (code == 361) {
        if (editable)
            focusLineColumn(kOpeningDebit);
        return true;
    }
    if (code == 501) {
        if (editable)
            btOKClick();
        return true;
    }
    return false;
}

} // namespace inventory
