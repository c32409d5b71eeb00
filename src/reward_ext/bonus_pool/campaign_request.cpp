// SPDX-License-Identifier: MIT
#include "reward_ext/bonus_pool/campaign_request.h"

#include <cmath>
#include <cstdio>

#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/server_reply.h"
#include "reward/core/time_mgr.h"

namespace catmerge {

// Sends the campaign pages' requests and unpacks the replies, and supplies the pages' clock, text
// and money helpers. A missing host, a transport error, an unreadable reply and a refused code
// each write a log line and then call `fail` if it is set. The callbacks are captured by value
// because a reply can arrive after this function has returned; `label` is captured as a bare
// pointer, so its text must live until then, as a string literal does. The two day helpers both
// read the server time through serverNow().
void sendCampaignRequest(CampaignMethod method, const std::string& path, const char* label,
                         std::function<void(const nlohmann::ordered_json& data)> success,
                         std::function<void(const std::string& error)> fail) {
    auto onFail = [label, fail](const std::string& error) {
        logRefusal(label, error);
        if (fail) fail(error);
    };
    auto onReply = [label, success, fail](const std::string& text) {
        auto reply = parseServerReply(text);
        if (!reply.ok()) {
            logRefusal(label, reply.error());
            if (fail) fail(reply.error());
            return;
        }
        if (!reply.value().ok()) {
            logRefusal(label, reply.value().msg);
            if (fail) fail(reply.value().msg);
            return;
        }
        if (success) success(reply.value().data);
    };
    SDKGaming* host = SDKGaming::instance;
    // This failure is reported before the function returns, so a caller must have its state ready
    // before it sends.
    if (!host || !host->gameObject().activeInHierarchy()) return onFail("no active SDKGaming host");
    const std::string url = FrameConst::ServerHost() + path;
    if (method == CampaignMethod::Get)
        host->StartCoroutine(SDKTool::SendGetRequest(url, std::nullopt, onReply, onFail));
    else
        host->StartCoroutine(SDKTool::SendPostRequest(url, "", onReply, onFail));
}

namespace {

DateTime serverNow(int isLocalZone) {
    DateTime now = TimeMgr::Instance().NowTime();
    return isLocalZone == 1 ? now.ToLocalTime() : now;
}

}  // namespace

double secondsToNextMidnight(int isLocalZone) {
    const DateTime now = serverNow(isLocalZone);
    // Rounds down to a whole day: at 90000 seconds the day began at 86400 and 82800 seconds
    // remain. Exactly at midnight the result is a full 86400, not 0.
    const double dayStart = std::floor(now.seconds / 86400.0) * 86400.0;
    return dayStart + 86400.0 - now.seconds;
}

int serverDayOfYear(int isLocalZone) { return serverNow(isLocalZone).DayOfYear(); }

std::string fillPlaceholders(std::string text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i);
            // Accepts one or two characters between the braces: close - i is 2 for "{7}" and 3 for
            // "{12}", while "{}" and "{123}" are copied as written.
            if (close != std::string::npos && close > i + 1 && close - i <= 3) {
                bool digits = true;
                std::size_t index = 0;
                for (std::size_t k = i + 1; k < close; ++k) {
                    digits = digits && text[k] >= '0' && text[k] <= '9';
                    // For a character that is not a digit this value is meaningless; the `digits`
                    // test below keeps it from being used as an index.
                    index = index * 10 + static_cast<std::size_t>(text[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    // Moves to the closing brace, which the loop's ++i then steps over. Inserted
                    // text is not scanned again, so an argument that itself contains "{0}" stays
                    // literal.
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

std::string sheetText(const char* key) { return LanguagesTool::Ins().GetTextByKey(key); }

std::string accountSymbol() {
    const auto login = FrameConst::loginInfo;
    return login ? login->accountDto.symbol : std::string();
}

std::map<std::string, std::string> canWithdrawValues(bool canWithdraw) {
    return {{"isCanWithdraw", canWithdraw ? "1" : "0"}};
}

std::string accountMoney(double amount) { return accountSymbol() + DoubleExtensions::ToCurrencyString(amount, true); }

std::string countdownText(double seconds) {
    // Fractions are cut off: 3661.8 becomes 3661 and reads "01:01:01".
    const long long total = seconds > 0 ? static_cast<long long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

}  // namespace catmerge
