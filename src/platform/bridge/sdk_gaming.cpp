// SPDX-License-Identifier: MIT
#include "platform/bridge/sdk_gaming.h"

#include <exception>
#include <limits>
#include <memory>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/canvas.h"
#include "framework/node/utils.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/config_manager.h"
#include "reward/core/scene_type.h"
#include "reward/core/sdk_config.h"
#include "reward/core/sdk_report.h"
#include "reward/core/timer_manager.h"
#include "reward/view/audio_manager.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

// Ties bridge calls to their answers and drives the reward layer's clocks from one scene
// component. A call gets its id from bindCallBack; the answer arrives later as text, is split into
// id and payload, and is dispatched to the same registry that Update polls for time-outs. Awake
// must claim the static instance before bindOnHost can reach the host; until then callers get
// their failure text instead. The online clock is a separate routine that keeps its totals in
// Prefs, so counting continues from the stored value.
SDKGaming* SDKGaming::instance = nullptr;

// The host clears the pointer when it goes with its engine; the reset covers a host
// that a new app would otherwise find.
CATMERGE_PROCESS_STATE_PROBED(
    SDKGaming, StateLayer::Platform, [] { SDKGaming::instance = nullptr; },
    [] { SDKGaming::Create(*engine::Engine::current()); }, [] { return SDKGaming::instance == nullptr; });
const engine::WaitForSeconds SDKGaming::ONESECOND{1.0};

SDKGaming* SDKGaming::Create(engine::Engine& engine) {
    engine::GameObject* host = engine.createObject("SDKGaming");
    engine::GameObject* cameraObject = engine.createObject("SDKCamera", host);
    auto* camera = cameraObject->AddComponent<engine::ugui::Camera>();
    // The camera is set before the host wakes, as the scene would have it.
    auto gaming = std::make_unique<SDKGaming>();
    gaming->uiCamera = engine::Ref<engine::ugui::Camera>(camera);
    // The raw pointer is taken before the move, because the object owns the component afterwards;
    // callers only borrow the result.
    SDKGaming* raw = gaming.get();
    host->addComponentPtr(std::move(gaming));
    return raw;
}

SDKGaming::SDKGaming() {
    // Both handlers are exposed in the constructor, so they exist before Awake makes this object
    // the host.
    exposeMessage("SDKCallBack", [this](const std::string& text) { SDKCallBack(text); });
    exposeMessage("OnOkSpinReady", [this](const std::string& text) { OnOkSpinReady(text); });
}

SDKGaming::~SDKGaming() {
    // Only the current host clears the pointer, so a rejected duplicate can go away without
    // cutting off the first one.
    if (instance == this) instance = nullptr;
}

void SDKGaming::Awake() {
    if (instance && instance != this) {
        engine::Log::warning("a second SDKGaming was created; the first stays the host");
        // Returning here leaves m_isHost false, so the duplicate starts no clock, and it does not
        // overwrite the start stamp or create a second AudioManager.
        engine::Destroy(&gameObject());
        return;
    }
    instance = this;
    m_isHost = true;
    if (!gameObject().parent()) engine::DontDestroyOnLoad(&gameObject());
    engine::Prefs::current().SetString(kStartTimeKey, TimeStampNow());
    SDKUIManager::Instance().SetUICamera(uiCamera.get());
    // The login config flag or a stored value of exactly 1 opens the log view; any other stored
    // number does not.
    if (SDKConfig::Instance().loginConfig.isOpenLog || engine::Prefs::current().GetInt(kLogOpenKey, 0) == 1)
        ShowLogView();
    engine::GameObject* audio = engine().createObject("AudioManager");
    engine::DontDestroyOnLoad(audio);
    audio->AddComponent<AudioManager>();
    PlatformUtil::GetInstance().InitApplovinMax();
}

// The m_isHost test keeps a duplicate from counting time, and the running test prevents a second
// routine, which would add two seconds for each one that passes.
void SDKGaming::OnEnable() {
    // Routines end when their owner is disabled; the clock resumes with the host.
    if (m_isHost && !m_clock.running()) m_clock = StartCoroutine(onlineClock());
}

void SDKGaming::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Unscaled time keeps call time-outs independent of the game's time scale. Bind, dispatch and poll
// must all use this clock, or their times could not be compared.
double SDKGaming::now() const { return engine().time().unscaledTime; }

std::string SDKGaming::bindCallBack(BridgeCallback callback, CallSpec spec) {
    return m_callbackDic.bind(std::move(callback), std::move(spec), now());
}

