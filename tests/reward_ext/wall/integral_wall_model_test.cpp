// SPDX-License-Identifier: MIT
#include "reward_ext/wall/integral_wall_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reward_ext/wall/integral_wall_records.h"

namespace {

using catmerge::IntegralWallPlacement;
using catmerge::QZIntegralItemInt;
using catmerge::QZIntegralWallConfig;

// Checks how the offer wall's reply is read, how its offers and tiles are merged into one ordered
// list, and how its links are parsed and built. This helper turns JSON text into a configuration
// and returns an empty one after recording a failure, so a merge test can go on. The merge tests
// reduce the resulting list to short strings, which makes position and index visible together.
// Nothing here needs a page or a server.
QZIntegralWallConfig wallOf(const char* json) {
    auto config = catmerge::readIntegralWallConfig(catmerge::Json::parse(json));
    EXPECT_TRUE(config.ok()) << (config.ok() ? "" : config.error());
    return config.ok() ? config.value() : QZIntegralWallConfig{};
}

// "prd:index" for an offer, "Type:index" for a tile, in list order.
std::vector<std::string> order(const catmerge::IntegralWallList& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) {
        // The kind decides which of the two derived types the entry is cast to, since the static
        // casts do not check it themselves.
        if (entry->kind() == QZIntegralItemInt::Kind::Offer)
            out.push_back(static_cast<const catmerge::QZIntegralItem&>(*entry).prdId + ":" +
                          std::to_string(entry->index));
        else
            out.push_back(static_cast<const catmerge::QZOtherItem&>(*entry).type + ":" + std::to_string(entry->index));
    }
    return out;
}

// The tiles are listed as 2, 0, 1 on purpose, so the expected orders hold only if the merge goes
// by index and not by the order of the reply.
constexpr const char* kThreeOffers = R"({"withdrawItems": [{"prdId": "x", "index": 0}, {"prdId": "y", "index": 1},
    {"prdId": "z", "index": 2}], "otherCoinWallItems": [{"index": 2, "type": "Velinth"}, {"index": 0, "type": "Velinth"},
    {"index": 1, "type": "OkSpin"}]})";

TEST(IntegralWallMerge, AdCountsPushOffersDownOnlyWithAPositiveWeight) {
    // Offer a has 2 ads at weight 10, so its index becomes 5 + 2 * 10 = 25 and it falls behind c
    // at 7 and b at 20. Offers without an ad count keep their index.
    auto weighted = wallOf(R"({"weight": 10, "prdIdAdNumMap": {"a": 2}, "withdrawItems": [{"prdId": "a", "index": 5},
        {"prdId": "b", "index": 20}, {"prdId": "c", "index": 7}]})");
    EXPECT_EQ(order(catmerge::mergeIntegralWall(weighted, std::nullopt)),
              (std::vector<std::string>{"c:7", "b:20", "a:25"}));
    // With weight 0 the same ad count changes nothing, and a stays first at 5.
    auto unweighted = wallOf(R"({"weight": 0, "prdIdAdNumMap": {"a": 2}, "withdrawItems": [{"prdId": "a", "index": 5},
        {"prdId": "c", "index": 7}]})");
    EXPECT_EQ(order(catmerge::mergeIntegralWall(unweighted, std::nullopt)), (std::vector<std::string>{"a:5", "c:7"}));
}

TEST(IntegralWallMerge, TilesGoAroundThePlacementByTheirIndex) {
    struct Case {
        const char* name;
        std::optional<IntegralWallPlacement> placement;
        std::vector<std::string> expected;
    };
    // The first two cases expect equal lists although the tile comes from a different source,
    // because order() prints the type and index and not the picture.
    const Case cases[] = {
        // Placement at 1; the tile of 0 goes first, the tile of 2 lands at 4, not below 3: appended.
        {"placement with a picture",
         IntegralWallPlacement{"p.png", 1},
         {"Velinth:0", "x:0", "OkSpin:1", "y:1", "z:2", "Velinth:2"}},
        // No picture of its own: the server's OkSpin tile stands in (1 + 1 inserted = 2).
        {"placement without a picture",
         IntegralWallPlacement{"", 1},
         {"Velinth:0", "x:0", "OkSpin:1", "y:1", "z:2", "Velinth:2"}},
        // Not ready: no placement tile, the server's OkSpin tile dropped.
        {"no placement", std::nullopt, {"Velinth:0", "x:0", "y:1", "z:2", "Velinth:2"}},
        // An index past the offers appends.
        {"placement past the end",
         IntegralWallPlacement{"p.png", 9},
         {"Velinth:0", "x:0", "y:1", "z:2", "OkSpin:9", "Velinth:2"}},
    };
    for (const auto& c : cases) {
        // The configuration is read anew for each case, so entries changed or moved by one merge
        // cannot affect the next.
        auto config = wallOf(kThreeOffers);
        EXPECT_EQ(order(catmerge::mergeIntegralWall(config, c.placement)), c.expected) << c.name;
    }
}

