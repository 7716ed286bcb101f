/*
 * Shows the list of account sets in a grid and lets the user edit, create, upgrade and configure
 * them. Grid edits go through AccountSetGrid straight into m_model, while the text boxes below
 * hold the current row's connection details and reach the model through postEdits. In the other
 * direction the model calls ShowDatabase through a callback, which refills the boxes and picks the
 * page that fits the row's database kind. Commands that read the connection details call postEdits
 * first, so they work with what is on screen. Every way of closing passes through done, which
 * posts the last edits before the list is closed.
 */
#include "administration/windows/account_set_setup_window.h"

#include "administration/admin_password.h"
#include "administration/windows/database_upgrade_window.h"
#include "administration/windows/server_logins_window.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace administration {
namespace {

/// The grid's columns over `GG_ZT`: the engine and the head-office flag as pairs of tick columns.
enum Column { XH, MC, RQ, IsAccess, IsServer, TimeOut, Default, HeadOffice, Detail, ColumnCount };

// Indexed by Column in headerData, so the order here must follow the enum. A title left out at the
// end would become a null pointer without any compile error.
const char* const kTitles[ColumnCount] = {
    "序号",     "帐套名称", "建帐日期", "数据库类型|Access", "数据库类型|SQLServer", "链接超时(秒)",
    "黙认帐套", "总店帐套", "说明"};

/// Shows the rows of the model and routes every edit through its rules.
class AccountSetGrid : public QAbstractTableModel
{
public:
    // Keeps a reference and no rows of its own; each cell is read from the list model when the
    // view asks for it.
    AccountSetGrid(AccountSetListModel& model, QObject* parent) : QAbstractTableModel(parent), m_model(model) {}

