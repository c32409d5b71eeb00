// SPDX-License-Identifier: MIT
// The tie between toolkit objects and engine objects, UI panels, the drawing walk.
#include <gmock/gmock.h>

#include "gui_fixture.h"

namespace guitest {
namespace {

using DisplayTest = GuiTest;

// A game component living on a toolkit object's engine object.
class Marker : public engine::Component {
public:
    // Shared by every Marker and kept for the whole process, so a test that reads it must set it
    // back to 0 first.
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

// Walks one nested child from toolkit object to engine object and back, then moves it to a new
// toolkit parent and expects the engine parent to change with it.
TEST_F(DisplayTest, DisplayObjectsFollowTheToolkitTreeAndLinkBothWays) {
    gui::GComponent* panel = createPanel();
    // The dot separates levels: child n34 of the panel, then n1 inside it.
    gui::GObject* inner = panel->getChildByPath("n34.n1");
    engine::GameObject* go = inner->displayObject();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(inner->displayObject(), go) << "made once";
    EXPECT_EQ(gui::GObject::fromDisplayObject(go), inner);
    ASSERT_NE(go->parent(), nullptr);
    EXPECT_EQ(gui::GObject::fromDisplayObject(go->parent()), panel->getChild("n34"));
    // The toolkit's y grows downwards and the engine's upwards, so a child 20 right of and 10
    // below its parent's corner gets y = -10.
    EXPECT_EQ(go->transform().localPosition(), (engine::Vec3{20, -10, 0})) << "y up in the engine";

    auto* other = panel->getChildAs<gui::GComponent>("btnOk");
    // No removal from n34 comes first; addChild alone has to take the object out of its old
    // parent.
    other->addChild(inner);
    EXPECT_EQ(gui::GObject::fromDisplayObject(go->parent()), other) << "moves with the toolkit object";
    // An engine object that no toolkit object made has no owner to report, so the lookup gives
    // null.
    EXPECT_EQ(gui::GObject::fromDisplayObject(eng.createObject("plain")), nullptr);
}

// Destruction is tried from both ends. The engine::Ref handles do not keep their target alive:
// they turn false once it is gone, which makes them usable for the checks after the tick where a
// raw pointer would dangle.
TEST_F(DisplayTest, DisposingDestroysTheEngineObjectAndTheOtherWayRound) {
    gui::GComponent* panel = createPanel();
    Marker::destroyed = 0;
    gui::GObject* ok = panel->getChild("btnOk");
    engine::Ref<engine::GameObject> okGo = ok->displayObject();
    okGo->AddComponent<Marker>();
    ok->dispose();
    // The engine object and its components go at the end of a frame, so the checks on them have to
    // follow a tick.
    eng.tick(0.016f);
    EXPECT_FALSE(okGo);
    EXPECT_EQ(Marker::destroyed, 1);

    engine::Ref<gui::GObject> n34 = panel->getChild("n34");
    // Starts from the engine side this time: the toolkit object must be disposed as a result and
    // also drop out of its parent's child list.
    engine::Destroy(n34->displayObject());
    EXPECT_TRUE(n34) << "engine destruction waits for the end of the frame";
    eng.tick(0.016f);
    EXPECT_FALSE(n34);
    EXPECT_EQ(panel->getChild("n34"), nullptr);
}

// The panel's component has two parents: the toolkit root, where the sorting order decides its
// index, and the engine object that carries the UIPanel, which decides its lifetime.
TEST_F(DisplayTest, PanelShowsItsComponentUnderItsObjectAndGoesWithIt) {
    gui::UIPackage::AddPackage("ui/Test");
    engine::GameObject* host = eng.createObject("MainScene");
    auto* back = eng.createObject("Back")->AddComponent<gui::UIPanel>("Test", "Button");
    // Set before the panel has started, so the order must be remembered and applied when the
    // component is made. The other panel keeps the default 0 and lands in front of this one in the
    // child list, though it was added later.
    back->setSortingOrder(5);
    auto* panel = host->AddComponent<gui::UIPanel>("Test", "Panel");
    panel->setRenderMode(gui::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(panel->ui(), nullptr);
    eng.tick(0.016f);  // panels make their component when they start
    ASSERT_NE(panel->ui(), nullptr);
    ASSERT_NE(back->ui(), nullptr);
    gui::GRoot* root = gui::GRoot::inst();
    EXPECT_EQ(root->getChildIndex(panel->ui()), 0) << "sorting order 0 below 5";
    EXPECT_EQ(root->getChildIndex(back->ui()), 1);
    // The display object hangs under the host and not under the root's display object, even though
    // the root lists the component as its child.
    EXPECT_EQ(panel->ui()->displayObject()->parent(), host);
    EXPECT_EQ(gui::GObject::fromDisplayObject(panel->ui()->displayObject()), panel->ui());

    // A window on the root stays above every panel.
    auto* win = gui::make<gui::Window>();
    win->setSize(10, 10);
    win->show();
    // Going from 5 to -1 puts this panel below the one with order 0, so it moves to index 0 while
    // the window keeps the last index.
    back->setSortingOrder(-1);
    EXPECT_EQ(root->getChildIndex(back->ui()), 0);
    EXPECT_EQ(root->topWindow(), win);
    EXPECT_EQ(root->getChildIndex(win), root->numChildren() - 1);

    engine::Ref<gui::GComponent> ui = panel->ui();
    // Only the host is destroyed here. The component's display object is its child and goes with
    // it, and that takes the toolkit component along.
    engine::Destroy(host);
    eng.tick(0.016f);
    EXPECT_FALSE(ui);
}

TEST_F(DisplayTest, GraphHostsAnEngineObject) {
    gui::GComponent* panel = createPanel();
    auto* holder = panel->getChildAs<gui::GGraph>("drager");
    // Held by a Ref because the object is expected to be destroyed before the last check.
    engine::Ref<engine::GameObject> effect = eng.createObject("LoadingEffect");
    holder->setNativeObject(effect.get());
    EXPECT_EQ(holder->nativeObject(), effect.get());
    // Hosting puts the object under the graph's own display object, which is why disposing the
    // graph also destroys it.
    EXPECT_EQ(effect->parent(), holder->displayObject());
    holder->dispose();
    eng.tick(0.016f);
    EXPECT_FALSE(effect) << "the hosted object goes with its graph";
}

// Position, alpha and grayed are set on parents and read back from their descendants, since the
// walk hands out values already combined down the tree.
TEST_F(DisplayTest, DrawWalkGivesWorldRectsAlphaGrayAndClips) {
    gui::GComponent* panel = createPanel();
    panel->setPosition(100, 50);
    panel->setAlpha(0.5f);
    auto* ok = panel->getChildAs<gui::GButton>("btnOk");
    ok->setGrayed(true);
    panel->getChild("title")->setVisible(false);
    auto* list = panel->getChildAs<gui::GList>("list");
    // The overflow mode alone sets the clip. The nine items need 3 x 50 + 2 x 5 = 160, which fits
    // in 200, and they still carry a clip rectangle.
    list->setOverflow(gui::OverflowType::Hidden);
    list->setNumItems(9);  // three rows of 50 + gaps in a 200 high list

    std::map<const gui::GObject*, gui::DrawItem> seen;
    std::vector<const gui::GObject*> order;
    gui::walkDrawTree(gui::GRoot::inst(), [&](const gui::DrawItem& d) {
        // Copies the item, as the reference is only good during the callback; the vector next to
        // it keeps the visiting order that the map loses.
        seen[d.object] = d;
        order.push_back(d.object);
    });
    const gui::DrawItem& okItem = seen.at(ok);
    // The panel's offset (100, 50) plus the button's own (10, 10) gives (110, 60); the size is
    // unchanged.
    EXPECT_EQ(okItem.bounds, (gui::Rect{110, 60, 100, 40}));
    // The button's own alpha was not touched, so the 0.5 comes from the panel.
    EXPECT_FLOAT_EQ(okItem.alpha, 0.5f);
    EXPECT_TRUE(okItem.grayed);
    EXPECT_TRUE(seen.at(ok->getChild("bg")).grayed) << "grayed passes to children";
    EXPECT_EQ(seen.count(panel->getChild("title")), 0u) << "hidden objects are skipped";
    const gui::DrawItem& item = seen.at(list->getChildAt(0));
    ASSERT_TRUE(item.clip.has_value());
    // The clip is the list's rectangle in root coordinates, not the item's: the list sits at (0,
    // 320) in the panel, so 100 + 0 and 50 + 320.
    EXPECT_EQ(*item.clip, (gui::Rect{100, 370, 300, 200}));
    // An object that was not visited gets order.size(), which is larger than every real position.
    // The seen.at calls above already throw for a missing button or background, so the order
    // checks below cannot pass that way.
    auto pos = [&](const gui::GObject* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
    // A parent is handed out before its children, so what is drawn later lies on top.
    EXPECT_LT(pos(panel), pos(ok));
    EXPECT_LT(pos(ok), pos(ok->getChild("bg")));
}

// Refused calls matter as much as accepted ones here: after each false the previous animation or
// display must still be in place.
TEST_F(DisplayTest, SkeletonKeepsAnimationAndSlotState) {
    gui::GComponent* panel = createPanel();
    gui::Skeleton* ske = panel->getChildAs<gui::GLoader>("cat")->skeleton();
    ASSERT_NE(ske, nullptr);
    EXPECT_TRUE(ske->isPlaying()) << "cat1 loops";
    EXPECT_TRUE(ske->play("appear"));
    eng.advance(0.4);
    EXPECT_TRUE(ske->isPlaying());
    // 0.4 + 0.2 = 0.6 s in total, past the 0.5 s length; the check before it falls at 0.4 s, still
    // inside.
    eng.advance(0.2);
    EXPECT_FALSE(ske->isPlaying()) << "appear plays once, 0.5 s";
    EXPECT_FALSE(ske->play("jump"));
    // The refused "jump" did not clear the name, and neither did reaching the end of the
    // animation.
    EXPECT_EQ(ske->animationName(), "appear");

    EXPECT_TRUE(ske->replaceSlotDisplay("head_1", "head_1_0002"));
    EXPECT_EQ(ske->slot("head_1")->display, "head_1_0002");
    EXPECT_FALSE(ske->replaceSlotDisplay("head_1", "head_1_0035")) << "no such display";
    EXPECT_EQ(ske->slot("head_1")->display, "head_1_0002");
    EXPECT_EQ(ske->slot("hat_1")->displayIndex, -1) << "a slot without display starts hidden";
    // Index -1 hides a slot, the same value that a slot without a display starts with.
    EXPECT_TRUE(ske->setSlotDisplayIndex("head_1", -1));
    EXPECT_EQ(ske->slot("head_1")->displayIndex, -1);
    EXPECT_FALSE(ske->setSlotDisplayIndex("tail_1", 0));
}

}  // namespace
}  // namespace guitest

namespace guitest {
namespace {

// A group has no rectangle of its own in the definition; it takes the box around the siblings that
// name it, and moving it shifts them by the same distance. Object c names no group and serves as
// the control.
TEST_F(DisplayTest, GroupHidesAndMovesItsMembers) {
    gui::UIPackage::AddPackageFromJson(R"({"name": "G", "components": {"A": {"width": 300, "height": 300, "children": [
        {"type": "group", "name": "g1"},
        {"type": "graph", "name": "a", "x": 10, "y": 20, "width": 30, "height": 30, "group": "g1"},
        {"type": "graph", "name": "b", "x": 50, "y": 60, "width": 40, "height": 10, "group": "g1"},
        {"type": "graph", "name": "c", "x": 200, "y": 200, "width": 10, "height": 10}]}}})",
                                       "g.json");
    auto* com = gui::UIPackage::CreateObject("G", "A")->as<gui::GComponent>();
    gui::GRoot::inst()->addChild(com);
    auto* g1 = com->getChildAs<gui::GGroup>("g1");
    EXPECT_EQ(g1->position(), (gui::Vec2{10, 20}));
    // Member a covers x 10 to 40 and y 20 to 50, member b x 50 to 90 and y 60 to 70. The box runs
    // from (10, 20) to (90, 70), so its size is 80 x 50.
    EXPECT_EQ(g1->size(), (gui::Vec2{80, 50}));
    // A shift of (100, 100) from (10, 20), which both members receive.
    g1->setPosition(110, 120);
    EXPECT_EQ(com->getChild("a")->position(), (gui::Vec2{110, 120}));
    EXPECT_EQ(com->getChild("b")->position(), (gui::Vec2{150, 160}));
    g1->setVisible(false);
    // Hiding the group does not remove its members; they stay children of the component and report
    // themselves as not visible.
    EXPECT_FALSE(com->getChild("a")->internallyVisible());
    EXPECT_TRUE(com->getChild("c")->internallyVisible());
    // The point lies inside a, which now starts at (110, 120) and is 30 x 30, so the tap falls
    // through to the component behind it.
    EXPECT_EQ(stage.hitTest({115, 125}), com) << "a hidden member is not hit";
}

