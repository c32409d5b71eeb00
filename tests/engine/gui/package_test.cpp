// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>

#include "gui_fixture.h"

namespace guitest {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

using PackageTest = GuiTest;

// The resource path "ui/Test" and the package name "Test" are different keys: loading goes by
// path, lookup by name.
TEST_F(PackageTest, LoadsByResourcePathAndRegistersByName) {
    gui::UIPackage* pkg = gui::UIPackage::AddPackage("ui/Test");
    ASSERT_NE(pkg, nullptr);
    EXPECT_EQ(pkg->name(), "Test");
    EXPECT_EQ(gui::UIPackage::GetByName("Test"), pkg);
    EXPECT_EQ(gui::UIPackage::AddPackage("ui/Test"), pkg) << "adding twice returns the loaded package";

    auto icon = gui::UIPackage::GetItemByURL("ui://Test/icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->type, gui::PackageItemType::Image);
    EXPECT_EQ(icon->width, 64);
    EXPECT_EQ(gui::UIPackage::GetItemByURL("ui://Test/nothing"), nullptr);
    EXPECT_EQ(gui::UIPackage::GetItemByURL("Test/icon"), nullptr);

    // Removal by path also ends the lookup by name, so the second removal, by name, finds nothing
    // and returns false.
    EXPECT_TRUE(gui::UIPackage::RemovePackage("ui/Test"));
    EXPECT_EQ(gui::UIPackage::GetByName("Test"), nullptr);
    EXPECT_FALSE(gui::UIPackage::RemovePackage("Test"));
}

// Something that is not there gives null and no exception, unlike a file that exists but is
// malformed, which throws PackageError.
TEST_F(PackageTest, MissingPackageAndComponentReadAsNull) {
    EXPECT_EQ(gui::UIPackage::AddPackage("ui/NoSuchPackage"), nullptr);
    EXPECT_EQ(gui::UIPackage::CreateObject("NoSuch", "Panel"), nullptr);
    gui::UIPackage::AddPackage("ui/Test");
    EXPECT_EQ(gui::UIPackage::CreateObject("Test", "NoSuchComponent"), nullptr);
    // A URL that names the package but no item.
    EXPECT_EQ(gui::UIPackage::CreateObjectFromURL("ui://Test/"), nullptr);
}

TEST_F(PackageTest, MalformedFileNamesFileObjectAndProperty) {
    try {
        gui::UIPackage::AddPackage("ui/Broken");
        // Reached only when nothing was thrown. The test uses try and catch because the message
        // has to be inspected, not just the type.
        FAIL() << "expected a PackageError";
    } catch (const gui::PackageError& e) {
        // The message leads from the file, by the path of nested names, to the misspelt property.
        EXPECT_THAT(e.what(), AllOf(HasSubstr("ui/Broken.json"), HasSubstr("Main/n42/n0"), HasSubstr("'colr'")));
    }
    try {
        gui::UIPackage::AddPackage("ui/BadJson");
        FAIL() << "expected a PackageError";
    } catch (const gui::PackageError& e) {
        EXPECT_THAT(e.what(), HasSubstr("BadJson.json:1:"));  // file, line and column of the JSON error
    }
    // A package that failed to load must not stay registered half built.
    EXPECT_EQ(gui::UIPackage::GetByName("Broken"), nullptr);
}

// One faulty definition and a fragment its error message must contain; the full wording is left
// open.
struct BadPackage {
    const char* json;
    const char* expected;
};

// Joins the engine fixture with a test parameter, so each case starts with no packages loaded.
class MalformedPackageTest : public GuiTest, public ::testing::WithParamInterface<BadPackage> {};

// The message must name the source passed in along with the fault, here mem.json, since text from
// memory has no path of its own.
TEST_P(MalformedPackageTest, IsRefusedWithAClearMessage) {
    try {
        gui::UIPackage::AddPackageFromJson(GetParam().json, "mem.json");
        FAIL() << "expected a PackageError";
    } catch (const gui::PackageError& e) {
        EXPECT_THAT(e.what(), AllOf(HasSubstr("mem.json"), HasSubstr(GetParam().expected)));
    }
}

// The faults range from syntax of single values to links between parts: a component that contains
// itself, a child whose type disagrees with its source, a page its controller lacks, a group
// missing among the siblings. Items and components share one set of names, which is why an image
// and a component both called x clash.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPackageTest,
    ::testing::Values(
        BadPackage{R"({"components": {}})", "needs a \"name\""},
        BadPackage{R"({"name": "P", "extra": 1})", "unknown package property 'extra'"},
        BadPackage{R"({"name": "P", "components": {"A": {"children": [{"type": "sprite", "name": "s"}]}}})",
                   "'A/s': property 'type' must be one of"},
        BadPackage{R"({"name": "P", "components": {"A": {"children": [{"type": "image", "name": "i", "text": "x"}]}}})",
                   "'A/i': property 'text' is unknown for type image"},
        BadPackage{R"({"name": "P", "components": {"A": {"width": "wide", "height": 1}}})",
                   "component 'A': property 'width' must be a number"},
        BadPackage{
            R"({"name": "P", "components": {"A": {"children": [{"type": "button", "name": "b", "src": "Nope"}]}}})",
            "'A/b': property 'src' names no component of package 'P': 'Nope'"},
        BadPackage{
            R"({"name": "P", "components": {"A": {"children": [{"type": "component", "name": "c", "src": "A"}]}}})",
            "contains itself"},
        BadPackage{R"({"name": "P", "components": {"A": {"controllers": [{"name": "c", "pages": ["x"]}],
                     "children": [{"type": "graph", "name": "g", "display": {"controller": "c", "pages": ["y"]}}]}}})",
                   "'A/g': property 'display' names no page of controller 'c': 'y'"},
        BadPackage{
            R"({"name": "P", "components": {"A": {"children": [{"type": "graph", "name": "g", "group": "g1"}]}}})",
            "names no group among its siblings"},
        BadPackage{R"({"name": "P", "components": {"B": {"type": "label"},
                     "A": {"children": [{"type": "button", "name": "b", "src": "B"}]}}})",
                   "property 'type' is button but 'B' is a label"},
        BadPackage{R"({"name": "P", "components": {"B": {}, "A": {"children": [{"type": "component", "name": "b",
                     "src": "B", "children": []}]}}})",
                   "'children' belongs to a component's definition"},
        BadPackage{R"({"name": "P", "items": {"x": {"type": "image"}}, "components": {"x": {}}})",
                   "item 'x' is defined twice"},
        BadPackage{
            R"({"name": "P", "components": {"A": {"children": [{"type": "graph", "name": "g", "fillColor": "red"}]}}})",
            "must be a colour"},
        BadPackage{R"({"name": "P", "components": {"A": {"children": [{"type": "graph", "name": "g", "alpha": 2}]}}})",
                   "must be between 0 and 1"}));

