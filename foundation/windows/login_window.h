/*
 * Holds the widgets of a log-in dialog together with the `Login` object it owns, which callers
 * reach through `login()`. The widget pointers are public and start as null, so they are usable
 * only once something has assigned them.
 */
#pragma once
// The log-in window of the programs; its rules are `Login`.

#include "foundation/session/login.h"
#include "foundation/windows/account_set_box.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace foundation {

class TFormLogin : public QDialog
{
    Q_OBJECT
public:
    /// `captionSuffix` is empty in the back office; the counter program passes its own.
    explicit TFormLogin(DataModule& dm, Prompter& prompter, const QString& captionSuffix = {},
                        QWidget* parent = nullptr);

    // The reference points into this window, so it must not be used after the window is destroyed.
    Login& login() { return m_login; }
    QComboBox* ComboBox_ZT = nullptr;
    QComboBox* DBLookupComboboxEh_LoginName = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QCheckBox* CheckBox_Password = nullptr;
    QPushButton* btLogin = nullptr;
    QPushButton* btAccount = nullptr;
    QPushButton* btExit = nullptr;
    QPushButton* btHelp = nullptr;
    QPushButton* spClearList = nullptr;
    QLabel* lbMsg = nullptr;
    QWidget* Panel_Bottom = nullptr;

public slots:
    void FormCreate();
    void btLoginClick();
    void DBLookupComboboxEh_LoginNameKeyValueChanged();
    void btAccountClick();
    void spClearListClick();
    void btHelpClick();
    void btExitClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillRemembered();

    // Held by reference, so the data module must outlive the window.
    DataModule& m_dm;
    Login m_login;
    AccountSetBox m_accountSets;
};

} // namespace foundation
