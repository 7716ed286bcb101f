/*
 * Keeps a list's page state, filter and category tree in step with their widgets. PagerBar holds
 * the page state but does not decide when to query: a button or a new page size changes the state
 * and emits `reloadRequested`, and the window answers with `openPage`, which loads the page and
 * refreshes the pager. FilterBox goes the same way, sending a changed text or Enter to the pager's
 * `reloadFromFirstPage`. Trees are filled one level at a time: BuildCategoryTree makes the root
 * and the first level, ExpandCategoryNode adds children to the current node, and the code stored
 * in each node links the two.
 */
#include "foundation/windows/paging_widgets.h"

#include "foundation/core/prompter.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/form_helpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <utility>

namespace foundation {
namespace {

void fillItems(QComboBox* combo, const QStringList& captions)
{
    if (!combo)
        return;
    // Emptying and refilling changes the current index, so a FilterBox already connected to this
    // combo clears its text.
    combo->clear();
    combo->addItems(captions);
    combo->setCurrentIndex(0);
}

QToolButton* pagerButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    // Stays disabled until ShowPager has a page state to judge it by.
    button->setEnabled(false);
    return button;
}

QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& caption, const QString& code)
{
    auto* node = new QTreeWidgetItem(parent, QStringList{caption});
    node->setData(0, kCategoryCodeRole, code);
    return node;
}

/// Keeps the tree marked as being built and its painting off until the build ends, also on an error.
class TreeBuild
{
public:
    explicit TreeBuild(QTreeWidget* tree) : m_tree(tree)
    {
        // Clearing the tree and setting its current item emit signals; a slot can read "tag" to
        // tell them from a click by the user.
        m_tree->setProperty("tag", 1);
        m_tree->setUpdatesEnabled(false);
    }
    ~TreeBuild()
    {
        m_tree->setUpdatesEnabled(true);
        m_tree->setProperty("tag", 0);
    }
    // A copy would end the build mark and switch painting on again when it is destroyed, while the
    // first object is still building.
    TreeBuild(const TreeBuild&) = delete;
    TreeBuild& operator=(const TreeBuild&) = delete;

private:
    QTreeWidget* m_tree;
};

} // namespace

// Each widget may be null and is then skipped, so a window can use part of a pager. A label that
// gets hidden keeps its last text.
void ShowPager(QAbstractButton* first, QAbstractButton* prior, QAbstractButton* next, QAbstractButton* last,
               QLabel* label, const PageState& state)
{
    const PagerView view = pagerView(state);
    if (label) {
        if (view.labelVisible)
            label->setText(view.label);
        label->setVisible(view.labelVisible);
    }
    const std::pair<QAbstractButton*, bool> buttons[] = {
        {first, view.first}, {prior, view.prior}, {next, view.next}, {last, view.last}};
    for (const auto& [button, enabled] : buttons)
        if (button)
            button->setEnabled(enabled);
}

PagerBar::PagerBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
    m_pageSize = new QLineEdit(this);
    m_pageSize->setObjectName(QStringLiteral("Edit_PageSize"));
    m_pageSize->setToolTip(QStringLiteral("值为[0]时不分页"));
    m_pageSize->setText(QStringLiteral("0"));
    m_pageSize->setMaximumWidth(60);
    layout->addWidget(m_pageSize);
    m_first = pagerButton("spFirst", QStringLiteral("首页"), this);
    m_prior = pagerButton("spPrior", QStringLiteral("上页"), this);
    m_next = pagerButton("spNext", QStringLiteral("下页"), this);
    m_last = pagerButton("spLast", QStringLiteral("尾页"), this);
    for (QToolButton* button : {m_first, m_prior, m_next, m_last})
        layout->addWidget(button);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lbPageTotal"));
    m_label->setVisible(false);
    layout->addWidget(m_label);
    layout->addStretch();

    connect(m_first, &QToolButton::clicked, this, &PagerBar::spFirstClick);
    connect(m_prior, &QToolButton::clicked, this, &PagerBar::spPriorClick);
    connect(m_next, &QToolButton::clicked, this, &PagerBar::spNextClick);
    connect(m_last, &QToolButton::clicked, this, &PagerBar::spLastClick);
    // `editingFinished` comes on Enter or when the focus leaves, not at each key, so typing 50
    // does not first reload with a page size of 5.
    connect(m_pageSize, &QLineEdit::editingFinished, this, &PagerBar::Edit_PageSizeExit);
}

