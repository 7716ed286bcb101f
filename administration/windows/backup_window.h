#pragma once
// The backup window "数据备份": the file name, the backup folder and the backup command. The work is
// `AccountSetBackup`'s; this binds it and keeps the window's choices in section `Backup` of the
// settings file.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace administration {

class TFormZT_Backup : public QDialog
{
    Q_OBJECT
public:
    /// On the account set logged in to; reads the settings and proposes the file name.
    explicit TFormZT_Backup(QWidget* parent = nullptr);

    /// "备份[&B]": backs up into the folder of the folder box under the typed name.
    void BitBtn1Click();
    /// The folder button: a folder choice for the folder box.
    void chooseFolder();

    QLineEdit* fileName() const { return m_fileName; }
    QLineEdit* folder() const { return m_folder; }
    QRadioButton* localOption() const { return m_local; }
    QRadioButton* remoteOption() const { return m_remote; }

    /// Closing writes the window's choices to the settings file.
    void done(int result) override;

private:
    QLineEdit* m_fileName;
    QRadioButton* m_local;
    QRadioButton* m_remote;
    QLineEdit* m_server;
    QLineEdit* m_share;
    QCheckBox* m_copy;
    QLineEdit* m_folder;
};

} // namespace administration
