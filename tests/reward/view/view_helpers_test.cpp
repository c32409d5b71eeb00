// SPDX-License-Identifier: MIT
#include "reward/view/view_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/event_system.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "engine/ugui/template_values.h"
#include "reward/view/qz_scroll_grid.h"
#include "reward/view/registration.h"

namespace rewardtest {
namespace {

using namespace engine;
using namespace engine::ugui;
using catmerge::QZScrollGridCell;
using catmerge::QZScrollGridVertical;

// Exercises the view helpers on a bare engine and canvas: the recycling scroll grid, the
// pass-through button, the scroll-end control and the sprite animation. grid() builds a list whose
// cell listener writes each index into a label, and shown() reads the active cells back, checking
// slot, position and text on the way. The tests build a small object tree, drive it by counts,
// scroll positions, taps or ticks, and check the outcome.
class ViewHelpersTest : public ::testing::Test {
protected:
    ViewHelpersTest() {
        Log::setEcho(false);
        registerComponents();
        catmerge::ensureRewardViewComponents(ComponentRegistry::global());
        canvas = createUIObject("Canvas", nullptr);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
    }

    GameObject* rect(const std::string& name, GameObject* parent, Vec2 size, Vec2 at = {}) {
        GameObject* g = createUIObject(name, parent);
        rectOf(*g)->setSizeDelta(size);
        rectOf(*g)->setAnchoredPosition(at);
        return g;
    }

    // A scroll view of `view` with a grid of `cell`-sized cells, each showing its index.
    QZScrollGridVertical* grid(Vec2 view, Vec2 cell, float spacing = 0) {
        GameObject* list = rect("List", canvas, view);
        // Each call overwrites scroll, so after two grids it drives the second one.
        scroll = list->AddComponent<ScrollRect>();
        scroll->movementType = MovementType::Clamped;
        GameObject* templ = rect("Row", list, cell);
        templ->AddComponent<Image>();
        rect("label", templ, cell)->AddComponent<Text>();
        auto* g = list->AddComponent<QZScrollGridVertical>();
        g->tempCell = Ref<GameObject>(templ);
        g->spacing = spacing;
        g->bottom = 20;
        // Added before the first SetCellCount, so the first fill already writes labels. A cell
        // recycled without a call to its listeners would keep its old number and fail the text
        // check in shown().
        g->AddCellListener([](QZScrollGridCell& c) {
            c.gameObject().transform().find("label")->gameObject().GetComponent<Text>()->setText(
                std::to_string(c.index));
        });
        return g;
    }
    // The data indices the grid's shown cells hold, each checked against its slot.
    std::vector<int> shown(QZScrollGridVertical& g) {
        std::vector<int> out;
        for (auto& ref : g.cellList) {
            // The list may hold cells that are inactive or whose object is gone; neither counts as
            // shown.
            if (!ref || !ref->gameObject().activeSelf()) continue;
            QZScrollGridCell& c = *ref;
            // Indices run row by row: with two columns, column 1 of row 1 holds index 1 * 2 + 1 =
            // 3.
            EXPECT_EQ(c.index, c.y * g.col + c.x);
            Vec2 at = rectOf(c.gameObject())->anchoredPosition();
            // Positions refer to the middle of a cell and go down as negative y: with a cellHeight
            // of 100, row 2 belongs at -250.
            EXPECT_NEAR(at.y, -g.cellHeight * (c.y + 0.5f), 0.01f) << "index " << c.index;
            EXPECT_EQ(c.gameObject().transform().find("label")->gameObject().GetComponent<Text>()->text(),
                      std::to_string(c.index));
            out.push_back(c.index);
        }
        // Recycling need not leave cellList in index order, so the indices are sorted before they
        // are compared with range().
        std::sort(out.begin(), out.end());
        return out;
    }
    // The end is excluded: range(0, 3) gives 0, 1, 2, and equal ends give an empty list.
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i < to; ++i) out.push_back(i);
        return out;
    }

    // events takes eng in its constructor, so eng has to stay declared above it.
    Engine eng;
    EventSystem events{eng};
    GameObject* canvas = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ViewHelpersTest, TheGridKeepsOneRowMoreThanTheViewShowsWhateverTheCount) {
    QZScrollGridVertical* g = grid({600, 500}, {600, 100});
    g->SetCellCount(0);
    EXPECT_TRUE(g->inited);
    EXPECT_TRUE(g->cellList.empty());
    // The view's measures are worked out even with no cells: 500 / 100 gives 5 rows.
    EXPECT_EQ(g->row, 5);
    EXPECT_EQ(g->col, 1);

    g->SetCellCount(3);
    EXPECT_EQ(shown(*g), range(0, 3));
    g->SetCellCount(10000);
    EXPECT_EQ(g->cellList.size(), 6u) << "row + 1 rows of one column";
    EXPECT_EQ(shown(*g), range(0, 6));
    EXPECT_NEAR(g->content()->size().y, 10000 * 100 + 20, 1) << "all rows plus the bottom margin";
    EXPECT_FALSE(g->tempCell->activeSelf()) << "the template itself hides";

    // A negative count is taken as 0, and the rows shown until now must go as well.
    g->SetCellCount(-4);
    EXPECT_EQ(g->cellCount, 0);
    EXPECT_TRUE(shown(*g).empty());
}

