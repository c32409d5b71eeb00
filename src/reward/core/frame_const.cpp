// SPDX-License-Identifier: MIT
#include "reward/core/frame_const.h"

#include "common/json_fields.h"
#include "common/process_state.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "reward/core/sdk_config.h"

namespace catmerge {

namespace {

// Supplies the back-end addresses and activity names that the reward layer shares. Settings()
// loads the service settings from this asset on first use and keeps them; Host() picks one address
// from them and the login configuration, and the service hosts append their path to it. The login
// reply, header and log list are static state that ResetForTests clears together with the
// settings.
constexpr const char* kSettingsAsset = "SDKServiceConfig";

// Empty means not loaded yet, which differs from loaded with default values.
std::optional<ServiceSettings>& settingsSlot() {
    static std::optional<ServiceSettings> settings;
    return settings;
}

// Does not fail towards the caller: each problem is logged and default settings are returned.
// Settings() keeps those as well, so a missing asset is not looked for again until a reset.
ServiceSettings loadSettings() {
    ServiceSettings s;
    try {
        auto doc = engine::Resources::current().tryLoadJson(kSettingsAsset);
        if (!doc.ok()) {
            engine::Log::error(std::string("reward layer: the service settings are unreadable: ") + doc.error());
            return s;
        }
        // A successful result without a document means that the asset does not exist, as opposed
        // to one that cannot be read.
        if (!doc.value()) {
            engine::Log::error(std::string("reward layer: the service settings \"") + kSettingsAsset +
                               "\" are missing; no back-end host and no signing key");
            return s;
        }
        const auto& json = *doc.value();
        if (!json.is_object()) {
            engine::Log::error(std::string("reward layer: the service settings \"") + kSettingsAsset +
                               "\" are not a JSON object");
            return s;
        }
        json_fields::read(json, "productionHost", s.productionHost);
        json_fields::read(json, "testHost", s.testHost);
        json_fields::read(json, "signingKey", s.signingKey);
        json_fields::read(json, "okSpinMaterialsHost", s.okSpinMaterialsHost);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("reward layer: the service settings are unreadable: ") + e.what());
        // Returns a new object instead of s, so values read before the exception are dropped. If
        // testHost is unreadable, productionHost is not kept either.
        return ServiceSettings{};
    }
    return s;
}

std::string withBase(std::string_view base) { return FrameConst::Host() + std::string(base); }

}  // namespace

std::string ServiceSettings::describe() const {
    nlohmann::ordered_json j{{"productionHost", productionHost},
                             {"testHost", testHost},
                             {"signingKey", signingKey.empty() ? "" : "***"},
                             {"okSpinMaterialsHost", okSpinMaterialsHost}};
    return j.dump();
}

// Has the same ten keys as gameStaticMap. A new scene needs an entry in both, or gameCodeOf or
// pageNameOf logs an error for it.
const std::map<SceneType, GameCode>& FrameConst::gameCodeMap() {
    static const std::map<SceneType, GameCode> map = {
        {SceneType::SignIn, GameCode::Checkin},           {SceneType::Slot, GameCode::Slot},
        {SceneType::ScratchCard, GameCode::LuckyScratch}, {SceneType::Turntable, GameCode::LuckyWheel},
        {SceneType::PopupBox, GameCode::Openbox__popup},  {SceneType::BubbleBox, GameCode::Openbox__bubble},
        {SceneType::FloatBox, GameCode::Openbox__float},  {SceneType::OfflineBox, GameCode::Openbox__offline},
        {SceneType::Balance, GameCode::Balance},          {SceneType::Achievement, GameCode::Achievement},
    };
    return map;
}

const std::map<SceneType, std::string>& FrameConst::gameStaticMap() {
    static const std::map<SceneType, std::string> map = {
        {SceneType::SignIn, "check-in"},         {SceneType::Slot, "slot"},
        {SceneType::ScratchCard, "scratchcard"}, {SceneType::Turntable, "spin"},
        {SceneType::PopupBox, "popbox"},         {SceneType::BubbleBox, "bubblebox"},
        {SceneType::FloatBox, "floatbox"},       {SceneType::OfflineBox, "offlinebox"},
        {SceneType::Balance, "balance"},         {SceneType::Achievement, "achievement"},
    };
    return map;
}

// An unmapped scene is logged and gives GameCode::None, so callers have to expect that value.
GameCode FrameConst::gameCodeOf(SceneType type) {
    auto it = gameCodeMap().find(type);
    if (it != gameCodeMap().end()) return it->second;
    engine::Log::error("FrameConst: the view key " + std::string(toString(type)) + " has no activity code");
    return GameCode::None;
}

std::string FrameConst::pageNameOf(SceneType type) {
    auto it = gameStaticMap().find(type);
    if (it != gameStaticMap().end()) return it->second;
    engine::Log::error("FrameConst: the view key " + std::string(toString(type)) + " has no page name");
    return {};
}

// Debug mode wins over a custom host, and the production host is used only when neither applies.
// The login configuration is read on each call, so a change takes effect with the next address
// built.
std::string FrameConst::Host() {
    const LoginConfig& config = SDKConfig::Instance().loginConfig;
    if (config.isDebug) return Settings().testHost;
    if (!config.customHost.empty()) return config.customHost;
    return Settings().productionHost;
}

std::string FrameConst::ServerHost() { return withBase("/overseas_game_service"); }
std::string FrameConst::AccountServerHost() { return withBase("/overseas_account_service"); }
std::string FrameConst::PayServerHost() { return withBase("/overseas_pay_service"); }
std::string FrameConst::CoinServerHost() { return withBase("/overseas_coin_service"); }
std::string FrameConst::CommonServerHost() { return withBase("/overseas_common_service"); }

// The reference stays usable until ResetForTests; SetServiceSettings changes the values behind it.
const ServiceSettings& FrameConst::Settings() {
    auto& slot = settingsSlot();
    if (!slot) slot = loadSettings();
    return *slot;
}

// Called before the first Settings(), this keeps the asset from being read at all.
void FrameConst::SetServiceSettings(ServiceSettings settings) { settingsSlot() = std::move(settings); }

void FrameConst::ResetForTests() {
    loginInfo.reset();
    AdHeader.clear();
    logList.clear();
    settingsSlot().reset();
}

CATMERGE_PROCESS_STATE_PROBED(
    FrameConst, StateLayer::Reward, [] { FrameConst::ResetForTests(); },
    [] {
        FrameConst::loginInfo = std::make_shared<LoginInfo>();
        FrameConst::AdHeader = "{}";
        FrameConst::logList.push_back(LogVO{"probe", "", LogType::Log});
        // Even default settings fill the slot, which is enough for the check below to see it as
        // used.
        FrameConst::SetServiceSettings(ServiceSettings{});
    },
    [] {
        // Looks at the slot directly, since Settings() would load the asset and fill it.
        return !FrameConst::loginInfo && FrameConst::AdHeader.empty() && FrameConst::logList.empty() &&
               !settingsSlot().has_value();
    });

}  // namespace catmerge
