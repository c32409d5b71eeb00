// SPDX-License-Identifier: MIT
// The three overlays above every other reward view: the toast, the loading
// overlay and the ad-loading overlay. All are SceneType views without a
// mirror dialog.
//
// The toast floats a text up and away: it fades in while rising 30 units to
// its resting height (0.3 s), rests, and from `duration` s after the call fades
// out while rising another 30 (0.3 s). A toast asked for while one runs only
// replaces the text; the running timing goes on. The toast view is opened once
// and stays registered; the overlays are only hidden between uses.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "reward/view/qz_view.h"

namespace engine::ugui {
class Text;
class CanvasGroup;
}  // namespace engine::ugui

namespace catmerge {

class QZToastView : public QZView {
public:
    static constexpr float kUnread = -100000;
    static constexpr float kRise = 30;
    static constexpr float kFade = 0.3f;

    // The live toast; null before its view wakes and after it is gone.
    static QZToastView* Instance();

    // Opens the toast view when none is up, then pops the text up on it.
    static void Show(const std::string& str, bool flip, float duration);

    // Fixed toasts: the text of a language key, 2 s, or 5 s for the withdraw
    // success and the three limit toasts.
    static void ShowLimitTips();
    static void ShowEmailFail();
    static void ShowNetworkError();
    static void ShowWithdrawSuccess();
    static void ShowWithdrawLimit();
    static void ShowWithdrawFailed();
    static void ShowBindLimit();
    static void ShowWithdrawTotalLimit();

    void PopUp(const std::string& str, bool flip, float duration);

    engine::Ref<engine::GameObject> toast;
    engine::Ref<engine::ugui::Text> contentText;
    engine::Ref<engine::ugui::CanvasGroup> canvasGroup;
    float yPos = kUnread;
    bool running = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine relayout();
    void readRestingHeight();
};

class QZLoadingView : public QZView {};

class QZAdLoadView : public QZView {
public:
    static constexpr const char* kText = "ad loading";

    engine::Ref<engine::ugui::Text> text;
    float interval = 0.5f;
    float curTime = 0;
    float curCount = 0;

    void OnEnable() override;
    void Update() override;
};

// Shortcuts of the loading overlay.
class ZOZIVCommon {
public:
    static void ShowLoading();
    static void HideLoading();
};

}  // namespace catmerge
