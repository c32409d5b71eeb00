// SPDX-License-Identifier: MIT
#include "backend/campaign_rows.h"

#include <stdexcept>

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Checks how the rows of several campaign services are gathered for one account, first with a bare
// store and a hand-made account, then by user id on a running back end. Each callback gets the
// session and the account, and its result is filed under the name it was added with. The exact
// text comparison also pins the order of adding, "wall" before "mall". A name can be added once; a
// repeat throws std::logic_error.
TEST(CampaignRows, EachServiceAnswersUnderItsNameInTheOrderAdded) {
    auto store = Store::open("");
    Store::Session session = store->session();
    AccountService::createSchema(session);
    CampaignRows rows;
    EXPECT_TRUE(rows.empty());
    rows.add("wall", [](Store::Session&, const Account& a) { return nlohmann::ordered_json{{"account", a.id}}; });
    rows.add("mall", [](Store::Session&, const Account&) { return nlohmann::ordered_json::array(); });
    EXPECT_THROW(rows.add("wall", [](Store::Session&, const Account&) { return nlohmann::ordered_json(); }),
                 std::logic_error);

    Account account;
    account.id = 3;
    account.userId = AccountService::kUserIdBase + 3;
    auto out = rows.of(session, account);
    EXPECT_EQ(out.dump(), R"({"userId":10000003,"rows":{"wall":{"account":3},"mall":[]}})");
}

TEST_F(BackendTest, TheAccountsCampaignRowsAreFoundByItsUserId) {
    // The local variable hides the method of the same name, so the call needs this->.
    const auto login = this->login("device-rows");
    const std::int64_t userId = login["loginInfo"]["accountDto"]["userId"];
    auto rows = backend->campaignRows(userId);
    ASSERT_TRUE(rows.ok()) << rows.error().message;
    EXPECT_EQ(rows->at("userId"), userId);
    EXPECT_TRUE(rows->at("rows").is_object());

    // The first account's id is one above kUserIdBase, so the base itself belongs to no one, and
    // with a single login userId + 1 is still free.
    for (std::int64_t unknown : {std::int64_t{0}, AccountService::kUserIdBase, userId + 1}) {
        auto missing = backend->campaignRows(unknown);
        ASSERT_FALSE(missing.ok()) << unknown;
        EXPECT_EQ(missing.error().code, codes::kNoAccount);
    }
}

}  // namespace
}  // namespace backend::test
