// SPDX-License-Identifier: MIT
#include "platform/net/sdk_tool.h"

#include <cctype>
#include <filesystem>
#include <new>
#include <system_error>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/particles.h"
#include "engine/web.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/load_utils.h"
#include "reward/core/frame_const.h"
#include "reward/core/sdk_config.h"

namespace catmerge {

namespace {

// Sends the reward layer's web requests as routines and adds a few helpers for colours, icons,
// particles and folders. A POST or GET routine first checks the login, then waits for a slot in
// the shared per-frame counter, decides whether its address may get the signed header, awaits the
// transfer, logs it and answers through one of two callbacks. GetConfig is built on the POST
// routine and hands the reply to ReadConfigReply, while a ping skips the login check and has no
// callbacks. The counter and the adjustable time-outs are process-wide and go back to their
// defaults on a process reset.
constexpr std::string_view kGetLogFormatHead = "<color=#00FF00>Get</color> ";
constexpr std::string_view kConfigFailed = "<color=#FF0000>请求通用配置失败</color> 返回结果=";

// Both parts are needed, the login reply and a non-empty header. The routines ask this before they
// take a start slot, so a refused request uses up none.
bool hasLogin() { return FrameConst::loginInfo != nullptr && !FrameConst::AdHeader.empty(); }

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A URL as libcurl reads it, freed with its scope.
class ParsedUrl {
public:
    explicit ParsedUrl(std::string_view url) : m_url(curl_url()) {
        if (m_url && curl_url_set(m_url, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
            curl_url_cleanup(m_url);
            m_url = nullptr;
        }
    }
    ~ParsedUrl() {
        if (m_url) curl_url_cleanup(m_url);
    }
    // The object owns the libcurl handle; a copy would free it a second time.
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;

    bool ok() const { return m_url != nullptr; }
    // Gives "" for a part the address lacks as well as for a failed parse, so callers test for
    // empty text. libcurl allocates the text, hence the copy and the curl_free before returning.
    std::string part(CURLUPart which, unsigned flags = 0) const {
        char* text = nullptr;
        if (!m_url || curl_url_get(m_url, which, &text, flags) != CURLUE_OK || text == nullptr) return {};
        std::string out(text);
        curl_free(text);
        return out;
    }

private:
    CURLU* m_url;
};

// "scheme://host:port" in lower case (the scheme's default port written out),
// or "" when `url` is not an absolute URL. libcurl parses it, so user names,
// odd ports and the like cannot make one origin read as another.
std::string originOf(std::string_view url) {
    ParsedUrl parsed(url);
    if (!parsed.ok()) return {};
    const std::string scheme = parsed.part(CURLUPART_SCHEME);
    const std::string host = parsed.part(CURLUPART_HOST);
    const std::string port = parsed.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (scheme.empty() || host.empty()) return {};
    return lower(scheme + "://" + host + ":" + port);
}

void setHeaders(engine::WebRequest& req, bool withAuthorization) {
    if (withAuthorization) req.setRequestHeader("Authorization", FrameConst::AdHeader);
    req.setRequestHeader("Content-Type", "application/json");
}

// Needs a finished transfer and status 200 exactly; a 204 or another 2xx reply counts as a
// failure.
bool succeeded(const engine::WebRequest& req) {
    return req.result() == engine::WebResult::Success && req.responseCode() == 200;
}

// The failure text of a finished request that did not succeed.
std::string errorText(const engine::WebRequest& req) {
    // A transport error has its own text. Without one the request failed on its status, so the
    // number is reported instead.
    if (!req.error().empty()) return req.error();
    return "HTTP status " + std::to_string(req.responseCode());
}

std::string queryValueText(const SDKTool::QueryValue& value) {
    if (auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    // The JSON writer gives the short form that reads back to the same number: 0.5 becomes "0.5",
    // where std::to_string would give "0.500000".
    if (auto* d = std::get_if<double>(&value)) return nlohmann::json(*d).dump();
    return std::get<std::string>(value);
}

void logGet(const std::string& url, const std::string& result, long status) {
    engine::Log::info(maskForLog(std::string(kGetLogFormatHead) + maskQueryForLog(url) + " ,返回结果=" + result +
                                 ",结果码=" + std::to_string(status)));
}

// The transfers begun in the current frame of an engine. An engine made after
// a reset may sit at the address of the one before and count its frames from 0
// again, so the reset forgets the owner too.
struct StartSlots {
    const engine::Engine* owner = nullptr;
    std::uint64_t frame = 0;
    int used = 0;
};

StartSlots& startSlots() {
    static StartSlots slots;
    return slots;
}

// Opening a connection costs the frame that first polls it, so at most
// SDKTool::startsPerFrame transfers begin per frame; the rest wait a frame.
bool takeStartSlot() {
    StartSlots& s = startSlots();
    auto* engine = engine::Engine::current();
    // Without an engine there are no frames to count, so the start is not limited.
    if (!engine) return true;
    // The first request in a new frame, or under another engine, starts the count again. With a
    // limit of 10, the eleventh call in a frame gets false without being counted, and its routine
    // asks again after NextFrame.
    if (engine != s.owner || engine->time().frameCount != s.frame) {
        s.owner = engine;
        s.frame = engine->time().frameCount;
        s.used = 0;
    }
    if (s.used >= SDKTool::startsPerFrame) return false;
    ++s.used;
    return true;
}

// The three functions put the state back to its defaults, change it, and tell whether it is back
// at the defaults. A new adjustable static belongs in the first and the last, or its changed value
// would outlive a reset unnoticed.
CATMERGE_PROCESS_STATE_PROBED(
    SDKTool, StateLayer::Platform,
    [] {
        SDKTool::postTimeoutSeconds = SDKTool::kPostTimeoutSeconds;
        SDKTool::getTimeoutSeconds = SDKTool::kGetTimeoutSeconds;
        SDKTool::pingTimeoutSeconds = SDKTool::kPingTimeoutSeconds;
        SDKTool::startsPerFrame = SDKTool::kStartsPerFrame;
        startSlots() = StartSlots{};
    },
    [] {
        SDKTool::postTimeoutSeconds = 1;
        SDKTool::startsPerFrame = 1;
        // Uses a slot so that, when an engine is running, the counter has an owner and a count for
        // the reset to clear.
        takeStartSlot();
    },
    [] {
        const StartSlots& s = startSlots();
        return SDKTool::postTimeoutSeconds == SDKTool::kPostTimeoutSeconds &&
               SDKTool::getTimeoutSeconds == SDKTool::kGetTimeoutSeconds &&
               SDKTool::pingTimeoutSeconds == SDKTool::kPingTimeoutSeconds &&
               SDKTool::startsPerFrame == SDKTool::kStartsPerFrame && s.owner == nullptr && s.used == 0;
    });

// On false the routine is dropped and just a log line is written, so telling the caller's fail
// callback is left to whoever called this, as GetConfig does.
bool startOnHost(engine::Routine routine, std::string_view what) {
    if (!SDKGaming::instance) {
        engine::Log::error(std::string("SDKTool: no host object for ") + std::string(what));
        return false;
    }
    SDKGaming::instance->StartCoroutine(std::move(routine));
    return true;
}

}  // namespace

bool SDKTool::IsMakersOrigin(std::string_view url) {
    std::string origin = originOf(url);
    if (origin.empty()) return false;
    const auto& settings = FrameConst::Settings();
    // Whole origins are compared, so the same host under another scheme or port does not match.
    // The host in use is read on each call, which lets a changed host count from the next request
    // on. An empty setting is skipped.
    for (const std::string& host : {settings.productionHost, settings.testHost, FrameConst::Host()})
        if (!host.empty() && originOf(host) == origin) return true;
    return false;
}

std::string SDKTool::PercentEscape(std::string_view text) {
    // Needed before the call below: libcurl takes a length of 0 as "measure the text with strlen",
    // and an empty view may have no readable text behind it.
    if (text.empty()) return {};
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    // Throws rather than let a failed escape pass for an empty value in the query.
    if (escaped == nullptr) throw std::bad_alloc();
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::string SDKTool::WithQuery(std::string_view url, const Query& data) {
    // libcurl reads the address (a query it has already is joined with "&");
    // the pairs are written as BuildQuery writes them, upper-case escapes kept.
    const ParsedUrl parsed(url);
    const bool hasQuery = parsed.ok() && !parsed.part(CURLUPART_QUERY).empty();
    return std::string(url) + (hasQuery ? "&" : "?") + BuildQuery(data);
}

std::string SDKTool::BuildQuery(const Query& data) {
    std::string query;
    for (const auto& [key, value] : data) {
        // Each pair adds at least its "=", so a non-empty text means a pair came before. The pairs
        // ("a b", "x&y") and ("n", 2) give "a%20b=x%26y&n=2".
        if (!query.empty()) query.push_back('&');
        query += PercentEscape(key);
        query.push_back('=');
        query += PercentEscape(queryValueText(value));
    }
    return query;
}

// One pass over the text with two flags: inside a string, and just after a colon. {"a": null, "b":
// [null]} becomes {"a": "", "b": [null]}, because the bracket clears the second flag before the
// null in the array is reached.
std::string SDKTool::FixNulls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    bool afterColon = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            out.push_back(c);
            // Copies the character after a backslash unseen, so an escaped quote does not end the
            // string and expose its text to the null test.
            if (c == '\\' && i + 1 < text.size()) {
                out.push_back(text[++i]);
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            afterColon = false;
            out.push_back(c);
            continue;
        }
        // The character after the word must not be a letter or digit, so a longer word such as
        // "nullable" stays as it is.
        if (afterColon && text.compare(i, 4, "null") == 0 &&
            (i + 4 == text.size() || !std::isalnum(static_cast<unsigned char>(text[i + 4])))) {
            out += "\"\"";
            // Skips three characters here and the fourth through the loop's own step.
            i += 3;
            afterColon = false;
            continue;
        }
        if (c == ':') {
            afterColon = true;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            // White space leaves the flag set, so ": null" is found as well as ":null".
            afterColon = false;
        }
        out.push_back(c);
    }
    return out;
}

// The address, body and callbacks are taken by value because the routine is suspended while it
// waits and sends, long after the caller's own variables may be gone. The success callback gets
// the reply unchanged, without the null replacement done for a GET.
engine::Routine SDKTool::SendPostRequest(std::string url, std::string bodyStr, TextCallback success,
                                         TextCallback fail) {
    if (!hasLogin()) {
        if (fail) fail("login info is null");
        co_return;
    }
    while (!takeStartSlot()) co_await engine::NextFrame{};
    auto req = engine::WebRequest::Post(url, bodyStr);
    setHeaders(*req, IsMakersOrigin(url));
    req->setTimeout(postTimeoutSeconds);
    co_await req->send();
    if (!succeeded(*req)) {
        engine::Log::info(maskForLog("<color=#00FF00>POST</color> " + url + " ,参数=" + bodyStr +
                                     ", 返回结果=" + errorText(*req) + ", 服务器返回结果=" + req->text() +
                                     ",结果码=" + std::to_string(req->responseCode())));
        // The server's reply body is preferred, since it can explain the refusal; the transport
        // error or status is used when the body is empty.
        if (fail) fail(!req->text().empty() ? req->text() : errorText(*req));
        co_return;
    }
    engine::Log::info(maskForLog("<color=#00FF00>POST</color> " + url + " ,参数=" + bodyStr +
                                 ", 返回结果=" + req->text() + ",结果码=" + std::to_string(req->responseCode())));
    if (success) success(req->text());
}

engine::Routine SDKTool::SendGetRequest(std::string url, std::optional<Query> data, TextCallback success,
                                        TextCallback fail, Credentials credentials) {
    if (!hasLogin()) {
        engine::Log::error("logininfo is null");
        if (fail) fail("logininfo is null");
        co_return;
    }
    // The query is joined first, so the origin test below judges the very address that is sent.
    std::string fullUrl = data ? WithQuery(url, *data) : url;
    while (!takeStartSlot()) co_await engine::NextFrame{};
    auto req = engine::WebRequest::Get(fullUrl);
    setHeaders(*req, credentials == Credentials::SignedHeader && IsMakersOrigin(fullUrl));
    req->setTimeout(getTimeoutSeconds);
    co_await req->send();
    if (!succeeded(*req)) {
        logGet(fullUrl, errorText(*req), req->responseCode());
        // Unlike the POST routine, this passes on the error text or status and not the reply body.
        if (fail) fail(errorText(*req));
        co_return;
    }
    std::string reply = FixNulls(req->text());
    logGet(fullUrl, reply, req->responseCode());
    if (success) success(reply);
}

void SDKTool::PingUrl(std::string fullUrl) { startOnHost(UrlRequest(std::move(fullUrl)), "a ping"); }

// Works before login and sets no headers, so the signed header is not sent whatever the address.
// It shares the start slots with the other requests.
engine::Routine SDKTool::UrlRequest(std::string fullUrl) {
    while (!takeStartSlot()) co_await engine::NextFrame{};
    auto req = engine::WebRequest::Get(fullUrl);
    req->setTimeout(pingTimeoutSeconds);
    co_await req->send();
    if (succeeded(*req)) {
        logGet(fullUrl, FixNulls(req->text()), req->responseCode());
    } else {
        logGet(fullUrl, errorText(*req), req->responseCode());
    }
}

engine::Result<ConfigModel> SDKTool::ReadConfigReply(const std::string& reply) {
    using Failed = engine::Error;
    // The last argument turns exceptions off; bad JSON comes back as a discarded value, tested on
    // the next line.
    auto json = nlohmann::ordered_json::parse(reply, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Failed{"the reply is not a JSON object"};
    auto code = json.find("code");
    if (code == json.end() || !code->is_number_integer()) return Failed{"the reply has no code"};
    auto msgIt = json.find("msg");
    std::string msg = msgIt != json.end() && msgIt->is_string() ? msgIt->get<std::string>() : std::string();
    // Any code but 0 is the server's refusal. Its msg becomes the error, which is empty when the
    // reply has no msg text.
    if (code->get<std::int64_t>() != 0) return Failed{msg};
    auto data = json.find("data");
    if (data == json.end() || !data->is_object()) return Failed{"the reply has no data"};
    auto config = data->find("config");
    // The configuration is JSON written as a text inside the JSON reply, so it must be a string
    // here and is parsed a second time below.
    if (config == data->end() || !config->is_string()) return Failed{"data.config is not a text"};
    return parseConfigModel(config->get<std::string>());
}

void SDKTool::GetConfig(std::function<void(const ConfigModel&)> success, TextCallback fail) {
    // The shared way out for a failed request, an unusable reply and a missing host object: it
    // logs, then calls the caller's fail. The callbacks are captured by value because the answer
    // comes after GetConfig has returned.
    auto failWith = [fail](const std::string& text) {
        engine::Log::error(std::string(kConfigFailed) + text);
        if (fail) fail(text);
    };
    auto onReply = [success, failWith](const std::string& reply) {
        auto model = ReadConfigReply(reply);
        if (!model.ok()) return failWith(model.error());
        if (success) success(model.value());
    };
    nlohmann::ordered_json body{{"data", {{"gameCode", "client_json"}}}};
    if (!startOnHost(
            SendPostRequest(FrameConst::ServerHost() + std::string(kConfigPath), body.dump(), onReply, failWith),
            "the client configuration")) {
        // No routine was started, so the failure is reported here, before GetConfig returns.
        failWith("no host object");
    }
}

engine::Color SDKTool::HexToColor(std::string_view hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    float parts[4];
    for (int i = 0; i < 4; ++i) {
        // The length is tested before the text is indexed, so a short text yields -1 and ends in
        // the white fallback.
        int hi = hex.size() >= 8 ? digit(hex[2 * i]) : -1;
        int lo = hex.size() >= 8 ? digit(hex[2 * i + 1]) : -1;
        if (hi < 0 || lo < 0) {
            engine::Log::error("HexToColor: \"" + std::string(hex.substr(0, 16)) + "\" is not 8 hexadecimal digits");
            return engine::Color{1, 1, 1, 1};
        }
        // Two digits make one channel from 0 to 1: "80" is 8 * 16 + 0 = 128, and 128 / 255 is
        // about 0.502.
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return engine::Color{parts[0], parts[1], parts[2], parts[3]};
}

// A configured icon for the currency goes before the address, which is loaded just when no icon is
// found. When several entries match, the last one with an image is used. With neither icon nor
// address the image stays unchanged.
void SDKTool::SetCurrencyIcon(engine::ugui::Image* image, const std::string& sysCode, const std::string& url) {
    if (!image) return;
    std::string icon;
    if (const auto& coins = SDKConfig::Instance().currencyConfig)
        for (const auto& coin : *coins)
            if (coin.sysCode == sysCode && !coin.image.empty()) icon = coin.image;
    if (!icon.empty()) {
        image->setSprite(engine::ugui::Sprite::resolve(icon));
        image->preserveAspect = true;
        return;
    }
    if (!url.empty()) LoadUtils::SetImage(url, image, "", {});
}

void SDKTool::SetParticleLayer(engine::GameObject* particalRoot, const std::string& sortingLayerName,
                               int sortingOrder) {
    if (!particalRoot) return;
    for (auto* particles : particalRoot->GetComponentsInChildren<engine::ugui::ParticleSystem>(true)) {
        particles->sortingLayerName = sortingLayerName;
        // A negative order means "keep each system's own order"; the layer name is set either way.
        if (sortingOrder >= 0) particles->sortingOrder = sortingOrder;
    }
}

bool SDKTool::IsPhone() {
    auto* engine = engine::Engine::current();
    if (!engine || engine->screen().width <= 0) return false;
    // Tells by shape alone: 1920 high by 1080 wide is 1.78 and counts as a phone, 2048 by 1536 is
    // 1.33 and does not, nor does a screen wider than high. The cast keeps the fraction that
    // integer division would drop.
    return static_cast<double>(engine->screen().height) / engine->screen().width > 1.5;
}

// Removes the files first, then each subfolder by calling itself, then the emptied folder. It
// stops at the first failure with false, and what was removed by then stays removed. A path that
// is not a directory gives false too.
bool SDKTool::DeleteADirectory(const std::string& strPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(strPath, ec)) return false;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(strPath, ec)) {
        if (entry.is_directory(ec)) {
            // Subfolders are noted and emptied after the loop, so the iterator is not walking a
            // folder while its entries are taken away by the recursion.
            folders.push_back(entry.path());
        } else if (!fs::remove(entry.path(), ec) || ec) {
            return false;
        }
    }
    if (ec) return false;
    for (const auto& folder : folders)
        if (!DeleteADirectory(folder.string())) return false;
    return fs::remove(strPath, ec) && !ec;
}

}  // namespace catmerge