void PagerBar::loadPageSize(const PageSizeSetting& setting)
{
    m_setting = setting;
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    setPageSize(foundation::loadPageSize(setting));
}

void PagerBar::savePageSize() const
{
    // An empty section means there is no setting to write to, as when `loadPageSize` was not
    // called.
    if (!m_setting.section.isEmpty())
        foundation::savePageSize(m_setting, m_state.pageSize);
}

void PagerBar::setPageSize(int pageSize)
{
    // A negative size becomes 0, which means unpaged, and the field shows the number really in
    // use.
    m_state.pageSize = std::max(0, pageSize);
    m_pageSize->setText(QString::number(m_state.pageSize));
}

void PagerBar::reloadFromFirstPage()
{
    // Set before the signal, because a directly connected window reads the state inside the emit.
    m_state.pageNumber = 1;
    emit reloadRequested();
}

void PagerBar::openPage(DataSet& query, const PageSource& source, const Condition& condition)
{
    {
        // The block ends the BusyCursor before the pager is refreshed. If OpenPage throws,
        // `showPager` is skipped and the pager keeps showing the earlier page.
        BusyCursor busy(prompter());
        OpenPage(query, source, condition, m_state);
    }
    showPager();
}

void PagerBar::showPager()
{
    ShowPager(m_first, m_prior, m_next, m_last, m_label, m_state);
}

void PagerBar::Edit_PageSizeExit()
{
    // Writing the cleaned number back does not emit `editingFinished`, so this handler is not
    // entered again. Page 1 follows because an old page number means other rows under a new size:
    // page 3 starts at row 41 with 20 rows a page, but at row 101 with 50.
    setPageSize(pageSizeFromText(m_pageSize->text()));
    reloadFromFirstPage();
}

void PagerBar::moveTo(PageMove move)
{
    m_state.pageNumber = pageAfterMove(m_state, move);
    emit reloadRequested();
}

void FillPartnerFilterItems(QComboBox* combo, int mode)
{
    fillItems(combo, partnerFilterItems(mode).captions);
}

void FillProductFilterItems(QComboBox* combo)
{
    fillItems(combo, productFilterItems(dm().context().attributeCaptions).captions);
}

FilterBox::FilterBox(QComboBox* items, QLineEdit* text, PagerBar* pager, QAbstractItemView* grid, QObject* parent)
    : QObject(parent), m_items(items), m_text(text), m_pager(pager), m_grid(grid)
{
    Q_ASSERT(items && text && pager);
    // The timer is a member as well as a child. Members are destroyed before the QObject base, and
    // the timer then leaves its parent's child list, so it is not deleted twice.
    m_typingPause.setParent(this);
    m_typingPause.setObjectName(QStringLiteral("typingPause"));
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, [this] {
        if (m_pager)
            m_pager->reloadFromFirstPage();
    });
    connect(items, &QComboBox::currentIndexChanged, this, &FilterBox::ComboBox_FilterItemsChange);
    // A line edit tells a key typed (textEdited) just before the change itself (textChanged).
    connect(text, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(text, &QLineEdit::textChanged, this, &FilterBox::Edit_FilterContentChange);
    text->installEventFilter(this);
}

QString FilterBox::item() const
{
    return m_items ? m_items->currentText() : QString();
}

QString FilterBox::text() const
{
    return m_text ? m_text->text() : QString();
}

// Clearing a non-empty text runs Edit_FilterContentChange, which reloads an unpaged list at once.
// If the text is already empty there is no change signal and no reload.
void FilterBox::ComboBox_FilterItemsChange()
{
    if (m_text)
        m_text->clear();
}

