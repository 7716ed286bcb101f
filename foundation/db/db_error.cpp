/*
 * Builds the exception; the base class copies the message for what() before it is moved.
 */
#include "foundation/db/db_error.h"

namespace foundation {

DbError::DbError(QString message, QString statement, std::source_location where)
    : std::runtime_error(message.toStdString()), m_message(std::move(message)), m_statement(std::move(statement)),
      m_where(where)
{
}

} // namespace foundation
