// SPDX-License-Identifier: MIT
#include "reward/view/sdk_ui_manager.h"

#include <cmath>
#include <exception>

#include "common/process_state.h"
#include "common/wall_time.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/canvas.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/ad_model.h"
#include "reward/core/sdk_report.h"
#include "reward/view/qz_view.h"
#include "reward/view/registration.h"
#include "reward/view/sdk_res_config.h"

namespace catmerge {

namespace {

// Opens, hides and destroys views of three key spaces through one set of templates, with a Space
// specialisation supplying what differs between them. Opening builds an object from a cached
// template under an inactive staging object, prepares it there and moves it to the UI root. Hiding
// keeps the object for the next opening, while destroying drops the entry and reports how long the
// view was open. Listener calls pass through notify, which records the event and contains
// exceptions. The manager lives in a resettable slot; the extension hooks are held apart from it.
std::unique_ptr<SDKUIManager>& slot() {
    static std::unique_ptr<SDKUIManager> instance;
    return instance;
}

// Views, stamps, counters (the mirror requests among them), cached templates and
// the mirror opener: each app starts with a registry of its own.
CATMERGE_PROCESS_STATE_PROBED(
    SDKUIManager, StateLayer::Reward, [] { slot().reset(); }, [] { SDKUIManager::Instance(); }, [] { return !slot(); });

// Held outside the SDKUIManager instance, so hooks registered once survive a reset of the manager.
SDKUIManager::ExtendsSpace& extendsSpace() {
    static SDKUIManager::ExtendsSpace space;
    return space;
}

// What the registry needs of a key space: its rows, its view component and the
// member names of its keys.
template <class Key>
struct Space;

// The one space whose banner is handled here: show hides it after a view is built, and hide and
// destroy bring it back.
template <>
struct Space<SceneType> {
    static constexpr const char* name = "SceneType";
    static constexpr const char* configName = "resource configuration (SDKResConfig)";
    static constexpr bool registryHandlesBanner = true;
    static const ViewRow<SceneType>* row(SceneType t) { return SDKResConfig::Instance().GetConfig(t); }
    static QZViewBase* view(engine::GameObject& object) { return object.GetComponent<QZView>(); }
    // The downcast relies on the view having come from view() of this same space, which looks up a
    // QZView.
    static void setKey(QZViewBase& view, SceneType t) { static_cast<QZView&>(view).sceneType = t; }
    static std::string_view memberName(SceneType t) { return toString(t); }
    static bool mirrored(SceneType t) { return SDKUIManager::IsMirrored(t); }
    static SceneType mirrorKey(SceneType t) { return t; }
};

template <>
struct Space<SceneCommonType> {
    static constexpr const char* name = "SceneCommonType";
    static constexpr const char* configName = "resource configuration (SDKCommonResConfig)";
    static constexpr bool registryHandlesBanner = false;
    static const ViewRow<SceneCommonType>* row(SceneCommonType t) {
        return SDKCommonResConfig::Instance().GetConfig(t);
    }
    static QZViewBase* view(engine::GameObject& object) { return object.GetComponent<QZCommonView>(); }
    static void setKey(QZViewBase& view, SceneCommonType t) { static_cast<QZCommonView&>(view).sceneType = t; }
    static std::string_view memberName(SceneCommonType t) { return toString(t); }
    // Every common view asks for a mirror; only the SceneType space decides key by key.
    static bool mirrored(SceneCommonType) { return true; }
    // The mirror opener takes a SceneType, which a key of this space does not have, so None is
    // passed.
    static SceneType mirrorKey(SceneCommonType) { return SceneType::None; }
};

template <>
struct Space<ExtendsSceneType> {
    static constexpr const char* name = "ExtendsSceneType";
    static constexpr const char* configName = "extension resource configuration (SDKExtendsResConfig)";
    static constexpr bool registryHandlesBanner = false;
    static const ViewRow<ExtendsSceneType>* row(ExtendsSceneType t) {
        // With no row hook registered the result is null, and show ends in its "config is null"
        // failure instead of calling an empty hook.
        return extendsSpace().row ? extendsSpace().row(t) : nullptr;
    }
    static QZViewBase* view(engine::GameObject& object) {
        return extendsSpace().view ? extendsSpace().view(object) : nullptr;
    }
    static void setKey(QZViewBase& view, ExtendsSceneType t) {
        if (extendsSpace().setKey) extendsSpace().setKey(view, t);
    }
    static std::string_view memberName(ExtendsSceneType t) {
        // An empty name makes keyName fall back to the number.
        return extendsSpace().name ? extendsSpace().name(t) : std::string_view();
    }
    static bool mirrored(ExtendsSceneType) { return true; }
    static SceneType mirrorKey(ExtendsSceneType) { return SceneType::None; }
};

// A count of milliseconds as the pattern "#" writes it: rounded half away
// from zero, no separators, and nothing at all for zero.
std::string wholeOrEmpty(double milliseconds) {
    // NaN and infinity have no whole-number form for llround, so they are written as nothing.
    if (!std::isfinite(milliseconds)) return {};
    // For example 1499.5 becomes "1500", while 0.4 rounds to zero and becomes an empty string.
    long long whole = std::llround(milliseconds);
    return whole == 0 ? std::string() : std::to_string(whole);
}

// The member name, or the number for a key outside its enumeration.
template <class Key>
std::string keyName(Key type) {
    std::string_view name = Space<Key>::memberName(type);
    return name.empty() ? std::to_string(static_cast<int>(type)) : std::string(name);
}

template <class Key>
QZViewBase* viewOf(const SDKUIManager::Entry& entry) {
    // Null has two causes, an object that is gone or a root without the space's view component, so
    // callers test the result before using it.
    engine::GameObject* object = entry.object.get();
    return object ? Space<Key>::view(*object) : nullptr;
}

}  // namespace

bool SDKUIManager::RegisterExtendsSpace(ExtendsSpace space) {
    // A later registration replaces the earlier one as a whole.
    extendsSpace() = space;
    return true;
}

SDKUIManager& SDKUIManager::Instance() {
    auto& instance = slot();
    if (!instance) instance.reset(new SDKUIManager());
    return *instance;
}

void SDKUIManager::ResetForTests() { slot().reset(); }

double SDKUIManager::now() { return utcNow(); }

// Tells which SceneType views also ask for a mirror dialog. The default branch answers true, so a
// new enumerator is mirrored unless it is listed among the exceptions.
bool SDKUIManager::IsMirrored(SceneType type) {
    switch (type) {
    case SceneType::FloatBox:
    case SceneType::BubbleBox:
    case SceneType::Loading:
    case SceneType::Toast:
    case SceneType::AdLoad:
    case SceneType::Empty: return false;
    default: return true;
    }
}

engine::Transform* SDKUIManager::UIRoot() {
    // The host is looked up again once the held object is gone. A live SDKGaming instance is
    // preferred and the search by name is the fallback; if both fail, the next call tries again.
    if (!m_uiRoot) {
        if (SDKGaming::instance && SDKGaming::instance->alive())
            m_uiRoot = engine::Ref<engine::GameObject>(&SDKGaming::instance->gameObject());
        else
            m_uiRoot = engine::Ref<engine::GameObject>(engine::GameObject::Find("SDKGaming"));
    }
    engine::GameObject* root = m_uiRoot.get();
    return root ? &root->transform() : nullptr;
}

engine::ugui::Camera* SDKUIManager::UICamera() {
    if (!m_uiCamera) {
        if (SDKGaming::instance && SDKGaming::instance->uiCamera) {
            m_uiCamera = SDKGaming::instance->uiCamera;
        } else if (engine::GameObject* camera = engine::GameObject::Find("SDKGaming/SDKCamera")) {
            // With neither an instance camera nor this child object, the reference stays unset and
            // the result is null.
            m_uiCamera = engine::Ref<engine::ugui::Camera>(camera->GetComponent<engine::ugui::Camera>());
        }
    }
    return m_uiCamera.get();
}

// The given camera takes precedence over the lookup for as long as it exists; after a null the
// next UICamera call searches again.
void SDKUIManager::SetUICamera(engine::ugui::Camera* camera) { m_uiCamera = engine::Ref<engine::ugui::Camera>(camera); }

engine::GameObject* SDKUIManager::staging() {
    if (engine::GameObject* s = m_staging.get()) return s;
    engine::Transform* root = UIRoot();
    if (!root) return nullptr;
    engine::GameObject* s = engine::GameObject::create("[ViewStaging]", &root->gameObject());
    // Inactive so that a view instantiated under it does not become active in the hierarchy before
    // show has set its listener, key and canvas.
    s->SetActive(false);
    m_staging = engine::Ref<engine::GameObject>(s);
    return s;
}

std::shared_ptr<const engine::ObjectTemplate> SDKUIManager::loadTemplate(const std::string& path, std::string& error) {
    // Only successful loads are stored, so a template that was missing or unreadable is tried
    // again at the next opening.
    if (auto it = m_templates.find(path); it != m_templates.end()) return it->second;
    // Has to come before the load, because the template names component types that the registry
    // must know.
    ensureRewardViewComponents(engine::ComponentRegistry::global());
    try {
        auto loaded = engine::ObjectTemplate::load(path);
        if (!loaded) {
            error = loaded.error();
            return nullptr;
        }
        if (!loaded.value()) {
            error = "the view template \"" + path + "\" is missing";
            return nullptr;
        }
        m_templates.emplace(path, loaded.value());
        return loaded.value();
    } catch (const std::exception& e) {
        error = "the view template \"" + path + "\" cannot be read: " + e.what();
        return nullptr;
    }
}

void SDKUIManager::notify(Entry* entry, const ViewListener& listener, const std::string& event,
                          const std::function<void(SDKViewLifeListener&)>& call) {
    // Recorded before the call, so the event stays in the entry even when there is no listener or
    // the listener throws. Failures pass no entry, as there is no view to record them on.
    if (entry) entry->events.push_back(event);
    if (!listener) return;
    // A throwing listener is logged and passed over, so that opening or destroying a view is not
    // cut off halfway.
    try {
        call(*listener);
    } catch (const std::exception& e) {
        engine::Log::error("a view listener's " + event + " threw: " + e.what());
    }
}

// Tells the listener OnFail and then OnCloseDialog, so a caller waiting for the close also
// finishes when the view never opened. The listener receives the short `error`; the log receives
// the longer `logLine`.
void SDKUIManager::fail(const ViewListener& listener, const std::string& key, const std::string& error,
                        const std::string& logLine) {
    notify(nullptr, listener, "OnFail", [&](SDKViewLifeListener& l) { l.OnFail(error); });
    notify(nullptr, listener, "OnCloseDialog", [](SDKViewLifeListener& l) { l.OnCloseDialog(); });
    engine::Log::error("<color=#FF0000>" + key + "</color> " + logLine);
}

// Builds the view for a free key or reactivates the object already held for it. A new view gets
// OnShow and OnOpen, a reopened one only OnOpen. Null is returned after a failure, which the
// listener has been told by then.
template <class Key>
engine::GameObject* SDKUIManager::show(Key type, ViewListener listener) {
    using S = Space<Key>;
    const std::string key = keyName(type);
    const ViewRow<Key>* row = S::row(type);
    // A default listener stands in for null, so the view and the mirror opener are given one in
    // any case.
    if (!listener) listener = std::make_shared<SdkDialogLifeListener>();
    if (!row) {
        fail(listener, key, "config is null",
             "has no view row: check the reward layer's " + std::string(S::configName));
        return nullptr;
    }
    // The test is compiled for SceneType alone, because keys of the other enumerations cannot be
    // compared with SceneType::Log.
    if constexpr (std::is_same_v<Key, SceneType>) {
        if (type == SceneType::Log && !SDKResConfig::Instance().logViewEnabled) {
            fail(listener, key, "the log view is off",
                 "not opened: the developer log view is off in this build (SDKResConfig logViewEnabled)");
            return nullptr;
        }
    }

    auto& map = dic(type);
    auto found = map.find(type);
    if (found != map.end() && !found->second.object) {
        // Its object went some other way (a scene unload); the key is free again.
        map.erase(found);
        found = map.end();
    }

    engine::GameObject* object = nullptr;
    if (found == map.end()) {
        std::string error;
        auto tmpl = loadTemplate(row->view, error);
        if (!tmpl) {
            fail(listener, key, "view template error", error);
            return nullptr;
        }
        engine::Transform* root = UIRoot();
        engine::GameObject* stage = staging();
        if (!root || !stage) {
            fail(listener, key, "no host object", "not opened: the reward host object SDKGaming does not exist");
            return nullptr;
        }
        auto made = engine::tryInstantiate(*tmpl, &stage->transform(), true);
        if (!made) {
            fail(listener, key, "view template error", made.error());
            return nullptr;
        }
        object = made.value();
        QZViewBase* view = S::view(*object);
        if (!view) {
            // No entry holds the object yet, so it has to be destroyed here or it would stay under
            // the staging object.
            engine::Destroy(object);
            fail(listener, key, "view component missing",
                 "the template \"" + row->view + "\" has no " + S::name + " view component on its root");
            return nullptr;
        }
        // Placed after the last failure exit, so an opening that fails does not leave the banner
        // hidden.
        if constexpr (S::registryHandlesBanner) AdModel::HideBanner(key);
        // The listener and the key are set while the view is still staged, so they are in place
        // when it becomes active.
        view->listener = listener;
        S::setKey(*view, type);

        Entry entry;
        // The entry joins the map only at the end of this branch, so during OnShow and OnOpen of a
        // new view GetView still gives null for its key.
        notify(&entry, listener, "OnShow", [](SDKViewLifeListener& l) { l.OnShow(); });
        engine::Log::info("<color=#0000FF>" + key + " OnShow</color>");

        std::string name = object->name();
        // The suffix is 7 characters long: "QZToast(Clone)" becomes "QZToast".
        if (auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at, 7);
        object->setName(std::move(name));

        auto* canvas = object->GetComponent<engine::ugui::Canvas>();
        if (canvas) {
            canvas->setWorldCamera(UICamera());
            canvas->setSortingLayerName(row->sortingLayer);
            canvas->setSortingOrder(row->sortingOrder);
        } else {
            // Not a failure: the view still opens, but without camera, sorting or particle layer.
            engine::Log::error("the view template \"" + row->view + "\" has no canvas on its root");
        }

        object->setParent(&root->gameObject(), false);
        // Set after the change of parent, so these values are relative to the UI root.
        object->transform().setLocalPosition(engine::Vec3{});
        object->transform().setLocalScale(engine::Vec3::one());
        object->transform().setLocalEulerAngles(engine::Vec3{});
        // Activated last, once the view is placed and sorted.
        object->SetActive(true);

        notify(&entry, listener, "OnOpen", [](SDKViewLifeListener& l) { l.OnOpen(); });
        engine::Log::info("<color=#0000FF>" + key + " OnOpen</color>");

        entry.object = engine::Ref<engine::GameObject>(object);
        if (canvas) SDKTool::SetParticleLayer(object, canvas->sortingLayerName(), -1);
        if (S::mirrored(type)) {
            // The flag and the counter record the request, not its success: they are set even with
            // no opener or when the opener throws. The exception is contained because the view is
            // already open and still has to enter the map.
            entry.mirrored = true;
            ++m_mirrorRequests;
            if (m_mirrorOpener) {
                try {
                    m_mirrorOpener(S::mirrorKey(type), listener);
                } catch (const std::exception& e) {
                    engine::Log::error("the mirror dialog of " + key + " did not open: " + e.what());
                }
            }
        }
        map[type] = std::move(entry);
    } else {
        Entry& entry = found->second;
        object = entry.object.get();
        object->SetActive(true);
        QZViewBase* view = S::view(*object);
        ViewListener told = listener;
        if (view) {
            // A listener already on the view is kept, so reopening with a different one still
            // notifies the first. The new listener is used only when the view has none or its
            // component is gone.
            if (!view->listener) view->listener = listener;
            told = view->listener;
        }
        notify(&entry, told, "OnOpen", [](SDKViewLifeListener& l) { l.OnOpen(); });
        engine::Log::info("<color=#0000FF>" + key + " OnOpen</color>");
    }
    // Reopening also restarts the clock, so the reported time runs from the latest show and not
    // from the first.
    viewOpenDateTime[std::string(S::memberName(type))] = now();
    return object;
}

// Deactivates the object but keeps the entry, so the next show skips the template and the build. A
// key without an entry is ignored and leaves the banner alone.
template <class Key>
void SDKUIManager::hide(Key type) {
    using S = Space<Key>;
    auto& map = dic(type);
    auto found = map.find(type);
    if (found == map.end()) return;
    Entry& entry = found->second;
    const std::string key = keyName(type);
    if (engine::GameObject* object = entry.object.get()) {
        object->SetActive(false);
        if (QZViewBase* view = viewOf<Key>(entry); view && view->listener) {
            notify(&entry, view->listener, "OnHide", [](SDKViewLifeListener& l) { l.OnHide(); });
            engine::Log::info("<color=#0000FFFF>" + key + " OnHide</color>");
        }
    }
    // Runs for an existing entry even when its object is already gone, so the banner hidden by
    // show still comes back.
    if constexpr (S::registryHandlesBanner) AdModel::ShowBanner(key);
}

template <class Key>
void SDKUIManager::destroy(Key type) {
    using S = Space<Key>;
    auto& map = dic(type);
    auto found = map.find(type);
    if (found == map.end()) return;
    Entry entry = std::move(found->second);
    // Erased before the listeners are called, so a callback that uses the same key finds it free
    // and cannot invalidate an iterator in use here.
    map.erase(found);
    const std::string key = keyName(type);
    if (QZViewBase* view = viewOf<Key>(entry); view && view->listener) {
        // The copy keeps the listener alive through both calls, even if the first one clears it on
        // the view.
        ViewListener listener = view->listener;
        notify(&entry, listener, "OnDestroy", [](SDKViewLifeListener& l) { l.OnDestroy(); });
        notify(&entry, listener, "OnCloseDialog", [](SDKViewLifeListener& l) { l.OnCloseDialog(); });
        engine::Log::info("<color=#0000FFFF>" + key + " OnDestroy</color>");
    }
    // The object is fetched anew because a callback may have destroyed it in the meantime.
    if (engine::GameObject* object = entry.object.get()) engine::Destroy(object);
    if constexpr (S::registryHandlesBanner) AdModel::ShowBanner(key);

    auto stamp = viewOpenDateTime.find(std::string(S::memberName(type)));
    // Without an opening stamp there is no duration to report.
    if (stamp == viewOpenDateTime.end()) return;
    // The clock counts seconds: a view open for 2.5 s is reported as "2500", and under half a
    // millisecond as an empty interval.
    double milliseconds = (now() - stamp->second) * 1000.0;
    viewOpenDateTime.erase(stamp);
    SDKReport::Report(SDKReportEvent::page_take,
                      TrackValues{{"interval", wholeOrEmpty(milliseconds)}, {"pageName", key}});
}

void SDKUIManager::ShowView(SceneType type, ViewListener listener) { show(type, std::move(listener)); }
// Only this overload hands the object back; it is null when the opening failed.
engine::GameObject* SDKUIManager::ShowView(SceneCommonType type, ViewListener listener) {
    return show(type, std::move(listener));
}
void SDKUIManager::ShowView(ExtendsSceneType type, ViewListener listener) { show(type, std::move(listener)); }

void SDKUIManager::HideView(SceneType type) { hide(type); }
void SDKUIManager::HideView(SceneCommonType type) { hide(type); }
void SDKUIManager::HideView(ExtendsSceneType type) { hide(type); }

void SDKUIManager::DestroyView(SceneType type) { destroy(type); }
void SDKUIManager::DestroyView(SceneCommonType type) { destroy(type); }
void SDKUIManager::DestroyView(ExtendsSceneType type) { destroy(type); }

// False for a view that was never opened, is hidden, or whose object is gone. Only the object's
// own flag counts, not whether its parents are active.
bool SDKUIManager::IsShow(SceneType type) const {
    auto it = viewDic.find(type);
    return it != viewDic.end() && it->second.object && it->second.object->activeSelf();
}

bool SDKUIManager::IsShow(ExtendsSceneType type) const {
    auto it = extendsViewDic.find(type);
    return it != extendsViewDic.end() && it->second.object && it->second.object->activeSelf();
}

engine::GameObject* SDKUIManager::GetView(SceneType type) const {
    auto it = viewDic.find(type);
    // A hidden view is still returned, so use IsShow to learn whether it is active. Null can also
    // mean that an entry remains but its object is gone.
    return it == viewDic.end() ? nullptr : it->second.object.get();
}

engine::GameObject* SDKUIManager::GetCommonView(SceneCommonType type) const {
    auto it = commonViewDic.find(type);
    return it == commonViewDic.end() ? nullptr : it->second.object.get();
}

engine::GameObject* SDKUIManager::GetExtendsView(ExtendsSceneType type) const {
    auto it = extendsViewDic.find(type);
    return it == extendsViewDic.end() ? nullptr : it->second.object.get();
}

// Counts as well as reads: the first call for a type gives 1 and the next gives 2, so call it once
// per showing. ViewShowTimesSoFar reads without counting.
int SDKUIManager::GetViewShowTimes(SceneType type) { return ++viewShowTimes[type]; }

int SDKUIManager::ViewShowTimesSoFar(SceneType type) const {
    // Looked up with find so that asking about a type that was never counted adds no entry.
    auto it = viewShowTimes.find(type);
    return it == viewShowTimes.end() ? 0 : it->second;
}

// Returns copies, so the list does not follow later changes. The space is given beside the key
// because keys of different spaces may read alike, for instance when both fall back to a number.
std::vector<SDKUIManager::ViewInfo> SDKUIManager::RegisteredViews() const {
    std::vector<ViewInfo> out;
    auto add = [&out](const char* space, const std::string& key, const Entry& entry) {
        // A view whose object went another way (the app was restarted) is no longer there.
        if (!entry.object) return;
        ViewInfo info;
        info.space = space;
        info.key = key;
        info.active = entry.object && entry.object->activeSelf();
        info.mirrored = entry.mirrored;
        info.events = entry.events;
        out.push_back(std::move(info));
    };
    for (const auto& [type, entry] : viewDic) add("SceneType", keyName(type), entry);
    for (const auto& [type, entry] : commonViewDic) add("SceneCommonType", keyName(type), entry);
    for (const auto& [type, entry] : extendsViewDic) add("ExtendsSceneType", keyName(type), entry);
    return out;
}

}  // namespace catmerge
