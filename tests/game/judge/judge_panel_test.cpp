// SPDX-License-Identifier: MIT
#include "game/judge/judge_panel.h"

#include <gtest/gtest.h>

#include "common/json_fields.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "game/judge/level_records.h"
#include "reward/core/core_fixture.h"
#include "reward/core/login_info.h"

namespace {

using catmerge::JudgePanel;

// The panel as the developer scene lays it out: five text rows (a text under
// each row's first child) and nine toggle rows (a toggle with a label under it).
class JudgePanelTest : public rewardtest::RewardCoreTest {
protected:
    JudgePanelTest() {
        eng->application() = {"catmerge", "1.2.3"};
        root = engine::GameObject::create("JudgePanel");
        // Must come before the panel is added: activating the root is what sends the login
        // request, and each test chooses when that happens.
        root->SetActive(false);
        panel = root->AddComponent<JudgePanel>();
        for (int i = 0; i < JudgePanel::kTextRows; ++i) {
            auto* row = engine::GameObject::create("Text" + std::to_string(i), root);
            // A starting text that no check expects, so a row the panel fails to write is noticed.
            engine::GameObject::create("Value", row)->AddComponent<engine::ugui::Text>()->setText("stale");
            // The panel is given the row object, not the text itself, and has to find the text
            // below it.
            panel->texts.emplace_back(row);
        }
        for (int i = 0; i < JudgePanel::kSelectRows; ++i) {
            auto* row = engine::GameObject::create("Select" + std::to_string(i), root);
            // The toggle sits one level below its row and the label one level below the toggle,
            // the nesting that toggle() and label() search through.
            auto* holder = engine::GameObject::create("Toggle", row);
            holder->AddComponent<engine::ugui::Toggle>();
            engine::GameObject::create("Label", holder)->AddComponent<engine::ugui::Text>();
            panel->selects.emplace_back(row);
        }
    }

    // The true argument lets the search reach inactive objects. It is needed because several
    // checks read rows while the root is switched off.
    engine::ugui::Toggle& toggle(int i) {
        return *panel->selects[static_cast<std::size_t>(i)].get()->GetComponentInChildren<engine::ugui::Toggle>(true);
    }
    std::string label(int i) { return toggle(i).gameObject().GetComponentInChildren<engine::ugui::Text>(true)->text(); }
    std::string text(int i) {
        return panel->texts[static_cast<std::size_t>(i)]
            .get()
            ->GetComponentInChildren<engine::ugui::Text>(true)
            ->text();
    }

    // A successful answer is "1|" followed by the JSON body. Only Checkin and Balance vary; Slot
    // is fixed at 1 and the other switches are left out, so they read as off.
    static std::string loginAnswer(int checkin, int balance) {
        return "1|{\"accountDto\":{\"countryCode\":\"TH\",\"ctime\":\"2026-12-01 10:00:00\"},"
               "\"configDto\":{\"mstatus\":true,\"gameScenesMap\":{\"Checkin\":" +
               std::to_string(checkin) + ",\"Balance\":" + std::to_string(balance) + ",\"Slot\":1}}}";
    }

