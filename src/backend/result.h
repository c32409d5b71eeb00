// SPDX-License-Identifier: MIT
// Failures as values for the back end: a Result<T> holds either a value or an
// Error with the reply code a client sees and a message meant for people.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace backend {

// Reply codes of the envelope {"code","msg","data"}. 0 is success; the others are
// this server's own. The meaningful codes of particular endpoints (100 to 106 of the
// withdraw and campaign pages) are left free here; the withdraw service defines
// the ones it answers (withdraw.h).
namespace codes {
inline constexpr int kOk = 0;
inline constexpr int kRefused = 1;
inline constexpr int kBadRequest = 400;
inline constexpr int kUnauthorized = 401;
inline constexpr int kNoAccount = 403;
inline constexpr int kNotFound = 404;
inline constexpr int kInternal = 500;
inline constexpr int kInsufficientBalance = 2001;
inline constexpr int kUnknownCoin = 2002;
inline constexpr int kBalanceLimit = 2003;
}  // namespace codes

struct Error {
    int code = codes::kRefused;
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// For operations that succeed with nothing to give.
struct Done {};
using Status = Result<Done>;

inline Error fail(int code, std::string message) { return Error{code, std::move(message)}; }
inline Error fail(std::string message) { return Error{codes::kRefused, std::move(message)}; }

}  // namespace backend