void FilterBox::Edit_FilterContentChange()
{
    // Taken and reset before any return, so that a typed key in a paged list cannot mark a later
    // change by the program as typed.
    const bool typed = std::exchange(m_typed, false);
    if (!m_pager || m_pager->state().pageSize > 0)
        return;
    // An unpaged list of many rows takes a while to filter: while the clerk types, such a list is
    // filtered once the typing pauses, not at every key. Text set by the program filters at once.
    if (typed && m_waitForPause) {
        // Starting a running timer restarts it: keys at 0, 200 and 400 ms give one reload, at 700
        // ms.
        m_typingPause.start();
        return;
    }
    // Drops a reload still waiting from earlier keys; otherwise the list would load a second time
    // for the same text.
    m_typingPause.stop();
    m_pager->reloadFromFirstPage();
}

bool FilterBox::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: a line edit being destroyed still sends events here, and comparing it
    // with `m_text` would downcast an object that is no longer a QLineEdit.
    if (event->type() != QEvent::KeyPress || watched != m_text || !m_pager)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Without a grid, Up and Down fall through to the test below and reach the line edit as usual.
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && m_grid) {
        // The grid moves its current row while the user keeps typing in the filter text.
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
        QApplication::sendEvent(m_grid, &copy);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    // Enter acts on the list of the text as typed, without waiting for the pause.
    if (m_typingPause.isActive()) {
        m_typingPause.stop();
        m_pager->reloadFromFirstPage();
    }
    if (m_pager->state().pageSize > 0) {
        m_pager->reloadFromFirstPage();
    } else if (m_chooseOnEnter && !m_text->text().isEmpty()) {
        emit chooseRequested();
    } else {
        int code = key->key();
        EnterToNextControl(m_text->window(), m_text, code, 0);
    }
    // The line edit never sees this Enter, so it emits no `returnPressed`, and the key does not go
    // on to a dialog's default button.
    return true;
}

QString categoryCode(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kCategoryCodeRole).toString() : QString();
}

bool BuildCategoryTree(QTreeWidget* tree, const QString& rootCaption, int mode, const QString& table)
{
    Q_ASSERT(tree && isPlainIdentifier(table));
    // Q_ASSERT vanishes in release builds, so the same conditions are tested again here.
    if (!tree || !isPlainIdentifier(table))
        return false;
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setIndentation(19);
    const Result<CategoryTree> rows = readCategoryTree(table, mode);
    if (!rows)
        return false;
    // Created only after the rows were read, so a failed read leaves nodes and "tag" alone. It
    // lives until the return, so the signal of `setCurrentItem` still falls within the build.
    TreeBuild building(tree);

    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{rootCaption});
    root->setData(0, kCategoryCodeRole, mode == 0 ? QStringLiteral("*") : QStringLiteral("%"));

    for (const CategoryNode& category : rows->top)
        addNode(root, category.caption, category.code);

    if (mode == 1) {
        for (const CategoryNode& category : rows->unsorted)
            addNode(root, category.caption, category.code);
        for (const auto& [caption, command] :
             {std::pair{QStringLiteral("新增类别"), QStringLiteral("AddNewCode")},
              std::pair{QStringLiteral("刷新列表"), QStringLiteral("RefreshTreeView")}}) {
            // These nodes hang from the tree itself, beside the root. Their code role holds a
            // command word, so a caller of `categoryCode` must sort them out before using the
            // result as a category code.
            auto* node = new QTreeWidgetItem(tree, QStringList{caption});
            node->setData(0, kCategoryCodeRole, command);
        }
    }
    root->setExpanded(true);
    tree->setCurrentItem(root);
    return true;
}

bool ExpandCategoryNode(QObject* sender, QTreeWidget* tree, const QString& parentCode, const QString& table,
                        int enabledOnly)
{
    Q_ASSERT(isPlainIdentifier(table));
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node || !isPlainIdentifier(table))
        return false;
    // The children are dropped before the read, so a failed read leaves the node empty and the
    // next call tries again.
    if (!sender)
        qDeleteAll(node->takeChildren());
    // A node without children of its own is queried at each call, since an empty level is not
    // remembered.
    if (node->childCount() > 0)
        return true;
    const Result<QList<CategoryNode>> categories = readChildCategories(table, parentCode, enabledOnly == 1);
    if (!categories)
        return false;
    for (const CategoryNode& category : *categories)
        addNode(node, category.caption, category.code);
    node->setExpanded(true);
    return true;
}

} // namespace foundation
