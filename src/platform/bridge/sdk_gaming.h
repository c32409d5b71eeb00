// SPDX-License-Identifier: MIT
// SDKGaming: the reward layer's host object, alive for the whole run.
//
// It sits on the scene object "SDKGaming" of the first scene (Create builds it
// with its "SDKCamera" child) and survives scene loads. It is
//   - the callback registry of the Java layer's answers: the bridge binds a
//     callback before each asynchronous Java call (bindCallBack) and the Java
//     layer answers "id|payload" through the message SDKCallBack;
//   - the receiver of OnOkSpinReady, the placement SDK's ready notice;
//   - the object on which the reward layer's routines (web requests, waits) run;
//   - the driver of the reward timers (once per frame) and of the bridge's call
//     time-outs (callback_registry.h);
//   - the online clock: every second of engine time it adds one to
//     "_online_total_seconds" and reports each new whole minute of total run time;
//   - the keeper of two stamps the offline box compares: "sdk_game_start_time"
//     (written at creation) and "sdk_game_pause_time" (written when focus is lost),
//     both local time in the form "yyyy-MM-dd HH:mm:ss" (common/wall_time.h formatDateTime).
//
// One host per run: a second SDKGaming destroys its own object at creation and
// leaves the first in charge. Answer payloads and messages are masked before
// they reach a log line (bridge_text.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"
#include "platform/bridge/callback_registry.h"

namespace engine {
class Engine;
namespace ugui {
class Camera;
}
}  // namespace engine

namespace catmerge {

class SDKGaming : public engine::Component {
public:
    static constexpr std::string_view kStartTimeKey = "sdk_game_start_time";
    static constexpr std::string_view kPauseTimeKey = "sdk_game_pause_time";
    static constexpr std::string_view kOnlineSecondsKey = "_online_total_seconds";
    static constexpr std::string_view kOnlineMinutesKey = "_online_total_minutes";
    static constexpr std::string_view kLogOpenKey = "kd_log_open";

    // The host; null before the first one wakes and after it is destroyed.
    static SDKGaming* instance;
    // One shared wait of 1 s of engine time (scaled), the online clock's pace.
    static const engine::WaitForSeconds ONESECOND;

    // Makes the host object "SDKGaming" (kept across scene loads) with its camera
    // child "SDKCamera" as uiCamera, in the active scene of `engine`.
    static SDKGaming* Create(engine::Engine& engine);

    SDKGaming();
    ~SDKGaming() override;

    engine::Ref<engine::ugui::Camera> uiCamera;

    // Registers the answer callback of an asynchronous Java call and returns its
    // id; `spec` says how long it waits and what a failure answers (callSpecFor).
    std::string bindCallBack(BridgeCallback callback, CallSpec spec = {});
    // The Java call made for `id` failed: its callback gets the failure answer at the next frame.
    void failCall(const std::string& id);
    // Message from the Java layer: "id|payload".
    void SDKCallBack(const std::string& msgName);
    // Message from the Java layer: a placement of the placement SDK is ready.
    void OnOkSpinReady(const std::string& placement);
    void ShowLogView();
    // One tick of the online clock.
    void OnlineTimeUpload();

    static int OnlineTotalSeconds();
    static void SetOnlineTotalSeconds(int seconds);
    static int UploadOnlineMinutes();
    static void SetUploadOnlineMinutes(int minutes);

    // Local time now as the stamps store it.
    static std::string TimeStampNow();

    const CallbackRegistry& callbacks() const { return m_callbackDic; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnApplicationFocus(bool focus) override;
    void OnDestroy() override;

private:
    engine::Routine onlineClock();
    double now() const;

    CallbackRegistry m_callbackDic;
    engine::RoutineHandle m_clock;
    bool m_isHost = false;
};

// Binds `callback` on the host and returns its id. Without a host nothing can
// receive the answer: the error is logged, the callback gets `spec.failure`
// through the engine's queue (a later step of the frame), and the id is "".
std::string bindOnHost(BridgeCallback callback, CallSpec spec);

}  // namespace catmerge
