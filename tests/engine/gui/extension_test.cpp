// SPDX-License-Identifier: MIT
#include "gui_fixture.h"

namespace guitest {
namespace {

// A game button class that finds one of its parts when it is built.
class BadgeButton : public gui::GButton {
public:
    // The base version runs first so that the button part is set up before the game class looks up
    // its own child.
    void constructExtension(const gui::ComponentDef& def) override {
        GButton::constructExtension(def);
        badge = getChild("badge");
    }
    // Not owned: the child belongs to this button. Null until constructExtension has run, or if
    // the component has no child of that name.
    gui::GObject* badge = nullptr;
};

// The package holds Badge on its own and Holder, which uses Badge as a child, so both ways of
// creating the item can be tested.
class ExtensionTest : public GuiTest {
protected:
    ExtensionTest() {
        gui::UIPackage::AddPackageFromJson(
            R"({"name": "Ext", "components": {
                 "Badge": {"type": "button", "width": 100, "height": 100,
                           "children": [{"type": "graph", "name": "badge", "width": 10, "height": 10}]},
                 "Holder": {"width": 300, "height": 300,
                            "children": [{"type": "button", "name": "b", "src": "Badge"}]}}})",
            "ext.json");
    }
    // Registrations are static and would reach later tests. This also runs after a test that has
    // already removed its own.
    ~ExtensionTest() override { gui::UIObjectFactory::removePackageItemExtension("ui://Ext/Badge"); }
};

TEST_F(ExtensionTest, ItemWithAnExtensionIsBuiltAsTheGameClassWhereverItIsUsed) {
    gui::UIObjectFactory::setPackageItemExtension("ui://Ext/Badge", [] { return std::make_unique<BadgeButton>(); });
    auto* direct = dynamic_cast<BadgeButton*>(gui::UIPackage::CreateObject("Ext", "Badge"));
    ASSERT_NE(direct, nullptr);
    EXPECT_NE(direct->badge, nullptr);

    auto* holder = gui::UIPackage::CreateObject("Ext", "Holder")->as<gui::GComponent>();
    auto* nested = dynamic_cast<BadgeButton*>(holder->getChild("b"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->badge, nested->getChild("badge"));

    // Affects objects built from here on; the next one is a plain button again.
    gui::UIObjectFactory::removePackageItemExtension("ui://Ext/Badge");
    EXPECT_EQ(dynamic_cast<BadgeButton*>(gui::UIPackage::CreateObject("Ext", "Badge")), nullptr);
}

// Badge is defined as a button, so a creator that returns a bare GComponent does not fit, and the
// item is built as a GButton instead.
TEST_F(ExtensionTest, CreatorOfAnotherKindIsIgnored) {
    gui::UIObjectFactory::setPackageItemExtension("ui://Ext/Badge", [] { return std::make_unique<gui::GComponent>(); });
    gui::GObject* obj = gui::UIPackage::CreateObject("Ext", "Badge");
    ASSERT_NE(obj, nullptr);
    EXPECT_NE(dynamic_cast<gui::GButton*>(obj), nullptr);
}

}  // namespace
}  // namespace guitest
