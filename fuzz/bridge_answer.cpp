// SPDX-License-Identifier: MIT
// The bridge's answer texts: what the Java layer answers the game's calls with
// ("1|{login}|{header}", "1|{credit record}", "0", "ms-PH", ...).
//
// An input is one answer text. It is split and masked as the host object does
// with every answer, then handed, as the answer of its call, to each reader of
// the reward layer that makes that call: the login, the coin calls and the
// locale query (a stand-in of the bridge answers at once with the input). A
// reader added later joins kCalls below; seeds are answer files dropped into
// fuzz/corpus/bridge_answer/.
#include <memory>
#include <string>

#include "common/process_state.h"
#include "fuzz_support.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/platform_util_default.h"
#include "reward/core/languages_tool.h"
#include "reward/core/score_sys.h"
#include "reward/core/zoziv.h"
#include "shell/masking.h"

namespace {

// The bridge as the device form would be, answering every call with the input.
class AnsweringBridge : public catmerge::PlatformUtilDefault {
public:
    static inline std::string answer;

    void LoginAgain(catmerge::BridgeCallback cb) override { cb(answer); }
    void SDKInit(catmerge::BridgeCallback cb) override { cb(answer); }
    void GetCoinConfigList(catmerge::BridgeCallback cb) override { cb(answer); }
    void GetUserCoinInfo(const std::string&, catmerge::BridgeCallback cb) override { cb(answer); }
    void GetUserCoinInfoSysCode(const std::string&, const std::string&, catmerge::BridgeCallback cb) override {
        cb(answer);
    }
    void GenerateCoinSysCode(const std::string&, catmerge::BridgeCallback cb) override { cb(answer); }
    void AddUserScore(const std::string&, const std::string&, const std::string&, const std::string&,
                      catmerge::BridgeCallback cb) override {
        cb(answer);
    }
    void SubUserScore(const std::string&, const std::string&, const std::string&, const std::string&,
                      catmerge::BridgeCallback cb) override {
        cb(answer);
    }
    void GetLanguagesAndCountry(catmerge::BridgeCallback cb) override { cb(answer); }
};

using catmerge::ScoreSysModel;

const std::function<void()> kCalls[] = {
    [] { catmerge::ZOZIV::LoginAgain([](const catmerge::LoginInfo&) {}, [] {}); },
    [] { catmerge::ZOZIV::SDKInit([](const catmerge::LoginInfo&) {}, [] {}, true); },
    [] { ScoreSysModel::GetCoinConfigList([](const auto&) {}, [] {}); },
    [] {
        ScoreSysModel::GetUserCoinInfo(
            "item_2", [](const auto&) {}, [] {});
    },
    [] {
        ScoreSysModel::GenerateCoinSysCode(
            "item_2", [](const auto&) {}, [] {});
    },
    [] {
        ScoreSysModel::GetUserCoinInfoSysCode(
            "item_2", "10220", [](const auto&) {}, [] {});
    },
    [] {
        ScoreSysModel::AddUserScore(
            "item_2", "10220", "fuzz", 1.5, [](const auto&) {}, [] {});
    },
    [] {
        ScoreSysModel::SubUserScore(
            "item_2", "10220", "fuzz", 1.5, [](const auto&) {}, [] {});
    },
    [] { catmerge::LanguagesTool::Ins().ApplyLocale(AnsweringBridge::answer, false); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    fuzz::useShippedResources();
    fuzz::FreshPrefs prefs;
    AnsweringBridge::answer = fuzz::text(data, size);

    // What the host object does with every message before it reaches a reader.
    auto message = catmerge::splitCallbackMessage(AnsweringBridge::answer);
    (void)catmerge::splitAnswer(message.payload);
    (void)catmerge::maskForLog(AnsweringBridge::answer);
    (void)shell::maskSecrets(AnsweringBridge::answer);

    catmerge::PlatformUtil::SetInstance(std::make_unique<AnsweringBridge>());
    for (const auto& call : kCalls) call();

    catmerge::PlatformUtil::SetInstance(nullptr);
    catmerge::ProcessState::ResetAll();
    return 0;
}
