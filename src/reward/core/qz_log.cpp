// SPDX-License-Identifier: MIT
#include "reward/core/qz_log.h"

#include "common/process_state.h"
#include "common/wall_time.h"
#include "engine/prefs.h"
#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/sdk_config.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Collects the engine's log lines, masks them and shows them as coloured rows, next to a text
// describing the configuration. Awake publishes the view in slot() and subscribes to the log;
// HandleLog then puts each masked line into the shared FrameConst::logList and queues it in
// m_pending. Start and Update call showPending, which drains the queue into rows through
// AddLogToView. The configuration text takes a separate path, rebuilt when the switch button
// toggles the panel. OnDestroy ends the subscription.
engine::Ref<QZLog>& slot() {
    static engine::Ref<QZLog> instance;
    return instance;
}

// A weak handle to the open view; the collected lines are FrameConst's.
CATMERGE_PROCESS_STATE_PROBED(
    QZLog, StateLayer::Reward, [] { slot().reset(); },
    [] { engine::GameObject::create("probe")->AddComponent<QZLog>(); }, [] { return slot().get() == nullptr; });

QZLog::ShareLinkSource& shareLinkSource() {
    static QZLog::ShareLinkSource source = nullptr;
    return source;
}

LogType typeOf(engine::LogKind kind) {
    switch (kind) {
    case engine::LogKind::Error: return LogType::Error;
    case engine::LogKind::Warning: return LogType::Warning;
    case engine::LogKind::Exception: return LogType::Exception;
    // Leaves the switch for the final return, which also serves a kind outside the enumeration.
    case engine::LogKind::Log: break;
    }
    return LogType::Log;
}

engine::Color colourOf(LogType type) {
    switch (type) {
    case LogType::Error:
    case LogType::Exception: return engine::Color{1, 0, 0, 1};
    case LogType::Warning: return engine::Color{1, 0.92f, 0.016f, 1};
    default: return engine::Color{1, 1, 1, 1};
    }
}

double wallNow() { return utcNow(); }

std::string localTimeText() { return formatDateTime(static_cast<std::int64_t>(wallNow()), utcOffsetNow()); }

// The listener keeps a weak handle, not the raw view pointer, so a click after the view is gone
// does nothing. A button that is not set is skipped.
void bind(const engine::Ref<engine::ugui::Button>& button, QZLog* view, void (QZLog::*handler)()) {
    engine::ugui::Button* b = button.get();
    if (!b) return;
    engine::Ref<QZLog> self(view);
    b->onClick.AddListener([self, handler] {
        if (QZLog* v = self.get()) (v->*handler)();
    });
}

}  // namespace

QZLog* QZLog::Instance() { return slot().get(); }

bool QZLog::SetShareLinkSource(ShareLinkSource source) {
    shareLinkSource() = source;
    return true;
}

void QZLog::Awake() {
    slot() = engine::Ref<QZLog>(this);
    engine::Ref<QZLog> self(this);
    // Lines are collected from here on, before Start; they wait in m_pending until rows can be
    // made.
    m_subscription = engine::Log::subscribe([self](const engine::LogMessage& m) {
        if (QZLog* view = self.get()) view->HandleLog(m.message, m.stackTrace, typeOf(m.kind));
    });
}

void QZLog::OnDestroy() {
    engine::Log::unsubscribe(m_subscription);
    m_subscription = 0;
    // A newer view may have taken the slot in its own Awake; its handle must survive the end of
    // this one.
    if (slot().get() == this) slot().reset();
}

void QZLog::Start() {
    bind(switchBtn, this, &QZLog::SwitchClick);
    bind(clearBtn, this, &QZLog::ClearLog);
    bind(copyBtn, this, &QZLog::CopyLog);
    bind(configCopyBtn, this, &QZLog::CopyConfig);
    bind(showAdDebugBtn, this, &QZLog::ShowAdDebug);
    bind(closeBtn, this, &QZLog::Close);
    showPending();
}

void QZLog::Update() { showPending(); }

void QZLog::HandleLog(const std::string& message, const std::string& stackTrace, LogType type) {
    LogVO vo;
    // Masked before it is stored, so the shared list, the rows and the clipboard all get the
    // masked text.
    vo.message = maskForLog(message);
    vo.type = type;
    if (type == LogType::Error || type == LogType::Exception) vo.stackTrace = maskForLog(stackTrace);
    auto& list = FrameConst::logList;
    // Tested before the push, so the list settles at maxLogs + 1 entries: with a limit of 3, the
    // fourth line still joins and the fifth pushes out the first.
    if (list.size() > static_cast<std::size_t>(FrameConst::maxLogs)) list.pop_front();
    list.push_back(vo);
    // Lines written while rows are being made are kept in the list but get no row.
    if (m_showing) return;
    m_pending.push_back(std::move(vo));
    // Trimmed after the push, hence the + 1, which gives the same bound as the shared list.
    if (m_pending.size() > static_cast<std::size_t>(FrameConst::maxLogs) + 1) m_pending.pop_front();
}

void QZLog::showPending() {
    if (m_pending.empty()) return;
    // Making a row may itself write a log line. Without this flag that line would be queued and
    // need a row at the next update, which could log again without end.
    m_showing = true;
    std::deque<LogVO> batch;
    // Empties the queue before any row is made, so a line is taken from it once.
    batch.swap(m_pending);
    for (const auto& vo : batch) AddLogToView(vo);
    m_showing = false;
}

