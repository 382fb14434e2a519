#pragma once
// The one shape of "no" in the libraries: a Refusal names the file it concerns and says why in
// a few words ("a read-only file"), and a Result<T> holds either what was asked for or the
// Refusal. No exceptions cross the libraries; the windows and the tool turn a Refusal into the
// message the user reads.
#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace brisca {

struct Refusal
{
    QString file;   // the file refused, "" when none is concerned
    QString reason; // a short reason, never empty in a real refusal
    // "<file>: <reason>", or the reason alone when no file is concerned: how messages that
    // name the file word it.
    QString text() const { return file.isEmpty() ? reason : namedText(); }
    // "<file>: <reason>" even when the file's name is empty, as the route messages read.
    QString namedText() const { return file + QStringLiteral(": ") + reason; }
    bool operator==(const Refusal &) const = default;
};

template <typename T = void>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_held(std::in_place_index<0>, std::move(value)) {}
    Result(Refusal refusal) : m_held(std::in_place_index<1>, std::move(refusal)) {}

    bool ok() const { return m_held.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T &value() & { return std::get<0>(m_held); }
    const T &value() const & { return std::get<0>(m_held); }
    T &&value() && { return std::get<0>(std::move(m_held)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    // The value, or `fallback` when refused.
    T valueOr(T fallback) const & { return ok() ? value() : std::move(fallback); }

    // The refusal; only when !ok().
    const Refusal &refusal() const { return std::get<1>(m_held); }
    // The refusal's reason, "" when ok.
    QString reason() const { return ok() ? QString() : refusal().reason; }

private:
    std::variant<T, Refusal> m_held;
};

template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Refusal refusal) : m_refusal(std::move(refusal)) {}

    bool ok() const { return !m_refusal; }
    explicit operator bool() const { return ok(); }
    const Refusal &refusal() const { return *m_refusal; }
    QString reason() const { return m_refusal ? m_refusal->reason : QString(); }

private:
    std::optional<Refusal> m_refusal;
};

// Result<void> when done: `return Done;` reads better than `return {};` where both are allowed.
inline const Result<void> Done{};

} // namespace brisca
