// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>

#include <set>

#include "gui_fixture.h"

namespace guitest {
namespace {

// Sets the renderer before a test gives a count, so even the first items pass through it. Each
// call notes its index and writes a text that shows later which index an item was rendered for.
class ListTest : public GuiTest {
protected:
    ListTest() {
        panel = createPanel();
        list = panel->getChildAs<gui::GList>("list");
        list->setItemRenderer([this](int index, gui::GObject* item) {
            rendered.push_back(index);
            item->setText("item " + std::to_string(index));
        });
    }
    gui::GComponent* panel = nullptr;
    gui::GList* list = nullptr;
    std::vector<int> rendered;
};

// The renderer has to run for items that already existed as well, since the data behind them may
// have changed along with the count.
TEST_F(ListTest, SettingTheCountRendersEveryItemInOrder) {
    list->setNumItems(4);
    EXPECT_EQ(list->numItems(), 4);
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list->getChildAt(2)->text(), "item 2");
    EXPECT_EQ(list->getChildAt(0)->resourceURL(), "ui://Test/Item");

    rendered.clear();
    list->setNumItems(5);  // grows: every item rendered again, in index order
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Going from 5 to 3 moves the last two items to the pool, where they have no parent but stay
// alive; going back to 5 must empty the pool before new objects are made.
TEST_F(ListTest, ShrinkingPoolsItemsAndGrowingReusesThem) {
    list->setNumItems(5);
    engine::Ref<gui::GObject> fourth = list->getChildAt(3);
    engine::Ref<gui::GObject> fifth = list->getChildAt(4);
    list->setNumItems(3);
    EXPECT_EQ(list->numChildren(), 3);
    EXPECT_EQ(list->poolCount(), 2);
    ASSERT_TRUE(fourth && fifth) << "pooled items stay alive";
    EXPECT_EQ(fourth->parent(), nullptr);

    list->setNumItems(5);
    EXPECT_EQ(list->poolCount(), 0);
    std::set<gui::GObject*> items;
    // A set, because the pool may hand the two items back in either order.
    for (auto& c : list->children()) items.insert(c.get());
    EXPECT_TRUE(items.count(fourth.get()) && items.count(fifth.get())) << "the same objects came back";

    // Both items are children again at this point, so they go with the list, without a tick.
    list->dispose();
    EXPECT_FALSE(fourth);
}

TEST_F(ListTest, FlowLayoutPlacesItemsInRowsOfTheColumnCount) {
    list->setNumItems(5);  // items 100 x 50, 3 columns, line gap 5
    // Index 4 is in row 4 / 3 = 1 and column 4 % 3 = 1, so x = 100 and y = 50 + 5 = 55.
    const std::vector<gui::Vec2> expected{{0, 0}, {100, 0}, {200, 0}, {0, 55}, {100, 55}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list->getChildAt(i)->position(), expected[static_cast<std::size_t>(i)]) << i;
    // Changing the column count lays the existing items out again: index 3 moves up to the first
    // row and index 4 starts the second.
    list->setColumnCount(4);
    EXPECT_EQ(list->getChildAt(3)->position(), (gui::Vec2{300, 0}));
    EXPECT_EQ(list->getChildAt(4)->position(), (gui::Vec2{0, 55}));
}

// Taps go through the stage, so hit testing, the item's button state and the list's selection are
// covered together.
TEST_F(ListTest, ClickingAnItemSelectsItAndReportsTheItem) {
    list->setNumItems(4);
    std::vector<gui::GObject*> clicked;
    list->onClickItem().add([&](gui::EventContext& ctx) { clicked.push_back(ctx.item); });
    gui::GObject* second = list->getChildAt(1);
    stage.tapObject(second);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], second);
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_TRUE(second->as<gui::GButton>()->selected());

    stage.tapObject(list->getChildAt(3));
    EXPECT_EQ(list->selection(), (std::vector<int>{3}));
    EXPECT_FALSE(second->as<gui::GButton>()->selected()) << "single selection";

    // In this mode a tap toggles its own item and leaves the others as they are.
    list->setSelectionMode(gui::ListSelectionMode::MultipleSingleClick);
    stage.tapObject(list->getChildAt(0));
    // In order of selection, not of index: 3 was picked first.
    EXPECT_EQ(list->selection(), (std::vector<int>{3, 0}));
    stage.tapObject(list->getChildAt(3));
    EXPECT_EQ(list->selection(), (std::vector<int>{0}));
}

