// SPDX-License-Identifier: MIT
#include "ugui_fixture.h"

#include "engine/ugui/dropdown.h"
#include "engine/ugui/input_field.h"

namespace uguitest {
namespace {

// Drives buttons, toggles, an input field and a dropdown through simulated taps and typing, then
// checks which listeners ran and in what order. SetUp makes the canvas that each test hangs its
// controls on. Listeners mostly append to the shared journal, so one comparison covers order,
// count and arguments at once. Points given to screen() are measured from the canvas centre with y
// upwards. InputFieldTest builds on the same fixture and adds a ready-made field.
class ControlsTest : public UguiTest {
protected:
    void SetUp() override { canvas = makeCanvas(); }
    GameObject* canvas = nullptr;
};

TEST_F(ControlsTest, ListenersChangedDuringAClickWaitOrStopAsRegistered) {
    Button* b = makeButton("Button", canvas, {0, 0}, {100, 100});
    // Declared ahead of the first listener because that lambda captures it by reference. The real
    // id is stored before the first tap, so the removal inside the click sees it.
    ListenerId second = 0;
    b->onClick.AddListener([&] {
        journal.push_back("first");
        b->onClick.RemoveListener(second);                            // not yet reached: skipped
        b->onClick.AddListener([&] { journal.push_back("added"); });  // waits for the next click
    });
    second = b->onClick.AddListener([&] { journal.push_back("second"); });
    b->onClick.AddListener([&] { journal.push_back("third"); });

    events.tap(screen({0, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "third"}));
    journal.clear();
    events.tap(screen({0, 0}));
    // On this tap "first" removes an id that is already gone, which must do no harm, and registers
    // another "added" that waits in turn. That is why "added" appears once here and not twice.
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "third", "added"}));
}

