// SPDX-License-Identifier: MIT
#include <memory>
#include <string>
#include <vector>

#include "engine/template.h"
#include "engine/ugui/rect_transform.h"
#include "framework/ui/infinite_list.h"
#include "framework/ui/ui_fixture.h"

namespace frameworktest {
namespace {

using namespace catmerge::InfiniteList;

// Drives the virtual list through its public calls and compares which items have rows, and where.
// makeList() builds the object tree, items holds ten numbered entries, and shown() turns the
// displayed rows into pairs of item number and position. The expected numbers rest on a pitch of
// 25 units per item, with each row 5 units into its slot, seen through a window of 100 units. So
// item n sits at 5 + 25n, and a row is expected wherever its slot overlaps the window.
struct Entry : InfiniteListData {
    explicit Entry(int n) : n(n) {}
    std::string ToString() const override { return "entry " + std::to_string(n); }
    int n;
};

class Row : public InfiniteListElement {
public:
    int shown = -1;
    int clears = 0;
    void OnUpdateData(InfiniteListScrollRect&, const DataPtr& data) override {
        shown = static_cast<const Entry&>(*data).n;
    }
    void OnClearData() override {
        ++clears;
        shown = -1;
    }
};

class InfiniteListTest : public UiTest {
protected:
    InfiniteListTest() {
        engine::ComponentRegistry::global().add<Row>("InfiniteListTestRow").needs("RectTransform");
        for (int i = 0; i < 10; ++i) items.push_back(std::make_shared<Entry>(i));
    }

    InfiniteListScrollRect* makeList(Direction direction) {
        auto* obj = engine::ugui::createUIObject("list", nullptr);
        engine::ugui::rectOf(*obj)->setSizeDelta({100, 100});
        auto* content = engine::ugui::createUIObject("content", obj);
        auto* contentRect = engine::ugui::rectOf(*content);
        // With anchors and pivot at the top left, rows further down have more negative y values,
        // and the content moves by plain offsets: y 100 scrolls 100 units down, x -60 scrolls 60
        // units right.
        contentRect->setAnchorMin({0, 1});
        contentRect->setAnchorMax({0, 1});
        contentRect->setPivot({0, 1});
        contentRect->setSizeDelta({100, 100});
        auto* row = engine::ugui::createUIObject("row", nullptr);
        row->AddComponent<Row>();
        row->SetActive(false);

        auto* list = obj->AddComponent<InfiniteListScrollRect>();
        list->setContent(contentRect);
        list->ElementTemplate = engine::Ref<engine::GameObject>(row);
        list->ListingDirection = direction;
        // Unrestricted movement without inertia leaves the content exactly where a test puts it,
        // even before the start, as with y -30.
        list->movementType = engine::ugui::MovementType::Unrestricted;
        list->inertia = false;
        return list;
    }

    // Item number -> position of its row, for the rows shown.
    static std::vector<std::pair<int, float>> shown(InfiniteListScrollRect& list, const std::vector<DataPtr>& items,
                                                    bool vertical = true) {
        std::vector<std::pair<int, float>> out;
        for (const auto& item : items)
            if (auto* e = list.displayedElement(item)) {
                // Each row must carry the number of the item it is listed under, which catches a
                // recycled row that was moved but not refilled.
                EXPECT_EQ(static_cast<Row*>(e)->shown, static_cast<Entry&>(*item).n);
                auto p = e->UITransform()->anchoredPosition();
                out.emplace_back(static_cast<Entry&>(*item).n, vertical ? p.y : p.x);
            }
        return out;
    }

