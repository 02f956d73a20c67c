/*
 * Carries either a value or an error text out of a function that can fail. The caller tests ok()
 * first and then takes value() or error(). The two SHELL_TRY macros make that test and return the
 * error early, so they fit functions whose return type can be built from an Error. Both
 * constructors convert implicitly, which lets a function return a plain value or make_error(...)
 * directly.
 */
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace shell {

// A failure carrying the text meant for the user.
struct Error {
  std::string message;
};

template <typename T> class [[nodiscard]] Result {
public:
  // Index 0 is success and index 1 is failure; ok() and the accessors rely on that order.
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

  [[nodiscard]] bool ok() const noexcept { return m_state.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // std::get throws std::bad_variant_access if the result holds an error, so test ok() before
  // reading.
  [[nodiscard]] T& value() & { return std::get<0>(m_state); }
  [[nodiscard]] const T& value() const& { return std::get<0>(m_state); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(m_state)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }

  [[nodiscard]] const Error& error() const& { return std::get<1>(m_state); }
  Error&& error() && { return std::get<1>(std::move(m_state)); }

private:
  std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
public:
  Result() = default;
  Result(Error error) : m_error(std::move(error)), m_failed(true) {}

  [[nodiscard]] bool ok() const noexcept { return !m_failed; }
  explicit operator bool() const noexcept { return ok(); }
  // Unlike the general template this does not throw on success; it returns an Error with an empty
  // message.
  [[nodiscard]] const Error& error() const& { return m_error; }
  Error&& error() && { return std::move(m_error); }

private:
  Error m_error;
  bool m_failed = false;
};

inline Error make_error(std::string message) {
  return Error{std::move(message)};
}

} // namespace shell

// The second level lets __LINE__ expand before the pasting. Pasted directly, two uses in one scope
// would both declare _shell_result___LINE__ and clash.
#define SHELL_CONCAT_INNER(a, b) a##b
#define SHELL_CONCAT(a, b) SHELL_CONCAT_INNER(a, b)

// Returns the failure of `expr` (a Result<void>) from the enclosing function.
#define SHELL_TRY(expr)                                                                            \
  do {                                                                                             \
    auto _shell_result = (expr);                                                                   \
    if (!_shell_result.ok())                                                                       \
      return std::move(_shell_result).error();                                                     \
  } while (0)

// Declares `decl` from the value of `expr`, or returns its failure. `decl`
// is a declaration, so it cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define SHELL_TRY_ASSIGN(decl, expr)                                                               \
  auto SHELL_CONCAT(_shell_result_, __LINE__) = (expr);                                            \
  if (!SHELL_CONCAT(_shell_result_, __LINE__).ok())                                                \
    return std::move(SHELL_CONCAT(_shell_result_, __LINE__)).error();                              \
  decl = std::move(SHELL_CONCAT(_shell_result_, __LINE__)).value()
// NOLINTEND(bugprone-macro-parentheses)
