#pragma once
// The account-set window `TFormZT_Setup`, captioned "帐套管理(配置)": the list of account sets with
// each one's database, and the commands that create, compact or truncate it and keep its server
// logins. Its rules are AccountSetListModel; the log-in and the account-set switch open it.

#include "administration/account_set_list_model.h"

#include <QDialog>

class QAbstractTableModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace foundation {
class DataGrid;
}

namespace administration {

class TFormZT_Setup : public QDialog
{
    Q_OBJECT
public:
    TFormZT_Setup(foundation::DataModule& dm, foundation::Prompter& prompter, QWidget* parent = nullptr);
    ~TFormZT_Setup() override;

    AccountSetListModel& model() { return m_model; }

    foundation::DataGrid* DBGridEh1 = nullptr;
    // The navigator: first, prior, next, last, insert, delete.
    QToolButton* btFirst = nullptr;
    QToolButton* btPrior = nullptr;
    QToolButton* btNext = nullptr;
    QToolButton* btLast = nullptr;
    QToolButton* btInsert = nullptr;
    QToolButton* btDelete = nullptr;
    QPushButton* btExit = nullptr;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Access = nullptr;
    QWidget* TabSheet_SQLServer = nullptr;
    QWidget* TabSheet_Help = nullptr;
    QLineEdit* DBEdit_DBName1 = nullptr;
    QPushButton* btBrowse = nullptr;
    QLabel* Label_DataFolder = nullptr;
    QLineEdit* DBEdit_ServerName = nullptr;
    QLineEdit* DBEdit_UserID = nullptr;
    /// Never shows the stored password: a text typed here replaces it.
    QLineEdit* Edit_UserPass = nullptr;
    QLineEdit* DBEdit_DBName2 = nullptr;
    QPlainTextEdit* Memo_Computer = nullptr;
    QPushButton* btUserManager = nullptr;

    QPushButton* btCreate = nullptr;
    QPushButton* btCreateDemo = nullptr;
    QPushButton* btPublic = nullptr;
    QPushButton* btUpdate = nullptr;
    QPushButton* btAdminPassword = nullptr;

public slots:
    /// Shows the current row's database page, its boxes and the maintenance button's caption.
    void ShowDatabase();
    void btInsertClick();
    void btDeleteClick();
    /// The create command of "创建正式数据库" and "创建演示数据库".
    void btCreateClick(InitialData kind);
    void btPublicClick();
    void btUpdateClick();
    void btUserManagerClick();
    void btBrowseClick();
    void btAdminPasswordClick();
    /// Writes what the boxes of the database pages hold into the current row.
    void postEdits();
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveTo(int row);
    void refreshGrid();

    foundation::DataModule& m_dm;
    foundation::Prompter& m_prompter;
    AccountSetListModel m_model;
    QAbstractTableModel* m_grid = nullptr;
    bool m_showing = false;
};

} // namespace administration