void QZLog::AddLogToView(const LogVO& logVo) {
    engine::GameObject* parent = textParent.get();
    engine::GameObject* rowTemplate = logTxtObj.get();
    if (!parent || !rowTemplate) return;
    LogItem item;
    // Rows whose object went away are forgotten first.
    std::erase_if(logList, [](const LogItem& i) { return !i.obj; });
    // Once there are maxLogs + 1 rows, the oldest is taken out and reused for the new line, so the
    // number of objects stops growing.
    if (logList.size() > static_cast<std::size_t>(FrameConst::maxLogs)) {
        item = std::move(logList.front());
        logList.erase(logList.begin());
    } else {
        engine::GameObject* row = engine::Instantiate(*rowTemplate, &parent->transform(), false);
        if (!row) return;
        item.obj = engine::Ref<engine::GameObject>(row);
        item.text = engine::Ref<engine::ugui::Text>(row->GetComponentInChildren<engine::ugui::Text>(true));
    }
    item.log = logVo;
    engine::GameObject* row = item.obj.get();
    row->setParent(parent, false);
    row->SetActive(true);
    row->transform().setLocalScale(engine::Vec3::one());
    // A reused row was the first of its siblings; moving it to the end keeps the rows in the order
    // of the lines.
    row->transform().setAsLastSibling();
    if (engine::ugui::Text* text = item.text.get()) {
        text->setColor(colourOf(logVo.type));
        // The time is that of making the row, which can be slightly later than the arrival of the
        // line.
        text->setText(localTimeText() + " " + logVo.message);
    }
    logList.push_back(std::move(item));
}

void QZLog::SwitchClick() {
    double now = wallNow();
    // A gap of more than 0.25 s starts a new count. Taps at 10.0, 10.2 and 10.4 count 1, 2 and 3,
    // and the third closes the view. The first tap ever starts at 1 because lastClickTime begins
    // at -1e300.
    if (now - lastClickTime > kQuickTapSeconds)
        click = 1;
    else
        ++click;
    if (click >= 3) {
        click = 0;
        // Written even when the view is locked and so stays open for now.
        engine::Prefs::current().SetInt(kLogOpenKey, 0);
        if (!isLockView) Destroy();
        return;
    }
    lastClickTime = now;
    if (engine::GameObject* panel = logRoot.get()) panel->SetActive(!panel->activeSelf());
    if (engine::ugui::Text* label = configText.get()) {
        label->setText(BuildConfigText());
        if (gameObject().activeInHierarchy()) StartCoroutine(refreshConfigLayout());
    }
}

engine::Routine QZLog::refreshConfigLayout() {
    co_await engine::WaitForSeconds(0.1);
    // Read again after the wait, because the label may have gone in the meantime.
    engine::ugui::Text* label = configText.get();
    if (!label) co_return;
    if (engine::GameObject* parent = label->gameObject().parent())
        if (auto* group = parent->GetComponent<engine::ugui::HorizontalOrVerticalLayoutGroup>()) group->spacing = 1;
}

// Works on its own copy, so the caller's JSON is untouched. Objects and arrays are walked to any
// depth, and a secret member is replaced whole, even when it holds an object.
Json QZLog::Masked(Json json) {
    if (json.is_object()) {
        for (auto& [name, value] : json.items()) {
            // Null and empty secrets stay visible, so a reader can tell a missing value from a
            // hidden one: "abc" becomes "***" but "" stays "".
            if (isSecretMember(name) && !value.is_null() && !(value.is_string() && value.get<std::string>().empty()))
                value = "***";
            else
                value = Masked(std::move(value));
        }
    } else if (json.is_array()) {
        for (auto& value : json) value = Masked(std::move(value));
    }
    return json;
}

std::string QZLog::BuildConfigText() {
    SDKConfig& config = SDKConfig::Instance();
    std::string text = "<color=#00FF00>SDK版本</color>: " + config.SDK_VERSION;
    text += " \n<color=#00FF00>配置信息</color>: " + Masked(toJson(config.loginConfig)).dump();
    text += " \n<color=#00FF00>oneLink</color>: " + (shareLinkSource() ? shareLinkSource()() : std::string());
    text += " \n";
    // Empty as long as no login reply is kept; the red line then takes the place of the login
    // text.
    if (const auto& login = FrameConst::loginInfo)
        text += "<color=#00FF00>登陆信息</color>: " + Masked(toJson(*login)).dump() + " \n";
    else
        text += "<color=#FF0000>未登录或登陆失败</color>\n";
    return text;
}

void QZLog::ClearLog() {
    FrameConst::logList.clear();
    // Lines still waiting would otherwise turn up as rows right after the clearing.
    m_pending.clear();
    for (auto& item : logList)
        if (engine::GameObject* row = item.obj.get()) engine::Destroy(row);
    logList.clear();
}

// Reads the shared list, not the rows, so lines collected by an earlier opening are included.
// Times and stack traces are left out.
void QZLog::CopyLog() {
    std::string text;
    for (const auto& vo : FrameConst::logList) text += vo.message + "\n";
    PlatformUtil::GetInstance().CopyToClipBoard(text);
}

// Copies the text as the label holds it, which dates from the last toggle and may be older than
// the present configuration.
void QZLog::CopyConfig() {
    if (engine::ugui::Text* label = configText.get()) PlatformUtil::GetInstance().CopyToClipBoard(label->text());
}

void QZLog::ShowAdDebug() { PlatformUtil::GetInstance().ShowMediationDebugger(); }

void QZLog::Close() {
    if (!isLockView) Destroy();
}

}  // namespace catmerge