    // The rows have already changed in m_model when this runs, so the pair brackets nothing and
    // just makes the views read everything again. A reset also drops the view's current row, which
    // is why refreshGrid calls ShowDatabase afterwards.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    // The table is flat: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_model.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return QString::fromUtf8(kTitles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // The number column is read-only. Tick columns are checkable but not editable, so no text
    // editor opens over them; setData expects the same split between check and edit roles.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        switch (index.column()) {
        case XH:
            return f;
        case IsAccess:
        case IsServer:
        case Default:
        case HeadOffice:
            return f | Qt::ItemIsUserCheckable;
        default:
            return f | Qt::ItemIsEditable;
        }
    }

    // Tick columns are answered first for every role, the text columns after that for display and
    // edit only. Columns in pairs read one stored field: DBType 0 ticks Access, 1 ticks SQLServer,
    // and another number ticks neither. An empty value converts to 0 and therefore shows as
    // Access.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row();
        auto ticked = [&](bool on) {
            return role == Qt::CheckStateRole ? QVariant(on ? Qt::Checked : Qt::Unchecked) : QVariant();
        };
        switch (index.column()) {
        case IsAccess:
            return ticked(m_model.value(row, QStringLiteral("DBType")).toInt() == 0);
        case IsServer:
            return ticked(m_model.value(row, QStringLiteral("DBType")).toInt() == 1);
        case Default:
            return ticked(m_model.value(row, QStringLiteral("Default")).toInt() == 1);
        case HeadOffice:
            // Reversed compared with Default: here 0 is the ticked state, and setData writes it
            // the same way round.
            return ticked(m_model.value(row, QStringLiteral("ZTType")).toInt() == 0);
        default:
            break;
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        switch (index.column()) {
        case XH:
            return m_model.value(row, QStringLiteral("XH"));
        case MC:
            return m_model.value(row, QStringLiteral("MC"));
        case RQ:
            // The same pattern is used to parse the edit in setData; change both together, or an
            // unchanged date would be rejected when the editor closes.
            return foundation::toDateTime(m_model.value(row, QStringLiteral("RQ")))
                .date()
                .toString(QStringLiteral("yyyy/MM/dd"));
        case TimeOut:
            return m_model.value(row, QStringLiteral("TimeOut"));
        case Detail:
            return m_model.value(row, QStringLiteral("Detail"));
        default:
            return {};
        }
    }

    // Returns false, and announces no change, when the text does not parse, the column does not
    // take the role, or the model refuses the value.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const int row = index.row();
        // Only a full Qt::Checked counts as on. The result is meaningful for the check role alone;
        // the text branch does not use it.
        const bool on = value.toInt() == Qt::Checked;
        bool done = false;
        if (role == Qt::CheckStateRole) {
            switch (index.column()) {
            case IsAccess:
                // Unticking one engine selects the other, since both columns share DBType.
                // Clearing the Access tick gives on = false, writes 1, and the SQLServer column
                // then shows ticked.
                done = m_model.setValue(row, QStringLiteral("DBType"), on ? 0 : 1);
                break;
            case IsServer:
                done = m_model.setValue(row, QStringLiteral("DBType"), on ? 1 : 0);
                break;
            case Default:
                done = m_model.setValue(row, QStringLiteral("Default"), on ? 1 : 0);
                break;
            case HeadOffice:
                done = m_model.setValue(row, QStringLiteral("ZTType"), on ? 0 : 1);
                break;
            default:
                return false;
            }
        } else if (role == Qt::EditRole) {
            switch (index.column()) {
            case MC:
                // Trimmed before cutting, so leading blanks do not use up the 30 characters.
                done = m_model.setValue(row, QStringLiteral("MC"), value.toString().trimmed().left(30));
                break;
            case RQ: {
                const QDate date = QDate::fromString(value.toString().trimmed(), QStringLiteral("yyyy/MM/dd"));
                // An impossible date such as 2024/13/01 stops at isValid, so the model is not
                // called and the old date stays.
                done = date.isValid() &&
                       m_model.setValue(row, QStringLiteral("RQ"), foundation::dateTimeText(date.startOfDay()));
                break;
            }
            case TimeOut: {
                bool number = false;
                const int seconds = value.toString().trimmed().toInt(&number);
                // The flag separates a typed 0 from text that is no number: "0" is passed on,
                // while "30s" or an empty cell is rejected.
                done = number && m_model.setValue(row, QStringLiteral("TimeOut"), seconds);
                break;
            }
            case Detail:
                done = m_model.setValue(row, QStringLiteral("Detail"), value.toString().left(100));
                break;
            default:
                return false;
            }
        }
        // A new default takes it from the other rows too.
        if (done)
            emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, ColumnCount - 1));
        return done;
    }

private:
    AccountSetListModel& m_model;
};

QToolButton* navigatorButton(QWidget* parent, const char* text, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(text));
    button->setToolTip(QString::fromUtf8(tip));
    return button;
}

QLineEdit* boundBox(QWidget* parent, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(maxLength);
    return box;
}

} // namespace

