#pragma once
// Expected failures (bad input, a refused action, a database error the user must see) travel as
// values: either the result, or the message for the user and the field to put the focus on.

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace foundation {

struct Failure
{
    QString message;
    QString field; ///< field to focus; empty when none
};

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Failure failure) : m_state(std::move(failure)) {}
    static Result fail(QString message, QString field = {}) { return Failure{std::move(message), std::move(field)}; }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    /// The value, or `fallback` after a failure.
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Failure& failure() const { return std::get<Failure>(m_state); }
    const QString& message() const { return failure().message; }

private:
    std::variant<T, Failure> m_state;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}
    static Result fail(QString message, QString field = {}) { return Failure{std::move(message), std::move(field)}; }

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *m_failure; }
    const QString& message() const { return m_failure->message; }

private:
    std::optional<Failure> m_failure;
};

} // namespace foundation
