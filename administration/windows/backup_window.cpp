/*
 * Runs the backup dialog for the account set logged in to. The constructor fills the boxes from
 * the session and the stored `BackupSettings`, the backup button passes the typed name and folder
 * to an `AccountSetBackup` that lives for that one click, and `done` stores the folder when the
 * dialog ends. The dialog itself does no file or database work.
 */
#include "administration/windows/backup_window.h"

#include "administration/account_set_backup.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace administration {

TFormZT_Backup::TFormZT_Backup(QWidget* parent)
    : QDialog(parent), m_fileName(new QLineEdit(this)),
      m_local(
          new QRadioButton(QStringLiteral("本地备份。当数据库在本地时使用，适用于SQLServer、Access数据库。"), this)),
      m_remote(new QRadioButton(QStringLiteral("异地备份。当数据库不在本地时使用，仅适用于SQLServer数据库。"), this)),
      m_server(new QLineEdit(this)), m_share(new QLineEdit(this)),
      m_copy(new QCheckBox(QStringLiteral("同时将备份文件复制到本机 ") + defaultBackupFolder(), this)),
      m_folder(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("数据备份"));
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_folder->setObjectName(QStringLiteral("folder"));
    m_fileName->setMaxLength(255);
    const foundation::OperatorContext& context = foundation::dm().context();
    // The name is proposed from the account set and the working date and can be overtyped. The
    // limit of 255 set above also cuts a longer proposal.
    m_fileName->setText(AccountSetBackup::defaultFileName(context.accountSetName, context.workingDateOrToday()));

    // This computer writes every backup, whatever server holds the set, so a backup is always
    // local: the remote option, its server and share and the copy option stay off.
    const BackupSettings settings = BackupSettings::read();
    // Both options have the dialog as parent, so Qt makes them exclusive. Local is checked
    // whatever `settings.local` holds.
    m_local->setChecked(true);
    m_remote->setEnabled(false);
    m_server->setText(settings.serverName);
    m_share->setText(settings.backupName);
    m_copy->setChecked(settings.copyToThisComputer);
    // The casts give the list one element type, since the boxes are of different classes. Disabled
    // boxes still show the stored values.
    for (QWidget* remoteOnly :
         {static_cast<QWidget*>(m_server), static_cast<QWidget*>(m_share), static_cast<QWidget*>(m_copy)})
        remoteOnly->setEnabled(false);
    m_folder->setText(settings.backupPath);

    auto* chooser = new QPushButton(QStringLiteral("..."), this);
    auto* backup = new QPushButton(QStringLiteral("备份[&B]"), this);
    auto* quit = new QPushButton(QStringLiteral("退出[&E]"), this);
    chooser->setObjectName(QStringLiteral("chooseFolder"));
    backup->setObjectName(QStringLiteral("backup"));
    connect(chooser, &QPushButton::clicked, this, &TFormZT_Backup::chooseFolder);
    connect(backup, &QPushButton::clicked, this, &TFormZT_Backup::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("备件文件名称："), m_fileName);
    form->addRow(m_local);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(chooser);
    form->addRow(QStringLiteral("备份文件存放位置："), folderRow);
    form->addRow(m_remote);
    form->addRow(QStringLiteral("SQLServer服务器名称："), m_server);
    form->addRow(QStringLiteral("Backup 目录共享名称："), m_share);
    form->addRow(m_copy);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(backup);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFormZT_Backup::BitBtn1Click()
{
    foundation::DataModule& module = foundation::dm();
    // Without an open account set the click does nothing and the dialog stays.
    if (!module.mainConnection())
        return;
    AccountSetBackup(*module.mainConnection(), foundation::prompter())
        .backup(m_fileName->text(), m_folder->text(), module.context().computerName, module.context().operatorCode);
}

void TFormZT_Backup::chooseFolder()
{
    // A box that is empty or holds only blanks starts the choice in the default folder. "  D:/bak
    // " starts it in "D:/bak".
    const QString start = m_folder->text().trimmed().isEmpty() ? defaultBackupFolder() : m_folder->text().trimmed();
    // No choice leaves the folder box as it was.
    if (const std::optional<QString> chosen =
            foundation::prompter().folderName(QStringLiteral("选择备份文件存放位置"), start))
        m_folder->setText(*chosen);
}

void TFormZT_Backup::done(int result)
{
    // Reading the settings again before changing two of them carries the server, share and copy
    // values through the write as they were stored.
    BackupSettings settings = BackupSettings::read();
    settings.local = m_local->isChecked();
    settings.backupPath = m_folder->text().trimmed();
    settings.write();
    // The quit button reaches this through `reject`, so the folder is kept however the dialog
    // ends.
    QDialog::done(result);
}

} // namespace administration