TFormZT_Setup::TFormZT_Setup(foundation::DataModule& dm, foundation::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter), m_model(dm, prompter)
{
    setWindowTitle(QStringLiteral("帐套管理(配置)"));
    auto* header = new QLabel(QStringLiteral("功能：用于新建.修改.删除帐套。"), this);

    auto* grid = new AccountSetGrid(m_model, this);
    // refreshGrid casts this member back to AccountSetGrid, which is known only inside this source
    // file, so nothing else may be stored in it.
    m_grid = grid;
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setModel(grid);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    // Whole rows, one at a time, to match the single current row of the model.
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);

    btFirst = navigatorButton(this, "|<", "第一条");
    btPrior = navigatorButton(this, "<", "上一条");
    btNext = navigatorButton(this, ">", "下一条");
    btLast = navigatorButton(this, ">|", "最后一条");
    btInsert = navigatorButton(this, "+", "增加");
    btDelete = navigatorButton(this, "-", "删除");
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    auto* navigator = new QHBoxLayout;
    for (QToolButton* b : {btFirst, btPrior, btNext, btLast, btInsert, btDelete})
        navigator->addWidget(b);
    navigator->addStretch(1);
    navigator->addWidget(btExit);

    PageControl1 = new QTabWidget(this);
    TabSheet_Access = new QWidget(PageControl1);
    DBEdit_DBName1 = boundBox(TabSheet_Access, 200);
    btBrowse = new QPushButton(QStringLiteral("浏览..."), TabSheet_Access);
    Label_DataFolder =
        new QLabel(QStringLiteral("系统默认的数据库存放位置是 ") +
                       QDir::toNativeSeparators(foundation::ProgramFolder::filePath(QStringLiteral("data"))),
                   TabSheet_Access);
    {
        auto* file = new QHBoxLayout;
        file->addWidget(new QLabel(QStringLiteral("数据库文件："), TabSheet_Access));
        file->addWidget(DBEdit_DBName1, 1);
        file->addWidget(btBrowse);
        auto* layout = new QVBoxLayout(TabSheet_Access);
        layout->addLayout(file);
        layout->addWidget(Label_DataFolder);
        layout->addStretch(1);
    }
    TabSheet_SQLServer = new QWidget(PageControl1);
    DBEdit_ServerName = boundBox(TabSheet_SQLServer, 50);
    DBEdit_UserID = boundBox(TabSheet_SQLServer, 50);
    Edit_UserPass = boundBox(TabSheet_SQLServer, 50);
    Edit_UserPass->setEchoMode(QLineEdit::Password);
    DBEdit_DBName2 = boundBox(TabSheet_SQLServer, 200);
    Memo_Computer = new QPlainTextEdit(TabSheet_SQLServer);
    Memo_Computer->setReadOnly(true);
    Memo_Computer->setMaximumHeight(Memo_Computer->fontMetrics().lineSpacing() * 4);
    Memo_Computer->setPlainText(AccountSetListModel::computerLines());
    btUserManager = new QPushButton(QStringLiteral("SQLServer数据库登录用户维护"), TabSheet_SQLServer);
    {
        auto* server = new QHBoxLayout;
        server->addWidget(DBEdit_ServerName, 1);
        server->addWidget(new QLabel(QStringLiteral("-> 请填服务器名称、IP或IP伺服器帐号"), TabSheet_SQLServer));
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("服务器："), server);
        form->addRow(QStringLiteral("用户名："), DBEdit_UserID);
        form->addRow(QStringLiteral("密  码："), Edit_UserPass);
        form->addRow(QStringLiteral("数据库："), DBEdit_DBName2);
        auto* layout = new QVBoxLayout(TabSheet_SQLServer);
        layout->addLayout(form);
        layout->addWidget(Memo_Computer);
        layout->addWidget(btUserManager, 0, Qt::AlignLeft);
    }
    TabSheet_Help = new QWidget(PageControl1);
    {
        auto* help = new QPlainTextEdit(TabSheet_Help);
        help->setReadOnly(true);
        help->setPlainText(
            QStringLiteral("1、点击表格下方的[+]按钮增加一个帐套，填写帐套名称，选择数据库类型。\n"
                           "2、只在一台电脑上使用时选择Access：数据库是本机上的一个文件。\n"
                           "3、多台电脑通过网络共用时选择SQLServer：填写服务器、用户名、密码和数据库名称。\n"
                           "4、点击[创建正式数据库]创建一个空白帐套，或点击[创建演示数据库]创建一个带演示数据的帐套。\n"
                           "5、关闭本窗口后，在登录窗口中选择帐套登录。"));
        auto* layout = new QVBoxLayout(TabSheet_Help);
        layout->addWidget(help);
    }
    // The order matters: ShowDatabase addresses the Access page as 0 and the SQLServer page as 1.
    // A page inserted before them would shift those numbers.
    PageControl1->addTab(TabSheet_Access, QStringLiteral("Access"));
    PageControl1->addTab(TabSheet_SQLServer, QStringLiteral("SQLServer"));
    PageControl1->addTab(TabSheet_Help, QStringLiteral("操作方法"));

    btCreate = new QPushButton(QStringLiteral("创建正式数据库"), this);
    btCreateDemo = new QPushButton(QStringLiteral("创建演示数据库"), this);
    btPublic = new QPushButton(QStringLiteral("压缩修复数据库"), this);
    btUpdate = new QPushButton(QStringLiteral("升级数据库"), this);
    btAdminPassword = new QPushButton(QStringLiteral("修改管理员密码"), this);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {btCreate, btCreateDemo, btPublic, btUpdate})
        commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(btAdminPassword);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(navigator);
    layout->addWidget(PageControl1);
    layout->addLayout(commands);

    // The four buttons do no range check of their own. Stepping before the first or past the last
    // row, or pressing "last" on an empty list (row -1), is ignored by moveTo.
    connect(btFirst, &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(btPrior, &QToolButton::clicked, this, [this] { moveTo(m_model.currentRow() - 1); });
    connect(btNext, &QToolButton::clicked, this, [this] { moveTo(m_model.currentRow() + 1); });
    connect(btLast, &QToolButton::clicked, this, [this] { moveTo(m_model.rowCount() - 1); });
    connect(btInsert, &QToolButton::clicked, this, &TFormZT_Setup::btInsertClick);
    connect(btDelete, &QToolButton::clicked, this, &TFormZT_Setup::btDeleteClick);
    // reject ends in the overridden done, as do Escape and the title bar's close button, so
    // leaving this way still posts the edits.
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btCreate, &QPushButton::clicked, this, [this] { btCreateClick(InitialData::Production); });
    connect(btCreateDemo, &QPushButton::clicked, this, [this] { btCreateClick(InitialData::Demonstration); });
    connect(btPublic, &QPushButton::clicked, this, &TFormZT_Setup::btPublicClick);
    connect(btUpdate, &QPushButton::clicked, this, &TFormZT_Setup::btUpdateClick);
    connect(btUserManager, &QPushButton::clicked, this, &TFormZT_Setup::btUserManagerClick);
    connect(btBrowse, &QPushButton::clicked, this, &TFormZT_Setup::btBrowseClick);
    connect(btAdminPassword, &QPushButton::clicked, this, &TFormZT_Setup::btAdminPasswordClick);
    // Fires when a box loses focus or Enter is pressed in it. setText does not emit it, so filling
    // the boxes in ShowDatabase does not post them back.
    for (QLineEdit* box : {DBEdit_DBName1, DBEdit_ServerName, DBEdit_UserID, Edit_UserPass, DBEdit_DBName2})
        connect(box, &QLineEdit::editingFinished, this, &TFormZT_Setup::postEdits);
    // Must follow setModel, which gives the view a new selection model; setting another model
    // later would lose this connection. The row comparison and m_showing keep a selection made by
    // ShowDatabase from being sent back to the model as a user's choice.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_showing && current.isValid() && current.row() != m_model.currentRow())
                    m_model.setCurrentRow(current.row());
            });

    // Registered before open, so a call made during opening already reaches the window. moveTo and
    // the selection handler change only the model's row and rely on this callback to refresh the
    // boxes.
    m_model.setShowDatabase([this] { ShowDatabase(); });
    m_model.open();
    refreshGrid();
    resize(880, 600);
}