TEST_F(ControlsTest, ReplacingTheEventDuringDispatchDropsTheOldListeners) {
    Button* b = makeButton("Button", canvas, {0, 0}, {100, 100});
    b->onClick.AddListener([&] {
        journal.push_back("old 1");
        b->onClick = Button::ButtonClickedEvent{};  // the listener being run is destroyed with it
        // This goes to the fresh event, not to the one being dispatched, so "new" is first heard
        // on the following tap.
        b->onClick.AddListener([&] { journal.push_back("new"); });
    });
    b->onClick.AddListener([&] { journal.push_back("old 2"); });
    events.tap(screen({0, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"old 1"}));
    events.tap(screen({0, 0}));
    // The replacing listener went away with the old event. The second tap therefore adds one entry
    // and does not swap the event again.
    EXPECT_EQ(journal, (std::vector<std::string>{"old 1", "new"}));

    b->onClick.RemoveAllListeners();
    events.tap(screen({0, 0}));
    // The journal was not cleared, so 2 means that this tap added nothing.
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(ControlsTest, ListenerThatDestroysItsButtonAndThrowsIsContained) {
    Button* b = makeButton("Button", canvas, {0, 0}, {100, 100});
    int after = 0;
    b->onClick.AddListener([&] {
        Destroy(&b->gameObject());
        throw std::runtime_error("boom");
    });
    b->onClick.AddListener([&] { ++after; });
    events.tap(screen({0, 0}));
    EXPECT_EQ(after, 1) << "a failing listener does not stop the others";
    // The exception must not escape from tap(), or the test itself would fail. It is kept as one
    // entry in errors that carries the exception's text.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    eng.tick(0.016f);
    events.tap(screen({0, 0}));  // the button is gone: nothing to click
    EXPECT_EQ(after, 1);
}

TEST_F(ControlsTest, TogglesOfAGroupTurnEachOtherOff) {
    GameObject* holder = makeRect("Group", canvas, {0, 0}, {600, 200});
    auto* group = holder->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        // Centres lie at x = -200, 0 and 200 and the boxes are 100 wide, so a tap at x = 200 falls
        // within 150 to 250 and meets toggle 2 alone.
        GameObject* g =
            makeRect("T" + std::to_string(i), holder, {-200.0f + 200.0f * static_cast<float>(i), 0}, {100, 100});
        g->AddComponent<Image>();
        auto* t = g->AddComponent<Toggle>();
        // The starting state is set silently and before the listener exists, so the journal holds
        // nothing but the effects of taps.
        t->SetIsOnWithoutNotify(i == 0);
        t->setGroup(group);
        // i is captured by copy because the loop variable is gone when a tap runs the listener.
        t->onValueChanged.AddListener([&, i](bool on) { journal.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    events.tap(screen({200, 0}));
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    // The toggle going off reports before the one going on. Toggle 1 was off already, so it
    // reports nothing.
    EXPECT_EQ(journal, (std::vector<std::string>{"0-", "2+"}));

    // Without switch-off the last toggle on stays on.
    journal.clear();
    events.tap(screen({200, 0}));
    EXPECT_TRUE(toggles[2]->isOn());
    // From here the group may be left with nothing on, so the tap that had no effect above now
    // turns toggle 2 off.
    group->allowSwitchOff = true;
    events.tap(screen({200, 0}));
    EXPECT_FALSE(toggles[2]->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

class InputFieldTest : public ControlsTest {
protected:
    void SetUp() override {
        // GoogleTest calls just the most derived SetUp, so the base one must be called here,
        // first, to create the canvas used as parent below.
        ControlsTest::SetUp();
        GameObject* g = makeRect("Input", canvas, {0, 0}, {400, 80});
        g->AddComponent<Image>();
        field = g->AddComponent<InputField>();
        GameObject* t = makeRect("Text", g, {0, 0}, {400, 80});
        shown = t->AddComponent<Text>();
        // The text covers the whole field and lies above it. Taking it out of raycasts lets taps
        // land on the field's own image.
        shown->setRaycastTarget(false);
        field->setTextComponent(shown);
        field->onValueChanged.AddListener([this](std::string s) { journal.push_back("change:" + s); });
        field->onEndEdit.AddListener([this](std::string s) { journal.push_back("end:" + s); });
    }
    InputField* field = nullptr;
    Text* shown = nullptr;
};

TEST_F(InputFieldTest, TypingNeedsFocusAndEndsWhenFocusMoves) {
    EXPECT_FALSE(events.typeText("abc")) << "nothing is focused yet";
    events.tap(screen({0, 0}));
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(events.typeText("ab"));
    EXPECT_TRUE(events.backspace());
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(shown->text(), "a");
    events.tap(screen({0, 500}));  // elsewhere: focus leaves
    EXPECT_FALSE(field->isFocused());
    // "ab" was typed in one call and gives one change, not one per character. The end report comes
    // last, with the text as it stood when focus left.
    EXPECT_EQ(journal, (std::vector<std::string>{"change:ab", "change:a", "end:a"}));
}

TEST_F(InputFieldTest, ContentTypeAndLimitFilterTypedAndSetText) {
    struct Case {
        ContentType type;
        // 0 means no limit. A positive limit counts characters, not bytes: the escaped row holds
        // four UTF-8 sequences of three bytes, and a limit of 3 keeps nine bytes.
        int limit;
        const char* typed;
        const char* expected;
    };
    // In "-12a-3" the leading minus stays while the letter and the later minus go. The address row
    // loses its space, the second @ and the second of two adjacent dots.
    const Case cases[] = {
        {ContentType::IntegerNumber, 0, "-12a-3", "-123"},
        {ContentType::DecimalNumber, 0, "1.2.3", "1.23"},
        {ContentType::Pin, 4, "12345", "1234"},
        {ContentType::Alphanumeric, 0, "a b_c9", "abc9"},
        {ContentType::EmailAddress, 0, "a b@c@d..e", "ab@cd.e"},
        {ContentType::Name, 0, "jOHN smith", "John Smith"},
        {ContentType::Standard, 3, "\xe4\xbd\xa0\xe5\xa5\xbd\xe5\x90\x97\xe5\x91\xa2",
         "\xe4\xbd\xa0\xe5\xa5\xbd\xe5\x90\x97"},
        {ContentType::Standard, 0, "line\nbreak", "linebreak"},
    };
    // One tap is enough for the whole table, since typing needs focus and no row moves it away.
    events.tap(screen({0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied first so that the previous row's text neither uses up the new limit nor mixes
        // with what is typed.
        field->setText("");
        field->setContentType(c.type);
        field->setCharacterLimit(c.limit);
        events.typeText(c.typed);
        EXPECT_EQ(field->text(), c.expected);
        // Assigning replaces the typed text, so this checks that code setting the text passes the
        // same filter as the keyboard.
        field->setText(c.typed);
        EXPECT_EQ(field->text(), c.expected);
    }
    // The last row left the limit at 0, so all six characters are kept, and each shows as one
    // asterisk.
    field->setContentType(ContentType::Password);
    field->setText("secret");
    EXPECT_EQ(shown->text(), "******");
}

TEST_F(ControlsTest, DropdownListIsTappedLikeAnyOtherControl) {
    GameObject* g = makeRect("Dropdown", canvas, {0, 0}, {300, 60});
    g->AddComponent<Image>();
    auto* dd = g->AddComponent<Dropdown>();
    GameObject* caption = makeRect("Label", g, {0, 0}, {300, 60});
    auto* label = caption->AddComponent<Text>();
    label->setRaycastTarget(false);
    dd->setCaptionText(label);
    dd->AddOptions({"DANA", "OVO", "GoPay"});
    std::vector<int> chosen;
    // Added after the options, so chosen records only what happens from here on.
    dd->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
    EXPECT_EQ(label->text(), "DANA");

    events.tap(screen({0, 0}));
    ASSERT_TRUE(dd->IsExpanded());
    // Items hang below the dropdown, 60 units each: the third one's centre is 150 below its bottom edge.
    events.tap(screen({0, -30 - 150}));
    // The dropdown is 60 high, so its bottom edge is at y = -30. The third item spans -150 to
    // -210, the tap at -180 hits its middle, and its index is 2.
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(label->text(), "GoPay");
    EXPECT_FALSE(dd->IsExpanded());

    // A tap outside the open list closes it without a choice.
    eng.tick(0.016f);
    events.tap(screen({0, 0}));
    ASSERT_TRUE(dd->IsExpanded());
    events.tap(screen({0, 700}));
    EXPECT_FALSE(dd->IsExpanded());
    // Closing without a choice must not report the current value again.
    EXPECT_EQ(chosen.size(), 1u);

    dd->setValue(7);
    EXPECT_EQ(dd->value(), 2) << "kept within the options";
    // With no options left there is no valid index, so the value falls back to 0 and the caption
    // is emptied instead of keeping the last choice.
    dd->ClearOptions();
    EXPECT_EQ(dd->value(), 0);
    EXPECT_EQ(label->text(), "");
}

}  // namespace
}  // namespace uguitest
