/*
 * Builds four small windows whose text boxes and grids sit on helper objects that do the reading,
 * writing and running. The tips window keeps its grid, its answer box and the rows of m_tips in
 * step: a change of current row posts pending edits and refills the box, while typing in the box
 * goes straight back into the row. Counters and flags tell the window's own changes from the
 * operator's, so each programmatic move or fill has to be wrapped in them. The announcement dialog
 * copies its memo the same way, and the analyser hands its statement box to m_console and appends
 * the outcome to the output box.
 */
#include "foundation/windows/help_windows.h"

#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/desktop_actions.h"
#include "foundation/windows/main_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("提示：");
const QString kAnswerField = QStringLiteral("ANSWER");
const QString kTextFilter = QStringLiteral("文本文件 (*.txt)");

/// Child windows of the frame fill its client area when they first show.
void fillClientArea(QWidget* child, bool& placed)
{
    // Only the first show places the window, so hiding and showing it again keeps the size and
    // position it has by then.
    if (placed)
        return;
    // Set before the frame is looked up, so a window shown outside a TFormMain counts as placed
    // too and is not tried again.
    placed = true;
    if (auto* main = qobject_cast<TFormMain*>(child->window()))
        main->PlaceChildForm(child, QStringLiteral("F"), QStringLiteral("H"));
}

// The object name is what findChild and style sheets can reach the button by; the visible text
// carries the access key in brackets.
QPushButton* toolButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Like a tool bar's buttons these take no focus, so "删除[&D]" still sees the box that had it.
    button->setFocusPolicy(Qt::NoFocus);
    // Push buttons inside a QDialog are auto-default, so without this Enter in the dialog could
    // press one of them.
    button->setAutoDefault(false);
    return button;
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter. Modifiers are not
// looked at, so Shift+Enter counts as well.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

/// A chosen file name without extension gets ".txt".
QString withTextExtension(const QString& path)
{
    // The suffix is what follows the last dot of the file name: "notes" becomes "notes.txt", while
    // "notes.sql" is kept as it is.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".txt") : path;
}

} // namespace

// TFormAbout

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于本软件"));
    const Brand& brand = dm().brand();

    lbTitle = new QLabel(dm().applicationTitle(), this);
    QFont titleFont = lbTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    lbTitle->setFont(titleFont);
    lbVersion = new QLabel(kVersionText, this);
    lbCompany = new QLabel(brand.company, this);
    lbAddress = new QLabel(brand.address, this);
    lbPhone = new QLabel(brand.phone, this);
    lbSystem = new QLabel(QStringLiteral("    操作系统：Linux(Debian、Ubuntu等)"), this);
    lbDatabase = new QLabel(QStringLiteral("      数据库：SQLite,PostgreSQL"), this);
    lbWeb = new QLabel(brand.web, this);
    lbWeb->setObjectName(QStringLiteral("lbWeb"));
    lbWeb->setCursor(Qt::PointingHandCursor);
    lbWeb->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // QLabel has no clicked signal, so the click on the web address is caught in eventFilter.
    lbWeb->installEventFilter(this);
    lbSlogan = new QLabel(brand.slogan, this);
    btOk = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout;
    // A brand text the settings leave empty leaves its line out.
    const auto addRow = [this, grid](const QString& label, QLabel* value) {
        // Read before anything is added, so each call appends a line below those already there;
        // the system and database lines use rowCount() in the same way.
        const int row = grid->rowCount();
        auto* caption = new QLabel(label, this);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        // Text of blanks alone counts as empty. Caption and value are hidden together, and a
        // hidden widget takes no room in the layout.
        const bool shown = !value->text().trimmed().isEmpty();
        caption->setVisible(shown);
        value->setVisible(shown);
    };
    addRow(QStringLiteral("    研发单位："), lbCompany);
    addRow(QStringLiteral("        地址："), lbAddress);
    addRow(QStringLiteral("        电话："), lbPhone);
    grid->addWidget(lbSystem, grid->rowCount(), 0, 1, 2);
    grid->addWidget(lbDatabase, grid->rowCount(), 0, 1, 2);
    addRow(QStringLiteral("        网站："), lbWeb);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle);
    layout->addWidget(lbVersion);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(lbSlogan);
    lbSlogan->setVisible(!brand.slogan.trimmed().isEmpty());
    layout->addLayout(buttons);
}

