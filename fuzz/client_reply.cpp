// SPDX-License-Identifier: MIT
// The client's reply envelope and replies: every reader of the reward layer that
// takes a back-end or partner reply gets the same input text.
//
// An input is one reply body as it comes off the wire (an envelope
// {"code","msg","data"}, the partner's {"code":"0","data":...}, the login JSON,
// a configuration text). A reader added later joins kReaders below; seeds are
// reply files dropped into fuzz/corpus/client_reply/. Nothing here may crash,
// hang or leak on any reply, and a reader that refuses must not throw.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/json_fields.h"
#include "fuzz_support.h"
#include "platform/ads/ab_config.h"
#include "platform/bridge/platform_util_default.h"
#include "platform/net/lazada_utils.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/config_manager.h"
#include "reward/core/config_model.h"
#include "reward/core/login_info.h"
#include "reward/core/player_info.h"
#include "reward/core/score_sys.h"
#include "reward/guides/qz_rate_view.h"

namespace {

using catmerge::Json;

template <class Model>
void readRecord(const Json& json) {
    Model model;
    try {
        catmerge::fromJson(json, model);
    } catch (const catmerge::json_fields::JsonFieldError&) {
        // refused: the reader's callers turn this into a failed answer
    }
}

// Readers of a reply's JSON data (the envelope's data, or the whole reply).
void readData(const Json& data) {
    (void)catmerge::parseRateModel(data);
    (void)catmerge::parseAdRebateCoinInfo(data);
    (void)catmerge::parseOkSpinMaterials(data);
    readRecord<catmerge::SceneAdSdkCreditsModel>(data);
    readRecord<catmerge::SceneAdSdkCoinModel>(data);
    readRecord<catmerge::SceneAdSdkCoinConfig>(data);
    readRecord<catmerge::LoginInfo>(data);
    readRecord<catmerge::ConfigModel>(data);
}

const std::function<void(const std::string&)> kReaders[] = {
    [](const std::string& t) { (void)catmerge::SDKTool::ReadConfigReply(t); },
    [](const std::string& t) { (void)catmerge::SDKTool::FixNulls(t); },
    [](const std::string& t) { (void)catmerge::parseConfigModel(t); },
    [](const std::string& t) { (void)catmerge::parseLoginInfo(t); },
    [](const std::string& t) {
        try {
            (void)catmerge::parseAbCtlCtg(t);
        } catch (const std::invalid_argument&) {
            // its documented refusal
        }
    },
    [](const std::string& t) { (void)catmerge::LazadaUtils::ParseReply(t); },
    [](const std::string& t) {
        for (std::string_view member : {"", "configList", "userCoin", "coinConfig"})
            (void)catmerge::PlatformUtilDefault::CoinAnswer(t, member);
    },
    [](const std::string& t) {
        catmerge::ConfigManager::OnMaterialsReply(t);
        catmerge::ConfigManager::ResetForTests();
    },
    [](const std::string& t) {
        Json reply = Json::parse(t, nullptr, false);
        if (reply.is_discarded()) return;
        readData(reply);
        if (reply.is_object() && reply.contains("data")) readData(reply["data"]);
    },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    fuzz::useShippedResources();
    const std::string reply = fuzz::text(data, size);
    for (const auto& read : kReaders) read(reply);
    return 0;
}
