// SPDX-License-Identifier: MIT
#include "app/ui_commands.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/gui/gui.h"
#include "engine/log.h"
#include "engine/render/picture.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/selectable.h"

namespace app {
namespace {

using ::testing::HasSubstr;
namespace gui = engine::gui;
namespace ugui = engine::ugui;

// The app's default 1080 x 1920 screen with a game panel (a play button, a
// hidden shop button) and, on demand, a reward canvas over the play button.
class UiCommandsTest : public ::testing::Test {
protected:
    UiCommandsTest() {
        engine::Log::setEcho(false);
        // mkdtemp replaces the six X in place, so the template has to be a writable string and not
        // a literal; every test then gets a folder of its own.
        std::string templ = (std::filesystem::temp_directory_path() / "catmerge-ui-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        dir = templ;
        AppConfig c;
        c.dataDir = dir;
        c.resourcesDir = dir / "resources";
        session = std::make_unique<Session>(c);
        addUiCommands(driver, *session);

        // The tree is Main holding btnPlay and btnShop, with bg inside btnPlay. These names are
        // the path segments the commands take, as in Main/btnPlay/bg, so renaming one breaks the
        // tests below.
        auto* main = gui::make<gui::GComponent>();
        main->setName("Main");
        main->setSize(1080, 1920);
        // Main covers the whole screen. Were it opaque it would take touches on its empty parts,
        // and the tap at 540,100 expects no target at all.
        main->setOpaque(false);
        session->app().stage().root()->addChild(main);
        play = gui::make<gui::GButton>();
        play->setName("btnPlay");
        play->setTitle("Play");
        play->setSize(300, 120);
        // The button spans x 390 to 690 and y 1500 to 1620, so its centre is 390 + 150 = 540 and
        // 1500 + 60 = 1560, the point the tests expect.
        play->setPosition(390, 1500);
        play->onClick().add([this] { ++playClicks; });
        main->addChild(play);
        auto* bg = gui::make<gui::GGraph>();
        bg->setName("bg");
        bg->setSize(300, 120);
        // Same size as the button but deaf to touches: a finger at its centre reaches btnPlay,
        // which one of the error cases relies on.
        bg->setTouchable(false);
        play->addChild(bg);
        auto* shop = gui::make<gui::GButton>();
        shop->setName("btnShop");
        // Hidden but still in the tree, so its path resolves; a tap on it is refused and the text
        // views leave it out.
        shop->setVisible(false);
        main->addChild(shop);
    }
    ~UiCommandsTest() override {
        // The session goes before its data folder does. The error_code form of remove_all reports
        // failure without throwing, which matters inside a destructor.
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A reward canvas with a blocker over the lower half of the screen.
    void showReward() {
        engine::GameObject* c = ugui::createUIObject("Reward", nullptr);
        c->AddComponent<ugui::Canvas>()->setSortingOrder(5);
        c->AddComponent<ugui::GraphicRaycaster>();
        engine::GameObject* blocker = ugui::createUIObject("Blocker", c);
        auto* rt = ugui::rectOf(*blocker);
        // With centred anchors and y pointing up, a height of 960 moved down by 480 covers screen
        // y 960 to 1920. That includes the play button's centre at 1560 and leaves y 100 free.
        rt->setSizeDelta({1080, 960});
        rt->setAnchoredPosition({0, -480});
        blocker->AddComponent<ugui::Image>()->setColor({0, 0, 0, 0.5f});
        blocker->AddComponent<ugui::Button>()->onClick.AddListener([this] { ++blockerClicks; });
    }

    // Runs a line that must succeed and returns its result, or a null Json when there is none.
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    Json ok(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out && out->at("ok").get<bool>()) << line << ": " << (out ? out->dump() : "no output");
        return out && out->contains("result") ? out->at("result") : Json();
    }
    // The counterpart of ok: the line must give a reply with ok false, and its error text comes
    // back for matching.
    std::string fails(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out && !out->at("ok").get<bool>()) << line << ": " << (out ? out->dump() : "no output");
        return out && out->contains("error") ? out->at("error").get<std::string>() : std::string();
    }