void TFormAbout::lbWebClick()
{
    const QString web = dm().brand().web.trimmed();
    if (web.isEmpty())
        return;
    // Without a browser the click does nothing.
    (void)desktopActions().open(QStringLiteral("http://") + web);
}

// Watches the web label only. The event is still passed on, so the label handles the release as
// usual, and any mouse button triggers the opening.
bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbWeb && event->type() == QEvent::MouseButtonRelease)
        lbWebClick();
    return QDialog::eventFilter(watched, event);
}

// TFormRjyl

TFormRjyl::TFormRjyl(QWidget* parent) : QWidget(parent)
{
    // The widgets and their connections are built first and the table is opened last, because
    // openTable() sets captions on the grid and fills the answer box.
    setObjectName(QStringLiteral("FormRjyl"));
    setWindowTitle(QStringLiteral("日积月累"));

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* navigatorLayout = new QHBoxLayout(DBNavigator1);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    navigatorLayout->setSpacing(0);
    // The entries must stay in the order of the NavigatorButton enum: the buttons are appended to
    // m_navigatorButtons in this order, and navigatorButton() looks them up by the enum's number.
    const struct
    {
        NavigatorButton button;
        const char* name;
        const char* glyph;
        const char* hint;
    } buttons[] = {
        {NavigatorButton::First, "nbFirst", "|◀", "首行"},  {NavigatorButton::Prior, "nbPrior", "◀", "上行"},
        {NavigatorButton::Next, "nbNext", "▶", "下行"},     {NavigatorButton::Last, "nbLast", "▶|", "尾行"},
        {NavigatorButton::Insert, "nbInsert", "+", "插入"}, {NavigatorButton::Delete, "nbDelete", "−", "删除"},
        {NavigatorButton::Edit, "nbEdit", "▲", "编辑"},     {NavigatorButton::Post, "nbPost", "✔", "保存"},
        {NavigatorButton::Cancel, "nbCancel", "✘", "恢愎"}, {NavigatorButton::Refresh, "nbRefresh", "↻", "刷新"},
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(DBNavigator1);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QString::fromUtf8(b.glyph));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Copied so that the lambda holds the value itself; the array and its loop reference are
        // gone once the constructor returns.
        const NavigatorButton which = b.button;
        connect(button, &QToolButton::clicked, this, [this, which] { nbClick(which); });
        navigatorLayout->addWidget(button);
        m_navigatorButtons << button;
    }
    BitBtn1 = new QPushButton(QStringLiteral("退出(&E)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &TFormRjyl::BitBtn1Click);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid reads the rows owned by m_tips. A Qt view gets a new selection model whenever its
    // model is set, so this has to precede the connection to selectionModel() below.
    DBGridEh1->setDataSet(&m_tips.rows());
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(DBNavigator1);
    bar->addStretch(1);
    bar->addWidget(BitBtn1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBMemo1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    // Runs for moves by mouse and keyboard as well as for the window's own. While m_moving is
    // above zero nothing is posted, but the answer box still follows the current row.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // Leaving a row posts it, as the grid's own navigation does.
        if (!m_moving && m_tips.rows().hasPendingChanges())
            post();
        showAnswer();
    });
    // textChanged is emitted for setPlainText() too, not just for typing, which is why
    // answerEdited() checks m_showing.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, &TFormRjyl::answerEdited);

    openTable();
}

TFormRjyl::~TFormRjyl() = default;

