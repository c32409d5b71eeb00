// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>

#include "gui_fixture.h"

namespace guitest {
namespace {

using CreationTest = GuiTest;

// Checks how a panel is built from its package and how its objects are found, created later,
// disposed and moved. Most tests build the same panel and look at its children by name, index,
// path or type. Asynchronous requests are answered by callbacks during a later tick, so those
// tests tick the engine before they read results. Ref handles show when an object has been
// disposed, where a raw pointer would not.
TEST_F(CreationTest, BuildsTheTreeWithTypesAndProperties) {
    gui::GComponent* panel = createPanel();
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_EQ(panel->size(), (gui::Vec2{400, 800}));
    EXPECT_EQ(panel->numChildren(), 12);

    auto* ok = panel->getChildAs<gui::GButton>("btnOk");
    // A missing child and a child of another type both give null, so the pointer is asserted
    // before it is used.
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->position(), (gui::Vec2{10, 10}));
    EXPECT_EQ(ok->size(), (gui::Vec2{100, 40})) << "size from the referenced component";
    EXPECT_EQ(ok->title(), "OK");
    EXPECT_EQ(ok->getTextField()->text(), "OK") << "the title shows in the child named title";

    auto* bg = panel->getChildAs<gui::GImage>("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->url(), "ui://Test/icon") << "item names are package addresses";
    EXPECT_FALSE(bg->touchable());

    auto* cat = panel->getChildAs<gui::GLoader>("cat");
    ASSERT_NE(cat, nullptr);
    ASSERT_NE(cat->skeleton(), nullptr);
    EXPECT_EQ(cat->animationName(), "cat1");
    // Both sides shrink by the same factor, 200 / 100 = 2 and 180 / 90 = 2, so the content fills
    // the loader exactly and no offset is left.
    EXPECT_EQ(cat->contentRect(), (gui::Rect{0, 0, 100, 90})) << "fill scale: 200x180 into 100x90";

    auto* state = panel->getController("state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->selectedPage(), "empty");
    ASSERT_NE(panel->getTransition("t0"), nullptr);
    EXPECT_FLOAT_EQ(panel->getTransition("light")->duration(), 1.0f);
}

TEST_F(CreationTest, LooksUpChildrenByNameIndexPathAndType) {
    gui::GComponent* panel = createPanel();
    // A dot steps from a component to a child inside it: first n34, then n1 within n34.
    gui::GObject* byPath = panel->getChildByPath("n34.n1");
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->text(), "$");
    EXPECT_EQ(panel->getChildAs<gui::GButton>("n34.n1"), byPath);
    EXPECT_EQ(panel->getChildAt(1), panel->getChild("btnOk"));

    // A path that breaks off at its last step, or that leads through an object without children,
    // gives null and no partial result.
    EXPECT_EQ(panel->getChildByPath("n34.nope"), nullptr);
    EXPECT_EQ(panel->getChildByPath("title.n1"), nullptr) << "a text field has no children";
    EXPECT_EQ(panel->getChildAs<gui::GList>("btnOk"), nullptr) << "wrong type reads as null";
    EXPECT_EQ(panel->getChildAt(99), nullptr);

    int buttons = 0;
    for (auto& child : panel->children())
        if (child->is<gui::GButton>()) ++buttons;
    EXPECT_EQ(buttons, 2);
}

TEST_F(CreationTest, AsyncCreationArrivesOnALaterFrame) {
    gui::UIPackage::AddPackage("ui/Test");
    std::vector<gui::GObject*> got;
    gui::UIPackage::CreateObjectAsync("Test", "Button", [&](gui::GObject* obj) { got.push_back(obj); });
    // A request for an unknown item is still answered: its callback gets null. The two answers
    // arrive in the order of the requests.
    gui::UIPackage::CreateObjectAsync("Test", "Missing", [&](gui::GObject* obj) { got.push_back(obj); });
    EXPECT_TRUE(got.empty());
    eng.tick(0.016f);
    // The size is asserted because the next lines index into the vector.
    ASSERT_EQ(got.size(), 2u);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0]->resourceURL(), "ui://Test/Button");
    EXPECT_EQ(got[1], nullptr);
    eng.tick(0.016f);
    EXPECT_EQ(got.size(), 2u) << "delivered once";
}

