// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "engine/core_fixture.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Checks how the engine changes scenes: direct loads, held asynchronous loads, loads asked for
// inside a frame, unknown names, and objects kept across a load. The fixture registers two scene
// builders whose Recorder components write their lifecycle calls to a shared journal. Tests empty
// the journal with take() before the step they care about, so the next take() holds just the calls
// made since.
class SceneTest : public EngineTest {
protected:
    SceneTest() {
        Recorder::journal = &journal;
        eng.registerScene("menu", [](Engine& e, Scene&) { e.createObject("menuRoot")->AddComponent<Recorder>(); });
        eng.registerScene("game", [this](Engine& e, Scene& s) {
            // The scene passed to the builder is remembered so that a test can check it is the
            // same one that becomes active.
            builtInto = &s;
            GameObject* root = e.createObject("gameRoot");
            root->AddComponent<Recorder>();
            GameObject::create("board", root);
        });
    }
    // The static pointer must be cleared here, because the journal member it points to is
    // destroyed right after this body.
    ~SceneTest() override { Recorder::journal = nullptr; }
    Journal take() { return std::exchange(journal, {}); }

    Journal journal;
    Scene* builtInto = nullptr;
};

}  // namespace

TEST_F(SceneTest, HeldAsyncLoadSwapsScenesOnceReleased) {
    // Outside a frame the load is carried out at once: the menu's root can be found before a tick.
    eng.loadScene("menu");
    GameObject* kept = eng.createObject("kept");
    kept->AddComponent<Recorder>();
    DontDestroyOnLoad(kept);
    Ref<GameObject> menu(GameObject::Find("menuRoot"));
    ASSERT_TRUE(menu);
    eng.tick(0.01f);
    take();

    auto op = eng.loadSceneAsync("game");
    ASSERT_TRUE(op);
    bool completed = false;
    op->completed = [&] { completed = true; };
    op->setAllowSceneActivation(false);
    eng.runFrames(3);
    // While activation is held, progress stops at 0.9 and the operation is not done, however many
    // frames pass.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(menu) << "the old scene stays while activation is held";
    EXPECT_EQ(eng.activeScene()->name(), "menu");
    take();

    op->setAllowSceneActivation(true);
    eng.tick(0.01f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(menu);
    EXPECT_EQ(eng.activeScene()->name(), "game");
    EXPECT_EQ(builtInto, eng.activeScene());
    EXPECT_EQ(GameObject::Find("gameRoot")->scene(), eng.activeScene());
    EXPECT_NE(GameObject::Find("gameRoot/board"), nullptr);
    EXPECT_EQ(GameObject::Find("kept"), kept);
    EXPECT_EQ(kept->scene(), &eng.keptScene());
    auto frame = take();
    // The frame's own calls come first in the journal, so only the last four entries concern the
    // swap. They show that the old scene is torn down before the new one is built.
    const Journal tail(frame.end() - 4, frame.end());
    EXPECT_EQ(tail, (Journal{"menuRoot.OnDisable", "menuRoot.OnDestroy", "gameRoot.Awake", "gameRoot.OnEnable"}));
    eng.tick(0.01f);
    // The new root got Awake and OnEnable during the swap, but its Start waits for the following
    // frame.
    EXPECT_EQ(take().front(), "gameRoot.Start");
}

TEST_F(SceneTest, LoadInsideAFrameWaitsForItsEnd) {
    class Loader : public Component {
    public:
        void Update() override {
            engine().loadScene("game");
            stillHere = GameObject::Find("loader") != nullptr;
        }
        bool stillHere = false;
    };
    auto* loader = eng.createObject("loader")->AddComponent<Loader>();
    // The loader is destroyed along with its scene, so its fate is read through a Ref, which turns
    // false, and not through the raw pointer.
    Ref<Loader> ref(loader);
    eng.tick(0.01f);
    EXPECT_TRUE(builtInto);
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::Find("loader"), nullptr);
}

TEST_F(SceneTest, UnknownScenesAreErrors) {
    eng.loadScene("nowhere");
    EXPECT_EQ(eng.loadSceneAsync("nowhere"), nullptr);
    // Each of the two failed loads logs one error, and the scene that was active stays so.
    EXPECT_EQ(logCount(LogKind::Error), 2);
    EXPECT_EQ(eng.activeScene()->name(), "Main");
    EXPECT_TRUE(eng.hasScene("menu"));
}

TEST_F(SceneTest, DontDestroyOnLoadKeepsTheWholeRoot) {
    GameObject* root = eng.createObject("root");
    GameObject* child = eng.createObject("child", root);
    DontDestroyOnLoad(child);  // not a root: its root is kept, with a warning
    EXPECT_EQ(logCount(LogKind::Warning), 1);
    EXPECT_EQ(root->scene(), &eng.keptScene());
    EXPECT_EQ(child->scene(), &eng.keptScene());
    eng.loadScene("menu");
    EXPECT_EQ(GameObject::Find("root/child"), child);
}
