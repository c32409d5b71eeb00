// SPDX-License-Identifier: MIT
#include "reward_ext/points_mall/points_mall_guide.h"

#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/selectable.h"
#include "reward/core/languages_tool.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/points_mall/points_mall.h"

namespace catmerge {

namespace {

// Walks a player through the points mall page, one text at a time, by raising parts of the page
// and pointing a hand at them. ShowView opens the guide and hands it the page, and Start then
// waits for a click on the second tile. From there OnNextGuideClick drives step(), which shows the
// text for guideIndex and moves the index on. showItem holds the raised object that the next step
// has to lower, and isBreakClick blocks plain clicks while a particular control must be pressed.
engine::GameObject* childOf(engine::Component* c, std::string_view name) {
    if (!c) return nullptr;
    engine::Transform* t = c->transform().find(name);
    return t ? &t->gameObject() : nullptr;
}

// An empty reference gives null, so step() can treat a missing tab button like a hidden one.
engine::GameObject* objectOf(const engine::Ref<engine::ugui::Button>& b) { return b ? &b->gameObject() : nullptr; }

}  // namespace

// Returns null when the guide was completed before or the page shows fewer than two tiles, since
// Start works on the tile at index 1. The page reference has to be in place before Start runs,
// because Start closes the guide without it.
QZGuideView_PointsMall* QZGuideView_PointsMall::ShowView(QZPointsMallView& page) {
    if (isCompleted(kKind) || page.ShownTiles() < 2) return nullptr;
    engine::GameObject* object = SDKUIManager::Instance().ShowView(SceneCommonType::GuideView_PointsMall, nullptr);
    auto* guide = object ? object->GetComponent<QZGuideView_PointsMall>() : nullptr;
    if (object && !guide) engine::Log::error("the points-mall guide's view carries no QZGuideView_PointsMall");
    if (guide) guide->pointsMallView = engine::Ref<QZPointsMallView>(&page);
    return guide;
}

void QZGuideView_PointsMall::setText(std::string_view key) {
    if (auto* t = guideText.get()) t->setText(LanguagesTool::Ins().GetTextByKey(key));
}

void QZGuideView_PointsMall::moveTextBox(float x, float y) {
    if (auto* rect = guideTextBg ? engine::ugui::rectOf(*guideTextBg) : nullptr) rect->setAnchoredPosition({x, y});
}

// The text was just replaced, so the layout is forced now instead of waiting for the next layout
// pass.
void QZGuideView_PointsMall::rebuildTextBox() {
    if (auto* rect = guideTextBg ? engine::ugui::rectOf(*guideTextBg) : nullptr)
        engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

// Clearing the reference matters as well: step 3 tests showItem to learn whether step 2 left the
// offer area raised.
void QZGuideView_PointsMall::lowerShowItem() {
    RemoveCanvasComponent(showItem.get());
    showItem = {};
}

// The control is held by reference and looked up again after the wait, as it may be gone by then;
// in that case no hand appears.
engine::Routine QZGuideView_PointsMall::handOnAfterDelay(engine::Ref<engine::GameObject> control, int addLayer) {
    co_await engine::WaitForSeconds{kHandDelaySeconds};
    if (engine::GameObject* c = control.get()) showHand(guideHand.get(), *c, addLayer);
}

// Runs the tile's own action at once, so the tile is chosen before the player touches it, then
// raises the tile and puts a one-time action in place of its own. The next click runs `then`, and
// the tile has its own action back for later clicks.
void QZGuideView_PointsMall::hijackTile(BaseMallTaskGroupItem& tile, bool, std::function<void()> then) {
    BaseMallTaskGroupItem::Action own = tile.clickAction;
    if (own) own();
    ShowObject(&tile.gameObject(), 1);
    AddRaycaster(&tile.gameObject());
    engine::Ref<BaseMallTaskGroupItem> ref(&tile);
    tile.clickAction = [ref, own, then = std::move(then)] {
        BaseMallTaskGroupItem* t = ref.get();
        if (!t) return;
        // The tile is open already: its own action would close the panel the
        // guide is about to explain.
        const engine::GameObject* marker = t->select.get();
        if (own && !(marker && marker->activeSelf())) own();
        t->clickAction = own;
        if (then) then();
    };
}

void QZGuideView_PointsMall::Start() {
    setText("PointsMallGuide0");
    hideHand(guideHand.get());
    // Plain clicks do nothing until the tile's callback clears this flag.
    isBreakClick = true;
    QZPointsMallView* page = pointsMallView.get();
    if (!page || page->GroupItemList.size() < 2 || !page->GroupItemList[1]) {
        engine::Log::warning("the points-mall guide has no page with two tiles: it closes");
        CloseView();
        return;
    }
    BaseMallTaskGroupItem* tile = page->GroupItemList[1].get();
    item = engine::Ref<BaseMallTaskGroupItem>(tile);
    showItem = engine::Ref<engine::GameObject>(&tile->gameObject());
    StartCoroutine(handOnAfterDelay(showItem, 2));
    moveTextBox(0, -300);
    // The callback is stored in the tile, which can outlive the guide, so it holds a reference to
    // check and not a bare `this`.
    engine::Ref<QZGuideView_PointsMall> self(this);
    hijackTile(*tile, true, [self] {
        QZGuideView_PointsMall* g = self.get();
        if (!g) return;
        hideHand(g->guideHand.get());
        g->isBreakClick = false;
        g->OnNextGuideClick();
    });
}

void QZGuideView_PointsMall::OnNextGuideClick() {
    if (isBreakClick) return;
    step();
}

// guideIndex is the step to show next. A `break` ends the switch, lays out the box, adds one and
// waits for another click, while `continue` goes straight to the following step within the same
// click. With both the gift and goods tabs hidden, a click at index 2 passes 3 and arrives at 4.
void QZGuideView_PointsMall::step() {
    QZPointsMallView* page = pointsMallView.get();
    if (!page) return close();
    for (;;) {
        switch (guideIndex) {
        case 0:
            lowerShowItem();
            setText("PointsMallGuide1");
            moveTextBox(0, -550);
            showItem = page->taskInfo;
            ShowObject(showItem.get(), 1);
            break;
        case 1:
            lowerShowItem();
            setText("PointsMallGuide2");
            moveTextBox(0, -250);
            // Two children are raised here but showItem remembers only "count", so step 2 lowers
            // "des" by name.
            ShowObject(childOf(item.get(), "des"), 1);
            showItem = engine::Ref<engine::GameObject>(childOf(item.get(), "count"));
            ShowObject(showItem.get(), 1);
            break;
        case 2:
            RemoveCanvasComponent(childOf(item.get(), "des"));
            lowerShowItem();
            if (!objectOf(page->GiftBtn) || !objectOf(page->GiftBtn)->activeSelf()) {
                ++guideIndex;
                continue;
            }
            setText("PointsMallGuide3");
            moveTextBox(0, -200);
            page->TapsBtnClick(PointsMallEnum::GiftCard);
            // Raises the object two levels above Content; it stays in showItem so that step 3 can
            // go on using it for the goods tab.
            if (engine::Transform* area = page->Content ? page->Content->transform().parent() : nullptr)
                if (engine::Transform* outer = area->parent())
                    showItem = engine::Ref<engine::GameObject>(&outer->gameObject());
            ShowObject(showItem.get(), 1);
            ShowObject(objectOf(page->GiftBtn), 1);
            break;
        case 3:
            RemoveCanvasComponent(objectOf(page->GiftBtn));
            if (!objectOf(page->GoodsBtn) || !objectOf(page->GoodsBtn)->activeSelf()) {
                ++guideIndex;
                continue;
            }
            setText("PointsMallGuide4");
            // showItem is empty here when step 2 was skipped for a hidden gift tab, so the same
            // area is looked up again.
            if (!showItem)
                if (engine::Transform* area = page->Content ? page->Content->transform().parent() : nullptr)
                    if (engine::Transform* outer = area->parent())
                        showItem = engine::Ref<engine::GameObject>(&outer->gameObject());
            ShowObject(showItem.get(), 1);
            page->TapsBtnClick(PointsMallEnum::Goods);
            ShowObject(objectOf(page->GoodsBtn), 1);
            break;
        case 4: {
            lowerShowItem();
            RemoveCanvasComponent(objectOf(page->GoodsBtn));
            setText("PointsMallGuide5");
            page->TapsBtnClick(PointsMallEnum::Money);
            BaseMallTaskGroupItem* first = page->GroupItemList.empty() ? nullptr : page->GroupItemList.front().get();
            // Only an active first tile with the newcomer reset type gets the claim lesson;
            // otherwise index 5 follows in the same click.
            if (!first || !first->gameObject().activeSelf() ||
                first->data.resetType != WithdrawItems::kNewcomerResetType) {
                ++guideIndex;
                continue;
            }
            isBreakClick = true;
            showItem = engine::Ref<engine::GameObject>(&first->gameObject());
            StartCoroutine(handOnAfterDelay(showItem, 2));
            moveTextBox(0, -300);
            engine::Ref<QZGuideView_PointsMall> self(this);
            engine::Ref<BaseMallTaskGroupItem> tileRef(first);
            // Two presses are needed here: the tile, then the convert button. By then guideIndex
            // has gone from 4 to 5, so the button's callback, once it clears isBreakClick, brings
            // up "PointsMallGuide6".
            hijackTile(*first, false, [self, tileRef] {
                QZGuideView_PointsMall* g = self.get();
                QZPointsMallView* p = g ? g->pointsMallView.get() : nullptr;
                if (!g || !p) return;
                if (auto* t = tileRef.get()) RemoveCanvasComponent(&t->gameObject());
                engine::ugui::Button* convert = p->convertBtn.get();
                if (!convert) return;
                g->showHand(g->guideHand.get(), convert->gameObject(), 1);
                g->ShowButton(convert, [self] {
                    QZGuideView_PointsMall* guide = self.get();
                    if (!guide) return;
                    hideHand(guide->guideHand.get());
                    guide->isBreakClick = false;
                    guide->OnNextGuideClick();
                });
            });
            break;
        }
        case 5: setText("PointsMallGuide6"); break;
        default:
            // Reached by the click after the last text. Completion is recorded here, at the end of
            // the walk, and makes ShowView return null from then on.
            lowerShowItem();
            markCompleted(kKind);
            close();
            return;
        }
        rebuildTextBox();
        ++guideIndex;
        return;
    }
}

}  // namespace catmerge