// Used by the constructor and by the refresh button. It ends on the first row; a caller that wants
// another row moves there afterwards.
void TFormRjyl::openTable()
{
    // Opening replaces the rows and moves the current row. Without the guard the row change could
    // post in the middle of the reload.
    ++m_moving;
    m_tips.open();
    DataSetModel* model = DBGridEh1->dataModel();
    model->setCaption(QStringLiteral("ID"), QStringLiteral("序号"));
    model->setCaption(QStringLiteral("QUESTION"), QStringLiteral("常见问题"));
    // The answer is shown in the box below the grid, so its column is hidden. The index is
    // negative when the field is absent, as it can be after a failed open.
    const int answerColumn = DBGridEh1->columnOfField(kAnswerField);
    if (answerColumn >= 0)
        DBGridEh1->setColumnVisible(answerColumn, false);
    if (m_tips.rows().rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
    --m_moving;
    // Called explicitly because currentRowChanged is not emitted when the list is empty or the
    // current row stays the same, and the box would then keep the old text.
    showAnswer();
}

QToolButton* TFormRjyl::navigatorButton(NavigatorButton button) const
{
    // The enum value is the list index: First is 0 and Refresh is 9. QList::value() gives a null
    // pointer for an index out of range.
    return m_navigatorButtons.value(static_cast<int>(button));
}

// Ends the cell edit in the grid first, so that what was typed there is among the edits
// m_tips.post() writes. Callers that go on to move, insert or reload stop when this returns false.
bool TFormRjyl::post()
{
    DBGridEh1->postEdit();
    return m_tips.post();
}

// Leaves the current row only once its edits are written; after a failed post the operator stays
// on the row and can correct it.
void TFormRjyl::moveTo(int row)
{
    // The empty list has to leave here, since the upper bound below would be -1 and there is no
    // row to select.
    if (m_tips.rows().rowCount() == 0 || !post())
        return;
    ++m_moving;
    // Clamps steps past either end. With 5 rows, Prior on row 0 asks for -1 and stays on 0, and
    // Next on row 4 asks for 5 and stays on 4.
    DBGridEh1->setCurrentRow(qBound(0, row, m_tips.rows().rowCount() - 1));
    --m_moving;
    showAnswer();
}

void TFormRjyl::nbClick(NavigatorButton button)
{
    // Taken before any case moves, removes or reloads rows; negative when no row is current.
    const int current = DBGridEh1->currentRow();
    switch (button) {
    case NavigatorButton::First:
        moveTo(0);
        break;
    case NavigatorButton::Prior:
        moveTo(current - 1);
        break;
    case NavigatorButton::Next:
        moveTo(current + 1);
        break;
    case NavigatorButton::Last:
        moveTo(m_tips.rows().rowCount() - 1);
        break;
    case NavigatorButton::Insert: {
        // The row being left is written first. If that fails no new row is added, so the failed
        // edits stay in front of the operator.
        if (!post())
            return;
        // The edits were posted just above, so the guard keeps the move to the new, still unfilled
        // row from posting that row at once.
        ++m_moving;
        const int row = m_tips.rows().append();
        // The cursor goes to the ID cell; std::max falls back to column 0 when the grid has no
        // such field.
        DBGridEh1->setCurrentRow(row, std::max(0, DBGridEh1->columnOfField(QStringLiteral("ID"))));
        --m_moving;
        showAnswer();
        DBGridEh1->setFocus();
        break;
    }
    case NavigatorButton::Delete: {
        if (current < 0)
            return;
        // Ends an open cell edit while its row still exists.
        DBGridEh1->postEdit();
        // Removing the current row changes the selection. The guard leaves the write to the single
        // post() below, whose result decides whether the deletion stands.
        ++m_moving;
        m_tips.rows().remove(current);
        --m_moving;
        if (!post()) {
            // The row stays as it was stored.
            ++m_moving;
            m_tips.rows().cancelUpdates();
            --m_moving;
        }
        showAnswer();
        break;
    }
    case NavigatorButton::Edit:
        if (current >= 0) {
            DBGridEh1->setFocus();
            // Opens the editor on the cell that is current, not on a fixed column.
            DBGridEh1->edit(DBGridEh1->currentIndex());
        }
        break;
    case NavigatorButton::Post:
        post();
        showAnswer();
        break;
    case NavigatorButton::Cancel:
        // Without the guard, the row change caused by cancelling could post the very edits being
        // thrown away.
        ++m_moving;
        m_tips.rows().cancelUpdates();
        // Cancelling an inserted row shortens the list. With 5 stored rows and the new one at
        // index 5, the bound brings the cursor back to row 4.
        if (m_tips.rows().rowCount() > 0)
            DBGridEh1->setCurrentRow(qBound(0, current, m_tips.rows().rowCount() - 1));
        --m_moving;
        showAnswer();
        break;
    case NavigatorButton::Refresh: {
        if (!post())
            return;
        // The ID is remembered rather than the row number, since reloaded rows may come in another
        // order or number.
        const QVariant id = current >= 0 ? m_tips.rows().value(current, QStringLiteral("ID")) : QVariant();
        openTable();
        // A row without an ID, or one that is no longer in the table, gives -1, and the cursor
        // stays on the first row where openTable() put it.
        const int found = id.isNull() ? -1 : m_tips.rows().locate(QStringLiteral("ID"), id);
        if (found >= 0)
            moveTo(found);
        break;
    }
    }
}

void TFormRjyl::BitBtn1Click()
{
    closeChildWindow(this);
}

// Refills the box from the current row; with no row the box is emptied. It becomes read-only when
// there is no row or no answer field, so nothing can be typed that has no place to go.
void TFormRjyl::showAnswer()
{
    const int row = DBGridEh1->currentRow();
    // setPlainText() emits textChanged at once. The count makes answerEdited() ignore it, so
    // showing a row does not mark it as edited.
    ++m_showing;
    DBMemo1->setPlainText(row >= 0 ? m_tips.rows().value(row, kAnswerField).toString() : QString());
    DBMemo1->setReadOnly(row < 0 || !m_tips.rows().hasField(kAnswerField));
    --m_showing;
}

// Puts the typed text into the current row at every change. This only makes the row pending;
// post() writes it later.
void TFormRjyl::answerEdited()
{
    const int row = DBGridEh1->currentRow();
    if (m_showing || row < 0 || !m_tips.rows().hasField(kAnswerField))
        return;
    const QString text = DBMemo1->toPlainText();
    // An unchanged text is not set again, so the row does not become pending without a real
    // difference.
    if (text != m_tips.rows().value(row, kAnswerField).toString())
        m_tips.rows().setValue(row, kAnswerField, text);
}

void TFormRjyl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fillClientArea(this, m_placed);
}