TFormZT_Setup::~TFormZT_Setup()
{
    // The callback captures this. Clearing it first keeps the model from calling into a window
    // whose members are being destroyed.
    m_model.setShowDatabase({});
}

// The order counts: after the reset the view has the new rows to measure its columns by, and
// ShowDatabase comes last to select the model's current row again.
void TFormZT_Setup::refreshGrid()
{
    static_cast<AccountSetGrid*>(m_grid)->reset();
    DBGridEh1->resizeColumnsToContents();
    ShowDatabase();
}

void TFormZT_Setup::moveTo(int row)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    // Has to come before the row changes, because postEdits writes to the current row; afterwards
    // the old row's text would land in the new one. A clicked QToolButton does not take the focus,
    // so editingFinished cannot be relied on here.
    postEdits();
    m_model.setCurrentRow(row);
}

// Fills the pages from the model's current row and never writes to the model. With no row (-1) the
// boxes are emptied and disabled.
void TFormZT_Setup::ShowDatabase()
{
    // Holds until the method returns, so selecting the row below does not run the
    // currentRowChanged handler; m_showing guards the same handler a second time.
    const QSignalBlocker blockGrid(DBGridEh1->selectionModel());
    m_showing = true;
    const bool file = m_model.currentKind() == foundation::DbKind::SQLite;
    const int row = m_model.currentRow();
    PageControl1->setTabVisible(0, file);
    PageControl1->setTabVisible(1, !file);
    // The hidden page gets its plain name back, so a caption made for an earlier row does not stay
    // on it.
    PageControl1->setTabText(0, file ? m_model.pageCaption() : QStringLiteral("Access"));
    PageControl1->setTabText(1, file ? QStringLiteral("SQLServer") : m_model.pageCaption());
    PageControl1->setCurrentIndex(file ? 0 : 1);
    btPublic->setText(m_model.publicCaption());
    auto text = [&](const char* field) {
        return row < 0 ? QString() : m_model.value(row, QLatin1String(field)).toString();
    };
    DBEdit_DBName1->setText(text("DBName1"));
    DBEdit_ServerName->setText(text("ServerName"));
    DBEdit_UserID->setText(text("UserID"));
    DBEdit_DBName2->setText(text("DBName2"));
    // The stored password is never put into the box; the placeholder only tells that there is one.
    // Any text found here later was therefore typed by the user, which is what postEdits depends
    // on.
    Edit_UserPass->clear();
    Edit_UserPass->setPlaceholderText(m_model.hasServerPassword(row) ? QStringLiteral("(已保存)") : QString());
    for (QWidget* w : {static_cast<QWidget*>(DBEdit_DBName1), static_cast<QWidget*>(btBrowse),
                       static_cast<QWidget*>(DBEdit_ServerName), static_cast<QWidget*>(DBEdit_UserID),
                       static_cast<QWidget*>(Edit_UserPass), static_cast<QWidget*>(DBEdit_DBName2)})
        w->setEnabled(row >= 0);
    if (row >= 0 && DBGridEh1->currentRow() != row)
        DBGridEh1->setCurrentRow(row);
    m_showing = false;
}

