// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/node/spine_fixture.h"
#include "framework/ui/ui_layer.h"
#include "framework/ui/ui_pool.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"

namespace frameworktest {
namespace {

using catmerge::EventType;
using catmerge::GDialog;
using catmerge::GNode;
using catmerge::Player;
using Journal = std::vector<std::string>;

// Exercises the dialog queue, the dialog life cycle and the UI object pool against a small package
// with one component. open() sends a request through GNode::openDialog: queued requests wait for a
// timer and for dialogs already open, immediate ones open within the call. close() ends a dialog
// and ticks once, so that the next request can come up. Two records are compared: journal receives
// the OPEN and CLOSE events, while dialogSteps receives the steps that each TestDialog notes
// through a static pointer set by the fixture.
constexpr const char* kDialogPackage = R"({
  "name": "Dialogs",
  "items": {},
  "components": {
    "Dlg": { "width": 1080, "height": 1920,
             "children": [ { "type": "graph", "name": "n0", "width": 100, "height": 100 } ] }
  }
})";

// A dialog that binds "Dlg", notes its steps, fails its doInit when its
// parameter is "fail" and closes itself in it when the parameter is "done".
class TestDialog : public GDialog {
public:
    // Static because openDialog creates the dialog itself, leaving a test no chance to hand it a
    // journal beforehand. While it is null, steps are dropped.
    static inline Journal* journal = nullptr;
    // Counts live instances, so a test can tell that a dialog was destroyed and not merely taken
    // off the open list.
    static inline int alive = 0;
    TestDialog() { ++alive; }
    ~TestDialog() override { --alive; }

    void doInit(const std::any& param) override {
        name = param.has_value() ? std::any_cast<std::string>(param) : std::string("?");
        if (name == "fail") throw std::runtime_error("init failed");
        if (name == "done") {
            // Leaves doInit with no UI bound and no "open" step noted, so the queue has to cope
            // with a dialog that closes before it is complete.
            closeDialog();
            return;
        }
        boundUI("Dialogs", "Dlg");
        note("open");
    }
    void lifeBegin() override { note("begin"); }
    void onShowUpAniEnd() override { note("shown"); }
    void onEnd() override {
        GDialog::onEnd();
        note("end");
    }

    std::string name;

protected:
    void note(const char* what) {
        if (journal) journal->push_back(std::string(what) + ":" + name);
    }
};

class NoNotchDialog : public TestDialog {
public:
    bool isNeedFixNotch() override { return false; }
};

// Keeps the reward mirror count as the reward layer's mirror dialog does.
class MirrorDialog : public TestDialog {
public:
    void doInit(const std::any& param) override {
        TestDialog::doInit(param);
        // Counted after the base doInit, so a dialog whose init throws is never counted.
        ++Player::sdkDialogNum;
    }
    void closeDialog() override {
        // Lowered before the base close, so code run by that close already sees the new count.
        --Player::sdkDialogNum;
        GDialog::closeDialog();
    }
};

class DialogQueueTest : public SpineTest {
protected:
    explicit DialogQueueTest(bool withQueue = true) {
        writeResource("ui/Dialogs.json", kDialogPackage);
        engine::gui::UIPackage::AddPackage("ui/Dialogs");
        TestDialog::journal = &dialogSteps;
        TestDialog::alive = 0;
        auto* e = ear("probe");
        e->listen(EventType::EV_DIALOG_OPEN, "OPEN");
        e->listen(EventType::EV_DIALOG_CLOSE, "CLOSE");
        if (withQueue) layer = root->gameObject().AddComponent<catmerge::UILayer>();
        eng->tick(0.01f);  // the queue registers itself when it starts
    }
    ~DialogQueueTest() override {
        // dialogSteps is destroyed before the base fixture is torn down. A dialog that ends during
        // that teardown must find a null journal and not a dead vector.
        TestDialog::journal = nullptr;
        engine::gui::UIPackage::RemoveAllPackages();
    }

