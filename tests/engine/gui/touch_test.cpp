// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>

#include "gui_fixture.h"

namespace guitest {
namespace {

// Sends simulated touches through the stage and checks which object gets them and what follows.
// The constructor builds the panel and counts clicks of its OK button, so okClicks tells whether a
// touch reached that button. A test arranges the scene, sends taps, drags or separate begin and
// end touches in stage coordinates, then reads event logs, hitTest() results or widget state.
// Counts add up within a test, so a later expectation includes the earlier taps.
class TouchTest : public GuiTest {
protected:
    TouchTest() {
        panel = createPanel();
        ok = panel->getChildAs<gui::GButton>("btnOk");
        ok->onClick().add([this] { ++okClicks; });
    }
    // Converts through localToGlobal(), so the point stays right for nested objects. For the 100 x
    // 40 button the local point is (50, 20).
    gui::Vec2 centreOf(gui::GObject* obj) const { return obj->localToGlobal({obj->width() / 2, obj->height() / 2}); }

    gui::GComponent* panel = nullptr;
    gui::GButton* ok = nullptr;
    int okClicks = 0;
};

TEST_F(TouchTest, TapClicksTheButtonUnderTheFinger) {
    EXPECT_EQ(stage.tapObject(ok)->parent(), ok) << "its background is what the finger hits";
    EXPECT_EQ(okClicks, 1);
    stage.tap({395, 795});  // the panel's own area: nothing to click there
    EXPECT_EQ(okClicks, 1);
}

TEST_F(TouchTest, CoveredOrUntouchableOrHiddenButtonGetsNoTap) {
    auto* cover = gui::make<gui::GGraph>();
    cover->drawRect(50, 50, 0, {}, {1, 0, 0, 1});
    // The cover now spans x 20 to 70 and y 5 to 55: a tap at (40, 20) lands on it, one at (100,
    // 20) misses it.
    cover->setPosition(20, 5);
    panel->addChild(cover);  // on top of the button's left half
    stage.tap({40, 20});
    EXPECT_EQ(okClicks, 0);
    stage.tap({100, 20});  // the uncovered right part
    EXPECT_EQ(okClicks, 1);

    cover->setTouchable(false);  // an untouchable cover lets taps through
    stage.tap({40, 20});
    EXPECT_EQ(okClicks, 2);

    // Untouchable, hidden and disabled are tried in turn, the earlier state being undone first, so
    // that one cause acts at a time. The count has to stay at 2.
    ok->setTouchable(false);
    stage.tap({100, 20});
    ok->setTouchable(true);
    ok->setVisible(false);
    stage.tap({100, 20});
    ok->setVisible(true);
    ok->setEnabled(false);
    stage.tap({100, 20});
    EXPECT_EQ(okClicks, 2);
    EXPECT_TRUE(ok->grayed());

    ok->setEnabled(true);
    panel->getChildAs<gui::GComponent>("n34")->setTouchable(false);  // takes its children with it
    gui::GObject* inner = panel->getChildByPath("n34.n1");
    // The inner background would be the hit if the flag of n34 did not reach its descendants.
    EXPECT_NE(stage.hitTest(centreOf(inner)), inner->as<gui::GComponent>()->getChild("bg"));
}

TEST_F(TouchTest, NonOpaqueComponentPassesTapsThroughItsEmptyArea) {
    auto* n34 = panel->getChildAs<gui::GComponent>("n34");  // opaque false, 150 x 60 at (200, 10)
    // No child of n34 lies at its local (5, 5), so the hit depends on the component itself.
    gui::GObject* hit = stage.hitTest(n34->localToGlobal({5, 5}));
    EXPECT_NE(hit, n34);
    n34->setOpaque(true);
    EXPECT_EQ(stage.hitTest(n34->localToGlobal({5, 5})), n34);
    // The hit area replaces the 150 x 60 bounds: (5, 5) is outside 2 x 2, so it misses although
    // the component is still opaque.
    n34->setHitArea(gui::Rect{0, 0, 2, 2});
    EXPECT_NE(stage.hitTest(n34->localToGlobal({5, 5})), n34);
}

TEST_F(TouchTest, HitTestingFollowsTransformsAndScrolling) {
    // The last argument makes the pivot the anchor too, so setPosition() places the centre instead
    // of the top left corner.
    ok->setPivot(0.5f, 0.5f, true);
    ok->setPosition(100, 100);  // centred on (100, 100)
    ok->setScale(2, 2);         // 200 x 80 on screen
    // Scaled, the button covers x 0 to 200 and y 60 to 140. Unscaled it would start at x 50, so
    // this point proves that the scale counts.
    EXPECT_EQ(stage.hitTest({15, 70})->parent(), ok);
    EXPECT_EQ(ok->globalToLocal({100, 100}), (gui::Vec2{50, 20}));
    ok->setRotation(90);  // now 80 wide and 200 high
    // Turned, it covers x 60 to 140 and y 0 to 200, so (100, 15) is inside and (15, 100), which
    // was inside before the turn, is not.
    EXPECT_EQ(stage.hitTest({100, 15})->parent(), ok);
    EXPECT_NE(stage.hitTest({15, 100}) ? stage.hitTest({15, 100})->parent() : nullptr, ok);
    // The two conversions must undo each other with scale and rotation both in force; the
    // tolerance allows for float rounding.
    const gui::Vec2 back = ok->globalToLocal(ok->localToGlobal({7, 3}));
    EXPECT_NEAR(back.x, 7, 1e-3);
    EXPECT_NEAR(back.y, 3, 1e-3);
}

TEST_F(TouchTest, EventsBubbleFromTheHitObjectUpwardsUntilStopped) {
    std::vector<std::string> order;
    ok->getChild("bg")->onTouchBegin().add([&] { order.push_back("bg"); });
    ok->onTouchBegin().add([&] { order.push_back("button"); });
    panel->onTouchBegin().add([&] { order.push_back("panel"); });
    stage.tapObject(ok);
    EXPECT_EQ(order, (std::vector<std::string>{"bg", "button", "panel"}));

    order.clear();
    // Added after the recording handler of the same button, so "button" is still logged; what the
    // stop cuts off is the way up to the panel.
    ok->onTouchBegin().add([](gui::EventContext& ctx) { ctx.stopPropagation(); });
    stage.tapObject(ok);
    EXPECT_EQ(order, (std::vector<std::string>{"bg", "button"}));
}

TEST_F(TouchTest, DragSendsMovesToThePressedObjectAndReleaseElsewhereDoesNotClick) {
    gui::GObject* drager = panel->getChild("drager");
    panel->getController("state")->setSelectedPage("cat");
    std::vector<gui::Vec2> moves;
    int begins = 0, ends = 0, clicks = 0;
    drager->onTouchBegin().add([&](gui::EventContext& ctx) {
        ++begins;
        // Asked for at the begin, before the first move, so that the whole drag is delivered here.
        ctx.captureTouch();
    });
    drager->onTouchMove().add([&](gui::EventContext& ctx) { moves.push_back(ctx.position); });
    drager->onTouchEnd().add([&] { ++ends; });
    drager->onClick().add([&] { ++clicks; });
    const gui::Vec2 from = centreOf(drager);
    // Four steps give four moves, the last of them at the end point itself.
    stage.drag(from, centreOf(ok), 4);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(moves.size(), 4u) << "moves reach it although the finger left it";
    EXPECT_EQ(moves.back(), centreOf(ok));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(okClicks, 0) << "a release over another button is no click of it";

    // Begin and end fall on the same object here, so a small movement does not cost the click.
    stage.drag(from, from + gui::Vec2{5, 5}, 2);  // released still on it
    EXPECT_EQ(clicks, 1);
}

TEST_F(TouchTest, SecondTouchIsIgnoredUnlessMultiTouchIsOn) {
    int begins = 0;
    ok->onTouchBegin().add([&] { ++begins; });
    // Touch 1 stays down away from the button, which makes touch 2 the second finger.
    stage.touchBegin({300, 700}, 1);
    stage.touchBegin(centreOf(ok), 2);
    stage.touchEnd(centreOf(ok), 2);
    stage.touchEnd({300, 700}, 1);
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(okClicks, 0);

    // The same four calls again: now touch 2 gets a begin and a click of its own.
    stage.setMultiTouchEnabled(true);
    stage.touchBegin({300, 700}, 1);
    stage.touchBegin(centreOf(ok), 2);
    stage.touchEnd(centreOf(ok), 2);
    stage.touchEnd({300, 700}, 1);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(okClicks, 1);
}

TEST_F(TouchTest, ModalWindowTakesTapsMeantForWhatLiesBelow) {
    auto* win = gui::make<gui::Window>();
    auto* pane = gui::make<gui::GComponent>();
    pane->setSize(100, 100);
    win->setContentPane(pane);
    // The window does not cover the button, so a blocked tap must come from the modal layer and
    // not from the window's own area.
    win->setPosition(500, 500);  // away from the button
    win->setModal(true);
    win->show();
    ASSERT_TRUE(win->isShowing());
    stage.tapObject(ok);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(stage.hitTest(centreOf(ok)), gui::GRoot::inst()->modalLayer());
    // The modal layer has to go with the window, or the button would stay blocked.
    win->hide();
    EXPECT_FALSE(win->isShowing());
    stage.tapObject(ok);
    EXPECT_EQ(okClicks, 1);

    win->show();
    // No hide() comes first, so dispose() has to clear the modal layer by itself.
    win->dispose();  // closing a dialog by disposing of its window
    stage.tapObject(ok);
    EXPECT_EQ(okClicks, 2);
}

TEST_F(TouchTest, PopupClosesWhenATouchBeginsOutsideIt) {
    auto* popup = gui::make<gui::GComponent>();
    popup->setSize(80, 80);
    gui::GRoot* root = gui::GRoot::inst();
    root->showPopup(popup, ok);
    // The button is 40 high and starts at (10, 10), so its lower edge gives y = 50 and its left
    // edge x = 10.
    EXPECT_EQ(popup->position(), (gui::Vec2{10, 50})) << "below its target";
    stage.tapObject(popup);
    EXPECT_TRUE(root->isPopup(popup)) << "a tap inside keeps it";
    stage.tap({300, 700});
    EXPECT_FALSE(root->hasAnyPopup());
    // Closing takes the popup out of the tree instead of only hiding it.
    EXPECT_EQ(popup->parent(), nullptr);
}

TEST_F(TouchTest, RichTextLinksFireWithTheirData) {
    auto* tips = panel->getChildAs<gui::GRichTextField>("tips");
    EXPECT_EQ(tips->displayText(), "Read Privacy and Terms");
    std::vector<std::string> links;
    tips->onClickLink().add([&](gui::EventContext& ctx) { links.push_back(ctx.data); });
    std::vector<gui::Rect> linkRects;
    for (const gui::TextRun& run : tips->layout().runs)
        if (!run.link.empty()) linkRects.push_back(run.rect);
    ASSERT_EQ(linkRects.size(), 2u);
    // Run rectangles are local to the field, so the middle of each is converted to stage
    // coordinates before the tap.
    for (const gui::Rect& r : linkRects) stage.tap(tips->localToGlobal({r.x + r.width / 2, r.y + r.height / 2}));
    stage.tap(tips->localToGlobal({2, 2}));  // "Read": no link
    EXPECT_EQ(links, (std::vector<std::string>{"privacy", "terms"}));
}

TEST_F(TouchTest, TextInputTakesFocusAndTypingWithinItsLimit) {
    auto* input = panel->getChildAs<gui::GTextInput>("input");
    std::vector<std::string> events;
    input->onFocusIn().add([&] { events.push_back("in"); });
    input->onFocusOut().add([&] { events.push_back("out"); });
    // Reads text() while the event fires, so the log shows whether the change is already in place
    // by then.
    input->onChanged().add([&] { events.push_back("changed:" + input->text()); });
    EXPECT_TRUE(input->showingPrompt());
    stage.tapObject(input);
    EXPECT_TRUE(input->focused());
    // Eleven characters against a limit of five: the surplus is cut and the rest is kept. Counting
    // UTF-8 bytes would stop at "héll", as é takes two.
    input->insertText("héllo wörld");
    EXPECT_EQ(input->text(), "héllo") << "five characters, not five bytes";
    input->insertText("!");  // full: nothing changes, no event
    // Removes characters, not bytes: "héllo" becomes "hél".
    input->deleteBackward(2);
    stage.tapObject(ok);
    EXPECT_FALSE(input->focused());
    EXPECT_EQ(events, (std::vector<std::string>{"in", "changed:héllo", "changed:hél", "out"}));
}

TEST_F(TouchTest, ComboBoxPicksFromItsDropDown) {
    auto* combo = panel->getChildAs<gui::GComboBox>("combo");
    EXPECT_EQ(combo->text(), "English");
    EXPECT_EQ(combo->value(), "en");
    int changes = 0;
    combo->onChanged().add([&] { ++changes; });
    stage.tapObject(combo);
    ASSERT_TRUE(combo->dropdownShowing());
    gui::GList* list = combo->list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numItems(), 3);
    EXPECT_EQ(list->getChildAt(2)->text(), "Français");
    // One tap on an item selects it, closes the list and raises a single change event.
    stage.tapObject(list->getChildAt(2));
    EXPECT_FALSE(combo->dropdownShowing());
    EXPECT_EQ(combo->selectedIndex(), 2);
    EXPECT_EQ(combo->value(), "fr");
    EXPECT_EQ(combo->getChild("title")->text(), "Français");
    EXPECT_EQ(changes, 1);
    combo->setValue("de");
    EXPECT_EQ(combo->text(), "Deutsch");
    EXPECT_EQ(changes, 1) << "no event for a change from code";
}

TEST_F(TouchTest, ButtonControllerFollowsPressAndCheckModeToggles) {
    gui::Controller* look = ok->getController("button");
    // Begin and end are sent apart so that the pressed page can be seen between them.
    stage.touchBegin(centreOf(ok));
    EXPECT_EQ(look->selectedPage(), "down");
    stage.touchEnd(centreOf(ok));
    EXPECT_EQ(look->selectedPage(), "up");

    int changes = 0;
    ok->onChanged().add([&] { ++changes; });
    // In check mode a click flips selected(), and the "down" page then shows that state, so it
    // remains after the release.
    ok->setMode(gui::ButtonMode::Check);
    stage.tapObject(ok);
    EXPECT_TRUE(ok->selected());
    EXPECT_EQ(look->selectedPage(), "down");
    stage.tapObject(ok);
    EXPECT_FALSE(ok->selected());
    // One event for switching on and one for switching off.
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace guitest
