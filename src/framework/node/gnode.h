// SPDX-License-Identifier: MIT
// GNode: the base of every game screen, model, effect, service and dialog.
//
// Life cycle, on top of the engine's component hooks (the drivers are the
// engine hooks; a subclass overrides the node hooks and never calls a base):
//   Awake      -> onCreated()             (a subclass that overrides Awake replaces
//                                          this step and gets no onCreated)
//   Start      -> m_player = the app root, registerWithRoot(), lifeBegin(), and 0.01 s of scaled engine
//                 time later, through the engine's named call "inited", inited()
//   OnDestroy  -> the node's bus registrations are dropped, then onEnd()
// Start and OnDestroy are final so that no subclass can skip these steps.
//
// Shortcuts reach the app root's services (state store, design tables, audio,
// pool, dialog queue). With no live app root they return null, onEv registers
// nothing and pushEv delivers nothing.
//
// Timers (doDelayCallBack and its family) are named, class-level and not owned
// by the node that starts them: destroying a node does not end its timers, and
// a name addresses every live timer that bears it. Give a timer an owner (the
// last argument, usually `this`) and it ends silently once the owner is gone,
// so a callback that touches the node never runs on a destroyed one. Timers end
// without calling back when the scene is replaced. See delay_timers.h.
//
// openDialog<T> is defined in framework/ui/ui_layer.h; include that header
// where dialogs are opened.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/gcomponent.h"
#include "engine/gui/loader.h"
#include "engine/gui/panel.h"
#include "engine/gui/text.h"
#include "engine/object.h"
#include "framework/app/res_mgr.h"
#include "framework/node/event_type.h"
#include "framework/state/withdraw_record.h"

namespace engine::gui {
class UIPackage;
class GTextInput;
}  // namespace engine::gui

namespace catmerge {

class Player;
class ConfigMgr;
class DataPresenter;
class UIPool;
class AircraftGenerator;
class AudioMgr;
class EventMgr;
class ABCtl;
class ABPresenter;
class ADPresenter;
struct Item;
struct ItemConfig;
struct GuideParam;
class Guide;

// The two callback shapes of timers, dialogs, bus listeners and ad results.
// An empty std::any is "none".
using CallBack = std::function<void(const std::any& obj, const std::any& param)>;
using CallBack2 = std::function<void(const std::any& param)>;

class GNode : public engine::Component {
public:
    GNode();
    ~GNode() override;

    // ---- engine hooks (the drivers of the node's life cycle) ----
    void Awake() override;
    void Start() final;
    void OnDestroy() final;

    // ---- node life cycle ----
    virtual void lifeBegin() {}
    virtual void inited() {}
    virtual void onCreated() {}
    virtual bool NeedToFixNotch() { return true; }
    virtual void onEnd() {}

    // ---- shortcuts to the app root ----
    // The live app root (the cached one, else Player::getInstance()); null when none.
    static Player* player();
    static ConfigMgr* config();
    static DataPresenter* dataPresenter();
    static DataPresenter* dataPstr() { return dataPresenter(); }
    // Named as the design names it; inside a GNode subclass the pool's class is
    // therefore spelled catmerge::UIPool.
    static catmerge::UIPool* UIPool();
    static AircraftGenerator* getAircraftGenerator();
    static AudioMgr* audioMgr();
    // The bus on the app root's object; null without an app root.
    static EventMgr* eventMgr();
    // The review-mode flag; true (cash features hidden) without an app root.
    static bool isAudit();
    static int isAuditShowTag(std::string_view tag);
    // The interstitial pacing store and the ad presenter; null without an app root.
    static ABPresenter* abPresenter();
    static ADPresenter* adPresenter();

    // A new scene object from the object template at `url`; null when missing.
    engine::GameObject* generate(const std::string& url);
    template <class T>
    static T getRes(std::string_view url) {
        return ResMgr::Get<T>(url);
    }

    // ---- event bus ----
    // Delivers synchronously to every active listener of the kind; returns when
    // all have run. An exception from a listener ends the delivery and reaches
    // the caller.
    static void pushEv(EventType eType, const std::any& param = {});
    // One listener per node and kind: a later registration replaces the earlier
    // one and keeps its place in the order.
    void onEv(EventType eType, CallBack callback);
    void onEv(EventType eType, CallBack2 callback);

