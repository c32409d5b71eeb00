// SPDX-License-Identifier: MIT
// Small components the reward views are built from (the recycling grid has
// its own header, qz_scroll_grid.h):
//
//   QZPassClickButton    hands a click on it to what lies below it;
//   QZScrollRectControl  tells its owner when a drag ends at the bottom of
//                        the scroll view on the same object;
//   UGUISpriteAnimation  shows a list of sprites frame by frame on the image
//                        of its object, forward or backward, once or looped.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/ugui/events.h"

namespace engine::ugui {
class Image;
class ScrollRect;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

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
