#pragma once
// The upgrade window "升级数据库(帐套升级)": shows (on request) and runs the upgrade script on an
// account set. The work is `DatabaseUpgrade`'s; this binds it.

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace foundation {
class Database;
}

namespace administration {

class TFormZT_UpdateDB : public QDialog
{
    Q_OBJECT
public:
    /// The full window, as the account-set window opens it: the script can be loaded and edited
    /// whoever is logged in. `list` is the account-set list, whose catalogue the upgrade refreshes
    /// and which the "[ZT]" lines reach; null passes them over.
    TFormZT_UpdateDB(foundation::Database& accountSet, foundation::Database* list, QWidget* parent = nullptr);

    /// The window of the main menu, on the account set logged in to and without the list. For an
    /// operator other than "admin" the script can be neither opened nor edited. Null while no
    /// account set is open.
    static TFormZT_UpdateDB* CreateLimited(QWidget* owner);

    /// "开始升级[&S]": runs the upgrade with the script as it stands.
    void tbStartClick();
    /// "打开脚本[&O]": a chosen text file replaces the script.
    void tbOpenClick();
    /// "显示脚本": shows or hides the script, growing or shrinking the window by its height.
    void CheckBox1Click();

    QPlainTextEdit* script() const { return m_script; }
    QPushButton* openButton() const { return m_open; }
    QCheckBox* showScript() const { return m_show; }

private:
    foundation::Database& m_set;
    foundation::Database* m_list;
    QPlainTextEdit* m_script;
    QPushButton* m_open;
    QCheckBox* m_show;
};

} // namespace administration