    engine::GameObject* root = nullptr;
    JudgePanel* panel = nullptr;
};

TEST_F(JudgePanelTest, SwitchesShowOnOnlyWhileOnAndTheBalanceAlsoForTwo) {
    struct Case {
        int value;
        bool featureOn;
        const char* featureLabel;
        bool balanceOn;
        const char* balanceLabel;
    };
    // Only 2 sets the toggles apart: the feature is off while the balance is on. The values 3 and
    // -1 turn the balance off but give it the same label as 2.
    const Case cases[] = {
        {0, false, "否", false, "关闭,不展示"}, {1, true, "是", true, "可展示"},
        {2, false, "否", true, "不可点击"},     {3, false, "否", false, "不可点击"},
        {-1, false, "否", false, "不可点击"},
    };
    for (const auto& c : cases) {
        // A fresh record on each pass, so the only switches set are the two that take this case's
        // value.
        catmerge::LoginInfo info;
        info.configDto.gameScenesMap.Openbox__offline = c.value;
        info.configDto.gameScenesMap.Balance = c.value;
        // Fills the rows directly while the root is still inactive, so no login request is
        // involved.
        panel->Reset(&info);
        EXPECT_EQ(toggle(7).isOn(), c.featureOn) << c.value;
        EXPECT_EQ(label(7), c.featureLabel) << c.value;
        EXPECT_EQ(toggle(8).isOn(), c.balanceOn) << c.value;
        EXPECT_EQ(label(8), c.balanceLabel) << c.value;
        // Holds for every value in the table, including those that turn the toggle on.
        EXPECT_FALSE(toggle(8).interactable());
    }
}

TEST_F(JudgePanelTest, EnablingLogsInAgainAndFillsTheRowsInOrder) {
    // Activation alone must send exactly one request; the rows are filled once the answer arrives.
    root->SetActive(true);
    ASSERT_EQ(bridge->callsOf("LoginAgain").size(), 1u);
    bridge->answer("LoginAgain", loginAnswer(1, 2));
    EXPECT_EQ(text(0), "catmerge");
    EXPECT_EQ(text(1), "TH");
    // Empty rather than "stale", so the row was written although it has nothing to show.
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(text(3), "1.2.3");
    EXPECT_EQ(text(4), "2026-12-01 10:00:00");
    // Row 0 follows mstatus and has its own wording for on, unlike the switch rows below.
    EXPECT_EQ(label(0), "开启");
    EXPECT_TRUE(toggle(0).isOn());
    EXPECT_EQ(label(1), "是");  // Checkin
    EXPECT_EQ(label(4), "是");  // Slot
    EXPECT_EQ(label(2), "否");  // LuckyScratch, absent
    EXPECT_FALSE(toggle(2).isOn());

    // Disabled it clears itself; enabled again it asks again, and a failed login leaves it cleared.
    root->SetActive(false);
    for (int i = 0; i < JudgePanel::kTextRows; ++i) EXPECT_EQ(text(i), "");
    for (int i = 0; i < JudgePanel::kSelectRows; ++i) {
        EXPECT_FALSE(toggle(i).isOn());
        EXPECT_EQ(label(i), "");
    }
    root->SetActive(true);
    // The count includes the first request, so 2 means that the second activation sent one more.
    ASSERT_EQ(bridge->callsOf("LoginAgain").size(), 2u);
    // A failed login carries no body after the status, so the rows stay as the earlier
    // deactivation left them.
    bridge->answer("LoginAgain", "0");
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(label(8), "");

    // An answer that arrives after the panel was hidden fills nothing.
    root->SetActive(false);
    // Sends a request and hides the panel again before its answer is delivered. Without that order
    // the late answer would not be tested.
    root->SetActive(true);
    root->SetActive(false);
    bridge->answer("LoginAgain", loginAnswer(1, 1));
    // Would read "TH" if the late answer were still applied.
    EXPECT_EQ(text(1), "");
}

TEST(LevelRecords, AreFilledByMemberNameAndRefuseWrongTypes) {
    using catmerge::RecordJson;
    catmerge::CellConfig cell;
    // The unknown member "extra" is ignored, and the inner rows of grids may differ in length.
    catmerge::fromJson(RecordJson::parse(R"({"id":"c1","stone_type":[1,2],"grids":[[1,0],[0,1,1]],"extra":3})"), cell);
    EXPECT_EQ(cell.id, "c1");
    EXPECT_EQ(cell.stone_type, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(cell.grids, (std::vector<std::vector<std::int32_t>>{{1, 0}, {0, 1, 1}}));

    catmerge::LevelCellsConf cells;
    catmerge::fromJson(RecordJson::parse(R"({"id":"l1","cells_list":[{"cell":"a","pos":[3,4]}]})"), cells);
    ASSERT_EQ(cells.cells_list.size(), 1u);
    EXPECT_EQ(cells.cells_list[0].pos, (std::vector<std::int32_t>{3, 4}));

    catmerge::MonsterConfig monster;
    // Set beforehand because the JSON has no hp: the value must survive the read rather than fall
    // back to a default.
    monster.hp = 7;
    catmerge::fromJson(RecordJson::parse(R"({"id":"m","color":2})"), monster);
    EXPECT_EQ(monster.color, 2);
    EXPECT_FLOAT_EQ(monster.hp, 7);  // a missing member keeps its value

    // In turn: a string among the numbers of an inner row, a number where an inner row belongs, an
    // object in place of the outer array, and a number for the text id.
    for (const char* bad : {R"({"grids":[[1,"x"]]})", R"({"grids":[1]})", R"({"grids":{}})", R"({"id":5})"}) {
        catmerge::CellConfig c;
        EXPECT_THROW(catmerge::fromJson(RecordJson::parse(bad), c), catmerge::json_fields::JsonFieldError) << bad;
    }
}

}  // namespace
