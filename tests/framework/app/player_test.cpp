// SPDX-License-Identifier: MIT
#include <memory>
#include <string>
#include <vector>

#include "engine/java.h"
#include "framework/app/aircraft_generator.h"
#include "framework/app/app_root_fixture.h"
#include "framework/app/audio_mgr.h"
#include "framework/app/config_mgr.h"
#include "framework/app/res_mgr.h"
#include "framework/ui/ui_pool.h"
#include "reward/core/frame_const.h"

namespace frameworktest {
namespace {

using catmerge::Player;

// Builds the app root on a simulated engine and checks what Player has ready at creation, what it
// keeps across restarts and how it behaves when scenes change or the root goes away. A test first
// puts its inputs in place, such as saved preferences, a resource file, fake Java classes or a
// held login reply, because buildRoot() reads the start-up ones at once. Tests needing several
// starts call restart() or freshEngine() between them. The Java registrations and the login reply
// are static state shared by all tests, so the fixture clears both when it ends.
class PlayerTest : public AppRootTest {
protected:
    ~PlayerTest() override {
        engine::JavaRuntime::reset();
        catmerge::FrameConst::loginInfo.reset();
    }

    // Each call swaps in a new LoginInfo, so nothing set for an earlier case carries over; fields
    // other than these two keep their defaults.
    static void holdLoginReply(bool mstatus, int balance) {
        auto reply = std::make_shared<catmerge::LoginInfo>();
        reply->configDto.mstatus = mstatus;
        reply->configDto.gameScenesMap.Balance = balance;
        catmerge::FrameConst::loginInfo = reply;
    }

    // The Java side of a device: an activity whose locale reports `language`
    // (a throwing query when `language` is null) and a notch helper.
    void installDevice(const char* language, int notch, bool notchClass = true) {
        auto& dev = Player::device();
        dev.android = true;
        // The five handlers form a chain: currentActivity gives an "Activity", getResources a
        // "Resources", getConfiguration a "Configuration", the locale field a "Locale", and
        // getLanguage the text. Each instance is made with the class name under which the next
        // handler is registered, so a name must change in both places.
        engine::JavaClassHandler holder;
        holder.staticField("currentActivity",
                           [] { return engine::JavaValue(std::make_shared<engine::JavaInstance>("Activity")); });
        engine::JavaRuntime::registerClass(dev.activityHolderClass, std::move(holder));

        // A std::string can't be built from null, so null becomes an empty text and `fails` keeps
        // the two cases apart: an empty answer versus a query that throws. Both are captured by
        // value because the handler runs later, inside buildRoot().
        std::string lang = language ? language : "";
        bool fails = language == nullptr;
        engine::JavaClassHandler activity;
        activity.method("getResources", [](engine::JavaInstance&, const engine::JavaArgs&) {
            return engine::JavaValue(std::make_shared<engine::JavaInstance>("Resources"));
        });
        engine::JavaRuntime::registerClass("Activity", std::move(activity));
        engine::JavaClassHandler resources;
        resources.method("getConfiguration", [](engine::JavaInstance&, const engine::JavaArgs&) {
            return engine::JavaValue(std::make_shared<engine::JavaInstance>("Configuration"));
        });
        engine::JavaRuntime::registerClass("Resources", std::move(resources));
        engine::JavaClassHandler configuration;
        configuration.field("locale", [](engine::JavaInstance&) {
            return engine::JavaValue(std::make_shared<engine::JavaInstance>("Locale"));
        });
        engine::JavaRuntime::registerClass("Configuration", std::move(configuration));
        engine::JavaClassHandler locale;
        locale.method("getLanguage", [lang, fails](engine::JavaInstance&, const engine::JavaArgs&) {
            if (fails) throw std::runtime_error("no locale");
            return engine::JavaValue(lang);
        });
        engine::JavaRuntime::registerClass("Locale", std::move(locale));

        if (!notchClass) return;
        engine::JavaClassHandler helper;
        helper.constructor(
            [cls = dev.notchClass](const engine::JavaArgs&) { return std::make_shared<engine::JavaInstance>(cls); });
        // Captures the fixture to record the call, so the registration must not be used after the
        // fixture is gone. The second argument is tested with get_if first: a value of another
        // type leaves notchFlag false instead of throwing.
        helper.method("getNotchHeight", [this, notch](engine::JavaInstance&, const engine::JavaArgs& args) {
            notchArgs = args.size();
            notchFlag = args.size() == 2 && std::get_if<bool>(&args[1]) && std::get<bool>(args[1]);
            return engine::JavaValue(std::int32_t{notch});
        });
        engine::JavaRuntime::registerClass(dev.notchClass, std::move(helper));
    }