void SDKGaming::failCall(const std::string& id) { m_callbackDic.fail(id); }

void SDKGaming::SDKCallBack(const std::string& msgName) {
    engine::Log::info("Sdk回调=" + maskForLog(msgName));
    CallbackMessage message = splitCallbackMessage(msgName);
    // A late answer to a call that has already ended is only a warning, while an id the registry
    // does not know is an error. Neither reaches a callback.
    switch (m_callbackDic.dispatch(message.id, message.payload, now())) {
    case CallbackRegistry::Dispatch::Delivered: break;
    case CallbackRegistry::Dispatch::Finished:
        engine::Log::warning("not find call-> " + message.id +
                             " (its call has already ended: answered, failed or timed out)");
        break;
    case CallbackRegistry::Dispatch::Unknown: engine::Log::error("not find call-> " + maskForLog(message.id)); break;
    }
}

void SDKGaming::OnOkSpinReady(const std::string& placement) {
    const auto& home = ConfigManager::Instance().homeItem;
    // With no home item set, the notice matches nothing and is only logged, so the banner switch
    // stays as it is.
    if (!home || home->Placement != placement) {
        engine::Log::info("OKSpin placement ready, not the home banner's: " + placement);
        return;
    }
    engine::Log::info("OKSpin home placement ready: " + placement);
    ConfigManager::SwitchBannerOn();
}

void SDKGaming::ShowLogView() {
    auto& views = SDKUIManager::Instance();
    if (!views.IsShow(SceneType::Log)) views.ShowView(SceneType::Log, nullptr);
}

void SDKGaming::Update() {
    TimerManager::Instance().DoUpdate();
    m_callbackDic.poll(now());
}

void SDKGaming::OnApplicationFocus(bool focus) {
    engine::Log::info(std::string("the app focus status:") + (focus ? "True" : "False"));
    if (!focus) engine::Prefs::current().SetString(kPauseTimeKey, TimeStampNow());
}

engine::Routine SDKGaming::onlineClock() {
    while (true) {
        // The wait comes before the tick, so a second cut short by disabling the host is not
        // counted.
        co_await ONESECOND;
        OnlineTimeUpload();
    }
}

void SDKGaming::OnlineTimeUpload() {
    int seconds = OnlineTotalSeconds();
    // A stored total at the top of the range stays there rather than wrapping.
    if (seconds < std::numeric_limits<int>::max()) ++seconds;
    SetOnlineTotalSeconds(seconds);
    // Integer division gives whole minutes: at 120 seconds with 1 minute stored, 2 is stored and
    // reported; at 121 the result is still 2, so nothing is sent until 180.
    int minutes = seconds / 60;
    if (UploadOnlineMinutes() < minutes) {
        SetUploadOnlineMinutes(minutes);
        SDKReport::TrackOnlineTime(minutes);
    }
}

int SDKGaming::OnlineTotalSeconds() { return engine::Prefs::current().GetInt(kOnlineSecondsKey, 0); }
void SDKGaming::SetOnlineTotalSeconds(int seconds) { engine::Prefs::current().SetInt(kOnlineSecondsKey, seconds); }
int SDKGaming::UploadOnlineMinutes() { return engine::Prefs::current().GetInt(kOnlineMinutesKey, 0); }
void SDKGaming::SetUploadOnlineMinutes(int minutes) { engine::Prefs::current().SetInt(kOnlineMinutesKey, minutes); }

std::string bindOnHost(BridgeCallback callback, CallSpec spec) {
    if (SDKGaming* host = SDKGaming::instance) return host->bindCallBack(std::move(callback), std::move(spec));
    engine::Log::error("bridge call " + spec.method + " not made: no SDKGaming host to receive its answer");
    engine::Engine* engine = engine::Engine::current();
    // The failure is posted rather than called here, so the caller has its empty id back before
    // its callback runs. Without an engine there is no queue, and the callback is dropped.
    if (engine && callback) {
        engine->post([callback = std::move(callback), failure = spec.failure, method = spec.method] {
            // The exception is caught here so that a throwing callback does not carry it into the
            // engine's queue.
            try {
                callback(failure);
            } catch (const std::exception& e) {
                engine::Log::error("callback of bridge call " + method + " threw: " + maskForLog(e.what()));
            }
        });
    }
    return {};
}

std::string SDKGaming::TimeStampNow() { return Utils::CurrentTimeStr(); }

}  // namespace catmerge
