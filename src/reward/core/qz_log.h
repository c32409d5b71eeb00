// SPDX-License-Identifier: MIT
// QZLog: the hidden developer log view (view key Log).
//
// While it exists it collects the app's log lines into FrameConst::logList
// (kept across openings, at most maxLogs + 1 entries) and shows them as rows
// coloured by kind; it also shows the reward layer's version, the login
// configuration, the share link id and the login reply, and copies logs or
// configuration to the clipboard. The share link id belongs to the campaign
// pages' asset; the pages register where it is read (SetShareLinkSource, during
// static initialisation), and without them the line is empty. Three quick taps (each within 250 ms of the
// previous counted one) on its switch button close it for this and later
// starts.
//
// Nothing a player could read leaves it in clear: every collected line is
// masked as it arrives (bridge_text.h maskForLog), and the configuration
// text masks every secret and personal member of the login configuration and
// the login reply, not only the access token. The registry opens it only while
// the developer switch of "SDKResConfig" is on (off by default).
//
// Rows are made at the view's next update, not inside the log callback: a log
// line can be written from anywhere (in the middle of building objects, from
// the row's own making), and making objects there could re-enter the engine or
// feed itself.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/routine.h"
#include "reward/core/frame_const.h"
#include "reward/view/qz_view.h"

namespace engine::ugui {
class Button;
class Text;
}  // namespace engine::ugui

namespace catmerge {

struct LogItem {
    engine::Ref<engine::GameObject> obj;
    engine::Ref<engine::ugui::Text> text;
    LogVO log;
};

class QZLog : public QZView {
public:
    static constexpr double kQuickTapSeconds = 0.25;
    static constexpr const char* kLogOpenKey = "kd_log_open";

    static QZLog* Instance();
    using ShareLinkSource = std::string (*)();
    // Returns true, so that it can initialise a namespace-scope constant.
    static bool SetShareLinkSource(ShareLinkSource source);

    engine::Ref<engine::GameObject> logRoot;
    engine::Ref<engine::GameObject> textParent;
    engine::Ref<engine::GameObject> logTxtObj;
    engine::Ref<engine::ugui::Button> switchBtn;
    engine::Ref<engine::ugui::Button> clearBtn;
    engine::Ref<engine::ugui::Button> copyBtn;
    engine::Ref<engine::ugui::Text> configText;
    engine::Ref<engine::ugui::Button> configCopyBtn;
    engine::Ref<engine::ugui::Button> showAdDebugBtn;
    engine::Ref<engine::ugui::Button> closeBtn;

    std::vector<LogItem> logList;
    int click = 0;
    double lastClickTime = -1e300;

    void HandleLog(const std::string& message, const std::string& stackTrace, LogType type);
    void SwitchClick();
    void ClearLog();
    void CopyLog();
    void CopyConfig();
    void ShowAdDebug();
    void Close();

    // The configuration text as the label shows it.
    static std::string BuildConfigText();
    // `json` with the value of every secret or personal member replaced by "***".
    static nlohmann::ordered_json Masked(nlohmann::ordered_json json);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void AddLogToView(const LogVO& logVo);
    void showPending();
    engine::Routine refreshConfigLayout();

    engine::Log::ListenerId m_subscription = 0;
    std::deque<LogVO> m_pending;
    bool m_showing = false;
};

}  // namespace catmerge
