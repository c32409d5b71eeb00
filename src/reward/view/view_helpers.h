// SPDX-License-Identifier: MIT
// Small components the reward views are built from (the recycling grid has
// its own header, qz_scroll_grid.h):
//
//   QZPassClickButton    hands a click on it to what lies below it;
//   QZScrollRectControl  tells its owner when a drag ends at the bottom of
//                        the scroll view on the same object;
//   UGUISpriteAnimation  shows a list of sprites frame by frame on the image
//                        of its object, forward or backward, once or looped;
// and two helpers of the views: a colour tween, and the hidden switch of the
// developer log that several views carry on a tap area.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ugui/events.h"
#include "engine/ugui/selectable.h"
#include "reward/core/time_mgr.h"

namespace engine::ugui {
class Graphic;
class Text;
class Image;
class ScrollRect;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

// Clicks on `button` call `action` on `view` while the view lives; nothing without a button.
template <class View>
void BindClick(engine::ugui::Button* button, View* view, void (View::*action)()) {
    if (!button) return;
    engine::Ref<View> self(view);
    button->onClick.AddListener([self, action] {
        if (View* v = self.get()) (v->*action)();
    });
}

// Shows `value` in the text, when there is one. By reference and out of line: a
// by-value string moved on into Text::setText's own by-value parameter is where
// GCC 12 at -O3 loses track of the moved short-string buffer and warns
// -Wmaybe-uninitialized inside setText.
void setText(const engine::Ref<engine::ugui::Text>& text, const std::string& value);

// The graphic's colour to `to` in `seconds`; the tween ends with the graphic.
engine::tween::Tween tweenColor(engine::ugui::Graphic& graphic, engine::Color to, float seconds);

// One tap on the hidden log switch: a tap more than 250 ms after the previous
// counted one restarts the count at 1, a quicker one adds 1; the eighth sets
// "kd_log_open" and opens the developer log through the view registry, whose
// developer switch keeps it closed in a shipped build.
inline constexpr int kHiddenLogTaps = 8;
inline constexpr double kHiddenLogTapGap = 0.25;
void TapHiddenLogSwitch(int& click, DateTime& lastClickTime);

class QZPassClickButton : public engine::Component, public engine::ugui::IPointerClickHandler {
public:
    // The click goes to the first object under the pointer that is not this
    // one (nor inside it), to be handled there or by the nearest object above
    // it that takes clicks; nothing when there is none.
    void OnPointerClick(engine::ugui::PointerEventData& data) override;

private:
    bool m_passing = false;
};

class QZScrollRectControl : public engine::Component, public engine::ugui::IEndDragHandler {
public:
    // Vertical positions below this count as the bottom.
    static constexpr float kBottom = 0.001f;

    engine::Ref<engine::ugui::ScrollRect> billItemScrollRect;
    std::function<void()> OnBottom;

    void Start() override;
    void OnEndDrag(engine::ugui::PointerEventData& data) override;
};

class UGUISpriteAnimation : public engine::Component {
public:
    engine::Ref<engine::ugui::Image> ImageSource;
    int mCurFrame = 0;
    float mDelta = 0;
    float FPS = 5;
    std::vector<std::shared_ptr<engine::ugui::Sprite>> SpriteFrames;
    bool IsPlaying = false;
    bool Foward = true;
    bool AutoPlay = false;
    bool Loop = false;
    bool needNativeSize = true;

    int FrameCount() const { return static_cast<int>(SpriteFrames.size()); }

    void Play();
    void PlayReverse();
    void Pause();
    void Resume();
    void Stop();
    void Rewind();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SetSprite(int frame);
    void NextFrame();
    void PrevFrame();
};

}  // namespace catmerge
