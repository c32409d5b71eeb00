// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "framework/app/app_root_fixture.h"
#include "framework/state/withdraw_record.h"

namespace frameworktest {
namespace {

using catmerge::WithdrawRecord;

// Checks that withdraw records come back unchanged and in order, and that a damaged entry does not
// hide the good ones. Records go in and out through node() as typed values, while store() and
// prefs show the JSON text behind them. Both tests build the root before their first node() call,
// which creates the node on demand.
class WithdrawHistoryTest : public AppRootTest {
protected:
    catmerge::GNode* node() {
        if (!m_node) m_node = engine::GameObject::create("history")->AddComponent<EventEchoNode>();
        return m_node;
    }

    struct EventEchoNode : catmerge::GNode {};
    catmerge::GNode* m_node = nullptr;
};

TEST_F(WithdrawHistoryTest, AppendsInOrderAndSurvivesRestart) {
    buildRoot();
    WithdrawRecord first{22, 5.5f, "2026-12-27 10:00:00", 22, "ui://Common/icon_a", "Gift A"};
    WithdrawRecord second{1003, 0, "2026-12-27 11:00:00", 1003, "ui://Common/icon_b", "Fragment"};
    node()->AddWithdrawRecord(first);
    node()->AddWithdrawRecord(second);
    EXPECT_EQ(
        store().GetWithdrawRecord(),
        R"([{"type":22,"amount":5.5,"date":"2026-12-27 10:00:00","withdrawType":22,"icon":"ui://Common/icon_a","name":"Gift A"},)"
        R"({"type":1003,"amount":0.0,"date":"2026-12-27 11:00:00","withdrawType":1003,"icon":"ui://Common/icon_b","name":"Fragment"}])");

    // Clearing the cached pointer makes the next node() call create a new component, so the
    // records read after restart() cannot come from the old one.
    m_node = nullptr;
    restart();
    EXPECT_EQ(node()->GetWithdrawRecords(), (std::vector<WithdrawRecord>{first, second}));
}

TEST_F(WithdrawHistoryTest, UnreadableEntriesAreSkippedOnReadAndKeptOnAppend) {
    prefs->SetString("withdrawRecord", R"([{"type":"many"},{"type":7,"name":"ok"}])");
    buildRoot();
    auto records = node()->GetWithdrawRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "ok");
    EXPECT_TRUE(logged(engine::LogKind::Error, "entry 0 skipped"));

    node()->AddWithdrawRecord(WithdrawRecord{9, 1, "d", 9, "i", "new"});
    auto stored = nlohmann::json::parse(store().GetWithdrawRecord());
    // Two old entries plus the new one: the unreadable entry is still stored, although the read
    // above returned one record.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]["type"], "many");
    EXPECT_EQ(stored[2]["name"], "new");
}

}  // namespace
}  // namespace frameworktest
