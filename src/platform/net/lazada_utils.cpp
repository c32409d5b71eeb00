// SPDX-License-Identifier: MIT
#include "platform/net/lazada_utils.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <nlohmann/json.hpp>

#include "common/json_fields.h"
#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/web.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Asks the partner which campaign to show and turns the answer into one LazadaBean. RatRequest
// starts SendGetRequest on the host object; that coroutine takes its signed query from
// BuildParameters, and the reply text goes through ParseReply, which looks the targeted campaign
// up in the configured table. They share one process-wide settings slot, empty until Settings()
// loads the resource or SetSettings fills it. A request that fails reaches the caller as a default
// bean, whose show is false.
std::optional<LazadaSettings>& settingsSlot() {
    static std::optional<LazadaSettings> settings;
    return settings;
}

// The callbacks empty the slot, fill it with default settings and test that it is empty. An empty
// slot differs from empty settings: only the former makes Settings() load the resource again.
CATMERGE_PROCESS_STATE_PROBED(
    LazadaUtils, StateLayer::Platform, [] { settingsSlot().reset(); },
    [] { LazadaUtils::SetSettings(LazadaSettings{}); }, [] { return !settingsSlot().has_value(); });

LazadaSettings loadSettings() {
    LazadaSettings s;
    try {
        auto doc = engine::Resources::current().tryLoadJson(LazadaUtils::kSettingsAsset);
        if (!doc.ok()) {
            engine::Log::error("LazadaUtils: the partner settings are unreadable: " + doc.error());
            return s;
        }
        if (!doc.value() || !doc.value()->is_object()) {
            engine::Log::error(std::string("LazadaUtils: the partner settings \"") + LazadaUtils::kSettingsAsset +
                               "\" are missing or not a JSON object; no partner request is made");
            return s;
        }
        const Json& json = *doc.value();
        json_fields::read(json, "url", s.url);
        json_fields::read(json, "app_secret", s.app_secret);
        // A missing list is accepted and leaves the table empty, while a list or entry of the
        // wrong type throws and discards the whole configuration.
        if (auto list = json.find("campaigns"); list != json.end()) {
            if (!list->is_array()) throw json_fields::JsonFieldError("member campaigns is not an array");
            for (const Json& item : *list) {
                if (!item.is_object()) throw json_fields::JsonFieldError("a campaign is not an object");
                LazadaCampaign c;
                json_fields::read(item, "campaign_id", c.campaign_id);
                json_fields::read(item, "campaign_type", c.campaign_type);
                json_fields::read(item, "deeplink", c.deeplink);
                json_fields::read(item, "click_url", c.click_url);
                json_fields::read(item, "impression_tracking_url", c.impression_tracking_url);
                json_fields::read(item, "click_tracking_url", c.click_tracking_url);
                s.campaigns.push_back(std::move(c));
            }
        }
    } catch (const std::exception& e) {
        engine::Log::error(std::string("LazadaUtils: the partner settings are unreadable: ") + e.what());
        // Returns fresh settings instead of s, which may already hold the address and secret when
        // a later field fails. With both empty, SendGetRequest refuses to send.
        return LazadaSettings{};
    }
    return s;
}

