// SPDX-License-Identifier: MIT
// Guides: overlays that teach a reward page on its first visit.
//
// A guide is a common view (SceneCommonType) whose template draws a covering
// layer over the page; the page controls the player is to use are lifted
// above it, a pulsing hand points at the control to use, and the guide's own
// next control (OnNextGuideClick) or the lifted control itself moves it on.
//
// QZGuideBaseView is what every guide builds on, the stepping guides of the
// campaign pages included (docs/reward-views.md, "Guides", lists the extension
// points):
//   lifting    ShowObject(go, n) draws `go` at sorting order L + n + 1, where L
//              is the guide's own canvas order (what its row in
//              "SDKCommonResConfig" sets); RemoveCanvasComponent(go) lowers it
//              back under the covering layer.
//   hijacking  ShowButton(btn, onClick) lifts a page button and takes over its
//              next tap: the button's own click event runs first (the page
//              reacts as usual), then the button is lowered and gets its own
//              click event back, then onClick runs (so onClick may lift or
//              hijack the same button again for a next step). A guide that
//              closes (or goes) while it holds a button gives the button its
//              event back and lowers it, so the page's button keeps its normal
//              work.
//   the hand   showHand(hand, control, n) places the hand on the control, lifts
//              it by n and sets it pulsing (scale 0.75 in 0.8 s and back, for
//              ever); hideHand stops it.
//   completion the kinds that show once keep "had_show_GuideView_" + their name
//              at 1 once their last step is passed (markCompleted); closing a
//              guide any other way leaves the key unset.
//   controls   the template binds `nextBtn` to OnNextGuideClick and `closeBtn`
//              to CloseView (which does nothing while the view is locked).
// The base's Awake and OnDestroy are final: a kind uses onGuideAwake and
// onGuideDestroy. Start, Update and routines are the kinds' own.
//
// The three kinds that need no campaign page:
//   QZGuideView             (GuideView) the hand on one page button, which is
//                           hijacked: its tap does its work and closes the guide.
//   QZGuideView_ButtonClick (GuideView_ButtonClick) the hand on one page button,
//                           not lifted; 0.1 s after the guide starts. The guide's
//                           own controls close it.
//   QZGuideView_DailyBonus  (GuideView_DailyBonus) an explanation drawn by the
//                           template, once per install: next writes its key.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ugui/selectable.h"
#include "reward/view/qz_view.h"

namespace catmerge {

class QZGuideBaseView : public QZCommonView {
public:
    // The guide's own controls; either may be absent from a template.
    engine::Ref<engine::ugui::Button> nextBtn;
    engine::Ref<engine::ugui::Button> closeBtn;

    static constexpr std::string_view kCompletionKeyPrefix = "had_show_GuideView_";
    // Scale the hand pulses down to, and the seconds of one way.
    static constexpr float kHandPulseScale = 0.75f;
    static constexpr float kHandPulseSeconds = 0.8f;

    // "had_show_GuideView_" + kind, e.g. "had_show_GuideView_DailyBonus".
    static std::string completionKey(std::string_view kind);
    // The kind's completion key is 1.
    static bool isCompleted(std::string_view kind);
    static void markCompleted(std::string_view kind);

    // ---- lifting ----
    // Lifts `btn` to L + 1 (a canvas and a graphic raycaster added when
    // missing) and hijacks its next tap (see the header comment). A button
    // held before is given back first. Nothing for no button.
    void ShowButton(engine::ugui::Button* btn, std::function<void()> onClick);
    // Activates `go` and draws it at L + addLayer + 1.
    void ShowObject(engine::GameObject* go, int addLayer);
    // A canvas (existing or added) with overridden sorting at canvasLayer + 1; nothing for no object.
    static void AddCanvasComponent(engine::GameObject* go, int canvasLayer);
    static void AddRaycaster(engine::GameObject* go);
    // Disables and destroys the object's graphic raycaster and canvas, each when present.
    static void RemoveCanvasComponent(engine::GameObject* go);
    template <class T>
    static T* AddMissingComponent(engine::GameObject& go) {
        if (T* own = go.GetComponent<T>()) return own;
        return go.AddComponent<T>();
    }

    // L: the sorting order of the guide's own canvas (0 without one).
    int sortingOrder() const;
    // The page button ShowButton holds; null when none.
    engine::ugui::Button* heldButton() const { return m_held ? m_held->button.get() : nullptr; }

    // The object's world position with its rectangle brought in line first.
    static engine::Vec3 worldPositionOf(const engine::GameObject& go);
    // Puts `go` at the control's world position.
    static void moveTo(engine::GameObject& go, const engine::GameObject& control);

    // ---- the hand ----
    // Places `hand` at the control's world position, lifts it by addLayer and sets it pulsing.
    void showHand(engine::GameObject* hand, const engine::GameObject& control, int addLayer);
    // Stops the pulse (the scale goes back to 1) and hides the hand; nothing for no hand.
    static void hideHand(engine::GameObject* hand);
    static void pulse(engine::GameObject& hand);

    // The next control; nothing unless the kind has steps.
    virtual void OnNextGuideClick() {}
    // Closes the guide unless it is locked; writes no completion key.
    virtual void CloseView();

    void Awake() final;
    void OnDestroy() final;

protected:
    virtual void onGuideAwake() {}
    virtual void onGuideDestroy() {}
    // Closes whatever the lock says: a held button is given back at once.
    void close();
    // Gives a held button its own click event back and lowers it.
    void releaseButton();

private:
    struct Held {
        engine::Ref<engine::ugui::Button> button;
        engine::ugui::Button::ButtonClickedEvent own;
    };
    static void giveBack(Held& held);
    std::optional<Held> m_held;
};

class QZGuideView : public QZGuideBaseView {
public:
    // What moves to the button (the hand's holder) and the hand that pulses.
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> hand;

    // Opens the guide; null when the registry could not.
    static QZGuideView* ShowView();

    using QZGuideBaseView::ShowButton;
    // Points the hand at `btn` once this frame has ended and hijacks it: its tap
    // does its work and closes the guide.
    void ShowButton(engine::ugui::Button* btn);

private:
    engine::Routine pointAt(engine::Ref<engine::ugui::Button> btn);
};

class QZGuideView_ButtonClick : public QZGuideBaseView {
public:
    static constexpr float kHandDelaySeconds = 0.1f;

    engine::Ref<engine::GameObject> guideHand;
    // The page button the hand points at.
    engine::Ref<engine::ugui::Button> guideButton;

    // Opens the guide for `button` (every call; a live guide points at the new button).
    static QZGuideView_ButtonClick* ShowView(engine::ugui::Button* button);

    void OnNextGuideClick() override;
    void Start() override;

private:
    void pointLater();
    engine::Routine showHandAfterDelay();
};

class QZGuideView_DailyBonus : public QZGuideBaseView {
public:
    static constexpr std::string_view kKind = "DailyBonus";

    // Opens the guide unless it was completed; null when it was, or the registry could not.
    static QZGuideView_DailyBonus* ShowView();

    // Writes the completion key and closes.
    void OnNextGuideClick() override;
};

}  // namespace catmerge