    template <class T = TestDialog>
    void open(const std::string& name, bool isNext = false, bool immediate = false,
              const std::string& delayName = "default") {
        GNode::openDialog<T>(name, isNext, immediate, delayName);
    }
    Journal openNames() const {
        Journal out;
        for (GDialog* d : layer->openDialogs()) out.push_back(static_cast<TestDialog*>(d)->name);
        return out;
    }
    TestDialog* find(const std::string& name) const {
        for (GDialog* d : layer->openDialogs())
            if (auto* t = static_cast<TestDialog*>(d); t->name == name) return t;
        return nullptr;
    }
    void close(const std::string& name) {
        TestDialog* d = find(name);
        // A failed ASSERT leaves only this helper; the calling test records the failure and
        // carries on.
        ASSERT_NE(d, nullptr) << name << " is not open";
        d->closeDialog();
        eng->tick(0.01f);
    }

    catmerge::UILayer* layer = nullptr;
    Journal dialogSteps;
};

TEST_F(DialogQueueTest, QueuedDialogsOpenOneAtATimeInOrder) {
    open("A");
    open("B");
    open("C");
    EXPECT_TRUE(openNames().empty()) << "a queued dialog opens after its 0.01 s timer";
    eng->tick(0.01f);
    EXPECT_EQ(openNames(), (Journal{"A"}));
    step(1);
    // The step is far longer than the 0.01 s timer, so B is held back by the open A and not by
    // lack of time.
    EXPECT_EQ(openNames(), (Journal{"A"}));
    close("A");
    EXPECT_EQ(openNames(), (Journal{"B"}));
    close("B");
    EXPECT_EQ(openNames(), (Journal{"C"}));
    // Each dialog brought one OPEN, but no CLOSE came while another request was waiting. CLOSE
    // follows once C closes and the queue is empty.
    EXPECT_EQ(journal, (Journal{"OPEN", "OPEN", "OPEN"}));
    close("C");
    EXPECT_TRUE(openNames().empty());
    EXPECT_EQ(journal, (Journal{"OPEN", "OPEN", "OPEN", "CLOSE"}));
    EXPECT_FALSE(layer->isBusy());
}

// The reward layer's shipped view rows and empty view, and its host object.
class DialogQueueRewardTest : public DialogQueueTest {
protected:
    DialogQueueRewardTest() {
        for (const char* asset : {"SDKResConfig.json", "ui/reward/Empty.json"}) {
            std::ifstream in(engine::Resources::defaultRoot() / asset);
            std::stringstream text;
            text << in.rdbuf();
            writeResource(asset, text.str());
        }
        catmerge::SDKGaming::Create(*eng);
    }
    static bool emptyShown() { return catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Empty); }
};

TEST_F(DialogQueueRewardTest, TheRewardEmptyViewCoversEachQueuedDialog) {
    open("A");
    open("B");
    EXPECT_FALSE(emptyShown());
    eng->tick(0.01f);
    EXPECT_TRUE(emptyShown());
    close("A");
    eng->tick(0.01f);
    EXPECT_EQ(openNames(), (Journal{"B"}));
    EXPECT_TRUE(emptyShown()) << "shown again for the next dialog";
    close("B");
    EXPECT_FALSE(emptyShown());
}

// A mirror dialog over a queued one: whichever closes first, the next queued
// request waits for both, and only the queued dialog's close takes the empty view away.
TEST_F(DialogQueueRewardTest, AMirrorOverAQueuedDialogNeitherFreesNorStallsTheQueue) {
    // Both orders run on one fixture, so the second round also shows that the first left nothing
    // behind that blocks the queue.
    for (const bool mirrorClosesFirst : {true, false}) {
        const std::string order = mirrorClosesFirst ? "mirror closes first" : "queued dialog closes first";
        open("A");
        open("B");
        eng->tick(0.01f);
        open<MirrorDialog>("M", false, true, "sdk");
        close(mirrorClosesFirst ? "M" : "A");
        step(0.1);
        EXPECT_EQ(openNames(), (Journal{mirrorClosesFirst ? "A" : "M"})) << order;
        EXPECT_TRUE(layer->isBusy()) << order;
        // The empty view goes with the queued dialog: after M closes, A still keeps it up; after A
        // closes, it is gone although M is open.
        EXPECT_EQ(emptyShown(), mirrorClosesFirst) << order;
        close(mirrorClosesFirst ? "A" : "M");
        eng->tick(0.01f);
        EXPECT_EQ(openNames(), (Journal{"B"})) << order;
        EXPECT_TRUE(emptyShown()) << order;
        close("B");
        EXPECT_FALSE(layer->isBusy()) << order;
        EXPECT_FALSE(emptyShown()) << order;
    }
}

