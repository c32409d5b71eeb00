// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>

#include "engine/ugui/input_field.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// A game screen with a title, a play button and a page controller, and a
// reward canvas with a dialog above it.
class ScreenTest : public RenderTest {
protected:
    // The order of the addChild and uguiRect calls matters, as tests address children by index:
    // under Main the title is #0 and the button #1, and under Dialog the label is #0 and Close #1.
    // Adding a child in between breaks those paths and the child counts.
    void SetUp() override {
        main = guiPanel("Main", nullptr, {0, 0, 400, 600});
        // The last argument is the index of the page selected at first, so c1 starts on "shop",
        // which the JSON and text view tests expect.
        main->addController("c1", {"home", "shop"}, 1);
        title = gui::make<gui::GTextField>();
        title->setName("title");
        title->setText("Cat Merge");
        title->setPosition(20, 30);
        main->addChild(title);
        play = guiButton("btnPlay", main, {100, 400, 200, 80}, nullptr);
        play->setTitle("Play");

        reward = canvas("RewardCanvas", 3);
        dialog = uguiRect("Dialog", reward, {50, 100, 300, 200});
        GameObject* label = uguiRect("Label", dialog, {60, 110, 280, 40});
        // The tags are there to be stripped: the tests read this label back as "You won!".
        label->AddComponent<ugui::Text>()->setText("You <b>won</b>!");
        close = uguiButton("Close", dialog, {250, 250, 80, 40}, nullptr);
        GameObject* closeText = uguiRect("Text", &close->gameObject(), {250, 250, 80, 40});
        closeText->AddComponent<ugui::Text>()->setText("OK");
    }

    gui::GComponent* main = nullptr;
    gui::GTextField* title = nullptr;
    gui::GButton* play = nullptr;
    GameObject* reward = nullptr;
    GameObject* dialog = nullptr;
    ugui::Button* close = nullptr;
};

// Each path is resolved and the node found is written back in one canonical form: a toolkit
// prefix, then names joined by slashes. The cases also allow a dot as separator, a leading slash,
// no prefix at all, and #n for the child at zero-based index n. A bare "gui:" is the stage's root.
TEST_F(ScreenTest, PathsFindObjectsInEitherToolkitAndReadBack) {
    auto s = screen();
    struct Case {
        const char* path;
        const char* canonical;
    } cases[] = {
        {"gui:Main/btnPlay", "gui:Main/btnPlay"},
        {"gui:Main.title", "gui:Main/title"},
        {"Main/btnPlay", "gui:Main/btnPlay"},
        {"gui:", "gui:"},
        {"gui:Main/#1", "gui:Main/btnPlay"},
        {"ugui:RewardCanvas/Dialog/Close/Text", "ugui:RewardCanvas/Dialog/Close/Text"},
        {"/RewardCanvas/Dialog", "ugui:RewardCanvas/Dialog"},
        {"RewardCanvas/#0/#1", "ugui:RewardCanvas/Dialog/Close"},
    };
    for (const auto& c : cases) {
        auto found = s.find(c.path);
        ASSERT_TRUE(found) << c.path << ": " << found.error();
        EXPECT_EQ(s.pathOf(found.value()), c.canonical) << c.path;
    }

    // Names that would not read back are written as indices.
    gui::GGraph* unnamed = guiRect("", main, {0, 0, 5, 5}, {});
    // A second "title" under Main. The path gui:Main/title already means the first one, so this
    // node is written as #3, after title, btnPlay and the unnamed graph.
    gui::GGraph* twin = guiRect("title", main, {0, 0, 5, 5}, {});
    // The dot in this name would be taken for a separator, as in gui:Main.title above, so the name
    // cannot be used in a path.
    gui::GGraph* dotted = guiRect("a.b", main, {0, 0, 5, 5}, {});
    EXPECT_EQ(s.pathOf(render::UiNode::gui(unnamed)), "gui:Main/#2");
    EXPECT_EQ(s.pathOf(render::UiNode::gui(twin)), "gui:Main/#3");
    EXPECT_EQ(s.pathOf(render::UiNode::gui(dotted)), "gui:Main/#4");
    EXPECT_EQ(s.find("gui:Main/#3").value(), render::UiNode::gui(twin));
    // A node that was never added to the stage has no path, and the answer is an empty string
    // rather than an error.
    EXPECT_EQ(s.pathOf(render::UiNode::gui(gui::make<gui::GGraph>())), "") << "off the stage";
}