// Asks for an object from inside a frame; the answer must not come in the same frame.
class AsyncAsker : public engine::Component {
public:
    // Set by the test after the component is added and before the first tick, when Update first
    // uses it.
    std::vector<std::uint64_t>* deliveredInFrame = nullptr;
    bool asked = false;
    void Update() override {
        // Update runs in every frame, so the flag limits it to one request.
        if (asked) return;
        asked = true;
        // The pointer is copied to a local so that the callback holds the log itself and not this
        // component, which need not exist any more when the answer comes.
        auto* log = deliveredInFrame;
        gui::UIPackage::CreateObjectAsync(
            "Test", "Item", [log](gui::GObject*) { log->push_back(engine::Engine::current()->time().frameCount); });
    }
};

TEST_F(CreationTest, AsyncRequestMadeDuringAFrameIsDeliveredInTheNextOne) {
    gui::UIPackage::AddPackage("ui/Test");
    std::vector<std::uint64_t> frames;
    auto* asker = eng.createObject("asker")->AddComponent<AsyncAsker>();
    asker->deliveredInFrame = &frames;
    eng.tick(0.016f);
    // Read after the tick, this is the number of the frame in which the request was made.
    const std::uint64_t askedIn = eng.time().frameCount;
    EXPECT_TRUE(frames.empty());
    eng.tick(0.016f);
    ASSERT_EQ(frames.size(), 1u);
    // The callback notes the frame number at the time it runs, so this pins the delivery to the
    // very next frame.
    EXPECT_EQ(frames[0], askedIn + 1);
}

TEST_F(CreationTest, DisposedObjectsReadAsNullAndLeaveTheTree) {
    gui::GComponent* panel = createPanel();
    engine::Ref<gui::GObject> ok = panel->getChild("btnOk");
    engine::Ref<gui::GObject> title = ok.get()->as<gui::GButton>()->getChild("title");
    ASSERT_TRUE(ok && title);
    const int before = panel->numChildren();
    ok->dispose();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(title) << "children go with their parent";
    // The tree changes at once: the child count drops by one and the name is no longer found,
    // before the next tick frees the memory.
    EXPECT_EQ(panel->numChildren(), before - 1);
    EXPECT_EQ(panel->getChild("btnOk"), nullptr);
    eng.tick(0.016f);  // frees the memory at the end of the frame
}

TEST_F(CreationTest, AClickHandlerMayDisposeItsOwnButton) {
    gui::GComponent* panel = createPanel();
    auto* ok = panel->getChildAs<gui::GButton>("btnOk");
    engine::Ref<gui::GObject> ref = ok;
    int clicks = 0;
    // The first handler disposes the button while its click is still being dispatched.
    ok->onClick().add([&] {
        ++clicks;
        ref->dispose();
    });
    ok->onClick().add([&] { ++clicks; });  // a later handler of a disposed object still runs safely
    stage.tapObject(ok);
    EXPECT_FALSE(ref);
    // Both handlers count one click, so disposal did not cut the dispatch short.
    EXPECT_EQ(clicks, 2);
    eng.tick(0.016f);
}

TEST_F(CreationTest, RemovedChildStaysAliveAndCanMove) {
    gui::GComponent* panel = createPanel();
    gui::GObject* ok = panel->getChild("btnOk");
    // Removing detaches the child without disposing it, so the same pointer can be given to
    // another component.
    panel->removeChild(ok);
    EXPECT_EQ(ok->parent(), nullptr);
    EXPECT_FALSE(ok->isDisposed());
    auto* n34 = panel->getChildAs<gui::GComponent>("n34");
    // addChild returns the child it took in; a refusal, as in the two cases further down, gives
    // null.
    EXPECT_EQ(n34->addChild(ok), ok);
    EXPECT_EQ(ok->parent(), n34);
    EXPECT_EQ(panel->addChild(panel), nullptr) << "a component is no child of itself";
    // n34 sits inside the panel, so taking the panel in would close a loop in the tree.
    EXPECT_EQ(n34->addChild(panel), nullptr) << "nor of its own descendant";
    // The refused calls must not detach the panel first: it is still under the root.
    EXPECT_EQ(panel->parent(), gui::GRoot::inst());
}

}  // namespace
}  // namespace guitest