// Records the hooks in call order, so a test can check both how often and in which sequence they
// run.
class CountingWindow : public gui::Window {
public:
    std::vector<std::string> calls;

protected:
    void onInit() override { calls.push_back("init"); }
    void onShown() override { calls.push_back("shown"); }
    void onHide() override { calls.push_back("hide"); }
};

// Covers the window's life: first show, reopening, swapping the pane, blocking input while
// waiting, and leaving the root on dispose.
TEST_F(DisplayTest, WindowRunsItsHooksAndKeepsItsPane) {
    auto* win = gui::make<CountingWindow>();
    auto* pane = gui::make<gui::GComponent>();
    pane->setSize(300, 200);
    win->setContentPane(pane);
    // The window was given no size and takes that of its pane.
    EXPECT_EQ(win->size(), (gui::Vec2{300, 200}));
    win->show();
    win->hide();
    win->show();
    // The init hook runs on the first show only; reopening after hide runs just the shown hook.
    EXPECT_EQ(win->calls, (std::vector<std::string>{"init", "shown", "hide", "shown"}));
    EXPECT_TRUE(win->isTop());

    auto* other = gui::make<gui::GComponent>();
    win->setContentPane(other);
    EXPECT_EQ(win->contentPane(), other);
    EXPECT_EQ(pane->parent(), nullptr);
    // The old pane is detached but still alive, so whoever swapped it out can use it again or must
    // dispose it.
    EXPECT_FALSE(pane->isDisposed());

    win->showModalWait();
    EXPECT_EQ(stage.hitTest({10, 10}), win) << "waiting: the window takes the tap, not its content";
    win->closeModalWait();
    win->dispose();
    EXPECT_EQ(gui::GRoot::inst()->topWindow(), nullptr);
}

