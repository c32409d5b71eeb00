// SPDX-License-Identifier: MIT
// The details form, the game chooser and the exchange history.
#include <gtest/gtest.h>

#include "common/text_patterns.h"
#include "engine/gui/controller.h"
#include "game/board/params.h"
#include "game/dialogs/choose_game_dialog.h"
#include "game/dialogs/exchange_fixture.h"
#include "game/dialogs/record_list_dialog.h"

namespace dialogstest {
namespace {

using catmerge::ChooseGameDialog;
using catmerge::CommonParam1;
using catmerge::RecordListDialog;
using catmerge::SetInfoDialog;
using Submit = SetInfoDialog::Submit;
namespace patterns = catmerge::text_patterns;

// Each row holds the answers of both matchers, so what one accepts is also shown to be refused by
// the other. The two long rows sit on the length limit: 26 letters plus 6 digits make 32 and pass,
// one digit more makes 33 and fails. The last row shows that the matcher does not trim for itself:
// "id" with a newline is refused, so a caller has to pass the entry through trimmed first.
TEST(TextPatterns, EmailAndGameIdMatchTheWholeTrimmedEntry) {
    struct Case {
        const char* text;
        bool email, id;
    } cases[] = {
        {"a.b-c+d@mail.example.com", true, false},
        {"first.last@sub.domain.org", true, false},
        {"user@localhost", false, false},
        {"user@@mail.com", false, false},
        {"us..er@mail.com", false, false},
        {"user@mail.com.", false, false},
        {"Player42", false, true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", false, true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", false, false},
        {"player_42", false, false},
        {"player 42", false, false},
        {"", false, false},
        {"id\n", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(patterns::isEmail(c.text), c.email) << c.text;
        EXPECT_EQ(patterns::isGameId(c.text), c.id) << c.text;
    }
    // Spaces, tabs, carriage returns and newlines go from both ends, and an entry of nothing but
    // blanks becomes empty, which is how the form can treat it as not filled in.
    EXPECT_EQ(patterns::trimmed(" \t abc \r\n"), "abc");
    EXPECT_EQ(patterns::trimmed("  "), "");
    // Linear time: a long near-miss answers at once.
    EXPECT_FALSE(patterns::isEmail(std::string(100000, 'a') + "@" + std::string(100000, 'b')));
}

class FormTest : public ExchangeTest {
protected:
    // The selector travels as the first string parameter and decides which kind of entry the form
    // takes. The completion is optional: without it no "redeemFunc" key exists at all, which is a
    // different case from an empty function. The step gives the dialog time to open before it is
    // looked up; the result is null if it did not.
    SetInfoDialog* openForm(const std::string& selector, bool withCompletion = true) {
        CommonParam1 p;
        p.strParam = {selector};
        if (withCompletion) p.funcDic["redeemFunc"] = [this](const std::any&) { ++completions; };
        catmerge::GNode::openDialog<SetInfoDialog>(p, false, true, "default");
        step(0.4);
        return find<SetInfoDialog>();
    }
    // A missing path gives "?" instead of a null dereference, so a renamed element shows up as a
    // failed comparison.
    std::string text(SetInfoDialog* form, const char* path) {
        engine::gui::GObject* obj = child(form, path);
        return obj ? obj->text() : std::string("?");
    }
    std::string status(SetInfoDialog* form) { return form->m_dialogUI->getController("status")->selectedPage(); }
    int completions = 0;
};

// The rows fix the order of the checks: blank first, then equality, then the pattern. "abc"
// against "abd" is Differ though both are valid IDs, and "ab_c" twice gets past equality and is
// Invalid. Both entries are trimmed before they are compared, so " abc " equals "abc" with a tab.
// An empty selector behaves as the ID form: "X1" is accepted, which no e-mail check would do.
TEST_F(FormTest, EntriesMustBeFilledEqualAndOfTheFormsKind) {
    struct Case {
        const char* selector;
        const char* entry;
        const char* confirm;
        Submit outcome;
        const char* toast;  // null: none
    } cases[] = {
        {"echange_left", "", "abc", Submit::Blank, nullptr},
        {"echange_left", "abc", "   ", Submit::Blank, nullptr},
        {"echange_left", "abc", "abd", Submit::Differ, "The two entries do not match"},
        {"echange_left", "ab_c", "ab_c", Submit::Invalid, "The ID is 1 to 32 letters and digits"},
        {"echange_left", " abc ", "abc\t", Submit::Done, nullptr},
        {"", "X1", "X1", Submit::Done, nullptr},
        {"echange_right", "me@mail", "me@mail", Submit::Invalid, "Enter a valid e-mail address"},
        {"echange_right", "me@mail.com", "me@mail.com ", Submit::Done, nullptr},
    };
    for (const Case& c : cases) {
        // The counter belongs to the fixture and would otherwise carry a completion over from the
        // row before.
        completions = 0;
        SetInfoDialog* form = openForm(c.selector);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->isWithdrawMoney, std::string(c.selector) == "echange_right");
        EXPECT_EQ(fill(c.entry, c.confirm), c.outcome) << c.entry << " / " << c.confirm;
        EXPECT_EQ(completions, c.outcome == Submit::Done ? 1 : 0) << c.entry;
        // A refused entry leaves the form on its input page, so the player can correct it and
        // press again.
        EXPECT_EQ(status(form), c.outcome == Submit::Done ? "claim" : "input");
        // The whole list is compared, so a blank entry must stay silent and a refusal must show
        // exactly one toast.
        EXPECT_EQ(toasts(), c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{}) << c.entry;
        // The form has to be gone before the next row, or the lookup in openForm could return this
        // one.
        form->closeDialog();
        step(1.6);  // the toast goes too
    }
}

TEST_F(FormTest, TheFinalStateSaysRecordedAndItsButtonCloses) {
    SetInfoDialog* form = openForm("echange_right");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(text(form, "n8"), "Enter your e-mail");
    EXPECT_EQ(form->input->promptText(), "Enter your e-mail");
    EXPECT_EQ(form->inputConfirm->promptText(), "Confirm your e-mail");
    EXPECT_EQ(fill("me@mail.com", "me@mail.com"), Submit::Done);
    EXPECT_EQ(text(form, "n17"), "Request recorded");
    EXPECT_EQ(text(form, "n7"), "Your exchange request has been recorded");
    EXPECT_EQ(form->btnRedeem->getController("status")->selectedPage(), "claim");
    // The same button that submitted the entries now closes the form, because the form has moved
    // to its claim state.
    stage->tapObject(form->btnRedeem.get());
    step(0.1);
    EXPECT_EQ(find<SetInfoDialog>(), nullptr);
    // Still 1: the closing press must not run the completion again, which would redeem a second
    // time.
    EXPECT_EQ(completions, 1);

    // Without a completion a filled form still reaches its claim state.
    SetInfoDialog* bare = openForm("echange_left", false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(fill("abc", "abc"), Submit::Done);
    EXPECT_EQ(status(bare), "claim");
}

class ChooserTest : public ExchangeTest {
protected:
    // Returns null when the chooser has closed itself by the end of the step, which the tests use
    // as the sign that a choice was already saved. The "closeEv" callback counts closings of
    // either kind.
    ChooseGameDialog* openChooser() {
        CommonParam1 p;
        p.funcDic["closeEv"] = [this](const std::any&) { ++closes; };
        catmerge::GNode::openDialog<ChooseGameDialog>(p, false, true, "default");
        step(0.4);
        return find<ChooseGameDialog>();
    }
    // Relies on the list view holding its children in the order of m_game_list_data, so the index
    // of the data entry is also that of the child to tap. An unknown ID taps nothing. The short
    // tick handles the tap without letting noticeable time pass.
    void tapGame(ChooseGameDialog* chooser, int gameId) {
        for (std::size_t i = 0; i < chooser->m_game_list_data.size(); ++i)
            if (chooser->m_game_list_data[i].gameId == gameId)
                stage->tapObject(chooser->m_game_list_view->getChildAt(static_cast<int>(i)));
        eng->tick(0.01f);
    }
    // Keeps the stored order, so the tests can check the order of choice and not just the set of
    // games.
    std::vector<int> saved() {
        std::vector<int> ids;
        for (const auto& g : store().getUserChooseGame()) ids.push_back(g.gameId);
        return ids;
    }
    int closes = 0;
};

// The first tap selects game 1, the second deselects it and the third selects it again; the submit
// button follows, enabled only while something is chosen. Saving one game then fills the list up
// to three with 2 and 8, giving 1, 2, 8.
TEST_F(ChooserTest, OneChosenGameIsToppedUpWithTwoAndEightAndEachGrantsOneUnit) {
    ChooseGameDialog* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->m_submit->enabled());
    tapGame(chooser, 1);
    EXPECT_TRUE(chooser->m_submit->enabled());
    tapGame(chooser, 1);
    EXPECT_FALSE(chooser->m_submit->enabled()) << "deselecting the last game";
    tapGame(chooser, 1);
    stage->tapObject(chooser->m_submit.get());
    step(0.1);
    EXPECT_EQ(saved(), (std::vector<int>{1, 2, 8}));
    // These are the currencies of games 1, 2 and 8 in the fixture's table. Type 1022 belongs to
    // game 5, which was not saved, so it must stay at 0.
    for (int type : {1020, 1019, 1021}) EXPECT_EQ(store().getItemAmount(type), 1) << type;
    EXPECT_EQ(store().getItemAmount(1022), 0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(find<ChooseGameDialog>(), nullptr);

    // Chosen once: the chooser closes as it opens.
    EXPECT_EQ(openChooser(), nullptr);
    // The callback runs even when the chooser closes without being used, so a caller waiting for
    // "closeEv" is not left hanging.
    EXPECT_EQ(closes, 2);
}

// With 5, 8 and 2 selected, the tap on 1 changes nothing: it neither replaces an earlier choice
// nor joins the list. Three games need no topping up, so they are saved in the order they were
// tapped.
TEST_F(ChooserTest, AFourthGameIsRefusedAndThreeChosenAreKeptAsTheyAre) {
    ChooseGameDialog* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    for (int id : {5, 8, 2, 1}) tapGame(chooser, id);
    ASSERT_EQ(chooser->m_choose_game.size(), 3u);
    stage->tapObject(chooser->m_submit.get());
    step(0.1);
    EXPECT_EQ(saved(), (std::vector<int>{5, 8, 2}));
    // Game 1 was refused, so its currency is not granted either.
    EXPECT_EQ(store().getItemAmount(1020), 0);
}

class HistoryTest : public ExchangeTest {};

TEST_F(HistoryTest, RowsInStoredOrderOrTheEmptyState) {
    RecordListDialog* empty = open<RecordListDialog>();
    ASSERT_NE(empty, nullptr);
    auto* box = child(empty, "n2")->as<engine::gui::GComponent>();
    // Page "show" goes with the empty-state message and "gone" with a filled list, so the
    // controller describes the message, not the rows.
    EXPECT_EQ(box->getController("showState")->selectedPage(), "show");
    EXPECT_EQ(child(empty, "n2.n4")->text(), "No records yet");
    EXPECT_EQ(empty->list->numItems(), 0);
    empty->closeDialog();
    // Lets the closed dialog leave, so the next lookup finds the one opened with records.
    step(0.1);

    store().SetWithdrawRecord(
        catmerge::withdrawRecordsToJson({{22, 100, "2026-01-01 10:00:00", 22, "ui://withdrawash/m1", "first"},
                                         {1034, 0, "2026-01-01 11:00:00", 1034, "ui://Common/i1", "second"}}));
    RecordListDialog* list = open<RecordListDialog>();
    ASSERT_NE(list, nullptr);
    box = child(list, "n2")->as<engine::gui::GComponent>();
    EXPECT_EQ(box->getController("showState")->selectedPage(), "gone");
    ASSERT_EQ(list->list->numItems(), 2);
    // The second record has the later time, so a newest-first sort would move it to index 0 and
    // the checks below would fail.
    auto* second = list->list->getChildAt(1)->as<engine::gui::GComponent>();
    EXPECT_EQ(second->getChild("n2")->text(), "second");
    EXPECT_EQ(second->getChild("n3")->text(), "Date: 2026-01-01 11:00:00");
    EXPECT_EQ(second->getChildByPath("n12.n12")->icon(), "ui://Common/i1");
}

}  // namespace
}  // namespace dialogstest
