// SPDX-License-Identifier: MIT
#include "backend/api.h"

#include <charconv>
#include <stdexcept>

#include <httplib.h>

namespace backend {
namespace {

// A signed member: the client signs anything but a JSON string as empty text.
std::string signedText(const nlohmann::json& header, const char* name) {
    // A missing member and one of another type both come back as empty text, so the caller checks
    // for emptiness alone.
    auto it = header.find(name);
    if (it == header.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    return {};
}

Error unauthorized(std::string why) { return fail(codes::kUnauthorized, std::move(why)); }

// Percent-decoding as the HTTP server does it; a "+" stays a "+", as the
// clients send a space as %20.
std::string percentDecode(std::string_view text) { return httplib::detail::decode_url(std::string(text), false); }

}  // namespace

// The checks run from shape to signature to time. The time stamp is judged only once the signature
// matches, so a wrong signature on an old header is reported as the wrong signature.
Result<Caller> verifyAuthorization(std::string_view header, std::string_view key, std::int64_t nowSeconds,
                                   std::int64_t maxSkewSeconds) {
    if (header.empty()) return unauthorized("missing Authorization header");
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    nlohmann::json parsed = nlohmann::json::parse(header, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return unauthorized("Authorization header is not a JSON object");
    }
    Caller caller{signedText(parsed, "prdId"), signedText(parsed, "deviceId")};
    if (caller.deviceId.empty()) return unauthorized("Authorization header has no deviceId");

    std::string timestamp;
    // A fractional, boolean or missing time stamp leaves the text empty, and the signature is then
    // computed over that empty text.
    if (auto it = parsed.find("timestamp"); it != parsed.end()) {
        if (it->is_string()) {
            timestamp = it->get<std::string>();
        } else if (it->is_number_integer()) {
            timestamp = it->dump();
        }
    }
    auto sig = parsed.find("signature");
    if (sig == parsed.end() || !sig->is_string() || sig->get_ref<const std::string&>().empty()) {
        return unauthorized("Authorization header is not signed");
    }
    std::string given = sig->get<std::string>();
    // Hex digits may come in either case: "AB3F" is compared as "ab3f".
    for (char& c : given) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string expected = headerSignature(caller.prdId, caller.deviceId, timestamp, key);
    if (!constantTimeEquals(given, expected)) return unauthorized("bad signature");

    // A limit of zero or less turns the age check off, and the time stamp then need not be a
    // number.
    if (maxSkewSeconds > 0) {
        std::int64_t t = 0;
        auto [end, ec] = std::from_chars(timestamp.data(), timestamp.data() + timestamp.size(), t);
        // The number must use up the whole text: "170x" stops early and empty text holds no
        // number, so both are refused.
        if (ec != std::errc() || end != timestamp.data() + timestamp.size()) {
            return unauthorized("Authorization header has no valid timestamp");
        }
        // The distance counts in both directions: with now at 1000 and a limit of 300, 700 and
        // 1300 pass while 699 and 1301 are stale.
        const std::int64_t skew = t > nowSeconds ? t - nowSeconds : nowSeconds - t;
        if (skew > maxSkewSeconds) return unauthorized("stale timestamp");
    }
    return caller;
}

// The reference points into `body`, so it is valid only while the request lives. A "data" that is
// null or an array does not count, and the whole body is returned.
const nlohmann::json& ApiRequest::data() const {
    auto it = body.find("data");
    if (it != body.end() && it->is_object()) return *it;
    return body;
}

// The first of several equal names wins. Null means the name is absent, while a name without a
// value gives a pointer to empty text.
const std::string* ApiRequest::queryValue(std::string_view name) const {
    for (const auto& [k, v] : query) {
        if (k == name) return &v;
    }
    return nullptr;
}

ApiReply ApiReply::success(nlohmann::ordered_json data) {
    ApiReply reply;
    reply.body = {{"code", codes::kOk}, {"msg", "success"}, {"data", std::move(data)}};
    return reply;
}

// An error carrying the success code is sent as kRefused, since clients would read code 0 as
// success.
ApiReply ApiReply::failure(const Error& error, int httpStatus) {
    ApiReply reply;
    reply.httpStatus = httpStatus;
    reply.body = {{"code", error.code == codes::kOk ? codes::kRefused : error.code},
                  {"msg", error.message.empty() ? std::string("refused") : error.message},
                  {"data", nullptr}};
    return reply;
}

ApiReply ApiReply::raw(nlohmann::ordered_json body, int httpStatus) {
    ApiReply reply;
    reply.httpStatus = httpStatus;
    reply.body = std::move(body);
    return reply;
}

// The base and `path` are joined without a separator, so `path` must begin with "/".
void Router::add(Service service, std::string_view method, std::string_view path, Handler handler) {
    std::string full(serviceBase(service));
    full += path;
    add(method, full, Access::Signed, std::move(handler));
}

void Router::add(std::string_view method, std::string_view fullPath, Access access, Handler handler) {
    std::string key(method);
    key += ' ';
    key += fullPath;
    // emplace leaves an existing route untouched and reports false, which is how a duplicate is
    // noticed.
    if (!m_routes.emplace(key, Route{access, std::move(handler)}).second) {
        throw std::logic_error("endpoint registered twice: " + key);
    }
}

// The match is exact, including the method's case, with no wildcards. The pointer stays valid when
// routes are added later, since the map does not move its elements.
const Route* Router::find(std::string_view method, std::string_view path) const {
    std::string key(method);
    key += ' ';
    key += path;
    auto it = m_routes.find(key);
    return it == m_routes.end() ? nullptr : &it->second;
}

// "a=1&&b=x=y&c" gives (a, "1"), (b, "x=y") and (c, ""): empty parts are skipped.
QueryPairs parseQuery(std::string_view query) {
    QueryPairs out;
    std::size_t start = 0;
    while (start <= query.size()) {
        auto amp = query.find('&', start);
        auto part = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!part.empty()) {
            auto eq = part.find('=');
            if (eq == std::string_view::npos) {
                out.emplace_back(percentDecode(part), std::string());
            } else {
                // Decoding follows the split, so a value may hold %26 or %3D without being cut
                // there.
                out.emplace_back(percentDecode(part.substr(0, eq)), percentDecode(part.substr(eq + 1)));
            }
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return out;
}

Result<std::string> requireText(const nlohmann::json& data, const char* name) {
    auto it = data.find(name);
    if (it == data.end() || !it->is_string()) {
        return fail(codes::kBadRequest, std::string("\"") + name + "\" must be a text");
    }
    return it->get<std::string>();
}

std::string replyText(const nlohmann::ordered_json& body) {
    // Invalid UTF-8 is replaced rather than making dump throw.
    std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.find('|') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 16);
    // In JSON a bar can only stand inside a string, so the escape keeps the text valid and decodes
    // to the same character.
    for (char c : text) {
        if (c == '|') {
            out += "\\u007c";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace backend