void TFormRjyl::closeEvent(QCloseEvent* event)
{
    // Clearing the rows takes away the current row. Without the guard that change would post the
    // pending edits, which closing is meant to drop.
    ++m_moving;
    m_tips.rows().clear();
    --m_moving;
    QWidget::closeEvent(event);
}

// TFormMsg

TFormMsg::TFormMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormMsg"));
    setWindowTitle(QStringLiteral("公告信息"));
    tbSave = toolButton(QStringLiteral("保存[&S]"), "tbSave", this);
    tbClear = toolButton(QStringLiteral("清空[&C]"), "tbClear", this);
    tbExit = toolButton(QStringLiteral("退出[&E]"), "tbExit", this);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(tbSave);
    bar->addWidget(tbClear);
    bar->addWidget(tbExit);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBMemo1, 1);

    connect(tbSave, &QPushButton::clicked, this, &TFormMsg::tbSaveClick);
    connect(tbClear, &QPushButton::clicked, this, &TFormMsg::tbClearClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormMsg::tbExitClick);
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, &TFormMsg::memoEdited);

    m_announcement.open();
    // Filling the memo emits textChanged; the flag keeps memoEdited() from handing the stored text
    // back as an edit.
    m_showing = true;
    DBMemo1->setPlainText(m_announcement.text());
    m_showing = false;
    DBMemo1->setReadOnly(!m_announcement.editable());
}

// Passes every change on at once, so m_announcement holds the memo's text before the save button
// is pressed and tbSaveClick() has nothing to collect.
void TFormMsg::memoEdited()
{
    if (m_showing || DBMemo1->isReadOnly())
        return;
    m_announcement.setText(DBMemo1->toPlainText());
}

void TFormMsg::tbSaveClick()
{
    m_announcement.save();
}

void TFormMsg::tbClearClick()
{
    // Read-only stops typing but not clear() called from code, so it is checked here. The clearing
    // emits textChanged, and memoEdited() carries the empty text into the announcement.
    if (!DBMemo1->isReadOnly())
        DBMemo1->clear();
}

void TFormMsg::tbExitClick()
{
    // Goes through done(), where the unsaved edits are dropped.
    reject();
}

void TFormMsg::done(int result)
{
    // Comes before the dialog is closed, so whoever reads settings() after exec() returns no
    // longer sees pending edits. Edits already saved are not affected.
    m_announcement.settings().cancelUpdates();
    QDialog::done(result);
}

// TFormFxq