// Writes the boxes to the current row. It can run several times for one edit, for example on
// losing focus and again from the command clicked; a box that matches the model is skipped, so the
// repeat writes nothing.
void TFormZT_Setup::postEdits()
{
    const int row = m_model.currentRow();
    if (row < 0)
        return;
    // The password is missing on purpose: its box does not show the stored value, so a comparison
    // would say nothing.
    const std::pair<QLineEdit*, const char*> boxes[] = {{DBEdit_DBName1, "DBName1"},
                                                        {DBEdit_ServerName, "ServerName"},
                                                        {DBEdit_UserID, "UserID"},
                                                        {DBEdit_DBName2, "DBName2"}};
    for (const auto& [box, field] : boxes)
        if (box->text() != m_model.value(row, QLatin1String(field)).toString())
            m_model.setValue(row, QLatin1String(field), box->text());
    // The typed password leaves the box before the question, so no second signal asks again.
    const QString password = Edit_UserPass->text();
    // An empty box means "unchanged", not "no password"; otherwise just passing through the page
    // would wipe the stored one.
    if (!password.isEmpty()) {
        Edit_UserPass->clear();
        m_model.setServerPassword(row, password);
        // Asked from the model again instead of assumed, so the hint is right whether or not the
        // password was accepted.
        Edit_UserPass->setPlaceholderText(m_model.hasServerPassword(row) ? QStringLiteral("(已保存)") : QString());
    }
}

