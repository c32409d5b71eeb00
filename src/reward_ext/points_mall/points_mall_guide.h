// SPDX-License-Identifier: MIT
// QZGuideView_PointsMall: the points mall's stepping guide, once per install.
//
// The page opens it when it has started with at least two tiles on the Money
// tab and the guide was never completed ("had_show_GuideView_PointsMall").
// It walks the player through the second tile (which it opens and lifts), the
// task panel, the tile's remaining count, the gift-card and goods tabs (each
// step only when its tab is shown; a step that does not apply moves on within
// the same tap), the newcomer tile and the convert button (only when the first
// cash offer is a newcomer offer), then a last text; passing the last step
// writes the key. While the hand waits on a lifted page control
// (isBreakClick) the guide's own next control does nothing: the control's
// tap does its normal work first, then moves the guide on.
#pragma once

#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"
#include "reward/guides/qz_guide_view.h"

namespace engine::ugui {
class Text;
}

namespace catmerge {

class QZPointsMallView;
class BaseMallTaskGroupItem;

class QZGuideView_PointsMall : public QZGuideBaseView {
public:
    static constexpr std::string_view kKind = "PointsMall";
    static constexpr float kHandDelaySeconds = 0.1f;

    engine::Ref<engine::GameObject> guideHand;
    engine::Ref<engine::GameObject> guideTextBg;
    engine::Ref<engine::ugui::Text> guideText;
    engine::Ref<QZPointsMallView> pointsMallView;
    engine::Ref<BaseMallTaskGroupItem> item;
    engine::Ref<engine::GameObject> showItem;
    int guideIndex = 0;
    bool isBreakClick = false;

    // Opens the guide on the page unless it was completed or the page shows
    // fewer than two tiles; null then.
    static QZGuideView_PointsMall* ShowView(QZPointsMallView& page);

    void OnNextGuideClick() override;
    void Start() override;

private:
    void setText(std::string_view key);
    void moveTextBox(float x, float y);
    void rebuildTextBox();
    void lowerShowItem();
    // Lifts the tile, opens it, and takes over its next tap with `then`.
    void hijackTile(BaseMallTaskGroupItem& tile, bool reopen, std::function<void()> then);
    engine::Routine handOnAfterDelay(engine::Ref<engine::GameObject> control, int addLayer);
    void step();
};

}  // namespace catmerge
