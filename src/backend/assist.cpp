// SPDX-License-Identifier: MIT
#include "backend/assist.h"

#include <cctype>
#include <charconv>
#include <string>

#include "backend/accounts.h"
#include "backend/signing.h"

namespace backend {

namespace {

using Json = nlohmann::ordered_json;

// The casts matter because isalpha is undefined for negative values, which a plain char may hold
// for bytes above 127.
bool twoLetters(std::string_view code) {
    return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
           std::isalpha(static_cast<unsigned char>(code[1]));
}

// The whole text must be one decimal number that fits in 64 bits. "12" and "-5" pass, while "",
// "+5", "12x" and " 12" give nullopt.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void AssistService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS attribution_uploads (
            id INTEGER PRIMARY KEY,
            device_id TEXT NOT NULL,
            user_id INTEGER NOT NULL,
            conversion_info TEXT NOT NULL,
            created_ms INTEGER NOT NULL
        ))sql");
    // The index covers both the filter on the device and the order by id that uploads() asks for.
    session.exec("CREATE INDEX IF NOT EXISTS attribution_uploads_device ON attribution_uploads (device_id, id)");
}

void AssistService::registerRoutes(Router& router) {
    router.add(Service::Account, "POST", "/api/appsflyer/uploadTransformInfo",
               [this](const ApiRequest& request) { return uploadTransformInfo(request); });
    router.add(Service::Account, "GET", "/api/assist/update_country",
               [this](const ApiRequest& request) { return updateCountry(request); });
}

// The text is checked for type, size and content before a session is opened, so a malformed upload
// never reaches the database. Each accepted upload adds a row, and earlier ones of the device
// stay.
ApiReply AssistService::uploadTransformInfo(const ApiRequest& request) {
    const nlohmann::json& data = request.data();
    auto info = data.find("conversionInfo");
    if (info == data.end() || !info->is_string())
        return ApiReply::failure(fail(codes::kBadRequest, "conversionInfo must be a text holding a JSON object"), 400);
    const std::string& text = info->get_ref<const std::string&>();
    if (text.size() > kMaxConversionInfoBytes)
        return ApiReply::failure(fail(codes::kBadRequest, "conversionInfo is longer than " +
                                                              std::to_string(kMaxConversionInfoBytes) + " bytes"),
                                 400);
    // The ordered JSON type keeps the members in the order they were sent. What gets stored is
    // this value written out again, so the blanks between members are dropped.
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return ApiReply::failure(fail(codes::kBadRequest, "conversionInfo does not hold a JSON object"), 400);

    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    // An account error goes out with HTTP status 200 and its code in the envelope, unlike the
    // malformed uploads above, which answer 400.
    if (!account) return ApiReply::failure(account.error());
    auto q = session.query(
        "INSERT INTO attribution_uploads (device_id, user_id, conversion_info, created_ms) VALUES (?1, ?2, ?3, ?4)");
    q.bind(1, request.caller.deviceId).bind(2, account->userId).bind(3, parsed.dump()).bind(4, request.nowMs);
    q.run();
    return ApiReply::success(Json::object());
}

// The checks run in a fixed order: the endpoint is switched on, the access code matches, the user
// id is the caller's, the country is well formed. The row is written only after all four.
ApiReply AssistService::updateCountry(const ApiRequest& request) {
    const auto& code = request.settings->admin.updateCountryCode;
    // While the setting is absent the reply has the same form as the router's answer for an
    // unknown path.
    if (!code) return ApiReply::failure(fail(codes::kNotFound, "no endpoint GET " + request.path), 404);
    const std::string* pw = request.queryValue("pw");
    if (!pw || !constantTimeEquals(*pw, *code))
        return ApiReply::failure(fail(codes::kUnauthorized, "wrong access code"), 401);

    Store::Session session = m_store.session();
    auto account = AccountService::find(session, request.caller.deviceId);
    const std::string* userIdText = request.queryValue("userId");
    // A missing userId and one that is not a number both end as nullopt and are refused below like
    // another account's id.
    const auto userId = userIdText ? wholeNumber(*userIdText) : std::nullopt;
    if (!account || !userId || *userId != account->userId)
        return ApiReply::failure(fail(codes::kNoAccount, "userId is not the caller's account"), 403);
    const std::string* country = request.queryValue("country");
    if (!country || !twoLetters(*country))
        return ApiReply::failure(fail(codes::kBadRequest, "country must be two letters"), 400);

    std::string upper = *country;
    // Either case is accepted and capitals are stored: "de" becomes "DE".
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto q = session.query("UPDATE accounts SET country_code = ?1 WHERE id = ?2");
    // The row is picked by the account's `id`, a different field from the `userId` compared above.
    q.bind(1, upper).bind(2, account->id);
    q.run();
    return ApiReply::success(Json{{"userId", account->userId}, {"countryCode", upper}});
}

// Rows come back by ascending id. An unknown device gives an empty array, not an error.
Json AssistService::uploads(Store::Session& session, std::string_view deviceId) {
    auto q = session.query(
        "SELECT id, user_id, conversion_info, created_ms FROM attribution_uploads WHERE device_id = ?1 ORDER BY id");
    q.bind(1, deviceId);
    Json out = Json::array();
    while (q.step()) {
        Json row = Json::object();
        row["id"] = q.int64(0);
        row["userId"] = q.int64(1);
        row["time"] = formatUtc(q.int64(3));
        // uploadTransformInfo stored this text from a parsed object, so it reads back as one.
        // Column 2 is the record, column 3 the time used above.
        row["conversionInfo"] = Json::parse(q.text(2), nullptr, false);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace backend