    // What the latest getNotchHeight call received; 0 and false while there has been none.
    std::size_t notchArgs = 0;
    bool notchFlag = false;
};

TEST_F(PlayerTest, CreationLoadsTablesAndStateBeforeTheRootReadsThem) {
    writeResource("config/language.json", R"({"setting": {"id": "setting", "en": "Settings"}})");
    // A saved 1 means review mode is off, which is why isAudit() is expected to be false below.
    prefs->SetInt("isAudit", 1);
    prefs->SetString("self_custom_language", "vi");
    Player* p = buildRoot();
    ASSERT_NE(p, nullptr);

    // All of this holds at creation, before any component starts.
    EXPECT_EQ(eng->time().frameCount, 0u);
    ASSERT_TRUE(p->configMgr);
    EXPECT_TRUE(p->configMgr->loaded()) << p->configMgr->loadError();
    EXPECT_FALSE(p->isAudit());
    EXPECT_EQ(p->Language, "vi");
    EXPECT_TRUE(p->DataPstr && p->Audio && p->AircraftMgr && p->UIPool && p->resMgr);
    EXPECT_EQ(Player::getInstance(), p);
    EXPECT_EQ(catmerge::GNode::player(), p);
    EXPECT_EQ(eng->time().targetFrameRate, 60);
    EXPECT_EQ(p->NotchHeight, 0);
}

TEST_F(PlayerTest, LanguageChoice) {
    struct Case {
        const char* saved;  // null: never chosen
        bool android;
        const char* device;  // null: the locale query fails
        const char* expected;
    };
    // A saved non-empty choice wins over the device. An empty one counts as no choice: then
    // Android gives its own language, cut at the underscore ("in_ID" becomes "in"), and "en"
    // stands in when the device is not Android, the query throws or the answer is empty.
    const std::vector<Case> cases = {
        {"fr", true, "pt", "fr"},  {nullptr, false, "pt", "en"}, {"", false, "pt", "en"}, {"", true, "pt", "pt"},
        {"", true, "in_ID", "in"}, {"", true, nullptr, "en"},    {"", true, "", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.saved ? c.saved : "(none)") + " / " + (c.device ? c.device : "(fails)"));
        // Without this, the "fr" saved by the first case would still be there for the second,
        // which needs the key to be absent.
        prefs->DeleteAll();
        if (c.saved) prefs->SetString("self_custom_language", c.saved);
        freshEngine();
        engine::JavaRuntime::reset();
        // The non-Android cases name "pt" but never install it, so "en" is expected there.
        if (c.android) installDevice(c.device, 0);
        EXPECT_EQ(buildRoot()->Language, c.expected);
    }
}

TEST_F(PlayerTest, ReviewModeUntilTheSavedFlagSaysOtherwise) {
    // With nothing saved, a start is in review mode.
    EXPECT_TRUE(buildRoot()->isAudit());
    store().SetIsAudit(false);
    EXPECT_FALSE(restart()->isAudit());
}

TEST_F(PlayerTest, InitAuditTakesTheReplyFlagAndTheNextStartBeginsWithIt) {
    Player* p = buildRoot();
    p->initAudit();  // no reply held yet: the saved mode stays
    EXPECT_TRUE(p->isAudit());
    EXPECT_TRUE(logged(engine::LogKind::Warning, "no login reply"));

    holdLoginReply(/*mstatus=*/false, 0);
    p->initAudit();
    EXPECT_FALSE(p->isAudit());
    EXPECT_FALSE(restart()->isAudit());

    holdLoginReply(/*mstatus=*/true, 0);
    // Goes on through `root`, because `p` belongs to the start before restart().
    root->initAudit();
    EXPECT_TRUE(root->isAudit());
    EXPECT_TRUE(restart()->isAudit());
}

TEST_F(PlayerTest, AuditShowTagReadsTheBalanceSwitchForBlanceOnly) {
    buildRoot();
    EXPECT_EQ(Player::isAuditShowTag("Blance"), 0);  // before any login

    struct Case {
        const char* tag;
        int balance;
        int expected;
    };
    // The balance comes back unchanged for the exact tag "Blance", so 2 gives 2. The usual
    // spelling, another case or an empty tag gives 0 even while the switch is 1.
    const std::vector<Case> cases = {
        {"Blance", 1, 1}, {"Blance", 2, 2}, {"Blance", 0, 0}, {"Balance", 1, 0}, {"", 1, 0}, {"blance", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " / " + std::to_string(c.balance));
        holdLoginReply(false, c.balance);
        EXPECT_EQ(Player::isAuditShowTag(c.tag), c.expected);
        EXPECT_EQ(catmerge::GNode::isAuditShowTag(c.tag), c.expected);
    }
}

TEST_F(PlayerTest, NotchHeightOnAndroidOnly) {
    EXPECT_EQ(buildRoot()->NotchHeight, 0);

    freshEngine();
    installDevice("en", 88);
    EXPECT_EQ(buildRoot()->NotchHeight, 88);
    EXPECT_EQ(notchArgs, 2u);
    EXPECT_TRUE(notchFlag);

    freshEngine();
    // The first device registered the notch class; it has to go, or the start below would still
    // find it and read 88.
    engine::JavaRuntime::reset();
    installDevice("en", 88, /*notchClass=*/false);
    EXPECT_EQ(buildRoot()->NotchHeight, 0);
    EXPECT_TRUE(logged(engine::LogKind::Warning, "notch"));
}

TEST_F(PlayerTest, ASecondRootRemovesItself) {
    Player* first = buildRoot();
    EXPECT_EQ(catmerge::buildAppRoot("SecondRoot"), nullptr);
    // Lets a frame pass before the lookups, so that a removal deferred to the end of the frame has
    // happened.
    eng->runFrames(1);
    EXPECT_EQ(Player::getInstance(), first);
    EXPECT_EQ(engine::GameObject::Find("SecondRoot"), nullptr);
    EXPECT_NE(engine::GameObject::Find("GameRoot"), nullptr);
}

TEST_F(PlayerTest, PreloadedSceneEntersOnRequestAndTheRootSurvives) {
    int built = 0;
    eng->registerScene("Main", [&](engine::Engine&, engine::Scene&) {
        ++built;
        engine::GameObject::create("MainRoot");
    });
    Player* p = buildRoot();
    p->enterScene("Main");  // never pre-loaded: nothing happens
    p->createScene("Main");
    p->createScene("Main");  // at most once per name
    eng->runFrames(3);
    EXPECT_EQ(built, 0);
    // A pre-loaded scene waits at 0.9 and its builder has not run; enterScene() is what lets it
    // finish.
    EXPECT_FLOAT_EQ(p->m_scenes.at("Main")->progress(), 0.9f);

    p->enterScene("Main");
    eng->runFrames(2);
    EXPECT_EQ(built, 1);
    EXPECT_NE(engine::GameObject::Find("MainRoot"), nullptr);
    EXPECT_EQ(Player::getInstance(), p);
    EXPECT_TRUE(p->DataPstr);
}

TEST_F(PlayerTest, InstanceReadsNullOnceTheRootIsGone) {
    buildRoot();
    // Destruction takes effect during the next frame, after which both accessors must read null
    // rather than a stale pointer.
    engine::Destroy(&root->gameObject());
    eng->runFrames(1);
    EXPECT_EQ(Player::getInstance(), nullptr);
    EXPECT_EQ(catmerge::GNode::player(), nullptr);
}

}  // namespace
}  // namespace frameworktest
