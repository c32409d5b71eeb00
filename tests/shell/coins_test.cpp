// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/shell_fixture.h"

namespace shelltest {
namespace {

using Json = nlohmann::json;

// Calls the shell's coin methods as the game does and checks the JSON they answer with. Each call
// passes text arguments followed by a callback id, and the answer is found by that id. An answer
// of "0" becomes null and a "1|" answer is parsed, so tests tell refusal from success by the JSON
// type. Balances belong to the logged-in account, so the tests log in before they expect coin
// data.
class CoinsTest : public ShellTest {
protected:
    // Calls a coin method and returns the parsed JSON of a "1|" answer, or null for "0".
    Json call(const std::string& method, std::vector<std::string> args) {
        // A new id for each call keeps an earlier answer from being taken for this one.
        const std::string id = std::to_string(++m_id);
        engine::JavaArgs a;
        for (auto& s : args) a.emplace_back(std::move(s));
        // The id has to be the last argument, after however many the method takes.
        a.emplace_back(id);
        engine::JavaRuntime::callStatic(shellPtr->settings().classes.helper, method, a);
        std::string answer = answerTo(id);
        if (answer == "0") return nullptr;
        EXPECT_EQ(answer.substr(0, 2), "1|") << answer;
        return Json::parse(answer.substr(2));
    }

private:
    int m_id = 100;
};

TEST_F(CoinsTest, ACreditAndADebitRoundTripThroughTheCoinService) {
    start();
    EXPECT_TRUE(call("getUserCoinInfo", {"item_1"}).is_null());  // no account before the first login
    ASSERT_EQ(parts(login()).at(0), "1");

    // The amount goes in as the text "2.5" and comes back as a number.
    Json credit = call("addUserScore", {"item_1", "10220", "level up", "2.5"});
    ASSERT_TRUE(credit.is_object());
    EXPECT_EQ(credit["optCoin"], 2.5);
    EXPECT_EQ(credit["userCoinDetail"]["backup"], "level up");
    EXPECT_EQ(credit["userCoinDetail"]["actualCoin"], 2.5);

    // From 2.5 a debit of 1 leaves 1.5, and the answer carries the balance before and after.
    Json debit = call("subUserScore", {"item_1", "10221", "", "1"});
    ASSERT_TRUE(debit.is_object());
    EXPECT_EQ(debit["userCoinDetail"]["beforeCoin"], 2.5);
    EXPECT_EQ(debit["userCoinDetail"]["actualCoin"], 1.5);

    // More than the balance is refused and changes nothing.
    EXPECT_TRUE(call("subUserScore", {"item_1", "10221", "", "5"}).is_null());
    // The refused debit of 5 must leave the coin at 1.5, and totalAdd stays 2.5 because debits do
    // not reduce it.
    Json balance = call("getUserCoinInfo", {"item_1"});
    EXPECT_EQ(balance["sysCode"], "item_1");
    EXPECT_EQ(balance["coin"], 1.5);
    EXPECT_EQ(balance["totalAdd"], 2.5);
}

TEST_F(CoinsTest, QueriesAnswerTheMemberTheGameReads) {
    start();
    ASSERT_EQ(parts(login()).at(0), "1");
    Json kinds = call("getCoinConfigList", {});
    ASSERT_TRUE(kinds.is_array());
    EXPECT_EQ(kinds.at(0)["sysCode"], "item_1");
    EXPECT_EQ(call("generateCoinSysCode", {"item_2"})["sysCode"], "item_2");
    Json generated = call("getUserCoinInfoSysCode", {"item_1", "10220"});
    EXPECT_TRUE(generated.contains("coinCode")) << generated;
    EXPECT_TRUE(call("getUserCoinInfo", {"no_such_coin"}).is_null());

    // Makes the coin service fail at run time. The same query that gave a list above now answers
    // "0".
    ASSERT_TRUE(shellPtr->set("coins.fail", true));
    EXPECT_TRUE(call("getCoinConfigList", {}).is_null());
}

}  // namespace
}  // namespace shelltest