    std::filesystem::path dir;
    Driver driver;
    std::unique_ptr<Session> session;
    // Borrowed from the session's tree, so it must not be used once the session is reset.
    gui::GButton* play = nullptr;
    int playClicks = 0;
    int blockerClicks = 0;
};

TEST_F(UiCommandsTest, TapByPathOrPointGoesWhereAFingerWould) {
    Json r = ok("tap Main/btnPlay");
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(r["path"], "gui:Main/btnPlay");
    EXPECT_EQ(r["point"], Json::array({540.0, 1560.0}));
    EXPECT_EQ(r["target"], "gui:Main/btnPlay");
    EXPECT_EQ(r["layer"], "gui");
    EXPECT_EQ(r["frames"], 1);

    showReward();
    // A tap by path is refused when something else would receive the touch at the object's centre,
    // and the error names what is in the way.
    EXPECT_THAT(fails("tap gui:Main/btnPlay"), HasSubstr("ugui:Reward/Blocker is on top of it"));
    EXPECT_EQ(playClicks, 1) << "a refused tap is not delivered";
    // A tap by coordinates names no object, so nothing is refused: it goes to whatever is on top,
    // here the blocker.
    r = ok("tap 540 1560");
    EXPECT_EQ(r["target"], "ugui:Reward/Blocker");
    EXPECT_EQ(r["layer"], "ugui");
    EXPECT_EQ(blockerClicks, 1);
    ok("tap ugui:Reward/Blocker");
    EXPECT_EQ(blockerClicks, 2);
    EXPECT_EQ(playClicks, 1);
    // This point lies above the blocker's top edge at 960 and outside the button, so the tap
    // succeeds with a null target. The comma form of a point works like the spaced one.
    ok("tap 540,100");
    EXPECT_EQ(ok("tap 540,100")["target"], nullptr);
}

TEST_F(UiCommandsTest, DragRunsItsFramesAndReportsWhereItBegan) {
    int moves = 0;
    // The listener refers to a local variable, so the button must not be dragged again after this
    // test body ends.
    play->onTouchMove().add([&moves] { ++moves; });
    Json r = ok("drag gui:Main/btnPlay 100,100 0.5");
    EXPECT_EQ(r["from"], Json::array({540.0, 1560.0}));
    EXPECT_EQ(r["to"], Json::array({100.0, 100.0}));
    EXPECT_EQ(r["target"], "gui:Main/btnPlay");
    // Half a second gives 30 moves, a rate of 60 a second, and one frame more that brings no move:
    // 31 in all.
    EXPECT_EQ(r["frames"], 31);
    EXPECT_EQ(moves, 30);
    EXPECT_EQ(playClicks, 0) << "released far from the button: no click";
    // Without the SECONDS argument the default duration applies, and the reply reports it.
    EXPECT_EQ(ok("drag 10,10 20,20")["seconds"], kDefaultDragSeconds);
}

TEST_F(UiCommandsTest, UiTextAndScreenshotDescribeTheScreen) {
    showReward();
    Json all = ok("ui");
    EXPECT_EQ(all["screen"], Json::array({1080, 1920}));
    EXPECT_EQ(all["gui"]["children"][0]["name"], "Main");
    EXPECT_EQ(all["ugui"][0]["path"], "ugui:Reward");
    // Asked for by path, a hidden object is still described, with visible false; screenText below
    // skips it.
    Json node = ok("ui gui:Main/btnShop");
    EXPECT_EQ(node["visible"], false);
    EXPECT_EQ(node["type"], "button");
    EXPECT_EQ(ok("text Main")["text"], "Play") << "the hidden shop button has no text to show";

    const auto file = dir / "shot.png";
    Json shot = ok("screenshot " + file.string());
    EXPECT_EQ(shot["width"], 1080);
    auto pic = engine::render::Picture::load(file);
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_EQ(pic->height(), 1920);
    EXPECT_EQ(pic->pixel(10, 1900), 0x000000u) << "half-black blocker over the black background";
    // The optional PATH limits the shot to one object; only success is checked here.
    ok("screenshot " + (dir / "reward.png").string() + " ugui:Reward");

    std::string view = screenText(session->app());
    EXPECT_THAT(view, HasSubstr("btnPlay [button] \"Play\""));
    EXPECT_THAT(view, HasSubstr("Blocker [Button]"));
    EXPECT_THAT(view, Not(HasSubstr("btnShop")));
}

TEST_F(UiCommandsTest, BadPathsPointsAndArgumentsAreErrors) {
    // Each line must fail with an error that contains the mentions text, so the wording around it
    // may change freely.
    struct Case {
        const char* line;
        const char* mentions;
    } cases[] = {
        {"tap Nope/btn", "no UI object at 'Nope/btn'"},
        {"tap gui:Main/btnShop", "is not shown"},
        {"tap gui:Main/btnPlay/bg",
         "takes no touches itself: a finger at its centre (540, 1560) touches gui:Main/btnPlay"},
        {"tap 5000 10", "outside the screen 1080x1920"},
        {"tap -1,10", "outside the screen"},
        {"tap 1 x", "Y must be a number"},
        {"tap", "usage: tap PATH | X Y"},
        {"drag 1,2", "usage: drag"},
        {"drag 1,2 3,4 99", "SECONDS must be between 0 and 60"},
        {"drag 1,2 gui:Main/zzz", "'zzz'"},
        {"ui gui:Main/zzz", "gui has no 'zzz' under 'gui:Main'"},
        {"text ugui:Missing", "ugui has no 'Missing'"},
        {"screenshot", "usage: screenshot FILE [PATH]"},
        {"screenshot /no/such/folder/x.png", "/no/such/folder/x.png"},
    };
    for (const auto& c : cases) EXPECT_THAT(fails(c.line), HasSubstr(c.mentions)) << c.line;
    // Several of these lines aim at the button or its children; a count of zero shows that a
    // refused command delivers no touch.
    EXPECT_EQ(playClicks, 0);
}

}  // namespace
}  // namespace app