TEST_F(DialogQueueTest, IsNextGoesAheadOfRequestsQueuedEarlier) {
    open("A");
    eng->tick(0.01f);
    open("B");
    // B was requested first, but the isNext argument puts C at the head of the waiting requests. A
    // is already open and is not disturbed.
    open("C", true);
    close("A");
    EXPECT_EQ(openNames(), (Journal{"C"}));
    close("C");
    EXPECT_EQ(openNames(), (Journal{"B"}));
}

TEST_F(DialogQueueTest, AnImmediateDialogOpensOnTopWithoutTouchingTheQueue) {
    open("A");
    eng->tick(0.01f);
    open("B");
    open("I", false, true);
    EXPECT_EQ(openNames(), (Journal{"A", "I"})) << "an immediate dialog opens synchronously";
    close("I");
    step(0.1);
    EXPECT_EQ(openNames(), (Journal{"A"}));
    close("A");
    EXPECT_EQ(openNames(), (Journal{"B"}));
}

TEST_F(DialogQueueTest, MirrorDialogsHoldTheQueueUntilTheLastOneCloses) {
    open<MirrorDialog>("M1", false, true, "sdk");
    open<MirrorDialog>("M2", false, true, "sdk");
    EXPECT_EQ(Player::sdkDialogNum, 2);
    EXPECT_EQ(journal, (Journal{"OPEN", "OPEN"}));
    open("A");
    step(0.1);
    EXPECT_EQ(openNames(), (Journal{"M1", "M2"}));
    close("M1");
    step(0.1);
    EXPECT_EQ(openNames(), (Journal{"M2"}));
    EXPECT_TRUE(layer->isBusy());
    close("M2");
    EXPECT_EQ(openNames(), (Journal{"A"}));
    EXPECT_EQ(Player::sdkDialogNum, 0);
    // No CLOSE came between the mirrors and A, because A was already waiting when the last mirror
    // closed.
    EXPECT_EQ(journal, (Journal{"OPEN", "OPEN", "OPEN"}));
}

TEST_F(DialogQueueTest, AQueuedDialogThatFailsDoesNotStallTheQueue) {
    open("fail");
    open("B");
    eng->tick(0.01f);
    EXPECT_TRUE(logged(engine::LogKind::Error, "open dialog except:init failed"));
    // Both messages carry the same exception text, and tick() still returned normally: a queued
    // request has no caller left to throw to.
    EXPECT_TRUE(logged(engine::LogKind::Error, "open window except:init failed"));
    eng->tick(0.01f);
    EXPECT_EQ(openNames(), (Journal{"B"}));
    EXPECT_EQ(TestDialog::alive, 1) << "the half-made dialog is destroyed";
}

TEST_F(DialogQueueTest, AQueuedDialogThatClosesItselfWhileOpeningLetsTheNextOneGo) {
    open("done");
    open("B");
    // The first tick opens "done", which closes itself; the second one lets B through.
    eng->tick(0.01f);
    eng->tick(0.01f);
    EXPECT_EQ(openNames(), (Journal{"B"}));
    close("B");
    EXPECT_FALSE(layer->isBusy());
}

TEST_F(DialogQueueTest, AnImmediateDialogThatFailsReportsToTheCaller) {
    // An immediate dialog opens inside the caller's own call, so the exception is logged and then
    // passed on, unlike in the queued case.
    EXPECT_THROW(open("fail", false, true), std::runtime_error);
    EXPECT_TRUE(logged(engine::LogKind::Error, "open dialog except:init failed"));
    eng->tick(0.01f);
    EXPECT_EQ(TestDialog::alive, 0);
    EXPECT_FALSE(layer->isBusy());
}

TEST_F(DialogQueueTest, ADialogStartsAfterItsDoInitAndClosingTwiceDestroysOnce) {
    open("A", false, true);
    eng->tick(0.01f);
    TestDialog* a = find("A");
    ASSERT_NE(a, nullptr);
    a->closeDialog();
    a->closeDialog();
    eng->tick(0.01f);
    // "begin" comes with the first tick, after doInit, and the second closeDialog() adds no second
    // "end".
    EXPECT_EQ(dialogSteps, (Journal{"open:A", "begin:A", "end:A"}));
    EXPECT_EQ(TestDialog::alive, 0);
}

