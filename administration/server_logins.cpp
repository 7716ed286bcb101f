#include "administration/server_logins.h"

#include "administration/account_set_creation.h"
#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/schema_statements.h"
#include "foundation/security/md5.h"

#include <QSqlQuery>

namespace administration {

using foundation::Database;
using foundation::DbError;
using foundation::Dialect;
using foundation::MessageIcon;

namespace {

const QString kCaption = QStringLiteral("提示：");
// The longest role name the server keeps whole.
constexpr int kMaxNameLength = 63;

} // namespace

ServerLogins::ServerLogins(Database& db, foundation::Prompter& prompter) : m_db(db), m_prompter(prompter) {}

QString ServerLogins::serverPassword(const QString& login, const QString& typed)
{
    return AccountSetSetup::isDigestLogin(login) ? foundation::Md5Hex(typed) : typed;
}

bool ServerLogins::refuse(const QString& text)
{
    m_prompter.message(kCaption, text, MessageIcon::Warning);
    return false;
}

bool ServerLogins::checkName(const QString& name)
{
    // The name stands in the statements as a delimited identifier, which keeps its letter case for
    // the programs that connect with it; only plain names are taken.
    if (!foundation::isPlainIdentifier(name) || name.size() > kMaxNameLength)
        return refuse(QStringLiteral("[用户名]不合法：只能由字母、数字和下划线组成，不能以数字开头，最多%1个字符！")
                          .arg(kMaxNameLength));
    return true;
}

bool ServerLogins::createLogin(const QString& name, const QString& password, const QString& confirmation)
{
    if (name.isEmpty())
        return refuse(QStringLiteral("[用户名]还没有填写呢！"));
    if (password.isEmpty())
        return refuse(QStringLiteral("[密码]还没有填写呢！"));
    if (confirmation.isEmpty())
        return refuse(QStringLiteral("[验证密码]还没有填写呢！"));
    if (password != confirmation)
        return refuse(QStringLiteral("密码]与[验证密码]不一致，请重新填写！"));
    if (!checkName(name))
        return false;
    try {
        foundation::BusyCursor busy(m_prompter);
        // The set's owner role owns the database; a database still owned by a login (made before
        // sets had an owner role) would hand that login's rights to every new one.
        QSqlQuery owner = m_db.exec(QStringLiteral("select r.rolname, r.rolcanlogin from pg_database d join "
                                                   "pg_roles r on r.oid=d.datdba where d.datname=current_database()"));
        if (!owner.next())
            throw DbError(QStringLiteral("找不到当前数据库的所有者"));
        if (owner.value(1).toBool())
            throw DbError(QStringLiteral("数据库的所有者[%1]是登录用户，没有独立的所有者角色，请重新创建数据库！")
                              .arg(owner.value(0).toString()));
        const QString ownerRole = owner.value(0).toString();
        // Both steps or neither: a login whose membership fails is not left behind.
        foundation::Transaction tx(m_db);
        m_db.exec(QStringLiteral("create role ") + Dialect::delimited(name) + QStringLiteral(" login password ") +
                  m_db.dialect().textLiteral(serverPassword(name, password)));
        m_db.exec(QStringLiteral("grant ") + Dialect::delimited(ownerRole) + QStringLiteral(" to ") +
                  Dialect::delimited(name));
        tx.commit();
    } catch (const DbError& e) {
        m_prompter.setBusy(false);
        return refuse(QStringLiteral("新建用户失败！原因：") + e.message());
    }
    m_prompter.message(kCaption, QStringLiteral("新建用户成功！"));
    return true;
}

bool ServerLogins::changePassword(const QString& name, const QString& oldPassword, const QString& newPassword,
                                  const QString& confirmation)
{
    if (name.isEmpty())
        return refuse(QStringLiteral("[用户名]还没有填写呢！"));
    if (oldPassword.isEmpty())
        return refuse(QStringLiteral("[原密码]还没有填写呢！"));
    if (newPassword.isEmpty())
        return refuse(QStringLiteral("[新密码]还没有填写呢！"));
    if (confirmation.isEmpty())
        return refuse(QStringLiteral("[验证密码]还没有填写呢！"));
    if (newPassword != confirmation)
        return refuse(QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！"));
    if (!checkName(name))
        return false;
    QString reason;
    {
        foundation::BusyCursor busy(m_prompter);
        // The server proves the old password: a connection as the login with it.
        foundation::ConnectionParams login = m_db.params();
        login.user = name;
        login.password = serverPassword(name, oldPassword);
        if (auto proved = Database::open(login); !proved) {
            reason = proved.message();
        } else {
            proved.value().reset();
            try {
                m_db.exec(QStringLiteral("alter role ") + Dialect::delimited(name) + QStringLiteral(" password ") +
                          m_db.dialect().textLiteral(serverPassword(name, newPassword)));
            } catch (const DbError& e) {
                reason = e.message();
            }
        }
    }
    if (!reason.isEmpty())
        return refuse(QStringLiteral("修改密码失败！原因：") + reason);
    m_prompter.message(kCaption, QStringLiteral("修改密码成功！"));
    return true;
}

} // namespace administration
