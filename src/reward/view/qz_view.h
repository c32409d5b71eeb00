// SPDX-License-Identifier: MIT
// The root components of the reward views, and two small helpers of theirs.
//
// Every reward view is an engine object whose root carries one view component:
// QZView for the views keyed by SceneType, QZCommonView for those keyed by
// SceneCommonType (the campaign pages use QZExtendsView). The registry sets
// the key and the listener before the view first wakes, so a view may read
// both from Awake on. A view closes itself through the registry, never by
// destroying its own object, so that its listener and "page_take" are told.
//
// QZCommonView keeps the banner ad hidden while it is enabled. Its enable and
// disable hooks are final; a common view that needs its own uses
// OnViewEnable / OnViewDisable.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/tween.h"
#include "reward/core/scene_type.h"
#include "reward/view/scene_common_type.h"
#include "reward/view/sdk_view_life_listener.h"

namespace catmerge {

// What the three view bases share.
class QZViewBase : public engine::Component {
public:
    ViewListener listener;
    // Set while an animation or request must not be interrupted: close and
    // action handlers return early.
    bool isLockView = false;
};

class QZView : public QZViewBase {
public:
    SceneType sceneType = SceneType::None;

    void Hide();
    // Clears the lock first.
    void Destroy();
    // The player's close: nothing while locked; else Destroy and "page_quit_click".
    void QuitView();
    // Analytics with {"page_name": the key's page name}; a key without a page
    // name is a caller's error (logged, nothing sent).
    void ReportEvent_pageQuitClick();
    void ReportEvent_buttomClickCancel();
};

class QZCommonView : public QZViewBase {
public:
    SceneCommonType sceneType = SceneCommonType::Withdraw;

    void Hide();
    void Destroy();

    void OnEnable() final;
    void OnDisable() final;

protected:
    virtual void OnViewEnable() {}
    virtual void OnViewDisable() {}
};

// Fits a view's canvas scaler to the screen shape once, when it wakes: match
// height on screens at least as wide as 750:1334, else match width.
class QZViewAdjust : public engine::Component {
public:
    static constexpr float kReferenceAspect = 0.5622189f;

    // 1 (height) or 0 (width) for a screen of that size; zero height counts as wide.
    static float MatchFor(int width, int height);

    void Awake() override;
};

enum class ViewAniType { None = 0, Scale_Outback = 1 };

// Pops its object in each time it is enabled: scale 0.85 -> 1 in 0.5 s, out-back.
class QZViewAni : public engine::Component {
public:
    ViewAniType viewType = ViewAniType::None;

    void OnEnable() override;

private:
    engine::tween::Tween m_tween;
};

}  // namespace catmerge
