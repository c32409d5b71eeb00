// SPDX-License-Identifier: MIT
#include "reward_ext/frame/campaign_text.h"

#include <gtest/gtest.h>

namespace {

// Fills numbered places in campaign texts from a list of values and groups the digits of whole
// amounts, with edge cases in tables.
TEST(CampaignText, OnlyPlacesWithAValueAreFilledAndOtherBracesShowAsWritten) {
    struct Case {
        const char* format;
        std::vector<std::string> values;
        const char* shown;
    };
    // The index is read as a number, so {00} is place 0; {99999} has no value and stays as
    // written.
    for (const Case& c :
         {Case{"Pass {0} levels", {"3"}, "Pass 3 levels"}, Case{"{0}/{1} {0}", {"a", "b"}, "a/b a"},
          Case{"{1} and {0}", {"x"}, "{1} and x"}, Case{"{name} {0:N0} {} {", {"7"}, "{name} {0:N0} {} {"},
          Case{"{00} {99999}", {"z"}, "z {99999}"}})
        EXPECT_EQ(catmerge::fillPlaces(c.format, c.values), c.shown) << c.format;
}

TEST(CampaignText, WholeNumbersGetGroupSeparators) {
    EXPECT_EQ(catmerge::groupedInteger(1500000), "1,500,000");
    EXPECT_EQ(catmerge::groupedInteger(300), "300");
    // The fraction is dropped before the digits are grouped.
    EXPECT_EQ(catmerge::groupedInteger(1000.4), "1,000");
    EXPECT_EQ(catmerge::groupedInteger(-2500), "-2,500");
}

}  // namespace
