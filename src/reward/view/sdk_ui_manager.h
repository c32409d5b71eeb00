// SPDX-License-Identifier: MIT
// SDKUIManager: the one registry through which anything opens, hides,
// destroys or asks about a reward view.
//
// Three key spaces, one map of live views each: SceneType (mini-games, boxes,
// overlays), SceneCommonType (withdraw pages, guides, rating prompt, reward
// view) and ExtendsSceneType (campaign pages). At most one view lives per key.
// The campaign pages are built on this layer, so their keys, rows and view
// component are theirs (reward_ext/frame): the registry only stores their keys,
// and the pages register how their space is opened (RegisterExtendsSpace). Until
// they have, a campaign page fails to open as one without a row would.
// A key is absent, shown (registered, active) or hidden (registered,
// inactive):
//   ShowView    absent -> shown: the row's template is made under the host
//               object "SDKGaming"; OnShow, OnOpen; mirrored keys ask for a
//               game-side mirror dialog. hidden/shown -> shown: OnOpen only,
//               told to the listener the view already holds.
//   HideView    shown -> hidden: OnHide.
//   DestroyView -> absent: OnDestroy, OnCloseDialog (closes the mirror dialog),
//               and the analytics event "page_take" with the time since the
//               last open.
// The rows come from the assets "SDKResConfig", "SDKCommonResConfig" and
// "SDKExtendsResConfig". A template is made under a hidden staging object
// first, so the view's key and listener are set before any of its components
// wakes; then it moves under the host and is activated.
//
// Failures are the listener's OnFail followed by OnCloseDialog, with an error
// in the log, and nothing registered: no row ("config is null"), a template
// that is missing or broken or lacks its view component, no host object, and
// the developer log view while the developer switch of "SDKResConfig" is off.
//
// The mirror dialog belongs to the game's dialog queue; the game installs how
// it is opened (SetMirrorDialogOpener). Until one is installed, mirror requests
// are only counted.
//
// Listener calls run synchronously inside the registry call; one that throws
// is logged and the registry goes on. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/template.h"
#include "reward/core/scene_type.h"
#include "reward/view/scene_common_type.h"
#include "reward/view/sdk_view_life_listener.h"
#include "reward/view/view_rows.h"

namespace engine::ugui {
class Camera;
}

namespace catmerge {

// The campaign pages' keys (reward_ext/frame/extends_scene_type.h).
enum class ExtendsSceneType : int;
class QZViewBase;

class SDKUIManager {
public:
    // Opens the mirror dialog of a view: the key for SceneType views,
    // SceneType::None for the common views and campaign pages.
    using MirrorDialogOpener = std::function<void(SceneType key, const ViewListener& listener)>;

    // How the campaign pages' views are found: their row, the page component
    // on a template's root (null when it has none), how the component is given
    // its key, and a key's member name ("" for none).
    struct ExtendsSpace {
        const ViewRow<ExtendsSceneType>* (*row)(ExtendsSceneType) = nullptr;
        QZViewBase* (*view)(engine::GameObject&) = nullptr;
        void (*setKey)(QZViewBase&, ExtendsSceneType) = nullptr;
        std::string_view (*name)(ExtendsSceneType) = nullptr;
    };
    // Registered once, during static initialisation; a later registration
    // replaces the earlier one. Returns true, so that it can initialise a
    // namespace-scope constant.
    static bool RegisterExtendsSpace(ExtendsSpace space);

    static SDKUIManager& Instance();
    // Forgets every view, stamp, counter, cached template and the opener (the
    // views' objects belong to the engine).
    static void ResetForTests();

    void ShowView(SceneType type, ViewListener listener);
    // The view's object, or null when it could not be made.
    engine::GameObject* ShowView(SceneCommonType type, ViewListener listener);
    void ShowView(ExtendsSceneType type, ViewListener listener);

    void HideView(SceneType type);
    void HideView(SceneCommonType type);
    void HideView(ExtendsSceneType type);

    void DestroyView(SceneType type);
    void DestroyView(SceneCommonType type);
    void DestroyView(ExtendsSceneType type);

    bool IsShow(SceneType type) const;
    bool IsShow(ExtendsSceneType type) const;

    engine::GameObject* GetView(SceneType type) const;
    engine::GameObject* GetCommonView(SceneCommonType type) const;
    engine::GameObject* GetExtendsView(ExtendsSceneType type) const;

    // Counts a call for `type` and returns the new count (1, 2, ...).
    int GetViewShowTimes(SceneType type);
    // The count so far, without counting (for the host).
    int ViewShowTimesSoFar(SceneType type) const;

    // The host object's transform; null when there is no host.
    engine::Transform* UIRoot();
    engine::ugui::Camera* UICamera();
    void SetUICamera(engine::ugui::Camera* camera);

    // Every SceneType but the six overlay keys, every common view and every
    // campaign page is mirrored.
    static bool IsMirrored(SceneType type);
    void SetMirrorDialogOpener(MirrorDialogOpener opener) { m_mirrorOpener = std::move(opener); }
    // Mirror dialogs asked for since the start (or the last reset).
    int mirrorRequests() const { return m_mirrorRequests; }

    // For the host: each registered view with what its listener was told.
    struct ViewInfo {
        std::string space;  // "SceneType", "SceneCommonType" or "ExtendsSceneType"
        std::string key;
        bool active = false;
        bool mirrored = false;
        std::vector<std::string> events;
    };
    std::vector<ViewInfo> RegisteredViews() const;

    struct Entry {
        engine::Ref<engine::GameObject> object;
        bool mirrored = false;
        std::vector<std::string> events;
    };

private:
    SDKUIManager() = default;

    template <class Key>
    engine::GameObject* show(Key type, ViewListener listener);
    template <class Key>
    void hide(Key type);
    template <class Key>
    void destroy(Key type);

    std::map<SceneType, Entry>& dic(SceneType) { return viewDic; }
    std::map<SceneCommonType, Entry>& dic(SceneCommonType) { return commonViewDic; }
    std::map<ExtendsSceneType, Entry>& dic(ExtendsSceneType) { return extendsViewDic; }

    std::shared_ptr<const engine::ObjectTemplate> loadTemplate(const std::string& path, std::string& error);
    engine::GameObject* staging();
    void notify(Entry* entry, const ViewListener& listener, const std::string& event,
                const std::function<void(SDKViewLifeListener&)>& call);
    void fail(const ViewListener& listener, const std::string& key, const std::string& error,
              const std::string& logLine);
    static double now();

    std::map<SceneCommonType, Entry> commonViewDic;
    std::map<SceneType, Entry> viewDic;
    std::map<std::string, double> viewOpenDateTime;  // Unix seconds
    std::map<SceneType, int> viewShowTimes;
    std::map<ExtendsSceneType, Entry> extendsViewDic;

    engine::Ref<engine::GameObject> m_uiRoot;
    engine::Ref<engine::ugui::Camera> m_uiCamera;
    engine::Ref<engine::GameObject> m_staging;
    std::map<std::string, std::shared_ptr<const engine::ObjectTemplate>> m_templates;
    MirrorDialogOpener m_mirrorOpener;
    int m_mirrorRequests = 0;
};

}  // namespace catmerge