TEST_F(ViewHelpersTest, ColumnsFollowTheViewportWidthAndANarrowOneStillHasOne) {
    // Two cells of 290 with the spacing between them take 590 of the 600, and a third no longer
    // fits. Seven cells then fill four rows, the last one half empty.
    QZScrollGridVertical* wide = grid({600, 500}, {290, 100}, 10);
    wide->SetCellCount(7);
    EXPECT_EQ(wide->col, 2);
    EXPECT_EQ(wide->row, 5) << "ceil(500 / (100 + 10))";
    EXPECT_EQ(shown(*wide), range(0, 7));

    // Not even one cell of 600 fits into 50, but a column count of 0 would leave no slot for any
    // index.
    QZScrollGridVertical* narrow = grid({50, 500}, {600, 100});
    narrow->SetCellCount(4);
    EXPECT_EQ(narrow->col, 1);
    EXPECT_EQ(shown(*narrow), range(0, 4));
}

TEST_F(ViewHelpersTest, ScrollingRecyclesCellsToTheRowsInView) {
    QZScrollGridVertical* g = grid({600, 500}, {600, 100});
    g->SetCellCount(10000);
    // The distance the content can travel: its height of 1000020 less the 500 in view, which is
    // 999520.
    const float hidden = 10000 * 100 + 20 - 500;
    // Small steps, back again, a jump of thousands of rows, the very bottom, the top.
    for (float top : {30.f, 250.f, 260.f, 400.f, 320.f, 999000.f, 998990.f, hidden, 50.f, 0.f}) {
        // The normalized position is 1 at the top and 0 at the bottom, so the offset from the top
        // has to be turned round.
        scroll->setVerticalNormalizedPosition(1 - top / hidden);
        // The tolerance allows for float rounding: just below 1 a float steps by about 6e-8, which
        // over this distance is some 0.06 units.
        ASSERT_NEAR(g->content()->anchoredPosition().y, top, 1) << top;
        std::vector<int> rows = shown(*g);
        ASSERT_FALSE(rows.empty()) << top;
        // Rules out gaps and duplicates, which a cell moved to the wrong row would cause.
        EXPECT_EQ(rows, range(rows.front(), rows.front() + static_cast<int>(rows.size())))
            << "consecutive rows at " << top;
        // Every row the view shows, even in part, has its cell.
        const int firstInView = static_cast<int>(top / 100);
        // At top 250 the view covers 250 to 750, so rows 2 to 7 are needed. The 0.01 leaves out a
        // row that only touches the lower edge: at top 0 the last is 4, not 5. At the very bottom
        // the margin would give row 10000, hence the cap at 9999.
        const int lastInView = std::min(9999, static_cast<int>((double(top) + 500 - 0.01) / 100));
        EXPECT_LE(rows.front(), firstInView) << top;
        EXPECT_GE(rows.back(), lastInView) << top;
        EXPECT_EQ(g->cellList.size(), 6u);
    }
    g->SetCellCount(3);
    EXPECT_EQ(shown(*g), range(0, 3)) << "a shorter list brings its rows back into the window";
}

TEST_F(ViewHelpersTest, ARemovedListenerIsNotCalledAgain) {
    QZScrollGridVertical* g = grid({600, 500}, {600, 100});
    int calls = 0;
    // A second listener beside the labelling one from grid(); it is called once per cell, so two
    // cells make two calls.
    auto id = g->AddCellListener([&](QZScrollGridCell&) { ++calls; });
    g->SetCellCount(2);
    EXPECT_EQ(calls, 2);
    g->RemoveCellListener(id);
    // A refresh tells the listeners about both cells again, so an unchanged count shows that this
    // one is gone.
    g->RefreshAllCells();
    EXPECT_EQ(calls, 2);
}

TEST_F(ViewHelpersTest, AGridWithoutATemplateSaysSoAndMakesNothing) {
    std::vector<std::string> errors;
    auto id = Log::subscribe([&](const LogMessage& m) {
        if (m.kind == LogKind::Error) errors.push_back(m.message);
    });
    // Built by hand because grid() would set tempCell, and its absence is the point here.
    GameObject* list = rect("List", canvas, {600, 500});
    list->AddComponent<ScrollRect>();
    auto* g = list->AddComponent<QZScrollGridVertical>();
    g->SetCellCount(5);
    // The subscriber refers to the local errors vector, so it has to be removed before the test
    // returns.
    Log::unsubscribe(id);
    EXPECT_FALSE(g->inited);
    EXPECT_TRUE(g->cellList.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("template must not be empty"), std::string::npos);
}

