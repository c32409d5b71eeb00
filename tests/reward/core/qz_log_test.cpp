// SPDX-License-Identifier: MIT
#include "reward/core/qz_log.h"

#include <gtest/gtest.h>

#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/view/view_fixture.h"

namespace rewardtest {
namespace {

using catmerge::FrameConst;
using catmerge::LogType;
using catmerge::QZLog;

// Drives the in-game log view through its buttons and its HandleLog entry. Lines are masked and
// collected in the shared FrameConst::logList, which outlives a single opening, while the rows in
// the view's own logList belong to that opening. Opening goes through the view manager and needs
// the developer switch, which the fixture turns on. The tests also cover the tap gestures on the
// switch button, the size limit of the list and the masking of secrets in copied and configuration
// text.
class QZLogTest : public RewardViewTest {
protected:
    QZLogTest() { catmerge::SDKResConfig::Instance().logViewEnabled = true; }

    // Runs a frame after ShowView before reading the instance. The result is null if the view was
    // not allowed to open.
    QZLog* open() {
        views().ShowView(catmerge::SceneType::Log, nullptr);
        frame();
        return QZLog::Instance();
    }
    // The gap is simulated by one long frame; with 0 the press comes without any time passing.
    void tapSwitchAfter(double seconds) {
        if (seconds > 0) frame(static_cast<float>(seconds));
        QZLog::Instance()->switchBtn->Press();
    }
    // Needs an open view, since Instance() is null once it has closed.
    bool panelShown() { return QZLog::Instance()->logRoot->activeSelf(); }
};

TEST_F(QZLogTest, TheLogViewStaysShutUnlessTheDeveloperSwitchIsOn) {
    // Undoes the switch set by the constructor, so the default, off, is in force.
    catmerge::SDKResConfig::ResetForTests();
    views().ShowView(catmerge::SceneType::Log, nullptr);
    EXPECT_EQ(QZLog::Instance(), nullptr);
    EXPECT_FALSE(catmerge::SDKResConfig::Instance().logViewEnabled);
    catmerge::SDKResConfig::Instance().logViewEnabled = true;
    EXPECT_NE(open(), nullptr);
}

TEST_F(QZLogTest, ThreeQuickTapsCloseTheViewForLaterStarts) {
    // Starting from 1 shows that the 0 read further down was really written by the closing taps.
    prefs->SetInt(QZLog::kLogOpenKey, 1);
    open();
    tapSwitchAfter(0);
    EXPECT_TRUE(panelShown());
    tapSwitchAfter(0.1);
    EXPECT_FALSE(panelShown());
    // The third tap in quick succession closes the view instead of showing the panel again.
    // panelShown() is not asked after it because the instance is on its way out.
    tapSwitchAfter(0.1);
    EXPECT_EQ(prefs->GetInt(QZLog::kLogOpenKey, -1), 0);
    EXPECT_EQ(views().GetView(catmerge::SceneType::Log), nullptr);
    frame();
    EXPECT_EQ(QZLog::Instance(), nullptr);
}

TEST_F(QZLogTest, SlowTapsOnlyToggle) {
    open();
    std::vector<bool> shown;
    // Gaps of 0.1 s count as quick in the test above, while 0.3 s is too slow, so three taps here
    // just show, hide and show the panel.
    for (double gap : {0.0, 0.3, 0.3}) {
        tapSwitchAfter(gap);
        shown.push_back(panelShown());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    EXPECT_NE(views().GetView(catmerge::SceneType::Log), nullptr);
}

TEST_F(QZLogTest, RowsAreColouredByKindAndStackTracesKeptForErrorsOnly) {
    QZLog* view = open();
    // Opening the view may have logged lines of its own, which would upset the count and the
    // indexes below.
    FrameConst::logList.clear();
    view->HandleLog("careful", "at warn()", LogType::Warning);
    view->HandleLog("boom", "at explode()", LogType::Exception);
    view->HandleLog("fine", "at log()", LogType::Log);
    ASSERT_EQ(FrameConst::logList.size(), 3u);
    EXPECT_EQ(FrameConst::logList[0].stackTrace, "");
    // An exception counts as an error and keeps its trace; the traces passed for the warning and
    // the plain line are dropped.
    EXPECT_EQ(FrameConst::logList[1].stackTrace, "at explode()");
    EXPECT_EQ(FrameConst::logList[2].stackTrace, "");
    // The collected list is filled as soon as HandleLog returns; the rows are looked up after a
    // frame.
    frame();
    auto row = [&](const std::string& message) -> engine::ugui::Text* {
        for (auto& item : view->logList)
            if (item.log.message == message) return item.text.get();
        return nullptr;
    };
    ASSERT_NE(row("careful"), nullptr);
    // Yellow for warnings, red for exceptions, white for plain lines.
    EXPECT_EQ(row("careful")->color(), (engine::Color{1, 0.92f, 0.016f, 1}));
    EXPECT_EQ(row("boom")->color(), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(row("fine")->color(), (engine::Color{1, 1, 1, 1}));
    EXPECT_NE(row("fine")->text().find(" fine"), std::string::npos);
    // A row starts with the date, year first, and the message follows after a space.
    EXPECT_EQ(row("fine")->text().substr(0, 4), "2026");
}

TEST_F(QZLogTest, TheCollectedListHoldsAtMostOneMoreThanTheLimit) {
    QZLog* view = open();
    FrameConst::logList.clear();
    for (int i = 1; i <= 1001; ++i) view->HandleLog("m" + std::to_string(i), "", LogType::Log);
    // Nothing has been dropped at 1001 entries, as m1 is still in front. The next line brings the
    // list to 1002 and pushes out m1, so it is back at 1001 with m2 in front.
    EXPECT_EQ(FrameConst::logList.size(), 1001u);
    EXPECT_EQ(FrameConst::logList.front().message, "m1");
    view->HandleLog("m1002", "", LogType::Log);
    EXPECT_EQ(FrameConst::logList.size(), 1001u);
    EXPECT_EQ(FrameConst::logList.front().message, "m2");
    frame();
    EXPECT_LE(view->logList.size(), 1001u);
    EXPECT_EQ(view->logList.back().log.message, "m1002");
}

TEST_F(QZLogTest, CopiedLogsSpanOpeningsWhileRowsStartEmpty) {
    open();
    FrameConst::logList.clear();
    engine::Log::info("from the first opening");
    QZLog::Instance()->Close();
    frame();
    QZLog* again = open();
    // The new view must not begin with a row from the previous opening, although the shared list
    // still holds that line.
    EXPECT_TRUE(again->logList.empty() || again->logList.front().log.message != "from the first opening");
    engine::Log::info("from the second opening");
    again->switchBtn->Press();  // shows the panel with the buttons
    again->copyBtn->Press();
    auto copies = bridge->callsOf("CopyToClipBoard");
    ASSERT_EQ(copies.size(), 1u);
    const std::string& copied = copies[0]->args[0];
    EXPECT_NE(copied.find("from the first opening\n"), std::string::npos);
    EXPECT_NE(copied.find("from the second opening\n"), std::string::npos);
}

TEST_F(QZLogTest, ConfigurationTextMasksEverySecretAndPersonalField) {
    EXPECT_NE(QZLog::BuildConfigText().find("<color=#FF0000>未登录或登陆失败</color>\n"), std::string::npos);
    std::string text = QZLog::BuildConfigText();
    // Before login the red notice is the last thing in the text; no configuration follows it.
    EXPECT_EQ(text.substr(text.size() - std::string("未登录或登陆失败</color>\n").size()),
              "未登录或登陆失败</color>\n");

    login();
    catmerge::SDKConfig::Instance().loginConfig.ascribeKey = "ascribe-secret";
    catmerge::SDKConfig::Instance().loginConfig.is_AppKey = "app-key-secret";
    text = QZLog::BuildConfigText();
    for (const char* secret : {"0123456789abcdef0123456789abcdef", "device-secret", "player@example.com", "10000042",
                               "INV12345", "ascribe-secret", "app-key-secret"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_NE(text.find("<color=#00FF00>登陆信息</color>: "), std::string::npos);
    // The member is still there with its value replaced, so the masking does not work by leaving
    // the field out.
    EXPECT_NE(text.find("\"accessToken\":\"***\""), std::string::npos);
    EXPECT_NE(text.find("<color=#00FF00>oneLink</color>: catmerge-android"), std::string::npos);
}

TEST_F(QZLogTest, CollectedLinesAreMaskedBeforeAnyoneCanReadThem) {
    QZLog* view = open();
    // The secrets sit inside JSON embedded in an ordinary line, so masking has to work on parts of
    // a message.
    view->HandleLog(R"(login {"accessToken":"0123456789abcdef","deviceId":"dev-9"})", "", LogType::Log);
    view->CopyLog();
    const std::string& copied = bridge->callsOf("CopyToClipBoard").back()->args[0];
    EXPECT_EQ(copied.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(copied.find("dev-9"), std::string::npos);
}

TEST_F(QZLogTest, ClearEmptiesTheListAndTheRows) {
    QZLog* view = open();
    engine::Log::info("one");
    frame();
    ASSERT_FALSE(view->logList.empty());
    view->switchBtn->Press();
    view->clearBtn->Press();
    // Both lists must be emptied: the shared one, which copying and later openings use, and the
    // rows on screen.
    EXPECT_TRUE(FrameConst::logList.empty());
    EXPECT_TRUE(view->logList.empty());
}

}  // namespace
}  // namespace rewardtest