// Removing a package stops new objects from being created by name, but existing ones keep their
// package item, so their URL and the item of a nested child can still be read.
TEST_F(PackageTest, ObjectsOutliveTheirPackage) {
    gui::GObject* panel = gui::UIPackage::CreateObject("Test", "Panel");
    EXPECT_EQ(panel, nullptr) << "not added yet";
    gui::UIPackage::AddPackage("ui/Test");
    panel = gui::UIPackage::CreateObject("Test", "Panel");
    ASSERT_NE(panel, nullptr);
    gui::UIPackage::RemovePackage("Test");
    ASSERT_NE(panel->packageItem(), nullptr);
    EXPECT_EQ(panel->resourceURL(), "ui://Test/Panel");
    EXPECT_EQ(panel->as<gui::GComponent>()->getChild("btnOk")->packageItem()->name, "Button");
}

TEST_F(PackageTest, ChildOfAnotherPackageNeedsItLoadedWhenBuilt) {
    gui::UIPackage::AddPackage("ui/Test");
    gui::UIPackage::AddPackageFromJson(
        R"({"name": "Other", "components": {"Host": {"width": 50, "height": 50,
            "children": [{"type": "button", "name": "ok", "src": "ui://Test/Button", "title": "Go"}]}}})",
        "other.json");
    auto* host = gui::UIPackage::CreateObject("Other", "Host")->as<gui::GComponent>();
    auto* ok = host->getChildAs<gui::GButton>("ok");
    ASSERT_NE(ok, nullptr);
    // The title comes from the child's entry in Host, not from the Button definition in the other
    // package.
    EXPECT_EQ(ok->title(), "Go");

    gui::UIPackage::RemovePackage("Test");
    auto* bare = gui::UIPackage::CreateObject("Other", "Host")->as<gui::GComponent>();
    // The host itself is still built; the child that cannot be resolved is left out and an error
    // is logged, which the fixture's captured lines show.
    EXPECT_EQ(bare->getChild("ok"), nullptr);
    EXPECT_GT(errorCount(), 0);
}

}  // namespace
}  // namespace guitest