    // ---- named timers (delay_timers.h) ----
    static void doDelayCallBack(float delayTime, CallBack2 callback, const std::string& name = "default",
                                const engine::Object* owner = nullptr);
    static void doDelayCallBackRepeat(float delayTime, float during, CallBack2 callback,
                                      const std::string& name = "default", const engine::Object* owner = nullptr);
    // `during` has no effect; `times` 0 counts as 1, a negative count repeats without end.
    static void doDelayCallBackRepeatByTime(float delayTime, float during, int times, CallBack2 callback,
                                            const std::string& name = "default", const engine::Object* owner = nullptr);
    static int removeDelayCallBack(const std::string& name);
    static void pauseDelayCallBack(const std::string& name);
    static void resumeDelayCallBack(const std::string& name);
    // Rolls the number in `textField` from cur - change up to cur on "default"
    // timers, one step every fragmentTimes seconds. The field is held weakly: a
    // field disposed meanwhile is left alone (`end` still runs). `type` has no effect.
    static void ScrollDigit(engine::gui::GTextField* textField, float cur, float change, int type, bool abbr,
                            float fragmentTimes, CallBack2 end, const std::string& preStr);
    // The text ScrollDigit shows for a value: preStr and the number (with abbr,
    // as the reward layer writes money).
    static std::string scrollDigitText(float value, bool abbr, const std::string& preStr);

    // ---- dialogs (defined in framework/ui/ui_layer.h) ----
    // Hands the request to the app root's dialog queue; without a started queue
    // the request is refused with an error in the log.
    template <class T>
    static void openDialog(const std::any& param, bool isNext, bool immediate, const std::string& delayName);

    // ---- ads (framework/node/gnode_ads.cpp) ----
    // Forward to the app root's ad presenter; without one the request is
    // refused with an error in the log (PlayAdInters then returns false).
    static void PlayAdReward(const std::string& adTag, std::shared_ptr<ABCtl> ad, CallBack2 callback, CallBack2 adReq,
                             CallBack2 adSuccess);
    static bool PlayAdInters(const std::string& adTag, CallBack2 callback, CallBack2 adReq, CallBack2 adSuccess,
                             std::shared_ptr<ABCtl> ab);

    // ---- UI packages and panels ----
    // Adds the package stored at resource path `mName`; null (logged) when missing.
    engine::gui::UIPackage* loadModule(const std::string& mName);
    // Null when the package or component is missing or the object is no component.
    static engine::gui::GComponent* generateGUI(const std::string& packageName, const std::string& cName);
    template <class T>
    static engine::gui::GComponent* generateGUI(const std::string& packageName, const std::string& cName);
    static void generateGUIAsync(const std::string& packageName, const std::string& cName,
                                 std::function<void(engine::gui::GObject*)> callback);
    // Creates m_panel under the root component of the UI panel on this node's
    // parent object and fits it; `order` has no effect. Logs and leaves m_panel
    // null when there is no such panel or component.
    void attachComponent(const std::string& packageName, const std::string& cName, int order = 0);
    // Scales `panel` by W / 1080 and sizes it 1080 wide, H / W * 1080 high, with
    // W, H the size of `root`.
    void AdjustPanel(engine::gui::GComponent* root, engine::gui::GComponent* panel);
    static engine::gui::UIPanel* createGui(const std::string& packageName, const std::string& cName);
    // The toolkit component that owns this node's scene object; null when none.
    engine::gui::GComponent* getFGUI();
    void removeSelf();
    void setFontInfo(engine::gui::GComponent* component, const std::string& fontPath);
    void setFontForGTextField(engine::gui::GTextField* textView, const std::string& fontPath);
    void setFontForGTextInput(engine::gui::GTextInput* textView, const std::string& fontPath);

    // ---- language ----
    // The tag's text in the app root's language; "strerror" for an unknown tag.
    static std::string getLanguageStr(const std::string& tag);