TEST_F(DialogQueueTest, ThePopUpAnimationEndsTouchableAndTheBackgroundDarkens) {
    open("A", false, true);
    TestDialog* a = find("A");
    ASSERT_NE(a, nullptr);
    engine::gui::GComponent* ui = a->m_dialogUI.get();
    engine::gui::GObject* bg = a->m_window->contentPane()->getChild("bg");
    ASSERT_NE(bg, nullptr);
    // The dialog starts untouchable. By 0.3 s the pop-up has ended, onShowUpAniEnd has been called
    // and touch is on.
    EXPECT_FALSE(ui->touchable());
    EXPECT_FLOAT_EQ(bg->alpha(), 0);
    step(0.3);
    EXPECT_TRUE(ui->touchable());
    EXPECT_NEAR(ui->scaleX(), 1, 1e-5);
    EXPECT_EQ(dialogSteps.back(), "shown:A");
    step(0.3);
    EXPECT_NEAR(bg->alpha(), 1, 1e-5);
    // Two alphas work together: the object fades from 0 to 1 while its fill stays at 0.6, so the
    // finished background covers with 1 * 0.6 = 0.6.
    EXPECT_FLOAT_EQ(static_cast<engine::gui::GGraph*>(bg)->fillColor().a, 0.6f);
}

TEST_F(DialogQueueTest, TheWindowFitsTheScreenAndTheDialogClearsTheNotch) {
    struct Case {
        int screenW, screenH, notch;
        bool fixNotch;
        float winH, scale, uiH, uiY;
    };
    // The window stays 1080 wide and is scaled to the screen: 720 / 1080 = 0.6667, which makes its
    // height 1280 / 0.6667 = 1920. A notch of 80 moves the dialog down to y 80 and takes the same
    // from its height, 2400 - 80 = 2320. When isNeedFixNotch() returns false, the dialog keeps the
    // full 2400 from y 0.
    const Case cases[] = {
        {1080, 2400, 80, true, 2400, 1, 2320, 80},
        {1080, 2400, 80, false, 2400, 1, 2400, 0},
        {720, 1280, 0, true, 1920, 0.6667f, 1920, 0},
    };
    for (const Case& c : cases) {
        eng->screen().width = c.screenW;
        eng->screen().height = c.screenH;
        root->NotchHeight = c.notch;
        if (c.fixNotch)
            open("W", false, true);
        else
            open<NoNotchDialog>("W", false, true);
        TestDialog* d = find("W");
        ASSERT_NE(d, nullptr);
        catmerge::UIWindow* win = d->m_window.get();
        const std::string where = std::to_string(c.screenW) + "x" + std::to_string(c.screenH);
        EXPECT_FLOAT_EQ(win->width(), 1080) << where;
        EXPECT_FLOAT_EQ(win->height(), c.winH) << where;
        EXPECT_NEAR(win->scaleX(), c.scale, 1e-4) << where;
        EXPECT_FLOAT_EQ(d->m_dialogUI->height(), c.uiH) << where;
        EXPECT_FLOAT_EQ(d->m_dialogUI->y(), c.uiY) << where;
        close("W");
    }
}

class NoQueueTest : public DialogQueueTest {
protected:
    // No UILayer is added, so layer stays null and openNames(), find() and close() must not be
    // used in this fixture.
    NoQueueTest() : DialogQueueTest(false) {}
};

TEST_F(NoQueueTest, ARequestBeforeTheQueueStartedIsRefused) {
    open("A");
    open("B", false, true);
    step(0.1);
    EXPECT_TRUE(logged(engine::LogKind::Error, "no dialog queue has started"));
    EXPECT_EQ(TestDialog::alive, 0);
}

// ---- pool ----

class PoolMark : public engine::Component {
public:
    PoolMark() {
        // Published under the names the pool calls, so that each call shows up in a counter.
        exposeMethod("onPopPool", [this] { ++pops; });
        exposeMethod("onPushPool", [this] { ++pushes; });
    }
    int pops = 0, pushes = 0;
};

class UIPoolTest : public DialogQueueTest {
protected:
    catmerge::UIPool& pool() { return *root->UIPool; }
    static PoolMark* mark(engine::gui::GObject* obj) { return obj->displayObject()->GetComponent<PoolMark>(); }
};

