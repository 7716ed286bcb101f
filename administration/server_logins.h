#pragma once
// The rules of the login window `TFormUserManager`: server logins of a PostgreSQL account set,
// made as roles that may log in and are members of the set's owner role, and their password
// changes. A login with "MD5" in its name, in any letter case, never receives the typed password
// but its `Md5Hex` digest, as every program that connects with it sends.

#include <QString>

namespace foundation {
class Database;
class Prompter;
} // namespace foundation

namespace administration {

class ServerLogins
{
public:
    /// `db` is the account set's database, connected with the administrative login; every
    /// statement runs on it.
    ServerLogins(foundation::Database& db, foundation::Prompter& prompter);

    /// Creates a login of the account set; false after the refusal or failure message.
    bool createLogin(const QString& name, const QString& password, const QString& confirmation);
    /// Changes a login's password once its old one has been proved by connecting with it; false
    /// after the refusal or failure message.
    bool changePassword(const QString& name, const QString& oldPassword, const QString& newPassword,
                        const QString& confirmation);

    /// The password a login has on the server for a typed one.
    static QString serverPassword(const QString& login, const QString& typed);

private:
    /// Shows the refusal (caption "提示：") and returns false.
    bool refuse(const QString& text);
    /// Refuses a name that is not a plain identifier of at most 63 characters.
    bool checkName(const QString& name);

    foundation::Database& m_db;
    foundation::Prompter& m_prompter;
};

} // namespace administration