void TFormZT_Setup::btInsertClick()
{
    // Posted while the edited row is still current, before the insertion can move the model to
    // another one.
    postEdits();
    m_model.insertRow();
    refreshGrid();
}

void TFormZT_Setup::btDeleteClick()
{
    m_model.deleteRow(m_model.currentRow());
    // Runs whatever became of the deletion; the grid and the boxes are simply read again from the
    // model.
    refreshGrid();
}

// Serves both create buttons, which differ only in the kind they pass. Posting first lets the
// model see a name or server that was typed but not yet stored.
void TFormZT_Setup::btCreateClick(InitialData kind)
{
    postEdits();
    m_model.createDatabase(kind);
}

void TFormZT_Setup::btPublicClick()
{
    postEdits();
    m_model.runPublicCommand();
}

void TFormZT_Setup::btUpdateClick()
{
    postEdits();
    // The current row's kind decides which connection is opened; everything that is not SQLite
    // goes to the server.
    const bool connected = m_model.currentKind() == foundation::DbKind::SQLite ? m_model.ConnectAccessDB(true)
                                                                               : m_model.ConnectSQLServerDB(2);
    // The connection is dereferenced below, so a reported success alone is not enough.
    if (!connected || !m_dm.mainConnection())
        return;
    // The full window, whoever is logged in, and with the list, whose catalogue it brings along.
    TFormZT_UpdateDB upgrade(*m_dm.mainConnection(), m_dm.ztConnection(), this);
    upgrade.exec();
}

// Makes no choice by kind, since its button sits on the SQLServer page, which ShowDatabase hides
// for a file database.
void TFormZT_Setup::btUserManagerClick()
{
    postEdits();
    if (!m_model.ConnectSQLServerDB(1))
        return;
    TFormUserManager logins(*m_dm.mainConnection(), m_prompter, this);
    logins.exec();
}

void TFormZT_Setup::btBrowseClick()
{
    const int row = m_model.currentRow();
    if (row < 0)
        return;
    const QString folder = foundation::ProgramFolder::filePath(QStringLiteral("data"));
    const std::optional<QString> chosen =
        m_prompter.openFileName(QStringLiteral("浏览"), folder, QStringLiteral("数据库文件 (*.db)"));
    // A cancelled dialog and an empty name both leave the row as it was.
    if (!chosen || chosen->isEmpty())
        return;
    // A file of the data folder is kept by its name, so the folder can move with the program.
    const QFileInfo file(*chosen);
    // With the data folder D:/app/data, D:/app/data/shop.db is stored as shop.db, while
    // D:/app/data/old/shop.db and files elsewhere keep their full path. The folders are compared
    // as text, so links are not resolved.
    const QString name = QDir(folder).absolutePath() == file.absolutePath() ? file.fileName() : file.absoluteFilePath();
    // Model and box get the same text, so the next postEdits finds no difference to write.
    m_model.setValue(row, QStringLiteral("DBName1"), name);
    DBEdit_DBName1->setText(name);
}

void TFormZT_Setup::btAdminPasswordClick()
{
    // Does not depend on the current row, so there is nothing to post first.
    changeAdminPassword(m_prompter);
}

// QDialog calls this for accept and reject alike. The edits need the list still open, so posting
// precedes close; the base call comes last because it hides the window and lets exec return.
void TFormZT_Setup::done(int result)
{
    postEdits();
    m_model.close();
    QDialog::done(result);
}

void TFormZT_Setup::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+/ is consumed here and does not reach the dialog. The edits are posted first so that
    // the model works with the server name on screen.
    if (event->key() == Qt::Key_Slash && (event->modifiers() & Qt::ControlModifier)) {
        postEdits();
        m_model.showServerAddress();
        return;
    }
    int key = event->key();
    // When the helper has handled the key, the event must stop here: QDialog answers Enter by
    // clicking its default button, which could start a command while the user is only moving
    // between boxes. Escape and other unhandled keys go on to the base class.
    if (foundation::EnterToNextControl(this, QApplication::focusWidget(), key, 0))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace administration
