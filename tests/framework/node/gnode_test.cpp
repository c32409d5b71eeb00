// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "framework/app/config_mgr.h"
#include "framework/node/glayout.h"
#include "framework/node/spine_fixture.h"

namespace frameworktest {
namespace {

using catmerge::EventType;

// Records each node hook with the engine time it ran at.
class LifeNode : public catmerge::GNode {
public:
    // One entry per hook, in call order. The time is absolute, so tests compare the difference
    // between two steps.
    struct Step {
        std::string hook;
        double time;
        bool registered;  // still on the bus for EV_GOLD_CHANGE when the hook ran
    };
    std::vector<Step> steps;

    void onCreated() override { note("onCreated"); }
    // Notes the hook before registering, so this step itself reads as not registered. The listener
    // is empty because only its presence on the bus matters.
    void lifeBegin() override {
        note("lifeBegin");
        onEv(EventType::EV_GOLD_CHANGE, catmerge::CallBack2([](const std::any&) {}));
    }
    void inited() override { note("inited"); }
    void onEnd() override { note("onEnd"); }

private:
    // There is no bus without an app root; the step then counts as not registered instead of
    // following a null pointer.
    void note(const char* hook) {
        auto* bus = catmerge::EventMgr::instance();
        steps.push_back({hook, engine().time().time, bus && bus->isRegistered(EventType::EV_GOLD_CHANGE, this)});
    }
};

// Handles the creation step itself, as the state store does.
class OwnAwake : public LifeNode {
public:
    // Replaces GNode's own Awake, which is where onCreated would be called, so this node's first
    // hook is lifeBegin.
    void Awake() override {}
};

class GNodeTest : public SpineTest {};

TEST_F(GNodeTest, LifeCycleRunsInOrderWithInitedOneHundredthAfterStart) {
    auto* node = engine::GameObject::create("node")->AddComponent<LifeNode>();
    // onCreated has already run inside AddComponent, before any tick.
    ASSERT_EQ(node->steps.size(), 1u);
    EXPECT_EQ(node->steps[0].hook, "onCreated");

    eng->tick(0.02f);  // starts the node
    ASSERT_EQ(node->steps.size(), 2u);
    EXPECT_EQ(node->steps[1].hook, "lifeBegin");
    EXPECT_EQ(catmerge::GNode::m_player.get(), root);
    const double started = node->steps[1].time;

    // 0.009 s and then 0.001 s make up the 0.01 s wait, counted from the tick that started the
    // node and not from its creation.
    eng->tick(0.009f);
    EXPECT_EQ(node->steps.size(), 2u) << "inited must wait 0.01 s";
    eng->tick(0.001f);
    ASSERT_EQ(node->steps.size(), 3u);
    EXPECT_EQ(node->steps[2].hook, "inited");
    EXPECT_NEAR(node->steps[2].time - started, 0.01, 1e-5);
}

TEST_F(GNodeTest, OnEndRunsAfterTheBusRegistrationsAreDropped) {
    struct Probe : LifeNode {
        // The steps live in the node and die with it, so onEnd copies them to this vector of the
        // test. It is followed without a null check and must be set before the node is destroyed.
        std::vector<Step>* out = nullptr;
        void onEnd() override {
            // Recorded first, so that the copy includes the onEnd step itself.
            LifeNode::onEnd();
            *out = steps;
        }
    };
    std::vector<LifeNode::Step> steps;
    auto* go = engine::GameObject::create("node");
    auto* node = go->AddComponent<Probe>();
    node->out = &steps;
    eng->tick(0.02f);
    ASSERT_TRUE(bus().isRegistered(EventType::EV_GOLD_CHANGE, node));
    engine::Destroy(go);
    eng->tick(0.01f);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().hook, "onEnd");
    // False means the bus had already let go of the node when onEnd ran, so onEnd has no
    // registrations left to drop.
    EXPECT_FALSE(steps.back().registered);
    EXPECT_TRUE(bus().listenersOf(EventType::EV_GOLD_CHANGE).empty());
}

TEST_F(GNodeTest, ASubclassThatHandlesCreationItselfGetsNoOnCreated) {
    auto* node = engine::GameObject::create("own")->AddComponent<OwnAwake>();
    eng->tick(0.02f);
    ASSERT_FALSE(node->steps.empty());
    EXPECT_EQ(node->steps.front().hook, "lifeBegin");
}

TEST_F(GNodeTest, AdjustPanelKeepsTheDesignWidth) {
    struct Case {
        float w, h;
        float outW, outH, scale;
    };
    // The panel is always 1080 wide and is scaled to fit the root. For 720x1280 the scale is 720 /
    // 1080 = 0.6667 and the height 1280 / 0.6667 = 1920, so the scaled panel covers the root
    // exactly.
    const Case cases[] = {{1080, 2340, 1080, 2340, 1.0f}, {720, 1280, 1080, 1920, 0.6667f}};
    auto* node = engine::GameObject::create("n")->AddComponent<catmerge::GNode>();
    for (const Case& c : cases) {
        auto* rootComp = engine::gui::make<engine::gui::GComponent>();
        auto* panel = engine::gui::make<engine::gui::GComponent>();
        rootComp->setSize(c.w, c.h);
        node->AdjustPanel(rootComp, panel);
        EXPECT_FLOAT_EQ(panel->width(), c.outW) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(panel->height(), c.outH) << c.w << "x" << c.h;
        EXPECT_NEAR(panel->scaleX(), c.scale, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(panel->scaleY(), c.scale, 1e-4) << c.w << "x" << c.h;
    }
}

TEST_F(GNodeTest, TwoLevelMapsAddFindAndDropEmptyInnerMaps) {
    std::map<int, std::map<std::string, int>> dic;
    catmerge::GNode::AddToDic(dic, 1, std::string("a"), 10);
    catmerge::GNode::AddToDic(dic, 1, std::string("b"), 20);
    // A key pair that is already there is refused with an exception and the first value stays, as
    // the lookup of 10 below shows.
    EXPECT_THROW(catmerge::GNode::AddToDic(dic, 1, std::string("a"), 30), std::invalid_argument);
    ASSERT_NE(catmerge::GNode::getItemFromDic(dic, 1, std::string("a")), nullptr);
    // The result points into the map, so it is valid only as long as that entry exists.
    EXPECT_EQ(*catmerge::GNode::getItemFromDic(dic, 1, std::string("a")), 10);
    EXPECT_EQ(catmerge::GNode::getItemFromDic(dic, 2, std::string("a")), nullptr);
    catmerge::GNode::removeFromDic(dic, 1, std::string("a"));
    EXPECT_EQ(dic.count(1), 1u);
    // This was the last inner entry, so the outer key goes too; after the first removal "b" still
    // kept it alive.
    catmerge::GNode::removeFromDic(dic, 1, std::string("b"));
    EXPECT_EQ(dic.count(1), 0u);
}

// ---- language ----

class LanguageTest : public SpineTest {
protected:
    // The root is held back until the table is written, because the tables are loaded when the
    // root is created.
    LanguageTest() : SpineTest(false) {
        writeResource("config/language.json", R"({
            "hello": {"en": "Hello", "idn": "Halo", "fr": "", "de": "Hallo"},
            "bye":   {"en": "Bye", "idn": "Dah", "fr": "Salut", "de": "Tschuss"},
            "noen":  {"fr": "Oui"}
        })");
        buildRoot();
    }
};

TEST_F(LanguageTest, LooksTheTagUpInTheRootsLanguage) {
    struct Case {
        const char* language;
        const char* tag;
        const char* text;
    };
    // "in" reads the "idn" column. A language the table doesn't know falls back to English, but a
    // known language with an empty text stays empty, as does a tag with no English text. A tag
    // missing from the table gives "strerror".
    const Case cases[] = {
        {"en", "hello", "Hello"}, {"in", "hello", "Halo"},  {"idn", "hello", "Halo"}, {"fr", "hello", ""},
        {"de", "hello", "Hallo"}, {"zz", "hello", "Hello"}, {"en", "noen", ""},       {"en", "missing", "strerror"},
    };
    for (const Case& c : cases) {
        // Each lookup reads this field anew, so setting it is enough here; only texts already on
        // screen need the language event.
        root->Language = c.language;
        EXPECT_EQ(catmerge::GNode::getLanguageStr(c.tag), c.text) << c.language << " " << c.tag;
    }
}

TEST_F(LanguageTest, ALayoutReTranslatesItsBoundFieldsOnLanguageChange) {
    auto* layout = engine::GameObject::create("layout")->AddComponent<catmerge::GLayout>();
    auto* field = engine::gui::make<engine::gui::GTextField>();
    auto* gone = engine::gui::make<engine::gui::GTextField>();
    layout->setLgObj(field, "hello");
    layout->setLgObj(gone, "bye");
    // Binding writes the text at once, in the current language.
    EXPECT_EQ(field->text(), "Hello");

    layout->setLgObj(field, "bye");  // re-binding replaces the tag
    gone->dispose();                 // a field disposed before the layout is skipped
    root->Language = "de";
    catmerge::GNode::pushEv(EventType::EV_LANGUAGE_CHANGE);
    EXPECT_EQ(field->text(), "Tschuss");
    // Two fields were bound. Re-binding added no second entry, and the disposed field was dropped
    // during the re-translation.
    EXPECT_EQ(layout->m_lgTxtList->size(), 1u);
}

TEST_F(LanguageTest, ALoaderIsBoundOnceAndSkipsTheStarPlaceholder) {
    auto* layout = engine::GameObject::create("layout")->AddComponent<catmerge::GLayout>();
    auto* loader = engine::gui::make<engine::gui::GLoader>();
    root->Language = "fr";
    EXPECT_TRUE(layout->setLgObj(loader, "noen"));
    EXPECT_EQ(loader->url(), "Oui");
    // Unlike a text field, a loader keeps its first tag: a second binding returns false and
    // changes neither the url nor the stored tag.
    EXPECT_FALSE(layout->setLgObj(loader, "bye"));
    EXPECT_EQ(loader->url(), "Oui");
    EXPECT_EQ(layout->m_lgImgList->at(loader->instanceId()).tag, "noen");
}

class NoRootTest : public SpineTest {
protected:
    NoRootTest() : SpineTest(false) {}
};

TEST_F(NoRootTest, ALayoutMadeWithoutAnAppRootNeverReTranslates) {
    // A layout registers for the language event when it is made. There is no bus yet, and the root
    // built later does not make up for it.
    auto* layout = engine::GameObject::create("layout")->AddComponent<catmerge::GLayout>();
    auto* field = engine::gui::make<engine::gui::GTextField>();
    layout->setLgObj(field, "hello");
    EXPECT_EQ(field->text(), "strerror");
    buildRoot();
    // A marker text: any later re-translation would overwrite it.
    field->setText("x");
    catmerge::GNode::pushEv(EventType::EV_LANGUAGE_CHANGE);
    EXPECT_EQ(field->text(), "x");
    EXPECT_TRUE(bus().listenersOf(EventType::EV_LANGUAGE_CHANGE).empty());
}

}  // namespace
}  // namespace frameworktest