TEST_F(ScreenTest, PathsThatFindNothingAreErrorsNamingThePath) {
    // The same name goes to the top level of both toolkits, so that "Shared" without a prefix
    // matches twice and has to be refused instead of picking one.
    guiPanel("Shared", nullptr, {0, 0, 10, 10});
    ugui::createUIObject("Shared", nullptr);
    auto s = screen();
    struct Case {
        const char* path;
        std::vector<const char*> mentions;
    } cases[] = {
        {"gui:Main/btnNope", {"'btnNope'", "'gui:Main'"}},
        {"ugui:RewardCanvas/Nope", {"'Nope'", "'ugui:RewardCanvas'"}},
        {"Nowhere/x", {"'Nowhere/x'", "gui has no 'Nowhere'", "ugui has no 'Nowhere'"}},
        {"gui:Main/title/deeper", {"'deeper'", "no children"}},
        {"gui:Main//title", {"empty name"}},
        {"gui:Main/#9", {"#9", "it has 2"}},
        {"ugui:", {"names no object"}},
        {"", {"empty path"}},
        {"Shared", {"ambiguous", "gui:Shared", "ugui:Shared"}},
    };
    for (const auto& c : cases) {
        auto found = s.find(c.path);
        ASSERT_FALSE(found) << c.path;
        // Every listed fragment has to be in the message. For a failed step these are the name
        // that was not found and the path of the parent reached so far, which shows where the
        // search stopped.
        for (const char* m : c.mentions) EXPECT_THAT(found.error(), HasSubstr(m)) << c.path;
    }
}

TEST_F(ScreenTest, TreeJsonOfASmallTree) {
    auto s = screen();
    const Json tree = s.tree(s.find("gui:Main").value());
    // ordered_json keeps members in the order they were written, so comparing this list checks the
    // order of the keys as well as their presence.
    std::vector<std::string> keys;
    for (auto& [k, v] : tree.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "type", "visible", "touchable", "grayed", "alpha",
                                              "position", "size", "controllers", "children"}));
    EXPECT_EQ(tree["controllers"], (Json{{"c1", {{"selected", "shop"}, {"index", 1}, {"pages", {"home", "shop"}}}}}));
    ASSERT_EQ(tree["children"].size(), 2u);
    const Json& t = tree["children"][0];
    EXPECT_EQ(t["type"], "text");
    EXPECT_EQ(t["text"], "Cat Merge");
    EXPECT_EQ(t["position"], Json::array({20.0, 30.0}));
    const Json& b = tree["children"][1];
    EXPECT_EQ(b["path"], "gui:Main/btnPlay");
    EXPECT_EQ(b["text"], "Play");
    EXPECT_EQ(b["selected"], false);
    EXPECT_EQ(b["size"], Json::array({200.0, 80.0}));

    // Disabling shows up twice in the JSON, as grayed and as not touchable. The node is also
    // hidden, yet tree() still describes it when it is asked for directly.
    play->setEnabled(false);
    play->setVisible(false);
    const Json hidden = s.tree(render::UiNode::gui(play));
    EXPECT_EQ(hidden["visible"], false);
    EXPECT_EQ(hidden["grayed"], true);
    EXPECT_EQ(hidden["touchable"], false);

    const Json layers = s.layers();
    EXPECT_EQ(layers["screen"], Json::array({kWidth, kHeight}));
    EXPECT_EQ(layers["gui"]["path"], "gui:");
    ASSERT_EQ(layers["ugui"].size(), 1u);
    const Json& canvasJson = layers["ugui"][0];
    EXPECT_EQ(canvasJson["type"], "Canvas");
    EXPECT_EQ(canvasJson["sortingOrder"], 3);
    // The first index picks Dialog, the second picks Close, which comes after Label.
    const Json& closeJson = canvasJson["children"][0]["children"][1];
    EXPECT_EQ(closeJson["path"], "ugui:RewardCanvas/Dialog/Close");
    EXPECT_EQ(closeJson["type"], "Button");
    EXPECT_EQ(closeJson["touchable"], true);
    // The fixture turned y = 250 into an anchored offset of 600 - 270 - 400 = -70 from the
    // dialog's centre. Reading 250 here shows that the JSON converts back to the units the test
    // started from.
    EXPECT_EQ(closeJson["position"], Json::array({250.0, 250.0})) << "screen pixels, y down";
    EXPECT_EQ(closeJson["children"][0]["text"], "OK");
}

