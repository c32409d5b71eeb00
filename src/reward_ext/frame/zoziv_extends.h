// SPDX-License-Identifier: MIT
// ZOZIVExtends: the gate and the page models of the campaign pages.
//
// SceneEntrance answers from the login's feature switches whether a campaign
// page may open at all; without a login nothing may. The offer-wall pages also
// need an advertising id, asked of the bridge at every call (the player may
// reset it at any time).
//
// ViewModel<T> is the base of every page model: one instance per model type,
// made on first use and registered with the process reset under
// T::kModelName (a constant each model declares). A model's Show follows
// one pattern (BeginShow: gate, already shown, keep the listener and the key;
// then ShowView at once or after its start request ReqStar).
//
// The models are found by page key: each model registers itself once, in the
// .cpp that defines it,
//
//     CATMERGE_CAMPAIGN_PAGE_MODEL(QZPointsMallModel, ExtendsSceneType::PointsMall);
//
// which makes ShowPage(key, listener) run its Show. The entrance icons, the game's glue and the script
// driver open pages only through ShowPage, so a page becomes reachable from all
// of them by that one line. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/process_state.h"
#include "reward/view/sdk_view_life_listener.h"
#include "reward_ext/frame/extends_scene_type.h"

namespace catmerge {

class ZOZIVExtends {
public:
    using Action = std::function<void()>;
    using PageOpener = void (*)(ViewListener listener);

    static bool SceneEntrance(ExtendsSceneType type);
    // The reward layer's loading overlay.
    static void ShowLoading();
    static void HideLoading();

    // Makes `opener` the Show of the page model of `key`. A second model for one
    // key is an error of the build: it is logged and the first one stays.
    // Returns true, so that it can initialise a namespace-scope constant.
    static bool RegisterPage(ExtendsSceneType key, std::string_view modelName, PageOpener opener);
    // Runs the Show of the page model of `key`. False (and an error in the log)
    // when no model is registered for it; the model's own refusals are its
    // listener's business.
    static bool ShowPage(ExtendsSceneType key, ViewListener listener);
    static bool HasPage(ExtendsSceneType key);
    // The keys with a registered model, in key order, with the model's name.
    struct PageInfo {
        ExtendsSceneType key;
        std::string modelName;
    };
    static std::vector<PageInfo> RegisteredPages();

    class ViewModelBase;
    template <class T>
    class ViewModel;
};

// What every page model has; ViewModel<T> adds the single instance.
class ZOZIVExtends::ViewModelBase {
public:
    using Action = ZOZIVExtends::Action;

    virtual ~ViewModelBase() = default;

    ExtendsSceneType sceneType = ExtendsSceneType::None;
    ViewListener listener;
    // The page's data: the reply of its start request, or what Show was given.
    std::any commonData;
    Action reqSuccess;
    Action reqFail;

    virtual void Show(ViewListener listener) = 0;
    virtual void ReqStar(Action success, Action fail) = 0;

    bool ViewIsShow(ExtendsSceneType scene) const;
    // The listener's OnFail, when a listener is set.
    void Fail(const std::string& error);
    void DestroyView();
    void ShowLoading();
    void HideLoading();
    void SetReqCallBack(Action success, Action fail);
    void ReqSuccessCallback();
    void ReqFailCallback();
    // "page_show", then the registry opens the page; no gate.
    void ShowView();
    void ReportEvent_pageShow(ExtendsSceneType scene);

protected:
    // The first steps of every Show: a page whose gate is closed tells the
    // listener OnFail("") (when there is one) and a page already shown does
    // nothing, both answering false; otherwise the listener and the key are
    // kept and the answer is true (go on with ShowView or ReqStar).
    bool BeginShow(ExtendsSceneType key, ViewListener listener);
};

template <class T>
class ZOZIVExtends::ViewModel : public ZOZIVExtends::ViewModelBase {
public:
    static T& Instance() { return NamedProcessSingleton<T, StateLayer::RewardExt>::Get(); }
    // Null while no instance exists.
    static T* Peek() { return NamedProcessSingleton<T, StateLayer::RewardExt>::Peek(); }

    // What CATMERGE_CAMPAIGN_PAGE_MODEL runs.
    static bool RegisterPage(ExtendsSceneType key) {
        return ZOZIVExtends::RegisterPage(key, T::kModelName, [](ViewListener l) { Instance().Show(std::move(l)); });
    }
};

}  // namespace catmerge

// Makes a page model the opener of its key (ZOZIVExtends::ShowPage). At
// namespace scope in the model's .cpp, once per model.
#define CATMERGE_CAMPAIGN_PAGE_MODEL(MODEL, KEY)                                                   \
    [[maybe_unused]] static const bool CATMERGE_STATE_CONCAT(kCampaignPageRegistered_, __LINE__) = \
        ::catmerge::ZOZIVExtends::ViewModel<MODEL>::RegisterPage(KEY)