TEST(IntegralWallMerge, ANegativeIndexGoesToTheFront) {
    auto config = wallOf(R"({"withdrawItems": [{"prdId": "x", "index": 0}, {"prdId": "y", "index": 1}],
        "otherCoinWallItems": [{"index": -3, "type": "Velinth"}]})");
    // Both the server's tile at -3 and the placement at -2 land before the offers, the lower index
    // first. The indexes keep their negative values.
    EXPECT_EQ(order(catmerge::mergeIntegralWall(config, IntegralWallPlacement{"p.png", -2})),
              (std::vector<std::string>{"Velinth:-3", "OkSpin:-2", "x:0", "y:1"}));
}

TEST(IntegralWallRecords, AWrongTypeMakesTheReplyUnreadable) {
    // Numbers given as text are refused here, in the weight as well as inside the ad count map,
    // and so is a reply that is not an object.
    EXPECT_FALSE(catmerge::readIntegralWallConfig(catmerge::Json::parse(R"({"weight": "10"})")).ok());
    EXPECT_FALSE(catmerge::readIntegralWallConfig(catmerge::Json::parse(R"({"prdIdAdNumMap": {"a": "x"}})")).ok());
    EXPECT_FALSE(catmerge::readIntegralWallConfig(catmerge::Json::parse("[]")).ok());
    auto ok = catmerge::readIntegralWallConfig(catmerge::Json::parse(R"({"rewardType": 1, "amount": 2.5,
        "withdrawItems": [{"prdId": "a", "tasks": [{"id": 3, "levels": 2, "video": 1, "amount": 0.5}]}]})"));
    ASSERT_TRUE(ok.ok());
    // A rewardType of 1 puts the wall in cash mode.
    EXPECT_TRUE(ok->cashMode());
    EXPECT_EQ(ok->withdrawItems[0]->tasks[0].id, 3);
    // The task has no title in the reply, which reads as empty text and is no error.
    EXPECT_EQ(ok->withdrawItems[0]->tasks[0].title, "");
}

TEST(IntegralWallLinks, AIdIsTheValueOfTheParameterNamedA) {
    struct Case {
        const char* url;
        std::optional<std::string> aId;
    };
    // The name must match in full, so neither "ta" nor "data" counts as "a". An empty value gives
    // empty text, while an absent parameter gives no value at all. A bare query without a question
    // mark is read too, and the fragment is left out, so the last link gives 9 and not 3.
    const Case cases[] = {
        {"https://v.example/l?x=1&a=42", "42"}, {"https://v.example/l?b=1&ta=7", std::nullopt},
        {"https://v.example/l?a=&b=2", ""},     {"a=5&b=1", "5"},
        {"https://v.example/l", std::nullopt},  {"https://v.example/l?data=1&a=9#a=3", "9"},
    };
    for (const auto& c : cases) EXPECT_EQ(catmerge::linkAId(c.url), c.aId) << c.url;
}

TEST(IntegralWallLinks, OnlyWebLinksOpen) {
    // The scheme is compared without regard to case.
    for (const char* url : {"https://v.example/", "HTTP://v.example/x"}) EXPECT_TRUE(catmerge::isWebLink(url)) << url;
    // Refused are an empty text, a web scheme with nothing after it, other schemes, and a web link
    // with a leading space, which is not trimmed.
    for (const char* url : {"", "https://", "intent://x#Intent;end", "javascript:alert(1)", "file:///etc/passwd",
                            "market://details?id=x", " https://v.example/"})
        EXPECT_FALSE(catmerge::isWebLink(url)) << url;
}

TEST(IntegralWallLinks, TheOfferLinkAppendsEscapedValuesToItsQuery) {
    // A link without a query gets a question mark before the first parameter. One that already has
    // a query, as below, is continued with an ampersand.
    EXPECT_EQ(catmerge::offerLink("https://o.example/i", "AB12", "wall", "40726"),
              "https://o.example/i?bindCode=AB12&pid=wall&af_c_id=40726");
    // Without escaping, the & and = in the code would split it into extra parameters. They become
    // %26 and %3D, and the space becomes %20.
    EXPECT_EQ(catmerge::offerLink("https://o.example/i?c=1", "A&B=C", "my media", "40726"),
              "https://o.example/i?c=1&bindCode=A%26B%3DC&pid=my%20media&af_c_id=40726");
}

}  // namespace