TEST_F(ScreenTest, CanvasesStackBySortKeyAboveTheGame) {
    // Together with the reward canvas at 3 these are created in the order 3, -10, 50, so a list in
    // creation order would fail the comparison below.
    canvas("Low", -10);
    canvas("High", 50);
    std::vector<std::string> order;
    for (GameObject* go : screen().rootCanvases()) order.push_back(go->name());
    EXPECT_EQ(order, (std::vector<std::string>{"Low", "RewardCanvas", "High"}));
}

TEST_F(ScreenTest, TextIsTheOwnTextOrTheShownTextsBelow) {
    auto s = screen();
    EXPECT_EQ(s.text(s.find("gui:Main/btnPlay").value()), "Play");
    // Main has no text of its own, so the texts below it are joined with line breaks in child
    // order.
    EXPECT_EQ(s.text(s.find("gui:Main").value()), "Cat Merge\nPlay");
    EXPECT_EQ(s.text(s.find("ugui:RewardCanvas/Dialog").value()), "You won!\nOK");
    title->setVisible(false);
    EXPECT_EQ(s.text(s.find("gui:Main").value()), "Play");
    EXPECT_EQ(s.text(s.find("gui:Main/title").value()), "Cat Merge") << "asked for itself, a hidden text still reads";

    // Passwords read as their mask, as they show.
    auto* pin = gui::make<gui::GTextInput>();
    pin->setName("pin");
    pin->setDisplayAsPassword(true);
    pin->setText("1234");
    main->addChild(pin);
    // One star for each character: four here, six for the input field below. The tree's "text"
    // member must carry the mask too, not just text().
    EXPECT_EQ(s.text(render::UiNode::gui(pin)), "****");
    auto* field = uguiRect("Password", dialog, {60, 160, 200, 30})->AddComponent<ugui::InputField>();
    field->setContentType(ugui::ContentType::Password);
    field->setText("s3cret");
    EXPECT_EQ(s.text(render::UiNode::ugui(&field->gameObject())), "******");
    EXPECT_EQ(s.tree(render::UiNode::ugui(&field->gameObject()))["text"], "******");
}

TEST_F(ScreenTest, TextViewListsWhatIsShown) {
    std::string view = screen().describe();
    EXPECT_THAT(view, HasSubstr("screen 400x600"));
    // Indentation follows depth, two spaces a level, so Main has two and its button four. The line
    // break in the expected string shows that nothing follows the size for a plain visible node.
    EXPECT_THAT(view, HasSubstr("  Main [component] c1=shop @0,0 400x600\n"));
    EXPECT_THAT(view, HasSubstr("    btnPlay [button] \"Play\" @100,400 200x80\n"));
    EXPECT_THAT(view, HasSubstr("Close [Button] \"OK\" @250,250 80x40"));
    EXPECT_THAT(view, HasSubstr("Label [Text] \"You won!\""));

    // Close is not switched off itself; it has to vanish from the view because its parent is
    // inactive. The view is a plain string, so it must be fetched again after the change.
    dialog->SetActive(false);
    play->setVisible(false);
    view = screen().describe();
    EXPECT_THAT(view, Not(HasSubstr("btnPlay")));
    EXPECT_THAT(view, Not(HasSubstr("Close")));

    EXPECT_THAT(screen().describe(2), HasSubstr("more"));
}

}  // namespace
}  // namespace rendertest