    std::vector<DataPtr> items;
};

using Shown = std::vector<std::pair<int, float>>;

// Ten items at a pitch of 25 give a content height of 250. Slots 0 to 3 fill the window from 0 to
// 100; slot 4 starts at 100, just outside, so four rows serve ten items.
TEST_F(InfiniteListTest, OnlyVisibleRowsExistAtTheirPitch) {
    auto* list = makeList(Direction::Vertical);
    list->AddDatas(items);
    EXPECT_EQ(list->DataCount(), 10);
    EXPECT_FLOAT_EQ(list->content()->size().y, 250);
    EXPECT_FLOAT_EQ(list->content()->size().x, 100);
    EXPECT_EQ(shown(*list, items), (Shown{{0, -5}, {1, -30}, {2, -55}, {3, -80}}));
    EXPECT_EQ(list->createdCount(), 4u);
}

TEST_F(InfiniteListTest, ScrollingRecyclesRowsWithoutMakingNewOnes) {
    auto* list = makeList(Direction::Vertical);
    list->AddDatas(items);
    list->content()->setAnchoredPosition({0, 100});
    eng.runFrames(1);  // the list hears its own scroll event
    // The window now spans 100 to 200, which slots 4 to 7 fill exactly, so the four existing rows
    // are enough.
    EXPECT_EQ(shown(*list, items), (Shown{{4, -105}, {5, -130}, {6, -155}, {7, -180}}));
    EXPECT_EQ(list->createdCount(), 4u);

    // Before the start: from item 0 on.
    list->content()->setAnchoredPosition({0, -30});
    eng.runFrames(1);
    // The window spans -30 to 70: slot 2 covers 50 to 75 and still shows, slot 3 starts at 75 and
    // does not.
    EXPECT_EQ(shown(*list, items), (Shown{{0, -5}, {1, -30}, {2, -55}}));
    EXPECT_EQ(list->createdCount(), 4u);
}

TEST_F(InfiniteListTest, HorizontalRowsRunRight) {
    auto* list = makeList(Direction::Horizontal);
    list->AddDatas(items);
    EXPECT_FLOAT_EQ(list->content()->size().x, 250);
    EXPECT_EQ(shown(*list, items, false), (Shown{{0, 5}, {1, 30}, {2, 55}, {3, 80}}));
    list->content()->setAnchoredPosition({-60, 0});
    list->RefreshScrollView();
    // The window from 60 to 160 cuts through slot 2 (50 to 75) and slot 6 (150 to 175), so five
    // rows show instead of four.
    EXPECT_EQ(shown(*list, items, false), (Shown{{2, 55}, {3, 80}, {4, 105}, {5, 130}, {6, 155}}));
}

TEST_F(InfiniteListTest, DuplicatesAndUnknownItemsAreRefused) {
    auto* list = makeList(Direction::Vertical);
    list->AddData(items[0]);
    list->AddData(items[0]);
    EXPECT_EQ(list->DataCount(), 1);
    EXPECT_TRUE(logged(engine::LogKind::Warning, "添加数据至无限列表失败：列表中已存在该数据 entry 0"));
    list->RemoveData(items[5]);
    EXPECT_TRUE(logged(engine::LogKind::Warning, "从无限列表中移除数据失败：列表中不存在该数据 entry 5"));
    EXPECT_EQ(list->DataCount(), 1);
}

TEST_F(InfiniteListTest, RemovedRowIsReusedForTheNextItem) {
    auto* list = makeList(Direction::Vertical);
    list->AddDatas(items);
    auto* first = static_cast<Row*>(list->displayedElement(items[0]));
    list->RemoveData(items[0]);
    EXPECT_EQ(first->clears, 1);
    // The later items each move up one slot of 25 units, and item 4 enters slot 3 at 5 + 75 = 80.
    EXPECT_EQ(shown(*list, items), (Shown{{1, -5}, {2, -30}, {3, -55}, {4, -80}}));
    EXPECT_EQ(list->displayedElement(items[4]), first);
    EXPECT_EQ(list->createdCount(), 4u);

    list->ClearData();
    EXPECT_EQ(list->DataCount(), 0);
    EXPECT_EQ(list->displayedCount(), 0u);
    // Emptying the list parks its rows in the pool instead of destroying them, so first can still
    // be read below.
    EXPECT_EQ(list->pooledCount(), 4u);
    EXPECT_FLOAT_EQ(list->content()->size().y, 0);
    EXPECT_FALSE(first->gameObject().activeSelf());
}

TEST_F(InfiniteListTest, ATemplateWithoutRowComponentShowsNothing) {
    auto* list = makeList(Direction::Vertical);
    list->ElementTemplate = engine::Ref<engine::GameObject>(engine::ugui::createUIObject("plain", nullptr));
    list->AddDatas(items);
    EXPECT_EQ(list->displayedCount(), 0u);
    EXPECT_TRUE(logged(engine::LogKind::Error, "no InfiniteListElement"));
}

}  // namespace
}  // namespace frameworktest