TEST_F(UIPoolTest, PopAfterPushReturnsThePushedObject) {
    engine::gui::GObject* first = pool().pop<PoolMark>("Dialogs", "Dlg");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(mark(first), nullptr);
    pool().push(first);
    EXPECT_FALSE(first->visible());
    pool().push(first);  // twice: still one idle entry
    // The key is the package name, a backslash and the component name. If a repeated push added a
    // second entry, two later pops would hand out the same object.
    EXPECT_EQ(pool().idleCount("Dialogs\\Dlg"), 1u);
    EXPECT_EQ(pool().pop<PoolMark>("Dialogs", "Dlg"), first);
    EXPECT_TRUE(first->visible());
    // The pop that created the object counts too, so creation plus reuse gives 2. The repeated
    // push adds no idle entry but still calls onPushPool, which makes 2 there as well.
    EXPECT_EQ(mark(first)->pops, 2);
    EXPECT_EQ(mark(first)->pushes, 2);
}

TEST_F(UIPoolTest, AnObjectOfAKindNeverPoppedIsOnlyHidden) {
    engine::gui::GObject* loose = engine::gui::UIPackage::CreateObject("Dialogs", "Dlg");
    pool().push(loose);
    EXPECT_FALSE(loose->visible());
    // No pop has asked for this kind yet, so the pool hides the object without keeping it, and the
    // pop below returns a different one.
    EXPECT_EQ(pool().idleCount("Dialogs\\Dlg"), 0u);
    EXPECT_NE(pool().pop<PoolMark>("Dialogs", "Dlg"), loose);
}

TEST_F(UIPoolTest, ADisposedIdleObjectIsSkipped) {
    engine::gui::GObject* a = pool().pop<PoolMark>("Dialogs", "Dlg");
    pool().push(a);
    a->dispose();
    eng->tick(0.01f);
    engine::gui::GObject* b = pool().pop<PoolMark>("Dialogs", "Dlg");
    ASSERT_NE(b, nullptr);
    // The disposed entry is passed over and pop still returns a usable object; null is left for a
    // component the package does not have.
    EXPECT_FALSE(b->isDisposed());
    EXPECT_EQ(pool().pop<PoolMark>("Dialogs", "Missing"), nullptr);
    EXPECT_TRUE(logged(engine::LogKind::Error, "no component 'Missing'"));
}

TEST_F(UIPoolTest, PreLoadCallsBackOnceAfterTheLastObject) {
    int calls = 0;
    pool().preLoad<PoolMark>("Dialogs", "Dlg", 3, [&](const std::any&) { ++calls; });
    pool().preLoad<PoolMark>("Dialogs", "Dlg", 0, [&](const std::any&) { ++calls; });
    step(0.05);
    // Both loads share one counter: three objects are expected to give a single call and a load of
    // zero objects none.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pool().idleCount("Dialogs\\Dlg"), 3u);
}

// Loads the real shared package from the source tree, so a component or child renamed there makes
// this test fail.
TEST(CommonPackageTest, TheSharedPackageHoldsWhatTheDialogsFind) {
    engine::Log::setEcho(false);
    engine::Engine eng;
    engine::Resources resources{CATMERGE_SOURCE_DIR "/resources"};
    engine::Resources::setCurrent(&resources);
    {
        // The inner scope ends the stage while the engine and the resources it was used with are
        // still alive.
        engine::gui::Stage stage{eng};
        ASSERT_NE(engine::gui::UIPackage::AddPackage("common/img/Common"), nullptr);
        auto make = [](const char* name) {
            return engine::gui::UIPackage::CreateObject("Common", name)->as<engine::gui::GComponent>();
        };
        EXPECT_NE(make("UIBase")->getChild("bg"), nullptr);
        EXPECT_NE(make("iconBase")->getChildAs<engine::gui::GLoader>("icon"), nullptr);
        EXPECT_NE(make("UIBase_2"), nullptr);
        EXPECT_NE(make("SDkUIBase"), nullptr);
        engine::gui::UIPackage::RemoveAllPackages();
    }
    // The current resources are a local of this test, so the pointer is cleared before that object
    // goes out of scope.
    engine::Resources::setCurrent(nullptr);
}

}  // namespace
}  // namespace frameworktest