// A virtual list has far fewer children than items, so child index and item index differ and must
// be converted.
TEST_F(ListTest, VirtualListKeepsOnlyItemsInViewAndRendersThemAsTheyScrollIn) {
    list->setLayout(gui::ListLayoutType::SingleColumn);
    list->setLineGap(0);
    list->setVirtual();  // 200 high, items 50 high
    rendered.clear();
    list->setNumItems(100);
    EXPECT_EQ(list->numItems(), 100);
    // A view of 200 shows four items of 50; the bound leaves room for a few more at the edges.
    EXPECT_LE(list->numChildren(), 6);
    EXPECT_EQ(rendered.front(), 0);
    ASSERT_NE(list->scrollPane(), nullptr);
    // Counts the items that have no object too: 100 x 50.
    EXPECT_FLOAT_EQ(list->scrollPane()->contentHeight(), 5000);

    rendered.clear();
    list->scrollToView(40, false, true);
    // Item 40 is brought to the top of the view: 40 x 50 = 2000.
    EXPECT_FLOAT_EQ(list->scrollPane()->posY(), 2000);
    EXPECT_NE(std::find(rendered.begin(), rendered.end(), 40), rendered.end());
    const int child = list->itemIndexToChildIndex(40);
    ASSERT_GE(child, 0);
    EXPECT_EQ(list->getChildAt(child)->text(), "item 40");
    EXPECT_EQ(list->childIndexToItemIndex(child), 40);
    // What is hit at the list's top is the item shown there.
    gui::GObject* hit = stage.hitTest(list->localToGlobal({50, 25}));
    while (hit && hit->parent() != list) hit = hit->parent();
    // The hit may be a part inside the item, so the loop above climbs to the list's direct child
    // before comparing.
    EXPECT_EQ(hit, list->getChildAt(child));
}

TEST_F(ListTest, ScrollPaneClampsAndAnimatesOnTheEngineClock) {
    list->setLayout(gui::ListLayoutType::SingleColumn);
    list->setLineGap(0);
    list->setOverflow(gui::OverflowType::Scroll);
    list->setNumItems(10);  // 500 of content in a 200 view
    gui::ScrollPane* pane = list->scrollPane();
    ASSERT_NE(pane, nullptr);
    pane->setPosY(10000);
    // The furthest position is content minus view, 500 - 200 = 300.
    EXPECT_FLOAT_EQ(pane->posY(), 300);
    EXPECT_TRUE(pane->isBottomMost());

    int ends = 0;
    pane->onScrollEnd().add([&] { ++ends; });
    pane->scrollTop(true);
    // An animated scroll has not moved yet; only the engine clock drives it. It is under way after
    // 0.15 s and finished by 0.35 s, with a single end event.
    EXPECT_FLOAT_EQ(pane->posY(), 300);
    eng.advance(0.15);
    EXPECT_GT(pane->posY(), 0);
    EXPECT_LT(pane->posY(), 300);
    eng.advance(0.2);
    EXPECT_FLOAT_EQ(pane->posY(), 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(ListTest, DraggingAScrollingListScrollsItAndCancelsTheClick) {
    list->setLayout(gui::ListLayoutType::SingleColumn);
    list->setLineGap(0);
    list->setOverflow(gui::OverflowType::Scroll);
    list->setNumItems(10);
    int clicks = 0;
    list->onClickItem().add([&] { ++clicks; });
    const gui::Vec2 start = list->localToGlobal({50, 150});
    // The finger moves up by 100, so the content moves with it and the scroll position grows by
    // 100. The release over the list must not count as a click.
    stage.drag(start, start - gui::Vec2{0, 100});
    EXPECT_FLOAT_EQ(list->scrollPane()->posY(), 100);
    EXPECT_EQ(clicks, 0);
}

// Two items share one place, so the hit result shows which is on top. With apex 0 the earlier item
// wins, against the usual order.
TEST_F(ListTest, ApexItemIsDrawnAndHitOnTop) {
    list->setNumItems(3);
    // Done after the count is set, because the layout places the items.
    list->getChildAt(1)->setPosition(0, 0);  // items 0 and 1 overlap
    list->setChildrenRenderOrder(gui::ChildrenRenderOrder::Arch);
    list->setApexIndex(0);
    gui::GObject* hit = stage.hitTest(list->localToGlobal({50, 25}));
    while (hit && hit->parent() != list) hit = hit->parent();
    EXPECT_EQ(hit, list->getChildAt(0));
    list->setApexIndex(3);  // no apex: ascending order, the later item on top
    hit = stage.hitTest(list->localToGlobal({50, 25}));
    while (hit && hit->parent() != list) hit = hit->parent();
    EXPECT_EQ(hit, list->getChildAt(1));
}

}  // namespace
}  // namespace guitest
