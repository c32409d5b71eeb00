// SPDX-License-Identifier: MIT
#include "reward/games/erase_mask.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "reward/view/audio_manager.h"
#include "reward/view/sdk_res_config.h"

namespace catmerge {

namespace {

// Rubs a cover picture away under the pointer and reports how much of it is gone. EraseInit has to
// run first: it copies the picture into MyTex, so the original keeps its alpha, and resets the
// counters. Pointer events then go through CheckPoint to ClearAt, which zeroes alpha in a circle
// and adds to colorA. The first touch that lands starts a repeating check, which compares colorA
// with maxColorA and, once rate is reached, ends the rubbing, hides the object and raises the end
// event.
constexpr const char* kCheck = "getTransparentPercent";

}  // namespace

EraseMask::EraseMask() {
    // InvokeRepeating and CancelInvoke name the check by this text, so it is exposed before either
    // can run.
    exposeMethod(kCheck, [this] { getTransparentPercent(); });
}

void EraseMask::Awake() {
    if (!uiTex) uiTex = engine::Ref<engine::ugui::RawImage>(GetComponent<engine::ugui::RawImage>());
}

void EraseMask::EraseInit(std::shared_ptr<engine::ugui::Texture2D> image) {
    // A check still repeating from the previous picture would go on measuring the new one before
    // it was touched.
    CancelInvoke(kCheck);
    tex = image;
    isStartEraser = false;
    isEndEraser = false;
    startDraw = false;
    twoPoints = false;
    colorA = 0;
    curFate = 0;
    engine::ugui::RawImage* raw = uiTex.get();
    if (!image || image->width() <= 0 || image->height() <= 0) {
        engine::Log::error("the scratch cover '" + gameObject().name() + "' has no picture");
        // A total of 0 makes getTransparentPercent report 0 instead of dividing by it.
        maxColorA = 0;
        if (raw) raw->setTexture(nullptr);
        return;
    }
    if (raw) raw->setTexture(image);
    // The copy is reused while the size stays the same. mWidth and mHeight change only along with
    // it, because ClearAt indexes its texels by them.
    if (!MyTex || MyTex->width() != image->width() || MyTex->height() != image->height()) {
        if (MyTex)
            engine::Log::warning("the scratch cover '" + gameObject().name() +
                                 "' got a picture of another size; its copy is made anew");
        MyTex = std::make_shared<engine::ugui::Texture2D>(image->width(), image->height(),
                                                          engine::ugui::TextureFormat::ARGB32, false);
        MyTex->name = gameObject().name() + "_cover";
        mWidth = image->width();
        mHeight = image->height();
    }
    MyTex->SetPixels(image->GetPixels());
    MyTex->Apply();
    if (raw) raw->setTexture(MyTex);
    maxColorA = static_cast<float>(mWidth) * static_cast<float>(mHeight);
}

// n segments give n + 1 points, with both ends exactly as passed. With 2 segments the middle point
// has t = 0.5 and weighs start, mid and end by 0.25, 0.5 and 0.25.
std::vector<engine::Vec2> EraseMask::Beizier(engine::Vec2 start, engine::Vec2 mid, engine::Vec2 end, int segments) {
    segments = std::max(segments, 1);
    std::vector<engine::Vec2> points;
    points.reserve(static_cast<std::size_t>(segments) + 1);
    points.push_back(start);
    for (int k = 1; k < segments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(segments);
        const float u = 1 - t;
        points.push_back(start * (u * u) + mid * (2 * u * t) + end * (t * t));
    }
    points.push_back(end);
    return points;
}

void EraseMask::CheckPoint(engine::Vec3 pScreenPos) {
    const engine::Vec2 screen{pScreenPos.x, pScreenPos.y};
    engine::Vec2 local;
    if (auto* rect = GetComponent<engine::ugui::RectTransform>()) {
        local = rect->screenPointToLocal(screen);
    } else {
        const engine::Vec3 p = transform().inverseTransformPoint(pScreenPos);
        local = {p.x, p.y};
    }
    // The local position is used as a texel offset without scaling, so one local unit counts as
    // one texel.
    ClearAt(local.x, local.y);
}

// x and y are measured from the middle of the picture. A centre outside the picture clears
// nothing, even where the brush would overlap the edge.
bool EraseMask::ClearAt(float x, float y) {
    if (!MyTex || isEndEraser || mWidth <= 0 || mHeight <= 0) return false;
    const int hw = mWidth / 2;
    const int hh = mHeight / 2;
    if (!(static_cast<float>(-hw) < x && x < static_cast<float>(hw) && static_cast<float>(-hh) < y &&
          y < static_cast<float>(hh)))
        return false;

    const int r = brushSize;
    const double r2 = static_cast<double>(r) * r;
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    // The window is cut to the picture, which keeps the texel index in range. For a width of 100
    // and a brush of 10 at x = 45, columns run from 35 to 49 instead of 54.
    const int iLo = std::max(cx - r, -hw);
    const int iHi = std::min(cx + r - 1, mWidth - 1 - hw);
    const int jLo = std::max(cy - r, -hh);
    const int jHi = std::min(cy + r - 1, mHeight - 1 - hh);
    std::span<engine::Color> pixels = MyTex->rawPixels();
    int cleared = 0;
    for (int j = jLo; j <= jHi; ++j) {
        const double dy = j - static_cast<double>(y);
        const double rest = r2 - dy * dy;
        if (rest < 0) continue;
        // The row's run of the circle, found from its half-width and then made
        // exact against the texel test, so a rounded root cannot add or lose one.
        auto inside = [&](int i) {
            const double dx = i - static_cast<double>(x);
            return dx * dx <= rest;
        };
        const double half = std::sqrt(rest);
        int a = std::max(iLo, static_cast<int>(std::ceil(x - half)));
        int b = std::min(iHi, static_cast<int>(std::floor(x + half)));
        while (a > iLo && inside(a - 1)) --a;
        while (a <= b && !inside(a)) ++a;
        while (b < iHi && inside(b + 1)) ++b;
        while (b >= a && !inside(b)) --b;
        // The pointer is set to the middle column, so a negative i is valid: with a width of 100,
        // row[-50] is the first texel of the row.
        engine::Color* row = pixels.data() + static_cast<std::size_t>(j + hh) * static_cast<std::size_t>(mWidth) + hw;
        for (int i = a; i <= b; ++i) {
            // Counting only texels that still had alpha keeps repeated strokes over one place from
            // adding to colorA.
            if (row[i].a != 0) {
                row[i].a = 0;
                ++cleared;
            }
        }
    }
    colorA += static_cast<float>(cleared);
    if (!isStartEraser) {
        isStartEraser = true;
        InvokeRepeating(kCheck, 0, kCheckInterval);
        eraserStartEvent();
    }
    MyTex->Apply();
    return true;
}

void EraseMask::getTransparentPercent() {
    if (isEndEraser) return;
    const float percent = maxColorA > 0 ? colorA / maxColorA * 100.0f : 0.0f;
    // Rounded to two decimals: 1 texel of 3 gives 33.33.
    curFate = std::nearbyint(static_cast<double>(percent) * 100) / 100;
    eraserProgressEvent(curFate);
    if (curFate < rate) return;
    // Set before the hiding and the end event, so pointer input that follows finds the rubbing
    // over.
    isEndEraser = true;
    CancelInvoke(kCheck);
    gameObject().SetActive(false);
    eraserEndEvent();
}

void EraseMask::OnPointerDown(engine::ugui::PointerEventData& data) {
    if (isLock || isEndEraser) return;
    AudioManager::Play(SoundName::GameScratching, 1);
    startDraw = true;
    penultPos = data.position;
    CheckPoint(engine::Vec3{data.position.x, data.position.y, 0});
}

void EraseMask::OnDrag(engine::ugui::PointerEventData& data) {
    if (isLock || isEndEraser) return;
    const engine::Vec2 pos = data.position;
    // The first drag event after a press only gives the next curve its starting point.
    if (!twoPoints) {
        twoPoints = true;
        lastPos = pos;
        return;
    }
    const float moved = (pos - lastPos).length();
    if (moved <= distance) {
        lastPos = pos;
        return;
    }
    CheckPoint(engine::Vec3{pos.x, pos.y, 0});
    // A move of 50 with a radius of 10 asks for 5 segments; the cap bounds the work of one event.
    const int segments = std::clamp(static_cast<int>(moved / radius), 1, kMaxSegments);
    const std::vector<engine::Vec2> curve = Beizier(lastPos, penultPos, pos, segments);
    lastCurvePoints = static_cast<int>(curve.size());
    for (const engine::Vec2& p : curve) CheckPoint(engine::Vec3{p.x, p.y, 0});
    lastPos = pos;
    // The last point but one becomes the middle point of the next curve, so its bend follows the
    // stroke's direction. In a curve of two points that would be the start itself, so the old
    // value stays.
    if (curve.size() >= 3) penultPos = curve[curve.size() - 2];
}

void EraseMask::OnPointerUp(engine::ugui::PointerEventData&) {
    if (isLock || isEndEraser) return;
    startDraw = false;
    twoPoints = false;
}

}  // namespace catmerge
