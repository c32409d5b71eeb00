// SPDX-License-Identifier: MIT
#include "framework/node/gnode.h"

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/gui/package.h"
#include "engine/gui/text.h"
#include "engine/log.h"
#include "engine/ugui/rect_transform.h"
#include "framework/app/aircraft_generator.h"
#include "framework/app/audio_mgr.h"
#include "framework/app/player.h"
#include "framework/node/event_mgr.h"
#include "framework/node/game_const.h"
#include "framework/state/data_presenter.h"
#include "platform/bridge/platform_util.h"
#include "reward/view/audio_manager.h"

namespace catmerge {

// Gives nodes their life cycle and their shortcuts to the shared services. Awake runs onCreated;
// Start refreshes this handle, which all nodes share, then registers with the root, runs lifeBegin
// and schedules inited; OnDestroy unhooks the listeners and ends with onEnd. The service getters
// go through player() and answer null without a root, in which case the bus, audio and switch
// methods built on them do nothing. The remaining methods create UI components from packages and
// fit them to the design width.
engine::Ref<Player> GNode::m_player;

// A weak handle: it reads null once the root is gone, and the reset lets go of it.
CATMERGE_PROCESS_STATE_PROBED(
    GNode, StateLayer::Framework, [] { GNode::m_player.reset(); },
    [] { GNode::m_player = engine::Ref<Player>(engine::GameObject::create("probe")->AddComponent<Player>()); },
    [] { return GNode::m_player.get() == nullptr; });

namespace {
constexpr float kInitedDelay = 0.01f;
constexpr const char* kInitedMethod = "inited";
}  // namespace

GNode::GNode() {
    // Start schedules inited by name through Invoke, so the method has to be exposed under that
    // same name first; both places use kInitedMethod.
    exposeMethod(kInitedMethod, [this] { inited(); });
}

GNode::~GNode() = default;

// A subclass that overrides Awake has to call onCreated itself, as GLayout does.
void GNode::Awake() { onCreated(); }

void GNode::Start() {
    // Set before registerWithRoot and lifeBegin, because both may ask player() for the root;
    // GScene's registration does. Each Start writes the handle again, so it follows a new root.
    m_player = engine::Ref<Player>(Player::getInstance());
    registerWithRoot();
    lifeBegin();
    Invoke(kInitedMethod, kInitedDelay);
}

void GNode::OnDestroy() {
    // Listeners are removed before onEnd, so an event pushed from onEnd no longer reaches this
    // node. This reads the stored handle without player()'s fallback; when it is null the removal
    // is skipped.
    if (Player* root = m_player.get())
        if (auto* bus = root->GetComponent<EventMgr>()) bus->removeEvents(this);
    onEnd();
}

// ---- shortcuts ----

Player* GNode::player() {
    // The fallback serves calls made before a Start has set the handle, such as GLayout
    // registering its language listener in Awake.
    if (Player* p = m_player.get()) return p;
    return Player::getInstance();
}

ConfigMgr* GNode::config() {
    Player* p = player();
    return p ? p->configMgr.get() : nullptr;
}

DataPresenter* GNode::dataPresenter() {
    Player* p = player();
    return p ? p->DataPstr.get() : nullptr;
}

catmerge::UIPool* GNode::UIPool() {
    Player* p = player();
    return p ? p->UIPool.get() : nullptr;
}

AircraftGenerator* GNode::getAircraftGenerator() {
    Player* p = player();
    return p ? p->AircraftMgr.get() : nullptr;
}

AudioMgr* GNode::audioMgr() {
    Player* p = player();
    return p ? p->Audio.get() : nullptr;
}

EventMgr* GNode::eventMgr() {
    Player* p = player();
    return p ? p->GetComponent<EventMgr>() : nullptr;
}

bool GNode::isAudit() {
    Player* p = player();
    // Without a root the answer is true, so callers then behave as they do under audit.
    return p ? p->m_isAudit : true;
}

int GNode::isAuditShowTag(std::string_view tag) { return Player::isAuditShowTag(tag); }

engine::GameObject* GNode::generate(const std::string& url) { return ResMgr::generate(url); }

// ---- bus ----

void GNode::pushEv(EventType eType, const std::any& param) {
    if (EventMgr* bus = eventMgr()) bus->pushEvent(eType, param);
}

void GNode::onEv(EventType eType, CallBack callback) {
    if (EventMgr* bus = eventMgr()) bus->registEvent(eType, this, std::move(callback));
}

// Both overloads register under this node, and the bus keeps one listener per node and kind. A
// CallBack2 therefore replaces an earlier CallBack for the same kind, and the other way round.
void GNode::onEv(EventType eType, CallBack2 callback) {
    if (EventMgr* bus = eventMgr()) bus->registEvent(eType, this, std::move(callback));
}

// ---- UI packages and panels ----

engine::gui::UIPackage* GNode::loadModule(const std::string& mName) {
    try {
        engine::gui::UIPackage* pkg = engine::gui::UIPackage::AddPackage(mName);
        if (pkg == nullptr) engine::Log::error("loadModule: no UI package at '" + mName + "'");
        return pkg;
    } catch (const std::exception& e) {
        // A package that throws a standard exception while loading ends like a missing one, logged
        // and null, so callers need only a null check.
        engine::Log::error("loadModule: UI package '" + mName + "' is broken: " + e.what());
        return nullptr;
    }
}

engine::gui::GComponent* GNode::generateGUI(const std::string& packageName, const std::string& cName) {
    engine::gui::GObject* obj = engine::gui::UIPackage::CreateObject(packageName, cName);
    if (obj == nullptr) {
        engine::Log::error("generateGUI: no component '" + cName + "' in package '" + packageName + "'");
        return nullptr;
    }
    auto* comp = obj->as<engine::gui::GComponent>();
    if (comp == nullptr) {
        engine::Log::error("generateGUI: '" + packageName + "/" + cName + "' is no component");
        // Nobody else receives the object when it is not a component, so it is disposed here and
        // null is returned.
        obj->dispose();
    }
    return comp;
}

// Unlike generateGUI, this neither logs a failure nor checks that the result is a component; the
// callback gets a plain GObject and has to do both.
void GNode::generateGUIAsync(const std::string& packageName, const std::string& cName,
                             std::function<void(engine::gui::GObject*)> callback) {
    engine::gui::UIPackage::CreateObjectAsync(packageName, cName, std::move(callback));
}

void GNode::attachComponent(const std::string& packageName, const std::string& cName, int /*order*/) {
    // A UI panel on the parent object takes precedence; one on the node's own object is used only
    // when the parent is absent or has none.
    engine::GameObject* holder = gameObject().parent();
    engine::gui::UIPanel* uiPanel = holder ? holder->GetComponent<engine::gui::UIPanel>() : nullptr;
    if (uiPanel == nullptr) uiPanel = GetComponent<engine::gui::UIPanel>();
    if (uiPanel == nullptr) {
        engine::Log::error("attachComponent: no UI panel on the parent of '" + gameObject().name() + "'");
        return;
    }
    engine::gui::GComponent* root = uiPanel->createUI();
    engine::gui::GComponent* panel = generateGUI(packageName, cName);
    if (root == nullptr || panel == nullptr) return;
    m_panel = engine::Ref<engine::gui::GComponent>(panel);
    root->addChild(panel);
    AdjustPanel(root, panel);
}

void GNode::AdjustPanel(engine::gui::GComponent* root, engine::gui::GComponent* panel) {
    if (root == nullptr || panel == nullptr) return;
    const float w = root->width();
    const float h = root->height();
    // Written as a negation so that a NaN width is refused as well as zero or less; the width is a
    // divisor below.
    if (!(w > 0)) {
        engine::Log::error("AdjustPanel: the root component has no width");
        return;
    }
    const float d = static_cast<float>(GameConst::DesignWidth);
    // The panel is laid out 1080 units wide and scaled to cover the root. For a root of 540 x 1170
    // the scale is 0.5 and the height 1170 / 540 * 1080 = 2340, which shows as 540 x 1170 again.
    panel->setScale(w / d, w / d);
    panel->setHeight(h / w * d);
    panel->setWidth(d);
}

engine::gui::UIPanel* GNode::createGui(const std::string& packageName, const std::string& cName) {
    engine::Engine* e = engine::Engine::current();
    if (e == nullptr) return nullptr;
    engine::GameObject* go = e->createObject(cName);
    auto* uiPanel = go->AddComponent<engine::gui::UIPanel>(packageName, cName);
    uiPanel->setRenderMode(engine::gui::RenderMode::ScreenSpaceCamera);
    uiPanel->setBatching(true);
    uiPanel->setSortingOrder(1);
    engine::gui::GComponent* ui = uiPanel->createUI();
    if (ui == nullptr) {
        engine::Log::error("createGui: no component '" + cName + "' in package '" + packageName + "'");
        // The panel is returned even though no UI was built, and without a RectTransform, so a
        // non-null result does not prove that the component exists.
        return uiPanel;
    }
    go->AddComponent<engine::ugui::RectTransform>()->setSizeDelta({ui->width(), ui->height()});
    return uiPanel;
}

engine::gui::GComponent* GNode::getFGUI() {
    auto* link = GetComponent<engine::gui::DisplayObjectLink>();
    if (link == nullptr) {
        engine::Log::info("getFGUI: '" + gameObject().name() + "' has no display-object link");
        return nullptr;
    }
    engine::gui::GObject* owner = link->owner();
    if (owner == nullptr) {
        engine::Log::info("getFGUI: the display object of '" + gameObject().name() + "' has no owner");
        return nullptr;
    }
    // An owner that is not a component also gives null, but without the log line the two cases
    // above write.
    return owner->as<engine::gui::GComponent>();
}

void GNode::removeSelf() {
    gameObject().setParent(nullptr);
    engine::Destroy(this);
}

void GNode::setFontInfo(engine::gui::GComponent* component, const std::string& fontPath) {
    if (component == nullptr) return;
    for (const auto& child : component->children()) {
        engine::gui::GObject* obj = child.get();
        // A GTextInput is also a GTextField, so it has to be tested first or its branch would
        // never be reached. Components with children are walked recursively; other kinds of child
        // keep what they have.
        if (auto* input = obj->as<engine::gui::GTextInput>()) {
            setFontForGTextInput(input, fontPath);
        } else if (auto* field = obj->as<engine::gui::GTextField>()) {
            setFontForGTextField(field, fontPath);
        } else if (auto* sub = obj->as<engine::gui::GComponent>(); sub && sub->numChildren() > 0) {
            setFontInfo(sub, fontPath);
        }
    }
}

void GNode::setFontForGTextField(engine::gui::GTextField* textView, const std::string& fontPath) {
    if (textView == nullptr) return;
    // The whole format is read, changed and set back, so that only the font differs afterwards.
    engine::gui::TextFormat format = textView->textFormat();
    format.font = fontPath;
    textView->setTextFormat(format);
}

void GNode::setFontForGTextInput(engine::gui::GTextInput* textView, const std::string& fontPath) {
    setFontForGTextField(textView, fontPath);
}

// ---- audio and switches ----

void GNode::AudioPlayMusic(const std::string& path) {
    if (AudioMgr* a = audioMgr()) a->play(path, true);
}

void GNode::AudioPlayByNewAudioSource(const std::string& path, float volume, bool isLoop,
                                      const std::string& audioSourceName) {
    // Ends in the same call as the effect variant below, but with the fourth argument true and the
    // pitch fixed at 1.
    if (AudioMgr* a = audioMgr()) a->playByNewAudioSource(path, volume, isLoop, true, 1, audioSourceName);
}

void GNode::AudioPlayEffByNewAudioSource(const std::string& path, float volume, int pitch, bool isLoop,
                                         const std::string& audioSourceName) {
    if (AudioMgr* a = audioMgr()) a->playByNewAudioSource(path, volume, isLoop, false, pitch, audioSourceName);
}

void GNode::AudioPlayEff(const std::string& path, float pitch) {
    if (AudioMgr* a = audioMgr()) a->playEff(path, pitch);
}

void GNode::AudioAnNiu() { AudioPlayEff("mao", 1); }

void GNode::setMusicOnOrEff() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    // The new value is the opposite of the stored one, so the store decides the direction of the
    // switch; without a store nothing is changed.
    const bool on = !store->IsMusicOn();
    store->setMusicOn(on);
    if (AudioMgr* a = audioMgr()) a->setMusicMute(on);
}

void GNode::setEffectOnOrEff() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    const bool on = !store->IsEffectOn();
    store->setEffectOn(on);
    if (AudioMgr* a = audioMgr()) a->setEffMute(on);
    // The reward audio has its own flag outside AudioMgr, so it must be set here too or it would
    // not follow the switch.
    if (AudioManager* rewardAudio = AudioManager::Instance()) rewardAudio->soundEnabled = on;
}

void GNode::VibratePhone(std::int64_t strength) {
    Player* p = player();
    // Checks the root's flag rather than the stored setting, so a call does not need the store.
    if (p == nullptr || !p->vibrateOn) return;
    PlatformUtil::GetInstance().StartVibrate(strength);
}

void GNode::setVibrateOnOrEff() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    const bool on = !store->IsVibrateOn();
    store->setVibrateOn(on);
    // VibratePhone looks only at this flag. If just the store were updated, the switch would have
    // no effect on the running game.
    if (Player* p = player()) p->vibrateOn = on;
}

}  // namespace catmerge