TFormFxq::TFormFxq(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormFxq"));
    setWindowTitle(QStringLiteral("迷你分析器"));
    tbOpen = toolButton(QStringLiteral("打开[&O]"), "tbOpen", this);
    tbSave = toolButton(QStringLiteral("保存[&S]"), "tbSave", this);
    tbJS = toolButton(QStringLiteral("执行[&R]"), "tbJS", this);
    tbDelete = toolButton(QStringLiteral("删除[&D]"), "tbDelete", this);
    tbExit = toolButton(QStringLiteral("退出[&E]"), "tbExit", this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    // The result tables line up only in a fixed-pitch font.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Memo1->setFont(fixed);
    Memo2->setFont(fixed);
    // Wrapped lines would break the alignment of wide result tables; the box scrolls sideways
    // instead.
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The boxes handle Enter themselves, so the keys must be caught before they reach them.
    Memo1->installEventFilter(this);
    Memo2->installEventFilter(this);

    auto* bar = new QHBoxLayout;
    for (QPushButton* button : {tbOpen, tbSave, tbJS, tbDelete, tbExit})
        bar->addWidget(button);
    bar->addStretch(1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Memo1);
    splitter->addWidget(Memo2);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(tbOpen, &QPushButton::clicked, this, &TFormFxq::tbOpenClick);
    connect(tbSave, &QPushButton::clicked, this, &TFormFxq::tbSaveClick);
    connect(tbJS, &QPushButton::clicked, this, &TFormFxq::tbJSClick);
    connect(tbDelete, &QPushButton::clicked, this, &TFormFxq::tbDeleteClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormFxq::tbExitClick);
    // Typing can start at once, and until the focus moves the delete button acts on the statement
    // box.
    Memo1->setFocus();
}

void TFormFxq::tbOpenClick()
{
    const std::optional<QString> chosen =
        prompter().openFileName(QStringLiteral("打开"), ProgramFolder::path(), kTextFilter);
    // A cancelled dialog and an empty name both leave the text and the kept file name alone.
    if (!chosen || chosen->isEmpty())
        return;
    const QString path = withTextExtension(*chosen);
    const std::optional<QString> text = readConsoleFile(path);
    if (!text) {
        prompter().message(kCaption, QStringLiteral("命令有误！"));
        return;
    }
    Memo1->setPlainText(*text);
    // Kept only after the file was read, so a failed open leaves the former name and text in
    // place. From here on saving writes to this file without asking.
    m_fileName = path;
}

void TFormFxq::tbSaveClick()
{
    // The name is asked for only while none is kept; later saves overwrite the same file.
    if (m_fileName.isEmpty()) {
        const std::optional<QString> chosen =
            prompter().saveFileName(QStringLiteral("保存为"), ProgramFolder::path(), kTextFilter);
        if (!chosen || chosen->isEmpty())
            return;
        m_fileName = withTextExtension(*chosen);
    }
    if (!writeConsoleFile(m_fileName, Memo1->toPlainText()))
        prompter().message(kCaption, QStringLiteral("命令有误！"));
}

void TFormFxq::tbJSClick()
{
    // The console is also told whether the output box is still empty. This is evaluated before the
    // new lines are appended.
    const ConsoleOutcome outcome = m_console.run(Memo1->toPlainText(), Memo2->document()->isEmpty());
    for (const QString& line : outcome.lines)
        Memo2->appendPlainText(line);
    // Shown after the lines are in the box, so the output is already there when the message
    // appears.
    if (!outcome.message.isEmpty())
        prompter().message(kCaption, outcome.message);
}

// The buttons take no focus, so focusWidget() still names the box last worked in. When it is not
// the statement box, the output box is cleared.
void TFormFxq::tbDeleteClick()
{
    (focusWidget() == Memo1 ? Memo1 : Memo2)->clear();
}

void TFormFxq::tbExitClick()
{
    closeChildWindow(this);
}

// Returning true swallows the key: Enter runs the statements instead of adding a line break to the
// box, and Escape does not travel on to a window being closed.
bool TFormFxq::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Memo1 || watched == Memo2) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            tbJSClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            tbExitClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Covers the same two keys when the focus is not in one of the boxes, where the event filter does
// not see them.
void TFormFxq::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event))
        tbJSClick();
    else if (event->key() == Qt::Key_Escape)
        tbExitClick();
    else
        QWidget::keyPressEvent(event);
}

void TFormFxq::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fillClientArea(this, m_placed);
}

} // namespace foundation
