// Errors are values: every command answers a JSON value or a CommandError text, and the helpers
// below carry either one through the host without exceptions.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace sorvek {

struct CommandError {
  std::string text;
};

inline CommandError error(std::string text) { return CommandError{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}         // NOLINT(implicit)
  Result(CommandError err) : v_(std::in_place_index<1>, std::move(err)) {}  // NOLINT(implicit)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const CommandError& error() const& { return std::get<1>(v_); }
  CommandError&& error() && { return std::get<1>(std::move(v_)); }
  const std::string& error_text() const { return std::get<1>(v_).text; }

 private:
  std::variant<T, CommandError> v_;
};

struct Unit {};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(CommandError err) : err_(std::move(err)), failed_(true) {}  // NOLINT(implicit)
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const CommandError& error() const& { return err_; }
  const std::string& error_text() const { return err_.text; }

 private:
  CommandError err_;
  bool failed_ = false;
};

}  // namespace sorvek

namespace sorvek::detail {
// What a SORVEK_TRY expression gives once the result held no error: its value, or nothing.
template <class T>
T try_value(Result<T>&& result) {
  return std::move(result).value();
}
inline void try_value(Result<void>&&) {}
}  // namespace sorvek::detail

// SORVEK_TRY(expr) is an expression: a failed Result returns its error from the enclosing function,
// else the expression is the result's value (nothing for Result<void>), so it can sit inside
// another expression: `auto rows = SORVEK_TRY(fetch_all(sql));`, `SORVEK_TRY(c.execute(sql));`.
// It is a GCC statement expression (GCC and clang both have them).
#define SORVEK_TRY(expr)                                                   \
  ({                                                                       \
    auto sorvek_try_result_ = (expr);                                      \
    if (!sorvek_try_result_) return std::move(sorvek_try_result_).error(); \
    ::sorvek::detail::try_value(std::move(sorvek_try_result_));            \
  })

// Inside a coroutine it is a statement: GCC 12 cannot compile a co_await inside a statement
// expression (an internal compiler error), and the awaited call is most often what is tried.
// SORVEK_CO_TRY(var, expr) binds the value to `var` by a declaration; SORVEK_CO_TRY(expr), for a
// result without a value, only returns its error: `SORVEK_CO_TRY(co_await install(package));`.
// `var` names the variable, so it cannot be parenthesised.
#define SORVEK_CO_TRY(...) SORVEK_CO_TRY_PICK_(__VA_ARGS__, SORVEK_CO_TRY_BIND_, SORVEK_CO_TRY_CHECK_, )(__VA_ARGS__)
#define SORVEK_CO_TRY_PICK_(first, second, form, ...) form
// NOLINTBEGIN(bugprone-macro-parentheses)
#define SORVEK_CO_TRY_BIND_(var, expr)                            \
  auto var##_result_ = (expr);                                    \
  if (!var##_result_) co_return std::move(var##_result_).error(); \
  auto var = std::move(var##_result_).value()
// NOLINTEND(bugprone-macro-parentheses)
#define SORVEK_CO_TRY_CHECK_(expr)                                                              \
  do {                                                                                          \
    auto sorvek_co_try_result_ = (expr);                                                        \
    if (!sorvek_co_try_result_) co_return std::move(sorvek_co_try_result_).error();             \
    static_assert(std::is_same_v<decltype(sorvek_co_try_result_), ::sorvek::Result<void>>,      \
                  "SORVEK_CO_TRY(expr) would drop a value: name it, SORVEK_CO_TRY(var, expr)"); \
  } while (false)
