// SPDX-License-Identifier: MIT
// EraseMask: the rub-off cover of a scratch card.
//
// The cover shows a writable copy of its picture (32-bit ARGB, no mip levels),
// made once with the first picture's size and reused for every later card on
// the same object. A finger clears it texel by texel: each touched point
// clears the texels of a circle of `brushSize` around it (alpha set to 0,
// colour kept), and a drag joins its points with a quadratic Bézier curve of
// clamp(trunc(moved / radius), 1, 10) segments whose control point is the
// second-to-last point of the previous curve, so a quick stroke leaves no gaps.
//
// The cleared count is kept as the texels are cleared, so the progress check,
// which repeats every 0.2 s from the first touch on the cover, is a division
// and scans nothing: at `rate` % (rounded to two decimals) the cover ends:
// hidden, its end event fires, and it ignores input until the next EraseInit.
// Texels that are transparent in the picture count in the total but can never
// be cleared.
//
// Coordinates: a screen point goes through the reward camera into the cover's
// local space, one local unit per texel with the texture centred on the
// origin; points off the cover are ignored and do not start it.
#pragma once

#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ugui/events.h"
#include "reward/core/multicast.h"

namespace engine::ugui {
class RawImage;
class Texture2D;
}  // namespace engine::ugui

namespace catmerge {

class EraseMask : public engine::Component,
                  public engine::ugui::IPointerDownHandler,
                  public engine::ugui::IDragHandler,
                  public engine::ugui::IPointerUpHandler {
public:
    static constexpr float kCheckInterval = 0.2f;
    static constexpr int kMaxSegments = 10;

    engine::Ref<engine::ugui::RawImage> uiTex;
    std::shared_ptr<engine::ugui::Texture2D> tex;
    std::shared_ptr<engine::ugui::Texture2D> MyTex;
    int mWidth = 0;
    int mHeight = 0;
    bool isStartEraser = false;
    bool isEndEraser = false;
    int brushSize = 50;
    int rate = 70;
    float maxColorA = 0;
    float colorA = 0;
    Multicast<> eraserStartEvent;
    Multicast<> eraserEndEvent;
    Multicast<double> eraserProgressEvent;
    bool isLock = false;
    bool startDraw = false;
    bool twoPoints = false;
    engine::Vec2 lastPos{};
    engine::Vec2 penultPos{};
    float radius = 12;
    float distance = 1;
    double curFate = 0;
    // Points of the last drag step's curve (its segments + 1); 0 before one.
    int lastCurvePoints = 0;

    EraseMask();

    void EraseInit(std::shared_ptr<engine::ugui::Texture2D> image);
    void SetLock(bool lock) { isLock = lock; }
    // The curve's points: start, the segments - 1 inner points at t = k / segments, end.
    static std::vector<engine::Vec2> Beizier(engine::Vec2 start, engine::Vec2 mid, engine::Vec2 end, int segments);
    // Clears the brush around a screen point (x, y; z unused) when it lies on the cover.
    void CheckPoint(engine::Vec3 pScreenPos);
    void getTransparentPercent();
    // Clears the brush around a point of the cover's local space; false when
    // it is off the cover. What CheckPoint does once it has the local point.
    bool ClearAt(float x, float y);

    void Awake() override;
    void OnPointerDown(engine::ugui::PointerEventData& data) override;
    void OnDrag(engine::ugui::PointerEventData& data) override;
    void OnPointerUp(engine::ugui::PointerEventData& data) override;
};

}  // namespace catmerge