// The engine's wall clock counts seconds, so 12.3456 becomes 12345 once the cast drops the
// fraction. The system clock stands in when no engine is running.
std::int64_t nowMilliseconds() {
    if (auto* engine = engine::Engine::current()) return static_cast<std::int64_t>(engine->wallClock().now() * 1000.0);
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

std::string hex(const unsigned char* bytes, std::size_t n, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // The high four bits come first, so 0xAF gives "AF" in upper case and keeps its leading
        // zero when small: 0x0A gives "0A".
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// An answer such as 404 can arrive without a transport error text; the status code then serves as
// the message.
std::string errorOf(const engine::WebRequest& req) {
    if (!req.error().empty()) return req.error();
    return "HTTP status " + std::to_string(req.responseCode());
}

}  // namespace

// A failed load also fills the slot, so the resource is not tried again until ResetForTests
// empties it. The returned reference points into the slot and must not be kept across a reset.
const LazadaSettings& LazadaUtils::Settings() {
    auto& slot = settingsSlot();
    if (!slot) slot = loadSettings();
    return *slot;
}

void LazadaUtils::SetSettings(LazadaSettings settings) { settingsSlot() = std::move(settings); }

void LazadaUtils::ResetForTests() { settingsSlot().reset(); }

// The pointer leads into the settings' own table and is valid only until the settings are replaced
// or reset. If an id occurs twice, the first entry wins.
const LazadaCampaign* LazadaUtils::FindCampaign(const std::string& campaignId) {
    for (const auto& c : Settings().campaigns)
        if (c.campaign_id == campaignId) return &c;
    return nullptr;
}

std::vector<std::pair<std::string, std::string>> LazadaUtils::BuildParameters(const std::string& gaid,
                                                                              const std::string& idfa,
                                                                              const std::string& countryCode,
                                                                              std::int64_t timestamp) {
    std::vector<std::pair<std::string, std::string>> p;
    p.emplace_back("app_key", app_key);
    p.emplace_back("timestamp", std::to_string(timestamp));
    p.emplace_back("sign_method", "sha256");
    p.emplace_back("country", countryCode);
    p.emplace_back("member_id", member_id);
    // At most one advertising id is sent: gaid has precedence, idfa is used only when gaid is
    // empty, and neither key appears when both are empty.
    if (!gaid.empty()) {
        p.emplace_back("gaid", gaid);
    } else if (!idfa.empty()) {
        p.emplace_back("idfa", idfa);
    }
    Json ids = Json::array();
    for (const auto& c : Settings().campaigns) ids.push_back(c.campaign_id);
    // The list travels as JSON text in a single value, for example ["a","b"], and the signature
    // covers exactly this text.
    p.emplace_back("campaign_id_list", ids.dump());
    // The signature is computed before the pair is appended, so it covers every parameter except
    // itself. Anything added after this line would go out unsigned.
    p.emplace_back("sign", SignRequest(p, Settings().app_secret, apiName));
    return p;
}

// Signs the API name followed by each key and value in key order, with no separators. With the
// name "/x" and the pairs b=2, a=1, the signed text is "/xa1b2". Pairs with an empty key or value
// are left out of the text. The 32-byte digest becomes 64 upper-case hex digits.
std::string LazadaUtils::SignRequest(const std::vector<std::pair<std::string, std::string>>& parameters,
                                     const std::string& appSecret, const std::string& apiName) {
    auto sorted = parameters;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text = apiName;
    for (const auto& [key, value] : sorted)
        if (!key.empty() && !value.empty()) text += key + value;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), appSecret.data(), static_cast<int>(appSecret.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
    return hex(digest, length, true);
}

std::string LazadaUtils::NewEventId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        engine::Log::error("LazadaUtils: no random bytes for the event id");
        std::fill(std::begin(bytes), std::end(bytes), 0);
    }
    // These two lines set the version and variant bits of a random (version 4) UUID: 0xAB in byte
    // 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF. The id is written as 32 lower-case digits
    // without hyphens.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return hex(bytes, sizeof bytes, false);
}

// The strings and callbacks are taken by value because the coroutine outlives the call that
// created it; references could dangle after the first wait.
engine::Routine LazadaUtils::SendGetRequest(std::string gaid, std::string idfa, std::string countryCode,
                                            std::function<void(const std::string&)> success,
                                            std::function<void(const std::string&)> fail) {
    // This reference into the slot is read only before a wait, since the settings could be
    // replaced or reset while the coroutine is suspended.
    const LazadaSettings& settings = Settings();
    if (settings.url.empty() || settings.app_secret.empty()) {
        engine::Log::error("LazadaUtils: no partner address or secret is configured");
        // Waiting one frame keeps fail from running inside the call that started the routine.
        co_await engine::NextFrame{};
        if (fail) fail("the partner request is not configured");
        co_return;
    }
    SDKTool::Query query;
    for (auto& [key, value] : BuildParameters(gaid, idfa, countryCode, nowMilliseconds()))
        query.emplace_back(key, value);
    std::string address = SDKTool::WithQuery(settings.url, query);
    auto req = engine::WebRequest::Get(address);
    req->setRequestHeader("Content-Type", "application/json");
    req->setTimeout(kTimeoutSeconds);
    co_await req->send();
    // Only status 200 counts as an answer; another status fails even when the transport itself
    // succeeded.
    if (req->result() != engine::WebResult::Success || req->responseCode() != 200) {
        engine::Log::info("LazadaUtils: " + address + " error=" + errorOf(*req) +
                          " status=" + std::to_string(req->responseCode()));
        if (fail) fail(errorOf(*req));
        co_return;
    }
    std::string reply = SDKTool::FixNulls(req->text());
    engine::Log::info("LazadaUtils: " + address + " reply=" + reply);
    if (success) success(reply);
}

