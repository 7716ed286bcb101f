#pragma once
// The login window of a PostgreSQL account set, `TFormUserManager`; its rules are ServerLogins.

#include "administration/server_logins.h"

#include <QDialog>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace administration {

class TFormUserManager : public QDialog
{
    Q_OBJECT
public:
    /// `db` is the account set's database connected with the administrative login.
    TFormUserManager(foundation::Database& db, foundation::Prompter& prompter, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // Page "新建用户": name, password, confirmation.
    QLineEdit* Edit11 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QLineEdit* Edit13 = nullptr;
    QPushButton* BitBtn11 = nullptr;
    QPushButton* BitBtn12 = nullptr;
    // Page "修改密码": name, old password, confirmation, new password.
    QLineEdit* Edit21 = nullptr;
    QLineEdit* Edit22 = nullptr;
    QLineEdit* Edit23 = nullptr;
    QLineEdit* Edit24 = nullptr;
    QPushButton* BitBtn21 = nullptr;
    QPushButton* BitBtn22 = nullptr;

public slots:
    void BitBtn11Click();
    void BitBtn21Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ServerLogins m_logins;
};

} // namespace administration
