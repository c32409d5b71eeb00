// SPDX-License-Identifier: MIT
#include "ugui_fixture.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/resources.h"
#include "engine/template.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/scroll_rect.h"

namespace uguitest {
namespace {

// A view component as the reward layer writes them: references bound by the template,
// and an Awake that looks into the tree.
class ViewProbe : public Component {
public:
    // The two pointers refer to objects in the instantiated tree and own nothing. They stay null
    // until a template or a test sets them.
    Text* label = nullptr;
    GameObject* panel = nullptr;
    int count = 0;
    // Holds the label's text as Awake found it. It stays empty when the path does not resolve or
    // the object has no Text, so a tree built too late shows up as a mismatch.
    std::string seenInAwake;
    int awakes = 0;

    void Awake() override {
        ++awakes;
        if (Transform* t = transform().find("Panel/Label"))
            if (auto* text = t->gameObject().GetComponent<Text>()) seenInAwake = text->text();
    }
};

// Left out of the registry on purpose: the clone test adds it to make an otherwise copyable row
// fail.
class NotRegistered : public Component {};

class TemplateTest : public UguiTest {
protected:
    // The base constructor has already registered the built-in components. The registry is global
    // while the fixture is built anew for each test, so this name is added again whenever several
    // tests share a process.
    TemplateTest() {
        // The strings are the JSON keys that kToast uses. awakes and seenInAwake are not
        // registered, so they can only change through Awake itself.
        ComponentRegistry::global().add<ViewProbe>("ViewProbe", field("label", &ViewProbe::label),
                                                   field("panel", &ViewProbe::panel),
                                                   field("count", &ViewProbe::count));
    }

    // Parses under the fixed file name view.json, which the error messages then quote. A failure
    // is recorded but does not stop the test, and the result is null, so callers assert on it
    // before use. ASSERT macros are no option here because they need a function returning void.
    static std::shared_ptr<const ObjectTemplate> parsed(const char* text) {
        auto r = ObjectTemplate::parse(TemplateJson::parse(text), "view.json");
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() ? r.value() : nullptr;
    }

    // The probe sits on the root and names objects that appear further down, so its references can
    // only be bound once the children exist. The paths start below the object that holds the
    // component: "Panel/Label", not "Toast/Panel/Label".
    static constexpr const char* kToast = R"({
        "name": "Toast",
        "components": [
            {"type": "Canvas", "sortingOrder": 3},
            {"type": "GraphicRaycaster"},
            {"type": "ViewProbe", "label": "Panel/Label", "panel": "Panel", "count": 2}
        ],
        "children": [
            {"name": "Panel", "position": [0, 100, 0],
             "components": [
                {"type": "Image", "color": "#FF000080", "sprite": {"name": "bg", "size": [30, 40]}},
                {"type": "VerticalLayoutGroup", "spacing": 4, "padding": [1, 2, 3, 4]}
             ],
             "children": [
                {"name": "Label", "components": [{"type": "Text", "text": "hi", "fontSize": 30}]},
                {"name": "Hidden", "active": false}
             ]}
        ]
    })";
};