TEST_F(ViewHelpersTest, APassThroughButtonHandsTheClickDownPastOthersOfItsKind) {
    int below = 0;
    GameObject* target = rect("Below", canvas, {200, 200});
    target->AddComponent<Image>();
    target->AddComponent<Button>()->onClick.AddListener([&] { ++below; });
    // Both buttons lie on the target's spot and are made after it, so they cover it. The click has
    // to skip the other pass-through button and reach the Button once, not once per layer.
    for (const char* name : {"PassA", "PassB"}) {
        GameObject* pass = rect(name, canvas, {200, 200});
        pass->AddComponent<Image>();
        pass->AddComponent<catmerge::QZPassClickButton>();
    }
    events.tap({540, 960});
    EXPECT_EQ(below, 1);

    // Nothing under the pointer but the button itself: nothing happens.
    GameObject* alone = rect("Alone", canvas, {100, 100}, {300, 300});
    alone->AddComponent<Image>();
    alone->AddComponent<catmerge::QZPassClickButton>();
    // The canvas centre is (540, 960), so the offset of (300, 300) puts the button's middle here.
    // The earlier objects reach only 100 units from the centre, so none of them is hit.
    events.tap({840, 1260});
    EXPECT_EQ(below, 1);
}

TEST_F(ViewHelpersTest, TheScrollControlTellsOfADragThatEndsAtTheBottom) {
    GameObject* list = rect("List", canvas, {600, 500});
    auto* s = list->AddComponent<ScrollRect>();
    GameObject* content = rect("Content", list, {600, 1500});
    s->setContent(rectOf(*content));
    auto* control = list->AddComponent<catmerge::QZScrollRectControl>();
    eng.tick(1.0f / 60);
    int bottoms = 0;
    control->OnBottom = [&] { ++bottoms; };
    PointerEventData data;
    s->setVerticalNormalizedPosition(0.5f);
    // Called by hand in place of a real drag: the position is set first, and the callback depends
    // on where the list stands when the drag ends.
    control->OnEndDrag(data);
    EXPECT_EQ(bottoms, 0);
    s->setVerticalNormalizedPosition(0);
    control->OnEndDrag(data);
    EXPECT_EQ(bottoms, 1);
}

TEST_F(ViewHelpersTest, TheSpriteAnimationStepsAtItsPaceAndStopsUnlessLooped) {
    GameObject* g = rect("Anim", canvas, {10, 10});
    g->AddComponent<Image>();
    auto* anim = g->AddComponent<catmerge::UGUISpriteAnimation>();
    // The sprites are 40 by 30 while the object is 10 by 10, so the width check below can tell
    // whether the native size was applied.
    for (const char* name : {"f0", "f1", "f2"}) anim->SpriteFrames.push_back(Sprite::named(name, {40, 30}));
    eng.tick(0.01f);  // its start stops it: it does not play by itself
    EXPECT_FALSE(anim->IsPlaying);
    anim->Play();
    auto frameName = [&] { return anim->ImageSource->spriteName(); };
    auto seconds = [&](double s) {
        for (double t = 0; t < s - 1e-9; t += 0.05) eng.tick(0.05f);
    };
    // Five ticks of 0.05 s pass one frame boundary but not the second at 0.4 s.
    seconds(0.25);  // FPS 5: a frame every 0.2 s
    EXPECT_EQ(anim->mCurFrame, 1);
    EXPECT_EQ(frameName(), "f1");
    EXPECT_NEAR(rectOf(*g)->size().x, 40, 1e-3) << "native size";
    // Time for five more frames with only one left, so playback runs over the end and must rest on
    // index 2.
    seconds(1);
    EXPECT_EQ(anim->mCurFrame, 2);
    EXPECT_FALSE(anim->IsPlaying) << "past the last frame without Loop";

    anim->Loop = true;
    anim->PlayReverse();
    seconds(0.25);
    EXPECT_EQ(frameName(), "f1");
    // Reverse play starts from index 2, where playback had ended. Its 0.75 s in all make three
    // steps: 2 to 1, 1 to 0, and from 0 round to 2.
    seconds(0.5);
    EXPECT_EQ(frameName(), "f2") << "before the first frame a loop goes to the last";
    anim->Pause();
    seconds(1);
    EXPECT_EQ(frameName(), "f2");
    // Pause holds the frame it is on, whereas Stop goes back to the first one, even after reverse
    // play.
    anim->Stop();
    EXPECT_EQ(frameName(), "f0");
    EXPECT_FALSE(anim->IsPlaying);
}

}  // namespace
}  // namespace rewardtest