// One loader is reused for a picture, a component and an address it cannot show, so each change of
// URL must also clear what the previous one left behind.
TEST_F(DisplayTest, LoaderShowsPicturesComponentsAndFitsThem) {
    gui::UIPackage::AddPackage("ui/Test");
    auto* loader = gui::make<gui::GLoader>();
    loader->setSize(100, 100);
    loader->setFill(gui::FillType::Scale);
    loader->setAlign(gui::AlignType::Center);
    loader->setVerticalAlign(gui::VertAlignType::Middle);
    loader->setURL("ui://Test/icon");  // 64 x 48
    EXPECT_EQ(loader->contentItem()->name, "icon");
    // Scale keeps the proportions: the smaller of 100 / 64 = 1.5625 and 100 / 48 = 2.08 is used,
    // giving 100 x 75. The 25 left over in height is halved by the middle alignment, hence y =
    // 12.5.
    EXPECT_EQ(loader->contentRect(), (gui::Rect{0, 12.5f, 100, 75}));
    loader->setFill(gui::FillType::ScaleFree);
    // ScaleFree stretches each axis by its own factor, so the picture fills the box and nothing is
    // left to align.
    EXPECT_EQ(loader->contentRect(), (gui::Rect{0, 0, 100, 100}));

    loader->setURL("ui://Test/Button");
    ASSERT_NE(loader->component(), nullptr);
    EXPECT_EQ(loader->component()->resourceURL(), "ui://Test/Button");
    engine::Ref<gui::GObject> content = loader->component();
    gui::GRoot::inst()->addChild(loader);
    int seen = 0;
    // Adds 1 per visit, so a result of 1 rules out both a skipped and a doubly drawn content.
    gui::walkDrawTree(loader, [&](const gui::DrawItem& d) { seen += d.object == content.get(); });
    EXPECT_EQ(seen, 1) << "the renderer reaches the content through the loader";

    loader->setURL("https://example.com/cover.png");  // kept, nothing to show
    // No tick is needed: the toolkit object goes as soon as the URL changes.
    EXPECT_FALSE(content);
    EXPECT_EQ(loader->contentItem(), nullptr);
    EXPECT_EQ(loader->url(), "https://example.com/cover.png");
    loader->setAutoSize(true);
    loader->setURL("ui://Test/icon");
    // With auto size the loader follows its content, so the earlier 100 x 100 gives way to the
    // picture's 64 x 48.
    EXPECT_EQ(loader->size(), (gui::Vec2{64, 48}));
}

}  // namespace
}  // namespace guitest
