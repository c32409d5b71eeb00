// SPDX-License-Identifier: MIT
#include "gui_fixture.h"

namespace guitest {
namespace {

using TextTest = GuiTest;

struct VarCase {
    const char* text;
    std::vector<std::pair<std::string, std::string>> vars;
    const char* shown;
};

class TextVarTest : public GuiTest, public ::testing::WithParamInterface<VarCase> {};

TEST_P(TextVarTest, ShowsVariablesOrTheirDefaults) {
    auto* t = gui::make<gui::GTextField>();
    t->setTemplateVars(true);
    // Set before setText(), so the values show without a call of flushVars().
    for (auto& [name, value] : GetParam().vars) t->setVar(name, value);
    t->setText(GetParam().text);
    EXPECT_EQ(t->displayText(), GetParam().shown);
    EXPECT_EQ(t->text(), GetParam().text) << "the text itself keeps its placeholders";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextVarTest,
                         ::testing::Values(VarCase{"Hello {name=World}", {}, "Hello World"},
                                           VarCase{"Hello {name=World}", {{"name", "Cat"}}, "Hello Cat"},
                                           VarCase{"{a}{b=2}", {{"a", "1"}}, "12"}, VarCase{"{a}", {}, ""},
                                           VarCase{"{not a var} {x", {}, "{not a var} {x"},
                                           VarCase{"{}{=y}", {}, "{}{=y}"}, VarCase{"x={n=a=b}", {}, "x=a=b"}));

TEST_F(TextTest, VariablesShowAfterAFlush) {
    gui::GComponent* panel = createPanel();
    auto* title = panel->getChildAs<gui::GTextField>("title");
    EXPECT_EQ(title->displayText(), "Hello World");
    // Only stored for now: the shown text keeps the default until flushVars() rebuilds it.
    title->setVar("name", "Cat");
    EXPECT_EQ(title->displayText(), "Hello World");
    title->flushVars();
    EXPECT_EQ(title->displayText(), "Hello Cat");
}

TEST_F(TextTest, RichTextMarkupSetsFormatsAndKeepsUnknownTags) {
    auto* t = gui::make<gui::GRichTextField>();
    t->setLinkColor({1, 1, 1, 1});
    t->setText("[b]Big[/b] [color=#ff0000]red[/color] [size=40]x[/size] [url=go]link[/url] [wave]y[/wave] [b]open");
    EXPECT_EQ(t->displayText(), "Big red x link [wave]y[/wave] open");
    // Keyed by the run's text, so the marked pieces must all differ; of two runs with equal text
    // the later would win.
    std::map<std::string, gui::TextRun> runs;
    for (auto& r : t->layout().runs) runs[r.text] = r;
    EXPECT_TRUE(runs.at("Big").format.bold);
    EXPECT_EQ(runs.at("red").format.color, (gui::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(runs.at("x").format.size, 40);
    EXPECT_EQ(runs.at("link").link, "go");
    EXPECT_EQ(runs.at("link").format.color, (gui::Color{1, 1, 1, 1}));
    EXPECT_TRUE(runs.at("open").format.bold) << "an unclosed tag runs to the end";
}

TEST_F(TextTest, AutoSizeAndWrapping) {
    auto* t = gui::make<gui::GTextField>();
    t->setFontSize(20);
    t->setText("abcd");  // 4 x 11 wide, 24 high
    EXPECT_FLOAT_EQ(t->width(), 44);
    EXPECT_FLOAT_EQ(t->height(), 24);
    t->setText("中文");
    EXPECT_FLOAT_EQ(t->width(), 40) << "wide characters take the full size";

    t->setAutoSize(gui::AutoSizeType::Height);
    t->setWidth(60);
    t->setText("aaa bbb ccc");  // 33 per word: one word a line
    EXPECT_EQ(t->layout().lineCount, 3);
    // Three lines of 24 and two gaps of 3 between them: 72 + 6 = 78.
    EXPECT_FLOAT_EQ(t->height(), 3 * 24 + 2 * 3);
    // Twelve characters need 132, and five of them (55) fit into 60, so the word splits into 5 + 5
    // + 2.
    t->setText("aaaaaaaaaaaa");  // one long word breaks inside
    EXPECT_EQ(t->layout().lineCount, 3);

    // With None the field keeps its 100 x 100, which leaves the spare room that alignment needs.
    t->setAutoSize(gui::AutoSizeType::None);
    t->setSize(100, 100);
    t->setAlign(gui::AlignType::Right);
    t->setVerticalAlign(gui::VertAlignType::Bottom);
    t->setText("ab");
    ASSERT_EQ(t->layout().runs.size(), 1u);
    // "ab" is 22 wide and 24 high, so right gives x = 100 - 22 = 78 and bottom gives y = 100 - 24
    // = 76.
    EXPECT_EQ(t->layout().runs[0].rect, (gui::Rect{78, 76, 22, 24}));
}

TEST_F(TextTest, DefaultFontAndRegisteredFonts) {
    auto* t = gui::make<gui::GTextField>();
    EXPECT_EQ(t->resolvedFont(), "sans");
    gui::FontManager::registerFont({"MainFont", "fonts/MainFont", true});
    gui::FontManager::font("MainFont")->keepCrisp = false;
    // The field has no font of its own, so it follows the default even when that changes after the
    // field was made.
    gui::UIConfig::defaultFont = "MainFont";
    EXPECT_EQ(t->resolvedFont(), "MainFont");
    ASSERT_NE(gui::FontManager::font(t->resolvedFont()), nullptr);
    EXPECT_FALSE(gui::FontManager::font("MainFont")->keepCrisp);
    t->setFont("Other");
    EXPECT_EQ(t->resolvedFont(), "Other");
}

}  // namespace
}  // namespace guitest