// Checks one instance from names down to bound references, then makes a second from the same
// template to show that the two share no components.
TEST_F(TemplateTest, InstantiatesTreeWithComponentsAndReferences) {
    GameObject* host = makeCanvas("Host");
    auto tmpl = parsed(kToast);
    ASSERT_TRUE(tmpl);
    GameObject* root = Instantiate(*tmpl, &host->transform());
    ASSERT_NE(root, nullptr);

    EXPECT_EQ(root->name(), "Toast(Clone)");
    EXPECT_EQ(root->parent(), host);
    Transform* label = root->transform().find("Panel/Label");
    ASSERT_NE(label, nullptr);
    // Only the root gets the "(Clone)" suffix. Children keep their plain names, otherwise paths
    // such as "Panel/Label" would not resolve in an instance.
    EXPECT_EQ(label->gameObject().name(), "Label");
    EXPECT_EQ(root->transform().find("Panel/Nope"), nullptr);

    auto* text = label->gameObject().GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "hi");
    EXPECT_EQ(text->fontSize, 30);
    EXPECT_NE(rectOf(label->gameObject()), nullptr) << "a Text brings its RectTransform";

    GameObject& panel = root->transform().find("Panel")->gameObject();
    auto* image = panel.GetComponent<Image>();
    // The colour is RRGGBBAA in hex: FF gives 1, 00 gives 0, and the alpha 80 is 128, hence
    // 128/255.
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 128.0f / 255}));
    EXPECT_EQ(image->spriteName(), "bg");
    EXPECT_EQ(image->sprite()->size(), (Vec2{30, 40}));
    // The third padding entry is the top one: [1, 2, 3, 4] gives top 3.
    EXPECT_EQ(panel.GetComponent<VerticalLayoutGroup>()->padding.top, 3);
    EXPECT_EQ(panel.transform().localPosition().y, 100);
    EXPECT_FALSE(root->transform().find("Panel/Hidden")->gameObject().activeSelf());
    EXPECT_EQ(root->GetComponent<Canvas>()->sortingOrder(), 3);

    auto* probe = root->GetComponent<ViewProbe>();
    // The same kind of path string binds differently by field type: label is a Text*, so it
    // receives the component on the object, while panel receives the object itself.
    EXPECT_EQ(probe->label, text);
    EXPECT_EQ(probe->panel, &panel);
    EXPECT_EQ(probe->count, 2);
    EXPECT_EQ(probe->awakes, 1);
    EXPECT_EQ(probe->seenInAwake, "hi") << "Awake runs with the whole tree in place";

    // A second instance is a separate tree.
    GameObject* second = Instantiate(*tmpl, &host->transform());
    ASSERT_NE(second, nullptr);
    // The template is const and shared, so a second build must bind its label to its own Text and
    // not to the first instance's.
    EXPECT_NE(second->GetComponent<ViewProbe>()->label, text);
}