    // ---- audio and switches ----
    static void AudioPlayMusic(const std::string& path);
    static void AudioPlayByNewAudioSource(const std::string& path, float volume, bool isLoop,
                                          const std::string& audioSourceName);
    static void AudioPlayEffByNewAudioSource(const std::string& path, float volume, int pitch, bool isLoop,
                                             const std::string& audioSourceName);
    static void AudioPlayEff(const std::string& path, float pitch);
    static void AudioAnNiu();
    // The sound the design tables name for an award type ("wpshouji" when none).
    static void AwardEff(int item);
    static void setMusicOnOrEff();
    static void setEffectOnOrEff();
    static void setVibrateOnOrEff();
    // Asks the device to vibrate; nothing while the vibrate switch is off.
    static void VibratePhone(std::int64_t strength);

    // ---- rewards ----
    // Reward multiplier of an item: 1 without an item record id, else that of
    // its item record (1 when the record or its rate is none, else a roll of the
    // rate record on the balance of the record's type).
    float CalcTimes(const Item& item);
    float CalcTimes(const ItemConfig* itemConfig);
    // Opens the combined reward dialog at once with one card fragment reward
    // of `type` and `amount`, its flights sent on `flyEv`.
    void ClaimItemFragment(int type, EventType flyEv, float amount);

    // ---- tutorial overlay (game/guide/guide.h) ----
    // Loads the package "guide/img/guide", builds its component `guide` with a
    // Guide on it and opens it over `parent`. Null (logged) when `parent` is
    // gone or the package or component is missing.
    static Guide* OpenGuide(engine::gui::GComponent* parent, const std::string& guide, const GuideParam& guideParam);

    // ---- local exchange history ----
    // The stored history, oldest first; entries that do not read are skipped
    // with an error in the log.
    std::vector<WithdrawRecord> GetWithdrawRecords();
    // Appends `withdrawRecord` to the stored history and saves it at once. The
    // stored entries are kept as they are, readable or not.
    void AddWithdrawRecord(const WithdrawRecord& withdrawRecord);

    // ---- two-level maps ----
    // Throws std::invalid_argument when (x, y) already holds a value.
    template <class X, class Y, class V>
    static void AddToDic(std::map<X, std::map<Y, V>>& map, const X& x, const Y& y, V v);
    template <class X, class Y, class V>
    static const V* getItemFromDic(const std::map<X, std::map<Y, V>>& map, const X& x, const Y& y);
    template <class X, class Y, class V>
    static void removeFromDic(std::map<X, std::map<Y, V>>& map, const X& x, const Y& y);

    // The app root, written at every node's start.
    static engine::Ref<Player> m_player;
    // The package component made by attachComponent.
    engine::Ref<engine::gui::GComponent> m_panel;

protected:
    // Runs at start just before lifeBegin: the spine's own nodes (scene roots,
    // the dialog queue) register with the app root here, so that a subclass
    // overriding lifeBegin cannot forget it.
    virtual void registerWithRoot() {}
};

// ---- templates ----

template <class T>
engine::gui::GComponent* GNode::generateGUI(const std::string& packageName, const std::string& cName) {
    static_assert(std::is_base_of_v<engine::Component, T>);
    engine::gui::GComponent* comp = generateGUI(packageName, cName);
    if (comp == nullptr) return nullptr;
    if (engine::GameObject* go = comp->displayObject()) go->AddComponent<T>();
    return comp;
}

template <class X, class Y, class V>
void GNode::AddToDic(std::map<X, std::map<Y, V>>& map, const X& x, const Y& y, V v) {
    auto& inner = map[x];
    if (inner.contains(y)) throw std::invalid_argument("AddToDic: the key is already present");
    inner.emplace(y, std::move(v));
}

template <class X, class Y, class V>
const V* GNode::getItemFromDic(const std::map<X, std::map<Y, V>>& map, const X& x, const Y& y) {
    auto outer = map.find(x);
    if (outer == map.end()) return nullptr;
    auto inner = outer->second.find(y);
    return inner == outer->second.end() ? nullptr : &inner->second;
}

template <class X, class Y, class V>
void GNode::removeFromDic(std::map<X, std::map<Y, V>>& map, const X& x, const Y& y) {
    auto outer = map.find(x);
    if (outer == map.end()) return;
    outer->second.erase(y);
    if (outer->second.empty()) map.erase(outer);
}

}  // namespace catmerge
