/*
 * Shows the upgrade script on request and runs it against one account set. The text box is the
 * single source of the script: it starts with the built-in one, may be replaced from a file or
 * edited, and is read afresh at each start. `CreateLimited` builds the same window and then takes
 * loading and editing away from operators who are not administrators. The script box starts
 * hidden, and the check box adds or removes its height.
 */
#include "administration/windows/database_upgrade_window.h"

#include "administration/database_upgrade.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace administration {

namespace {

// The script's height, by which the window grows when it is shown.
constexpr int kScriptHeight = 235;

} // namespace

// The window keeps a reference to `accountSet` and the bare `list` pointer, so both must outlive
// it.
TFormZT_UpdateDB::TFormZT_UpdateDB(foundation::Database& accountSet, foundation::Database* list, QWidget* parent)
    : QDialog(parent), m_set(accountSet), m_list(list), m_script(new QPlainTextEdit(this)),
      m_open(new QPushButton(QStringLiteral("打开脚本[&O]"), this)),
      m_show(new QCheckBox(QStringLiteral("显示脚本"), this))
{
    setWindowTitle(QStringLiteral("升级数据库(帐套升级)"));
    auto* start = new QPushButton(QStringLiteral("开始升级[&S]"), this);
    auto* quit = new QPushButton(QStringLiteral("退出[&E]"), this);
    start->setObjectName(QStringLiteral("start"));
    m_open->setObjectName(QStringLiteral("open"));
    quit->setObjectName(QStringLiteral("quit"));
    m_script->setObjectName(QStringLiteral("script"));
    m_show->setObjectName(QStringLiteral("showScript"));
    m_script->setPlainText(DatabaseUpgrade::builtInScript());
    m_script->setLineWrapMode(QPlainTextEdit::NoWrap);
    // `CheckBox1Click` grows and shrinks the window by exactly this height, so the box must not
    // stretch with the layout.
    m_script->setFixedHeight(kScriptHeight);
    m_script->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start);
    buttons->addWidget(m_open);
    buttons->addWidget(m_show);
    buttons->addStretch(1);
    buttons->addWidget(quit);
    // The script is the only thing the window gains or loses, so its height is all the window changes.
    buttons->setContentsMargins(0, 0, 0, 6);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(m_script);

    connect(start, &QPushButton::clicked, this, &TFormZT_UpdateDB::tbStartClick);
    connect(m_open, &QPushButton::clicked, this, &TFormZT_UpdateDB::tbOpenClick);
    connect(m_show, &QCheckBox::toggled, this, &TFormZT_UpdateDB::CheckBox1Click);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

TFormZT_UpdateDB* TFormZT_UpdateDB::CreateLimited(QWidget* owner)
{
    foundation::DataModule& module = foundation::dm();
    if (!module.mainConnection())
        return nullptr;
    auto* window = new TFormZT_UpdateDB(*module.mainConnection(), nullptr, owner);
    // Hiding the button stops a script being loaded and read-only stops typing; both are needed to
    // keep the script as built in.
    if (!module.context().isAdministrator()) {
        window->m_open->hide();
        window->m_script->setReadOnly(true);
    }
    return window;
}

void TFormZT_UpdateDB::tbStartClick()
{
    DatabaseUpgrade(m_set, m_list, foundation::prompter()).run(m_script->toPlainText());
}

void TFormZT_UpdateDB::tbOpenClick()
{
    const std::optional<QString> chosen = foundation::prompter().openFileName(
        QStringLiteral("选择升级脚本文件"), foundation::ProgramFolder::path(), QStringLiteral("文本文件 (*.txt)"));
    if (!chosen)
        return;
    QFile file(*chosen);
    // `Text` turns Windows line ends into plain newlines. When the file can't be opened, the
    // message gives the reason and the script stays.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        foundation::prompter().message(QStringLiteral("提示："), *chosen + QStringLiteral(": ") + file.errorString(),
                                       foundation::MessageIcon::Warning);
        return;
    }
    m_script->setPlainText(QString::fromUtf8(file.readAll()));
}

void TFormZT_UpdateDB::CheckBox1Click()
{
    const bool shown = m_show->isChecked();
    // The box is already in the wanted state; going on would change the window's height a second
    // time.
    if (shown == m_script->isVisible())
        return;
    const int grow = shown ? kScriptHeight : -kScriptHeight;
    // Taken before the script is shown or hidden, because the layout may resize the window.
    const QRect before = geometry();
    m_script->setVisible(shown);
    layout()->activate();
    // Half of the change goes above, so the window keeps its middle. At y 300 and height 60,
    // showing gives 235 / 2 = 117, so y 183 and height 295; hiding adds the 117 back and restores
    // 300 and 60.
    setGeometry(before.x(), before.y() - grow / 2, before.width(), before.height() + grow);
}

} // namespace administration
