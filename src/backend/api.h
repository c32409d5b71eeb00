// SPDX-License-Identifier: MIT
// Requests, replies and routes of the back end, independent of the HTTP library.
//
// Every service endpoint sits under one of five bases (game, account, payment,
// coin, common) and answers the envelope {"code","msg","data"}: code 0 with the
// record in "data", or another code with a message for people in "msg". Endpoints
// of the services require the signed Authorization header; the partner stand-ins
// answer in the partners' own formats and check their own signatures.
//
// A handler gets the parsed request, the caller from the verified header and one
// settings snapshot, and returns a reply; it never sees the socket.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/result.h"
#include "backend/settings.h"
#include "backend/signing.h"

namespace backend {

enum class Service { Game, Account, Pay, Coin, Common };

inline constexpr std::string_view serviceBase(Service service) {
    switch (service) {
    case Service::Game: return "/overseas_game_service";
    case Service::Account: return "/overseas_account_service";
    case Service::Pay: return "/overseas_pay_service";
    case Service::Coin: return "/overseas_coin_service";
    case Service::Common: return "/overseas_common_service";
    }
    return "";
}

// Who called, from the verified Authorization header.
struct Caller {
    std::string prdId;
    std::string deviceId;
};

// Checks the Authorization header: a JSON object whose "signature" is the header
// signature of its "prdId", "deviceId" and "timestamp" under `key`. Members that are
// not strings sign as empty text, as the client does; a numeric time stamp signs as
// its decimal digits. With `maxSkewSeconds` > 0 a time stamp further than that from
// `nowSeconds` is refused. The error texts name what is wrong, never a secret.
Result<Caller> verifyAuthorization(std::string_view header, std::string_view key, std::int64_t nowSeconds,
                                   std::int64_t maxSkewSeconds);

struct ApiRequest {
    std::string method;
    std::string path;
    nlohmann::json body = nlohmann::json::object();  // {} when the request had no body
    QueryPairs query;                                // in order, percent-decoded
    Caller caller;                                   // for signed endpoints only
    std::int64_t nowMs = 0;
    std::shared_ptr<const Settings> settings;

    // The body's "data" object when it has one, otherwise the body itself (some
    // endpoints take bare objects).
    const nlohmann::json& data() const;
    const std::string* queryValue(std::string_view name) const;
};

struct ApiReply {
    int httpStatus = 200;
    nlohmann::ordered_json body;

    static ApiReply success(nlohmann::ordered_json data);
    static ApiReply failure(const Error& error, int httpStatus = 200);
    static ApiReply raw(nlohmann::ordered_json body, int httpStatus = 200);
};

enum class Access { Signed, Open };

using Handler = std::function<ApiReply(const ApiRequest&)>;

struct Route {
    Access access = Access::Signed;
    Handler handler;
};

class Router {
public:
    // A signed endpoint of one of the services: the base followed by `path`. Adding
    // the same method and path twice throws std::logic_error.
    void add(Service service, std::string_view method, std::string_view path, Handler handler);
    void add(std::string_view method, std::string_view fullPath, Access access, Handler handler);
    const Route* find(std::string_view method, std::string_view path) const;

private:
    std::unordered_map<std::string, Route> m_routes;  // "METHOD path"
};

// Raw query text (after "?") into pairs: split on "&" and the first "=", %XX decoded.
// A "+" stays a plus sign: the clients send their values unescaped.
QueryPairs parseQuery(std::string_view query);

// Reads a member of the data object that must be a text.
Result<std::string> requireText(const nlohmann::json& data, const char* name);

// Reply text with every "|" written as \u007c: the shell hands reply JSON to the
// game inside "|"-separated answers, which must hold no raw vertical bar.
std::string replyText(const nlohmann::ordered_json& body);

}  // namespace backend