LazadaBean LazadaUtils::ParseReply(const std::string& reply) {
    LazadaBean none;
    // With exceptions turned off, broken text yields a discarded value, which the next line turns
    // into the empty bean.
    auto json = Json::parse(reply, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return none;
    auto code = json.find("code");
    // The code must be the string "0"; a numeric 0 is treated as a refusal.
    if (code == json.end() || !code->is_string() || code->get<std::string>() != "0") return none;
    auto data = json.find("data");
    if (data == json.end() || !data->is_object()) return none;
    LazadaResponse response;
    try {
        json_fields::read(*data, "token", response.token);
        auto list = data->find("target_list");
        if (list == data->end() || !list->is_array()) return none;
        for (const Json& item : *list) {
            // One entry that is not an object rejects the whole reply, including targets already
            // read.
            if (!item.is_object()) return none;
            LazadaTaget t;
            json_fields::read(item, "campaign_id", t.campaign_id);
            json_fields::read(item, "tips", t.tips);
            json_fields::read(item, "target", t.target);
            response.target_list.push_back(std::move(t));
        }
    } catch (const json_fields::JsonFieldError& e) {
        engine::Log::warning(std::string("LazadaUtils: malformed reply: ") + e.what());
        return none;
    }
    // Only the first targeted entry in reply order is considered. If its campaign is not in the
    // table, the result is empty even when a later targeted one is known.
    auto targeted = std::find_if(response.target_list.begin(), response.target_list.end(),
                                 [](const LazadaTaget& t) { return t.target; });
    if (targeted == response.target_list.end()) return none;
    const LazadaCampaign* campaign = FindCampaign(targeted->campaign_id);
    if (!campaign) {
        engine::Log::warning("LazadaUtils: the targeted campaign " + targeted->campaign_id + " is not in the table");
        return none;
    }
    LazadaBean bean;
    bean.show = true;
    bean.token = response.token;
    bean.eventId = NewEventId();
    bean.campaignId = targeted->campaign_id;
    bean.campaignType = campaign->campaign_type;
    bean.deeplink = campaign->deeplink;
    bean.clickUrl = campaign->click_url;
    bean.impressionTrackingUrl = campaign->impression_tracking_url;
    bean.clickTrackingUrl = campaign->click_tracking_url;
    return bean;
}

void LazadaUtils::RatRequest(std::string gaid, std::string countryCode, std::function<void(const LazadaBean&)> finish) {
    // Both callbacks copy answer, so the function sits behind a shared pointer that all copies
    // see. The exchange empties it before the call, which makes a second or nested answer do
    // nothing.
    auto once = std::make_shared<std::function<void(const LazadaBean&)>>(std::move(finish));
    auto answer = [once](const LazadaBean& bean) {
        auto f = std::exchange(*once, nullptr);
        if (f) f(bean);
    };
    if (!SDKGaming::instance) {
        engine::Log::error("LazadaUtils: no host object for the partner request");
        // Posting lets RatRequest return before finish runs. Without an engine there is no queue
        // to post to, and finish runs immediately.
        if (auto* engine = engine::Engine::current()) {
            engine->post([answer] { answer(LazadaBean{}); });
        } else {
            answer(LazadaBean{});
        }
        return;
    }
    // The idfa is passed empty, so this path identifies the device by gaid or not at all.
    SDKGaming::instance->StartCoroutine(SendGetRequest(
        std::move(gaid), "", std::move(countryCode), [answer](const std::string& reply) { answer(ParseReply(reply)); },
        [answer](const std::string&) { answer(LazadaBean{}); }));
}

}  // namespace catmerge