// Each case must be rejected at parse time, before any object is built, with a message precise
// enough to find the spot.
TEST_F(TemplateTest, BadTemplatesNameFileAndObject) {
    struct Case {
        const char* name;
        const char* json;
        // Fragments that must all occur in the message. Their order and the words between them are
        // left open.
        std::vector<std::string> expected;
    };
    // Object paths in messages join the names from the root with slashes, as in 'R/T' for child T
    // of R. 1e300 is valid JSON and fits a double but not a float, whose largest value is about
    // 3.4e38, so it tests the range and not the syntax.
    const Case cases[] = {
        {"unknown component",
         R"({"name": "Root", "children": [{"name": "A", "components": [{"type": "Imagee"}]}]})",
         {"view.json", "object 'Root/A'", "unknown component 'Imagee'"}},
        {"unknown property",
         R"({"name": "Root", "components": [{"type": "Image", "colour": "#FFFFFF"}]})",
         {"view.json", "object 'Root'", "component 'Image'", "unknown property 'colour'"}},
        {"inherited property of the wrong shape",
         R"({"name": "R", "components": [{"type": "Text", "color": "red"}]})",
         {"object 'R'", "property 'color'", "expected"}},
        {"wrong value type",
         R"({"name": "R", "children": [{"name": "T", "components": [{"type": "Text", "fontSize": "big"}]}]})",
         {"object 'R/T'", "property 'fontSize'", "expected an integer"}},
        {"number out of range",
         R"({"name": "R", "components": [{"type": "Text", "lineSpacing": 1e300}]})",
         {"property 'lineSpacing'", "out of range"}},
        {"unknown enum member",
         R"({"name": "R", "components": [{"type": "Text", "alignment": "Middle"}]})",
         {"property 'alignment'", "MiddleCenter"}},
        {"reference to a missing object",
         R"({"name": "R", "components": [{"type": "ScrollRect", "content": "Nope"}]})",
         {"object 'R'", "property 'content'", "no object at path 'Nope'"}},
        {"unknown object key",
         R"({"name": "R", "children": [{"name": "C", "colour": 1}]})",
         {"object 'R/C'", "unknown key \"colour\""}},
        {"abstract type", R"({"name": "R", "components": [{"type": "Graphic"}]})", {"'Graphic' is abstract"}},
        {"component without a type", R"({"name": "R", "components": [{"color": "#FFFFFF"}]})", {"needs a \"type\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ObjectTemplate::parse(TemplateJson::parse(c.json), "view.json");
        // Must come before error() is read. Being an ASSERT, it also ends the whole test, so the
        // cases after a wrongly accepted one do not run.
        ASSERT_FALSE(r.ok());
        for (auto& part : c.expected) EXPECT_NE(r.error().find(part), std::string::npos) << r.error();
    }
}

TEST_F(TemplateTest, FailedInstantiationLeavesNothingBehind) {
    GameObject* host = makeCanvas("Host");
    // "Plain" has no RectTransform, which the scroll rect's content needs: only found while building.
    auto tmpl = parsed(R"({"name": "R", "components": [{"type": "ScrollRect", "content": "Plain"}],
                            "children": [{"name": "Plain"}]})");
    ASSERT_TRUE(tmpl);
    // Counted beforehand because a half-built tree could be left at the scene root as well as
    // under the host. Both places are checked below.
    auto roots = eng.activeScene()->rootObjects().size();
    // Unlike Instantiate, this variant hands the error text back to the caller, so the test can
    // look at it directly.
    auto r = tryInstantiate(*tmpl, &host->transform());
    ASSERT_FALSE(r.ok());
    // The error names R, which holds the ScrollRect, and not the object "Plain" that the reference
    // points to.
    EXPECT_NE(r.error().find("object 'R'"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("property 'content'"), std::string::npos) << r.error();
    EXPECT_EQ(host->transform().childCount(), 0);
    EXPECT_EQ(eng.activeScene()->rootObjects().size(), roots);
}

TEST_F(TemplateTest, ClonesLiveObjectsRemappingInnerReferences) {
    GameObject* host = makeCanvas("Host");
    // A sibling of the row, so it lies outside the subtree that is copied.
    GameObject* outside = makeRect("Title", host, {0, 0}, {10, 10});
    auto* title = outside->AddComponent<Text>();

    GameObject* row = makeRect("Row", host, {0, 50}, {300, 80});
    auto* scroll = row->AddComponent<ScrollRect>();
    GameObject* content = makeRect("Content", row, {0, 0}, {300, 400});
    // Points to a child of the row, so the copy has to swap it for its own child. The probe's
    // label below is the opposite case and must keep its target.
    scroll->setContent(rectOf(*content));
    scroll->horizontal = false;
    GameObject* label = makeRect("Label", row, {5, 0}, {100, 20});
    label->AddComponent<Text>()->setText("row 1");
    auto* probe = row->AddComponent<ViewProbe>();
    probe->label = title;
    // Hidden before the copy is made, so the copy starts inactive too and is only activated
    // further down.
    row->SetActive(false);

    GameObject* copy = Instantiate(*row, &host->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Row(Clone)");
    EXPECT_FALSE(copy->activeSelf()) << "a hidden template row is copied hidden";
    auto* copyScroll = copy->GetComponent<ScrollRect>();
    GameObject& copyContent = copy->transform().find("Content")->gameObject();
    // Compares pointers: the original's content has the same name and size, so only identity tells
    // whether the reference was remapped.
    EXPECT_EQ(copyScroll->content(), rectOf(copyContent)) << "a reference inside the copy points into the copy";
    EXPECT_FALSE(copyScroll->horizontal);
    EXPECT_EQ(copy->GetComponent<ViewProbe>()->label, title) << "a reference outside stays";
    EXPECT_EQ(copy->transform().find("Label")->gameObject().GetComponent<Text>()->text(), "row 1");
    EXPECT_EQ(rectOf(*copy)->anchoredPosition(), (Vec2{0, 50}));

    copy->SetActive(true);
    // Read only after activation, so it proves a single Awake up to this point, not the moment at
    // which it ran.
    EXPECT_EQ(copy->GetComponent<ViewProbe>()->awakes, 1);

    row->AddComponent<NotRegistered>();
    // Emptied so that the count below covers this one call. A failed copy returns null and logs
    // exactly one error.
    errors.clear();
    EXPECT_EQ(Instantiate(*row, &host->transform()), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not registered"), std::string::npos) << errors[0];
}

// Adds a real resource directory on disk, so templates are found by path and can embed one
// another.
class TemplateFileTest : public TemplateTest {
protected:
    // The process id in the directory name keeps test processes running at the same time out of
    // each other's files.
    TemplateFileTest()
        : m_dir(std::filesystem::temp_directory_path() / ("ugui_templates_" + std::to_string(::getpid()))) {
        // An ofstream creates files but no directories, so "views" has to exist before the first
        // write.
        std::filesystem::create_directories(m_dir / "views");
        m_res = std::make_unique<Resources>(m_dir);
        Resources::setCurrent(m_res.get());
    }
    // The current pointer is withdrawn before the object it refers to is destroyed, and the files
    // go last.
    ~TemplateFileTest() override {
        Resources::setCurrent(nullptr);
        m_res.reset();
        std::filesystem::remove_all(m_dir);
    }
    void write(const std::string& path, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the cache is cleared and the next load reads it.
        std::ofstream(m_dir / path) << text;
        m_res->clearCache();
    }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<Resources> m_res;
};

TEST_F(TemplateFileTest, LoadsByResourcePathWithEmbeddedTemplates) {
    write("views/cell.json", R"({"name": "Cell", "components": [{"type": "Text", "text": "cell"}]})");
    // The first child replaces the embedded root's name. The second keeps "Cell" and overrides
    // only its active flag, so each is found under a different name.
    write("views/list.json", R"({"name": "List", "components": [{"type": "Image"}],
        "children": [{"template": "views/cell", "name": "First"}, {"template": "views/cell", "active": false}]})");
    GameObject* host = makeCanvas("Host");
    GameObject* list = InstantiateResource("views/list", &host->transform());
    ASSERT_NE(list, nullptr) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(list->name(), "List(Clone)");
    GameObject& first = list->transform().find("First")->gameObject();
    EXPECT_EQ(first.GetComponent<Text>()->text(), "cell");
    Transform* second = list->transform().find("Cell");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->gameObject().activeSelf());

    // A missing file is not an error: the load succeeds with a null template. Callers need both
    // checks, ok() and then the pointer.
    auto missing = ObjectTemplate::load("views/none");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.value(), nullptr);
}

