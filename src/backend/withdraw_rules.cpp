// SPDX-License-Identifier: MIT
#include "backend/withdraw_rules.h"

#include <re2/re2.h>

#include <memory>
#include <optional>
#include <string>

namespace backend {
namespace {

// Checks wallet names, payee details, e-mail addresses and business codes against fixed tables. A
// wallet name is resolved to its index in kWallets, and that same index picks the compiled account
// pattern, so the two arrays must stay parallel. The patterns are compiled together when the first
// check needs them and are only read afterwards. Failed payee checks name the wallet but leave out
// the submitted account and name.
struct Wallet {
    std::string_view name;
    const char* account;
    // When true, checkPayee demands a name matching kIdrName; when false, any non-empty name is
    // refused.
    bool takesName;
};

constexpr const char* kEmail = R"(^\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*$)";
constexpr const char* kIdrName = "^[A-Za-z ]{3,45}$";

constexpr std::array<Wallet, 9> kWallets = {{
    {"DANA", "^08[0-9]{7,12}$", true},
    {"OVO", "^08[0-9]{7,12}$|^8[0-9]{8,13}$", true},
    {"PagBank", kEmail, false},
    {"TrueMoney", "^0[0-9]{9}$", false},
    {"YooMoney", "^[0-9]{11,20}$", false},
    {"CarrierBilling-NG", "^234[0-9]{10}$", false},
    {"CarrierBilling", "^234[0-9]{10}$", false},
    // The points mall's gift cards and goods go to an e-mail address.
    {"giftcard", kEmail, false},
    {"goods", kEmail, false},
}};

RE2::Options quiet() {
    RE2::Options options;
    // With logging off, a pattern that does not compile shows up only as matches that return
    // false.
    options.set_log_errors(false);
    return options;
}

// Compiled once; RE2 objects are immutable and safe to share between threads.
struct Patterns {
    Patterns() : email(kEmail, quiet()), idrName(kIdrName, quiet()) {
        for (std::size_t i = 0; i < kWallets.size(); ++i)
            accounts[i] = std::make_unique<RE2>(kWallets[i].account, quiet());
    }
    RE2 email;
    RE2 idrName;
    // Held by pointer because RE2 has no default constructor and cannot be copied.
    std::array<std::unique_ptr<RE2>, kWallets.size()> accounts;
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

std::optional<std::size_t> findWallet(std::string_view name) {
    for (std::size_t i = 0; i < kWallets.size(); ++i)
        if (kWallets[i].name == name) return i;
    return std::nullopt;
}

}  // namespace

bool isBusinessCode(std::string_view code) {
    for (auto known : kBusinessCodes)
        if (known == code) return true;
    return false;
}

std::vector<std::string> splitCodes(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The <= admits a start equal to the size, as after the trailing comma of "a,": substr then
    // yields an empty part, which is dropped, and the loop ends. Empty text likewise gives an
    // empty list.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        auto part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!part.empty()) out.emplace_back(part);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

bool isBindableWallet(std::string_view wallet) { return findWallet(wallet).has_value(); }

Status checkPayee(std::string_view wallet, std::string_view account, std::string_view name) {
    auto index = findWallet(wallet);
    if (!index) return fail(codes::kBadRequest, "unknown wallet");
    const Wallet& w = kWallets[*index];
    if (!RE2::FullMatch(account, *patterns().accounts[*index]))
        return fail(codes::kBadRequest, "payeeAccount does not fit the wallet " + std::string(w.name));
    if (w.takesName) {
        if (!RE2::FullMatch(name, patterns().idrName))
            return fail(codes::kBadRequest, "payeeName does not fit the wallet " + std::string(w.name));
    } else if (!name.empty()) {
        return fail(codes::kBadRequest, "the wallet " + std::string(w.name) + " takes no payeeName");
    }
    return Done{};
}

bool isEmail(std::string_view address) { return RE2::FullMatch(address, patterns().email); }

}  // namespace backend
