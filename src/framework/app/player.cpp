// SPDX-License-Identifier: MIT
#include "framework/app/player.h"

#include <utility>

#include "common/process_state.h"
#include "engine/log.h"
#include "framework/app/aircraft_generator.h"
#include "framework/app/audio_mgr.h"
#include "framework/app/config_mgr.h"
#include "framework/app/res_mgr.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/ui_pool.h"
#include "platform/ads/ab_presenter.h"
#include "platform/ads/ad_presenter.h"
#include "reward/core/frame_const.h"

namespace catmerge {

// Brings up the app root and answers the questions other code asks of it. Awake claims the static
// instance handle, collects the sibling components, then settles language, review mode and notch
// height, so its order matters. Java queries run only when device() says Android, and a Java
// exception there is logged and turned into a default instead of reaching the caller. Scene loads
// pass through m_scenes, which ties createScene to the later enterScene, and initAudit replaces
// the stored review flag once a login reply is held.
engine::Ref<Player> Player::_instane;
int Player::sdkDialogNum = 0;

namespace {
engine::JavaObject& cachedActivity() {
    static engine::JavaObject activity;
    return activity;
}
}  // namespace

PlayerDevice& Player::device() {
    static PlayerDevice settings;
    return settings;
}

void Player::setDevice(PlayerDevice settings) {
    device() = std::move(settings);
    // The activity was read through the old settings' holder class, so it is dropped along with
    // them; the next currentActivity() reads it again.
    cachedActivity() = engine::JavaObject();
}

Player* Player::getInstance() { return _instane.get(); }

void Player::resetForTests() {
    _instane.reset();
    sdkDialogNum = 0;
    device() = PlayerDevice{};
    cachedActivity() = engine::JavaObject();
}

// The second function dirties the state and the last tells whether the reset has undone it, so a
// new static of this class needs a line in all of them.
CATMERGE_PROCESS_STATE_PROBED(
    Player, StateLayer::Framework, [] { Player::resetForTests(); },
    [] {
        engine::GameObject::create("probe")->AddComponent<Player>();
        Player::sdkDialogNum = 1;
        Player::device().android = true;
    },
    [] {
        const PlayerDevice fresh;
        const PlayerDevice& d = Player::device();
        return Player::getInstance() == nullptr && Player::sdkDialogNum == 0 && !d.android &&
               d.activityHolderClass == fresh.activityHolderClass && d.notchClass == fresh.notchClass &&
               cachedActivity().isNull();
    });

void Player::Awake() {
    // A second root leaves before it touches any service or setting, and OnDestroy then finds that
    // the handle is not its own and keeps the first root's registration.
    if (Player* live = _instane.get(); live && live != this) {
        engine::Log::info("Player: an app root already lives; this root object removes itself");
        engine::Destroy(&gameObject());
        return;
    }
    _instane = engine::Ref<Player>(this);

    configMgr = engine::Ref<ConfigMgr>(GetComponent<ConfigMgr>());
    resMgr = engine::Ref<ResMgr>(GetComponent<ResMgr>());
    if (!gameObject().parent()) engine::DontDestroyOnLoad(&gameObject());
    engine().setTargetFrameRate(60);

    DataPstr = engine::Ref<DataPresenter>(GetComponent<DataPresenter>());
    ADPstr = engine::Ref<ADPresenter>(GetComponent<ADPresenter>());
    ABPstr = engine::Ref<ABPresenter>(GetComponent<ABPresenter>());
    Audio = engine::Ref<AudioMgr>(GetComponent<AudioMgr>());
    AircraftMgr = engine::Ref<AircraftGenerator>(GetComponent<AircraftGenerator>());
    UIPool = engine::Ref<catmerge::UIPool>(GetComponent<catmerge::UIPool>());

    // Without a store the saved language reads as empty, which selects the device's, and the
    // review flag falls back to true.
    if (!DataPstr) engine::Log::error("Player: no state store on the root object; review mode and device language");
    std::string saved = DataPstr ? DataPstr->getSelfCustiomLanguage() : std::string();
    Language = saved.empty() ? GetSystemLanguage() : saved;
    m_isAudit = DataPstr ? DataPstr->GetIsAudit() : true;
    initDeviceInfo();
}

void Player::OnDestroy() {
    if (_instane.rawUnchecked() == this) _instane.reset();
}

void Player::createScene(const std::string& name) {
    // An entry stays after its scene is released, so the same name is not loaded twice; a load
    // that gave no operation leaves no entry and may be tried again.
    if (m_scenes.count(name)) return;
    auto op = engine().loadSceneAsync(name);
    if (!op) return;
    op->setAllowSceneActivation(false);
    m_scenes[name] = std::move(op);
}

void Player::enterScene(const std::string& name) {
    auto it = m_scenes.find(name);
    if (it == m_scenes.end() || !it->second) return;
    it->second->setAllowSceneActivation(true);
}

engine::JavaObject Player::currentActivity() {
    if (!device().android) return {};
    engine::JavaObject& cached = cachedActivity();
    // Only a non-null activity counts as cached: after a failed read the handle is still null, so
    // the next call tries again.
    if (cached) return cached;
    try {
        cached = engine::JavaClass(device().activityHolderClass).GetStatic<engine::JavaObject>("currentActivity");
    } catch (const engine::JavaException& e) {
        engine::Log::warning(std::string("Player: cannot read the current activity: ") + e.what());
    }
    return cached;
}

std::string Player::GetSystemLanguage() {
    if (!device().android) return "en";
    try {
        engine::JavaObject activity = currentActivity();
        auto resources = activity.Call<engine::JavaObject>("getResources");
        auto configuration = resources.Call<engine::JavaObject>("getConfiguration");
        auto locale = configuration.Get<engine::JavaObject>("locale");
        std::string language = locale.Call<std::string>("getLanguage");
        // Keeps the part before an underscore: "zh_CN" gives "zh", while "en" has none, find
        // returns npos and the whole code stays.
        language = language.substr(0, language.find('_'));
        return language.empty() ? "en" : language;
    } catch (const engine::JavaException& e) {
        engine::Log::warning(std::string("Player: device language query failed, using en: ") + e.what());
        return "en";
    }
}

void Player::initDeviceInfo() {
    // Zeroing the height first means that leaving early, off Android or after an exception, leaves
    // 0 rather than an earlier value.
    NotchHeight = 0;
    if (!device().android) return;
    try {
        auto helper = engine::JavaObject::create(device().notchClass);
        auto activity =
            engine::JavaClass(device().activityHolderClass).GetStatic<engine::JavaObject>("currentActivity");
        std::int32_t height = helper.Call<std::int32_t>("getNotchHeight", activity, true);
        engine::Log::info("notch height " + std::to_string(height));
        if (height < 0) {
            engine::Log::warning("Player: a negative notch height is taken as 0");
            height = 0;
        }
        NotchHeight = height;
    } catch (const engine::JavaException& e) {
        engine::Log::warning(std::string("Player: notch height unavailable, using 0: ") + e.what());
    }
}

void Player::initAudit() {
    const std::shared_ptr<LoginInfo> reply = FrameConst::loginInfo;
    if (!reply) {
        engine::Log::warning("Player: no login reply is held; the review flag stays as it is");
        return;
    }
    // The flag in memory changes even when there is no store to save it; then only the next start
    // misses it.
    m_isAudit = reply->configDto.mstatus;
    if (DataPresenter* store = DataPstr.get())
        store->SetIsAudit(m_isAudit);
    else
        engine::Log::error("Player: no state store on the root object; the review flag is not saved");
}

int Player::isAuditShowTag(std::string_view tag) {
    if (tag != "Blance") return 0;
    const std::shared_ptr<LoginInfo> reply = FrameConst::loginInfo;
    return reply ? reply->configDto.gameScenesMap.Balance : 0;
}

}  // namespace catmerge