TEST_F(TemplateFileTest, BrokenFilesAreErrorsNamingTheFile) {
    // Embedding itself would expand without end, so the load has to notice the cycle.
    write("views/self.json", R"({"name": "Self", "children": [{"template": "views/self"}]})");
    // The comma after the last component makes this invalid JSON, so it fails before any component
    // is looked up.
    write("views/bad.json", R"({"name": "Bad", "components": [{"type": "Text", "text": "x"},]})");
    write("views/typo.json", R"({"name": "Root", "children": [{"name": "Btn", "components": [{"type": "Buton"}]}]})");

    auto self = ObjectTemplate::load("views/self");
    ASSERT_FALSE(self.ok());
    EXPECT_NE(self.error().find("embeds itself"), std::string::npos) << self.error();

    auto bad = ObjectTemplate::load("views/bad");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("bad.json"), std::string::npos) << bad.error();

    auto typo = ObjectTemplate::load("views/typo");
    ASSERT_FALSE(typo.ok());
    // Checked as one piece, to fix the order of the parts: file, object path, then the reason.
    EXPECT_NE(typo.error().find("views/typo.json: object 'Root/Btn': unknown component 'Buton'"), std::string::npos)
        << typo.error();
    // The loads above may have logged something, so the list is emptied to count only this call's
    // message.
    errors.clear();
    EXPECT_EQ(InstantiateResource("views/typo"), nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace uguitest
