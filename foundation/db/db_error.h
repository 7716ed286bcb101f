#pragma once
// The data layer's own failure: thrown inside it, caught at the transaction boundary, and turned
// into the "…失败！原因：" message there. It never crosses a slot.

#include <QString>

#include <source_location>
#include <stdexcept>

namespace foundation {

class DbError : public std::runtime_error
{
public:
    DbError(QString message, QString statement = {}, std::source_location where = std::source_location::current());

    /// The database's own message, as shown after "失败！原因：".
    const QString& message() const { return m_message; }
    const QString& statement() const { return m_statement; }
    const std::source_location& where() const { return m_where; }
    /// The server's error code when the database refused (SQLSTATE on PostgreSQL); empty otherwise.
    const QString& code() const { return m_code; }
    /// Gives the error the server's code; the data layer does so where it throws.
    DbError&& withCode(QString code) &&
    {
        m_code = std::move(code);
        return std::move(*this);
    }

private:
    QString m_message;
    QString m_statement;
    std::source_location m_where;
    QString m_code;
};

} // namespace foundation
