// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bridge/bridge_text.h"

using namespace catmerge;

namespace {

struct MessageCase {
    const char* message;
    const char* id;
    const char* payload;
};

class CallbackMessageSplit : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CallbackMessageSplit, IdAndPayload) {
    const auto& c = GetParam();
    auto m = splitCallbackMessage(c.message);
    EXPECT_EQ(m.id, c.id);
    EXPECT_EQ(m.payload, c.payload);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CallbackMessageSplit,
    ::testing::Values(MessageCase{"5|a|b|c", "5", "a|b|c"},
                      // Pieces after the fourth are dropped.
                      MessageCase{"5|a|b|c|d", "5", "a|b|c"}, MessageCase{"5", "5", ""}, MessageCase{"5|", "5", ""},
                      MessageCase{"", "", ""}, MessageCase{"7|loadShow", "7", "loadShow"},
                      MessageCase{"3|1|{\"a\":1}|{\"h\":2}", "3", "1|{\"a\":1}|{\"h\":2}"},
                      // A raw bar inside a JSON string does not shift the header out of the payload.
                      MessageCase{"3|1|{\"name\":\"x|y|z\"}|{\"sig\":\"s\"}", "3",
                                  "1|{\"name\":\"x|y|z\"}|{\"sig\":\"s\"}"}));

TEST(SplitAnswer, KeepsBarsInsideJsonStrings) {
    EXPECT_EQ(splitAnswer("1|{\"a\":\"p|q\",\"b\":[\"|\"]}|{\"h\":\"\\\"|\"}"),
              (std::vector<std::string>{"1", "{\"a\":\"p|q\",\"b\":[\"|\"]}", "{\"h\":\"\\\"|\"}"}));
    // The shell's escaped form reads back as plain pieces as well.
    EXPECT_EQ(splitAnswer("1|{\"a\":\"p\\u007cq\"}"), (std::vector<std::string>{"1", "{\"a\":\"p\\u007cq\"}"}));
}

TEST(SplitAnswer, PlainTextAndUnclosedJsonSplitAtEveryBar) {
    EXPECT_EQ(splitAnswer("a|b||c"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(splitAnswer("1|{\"a\":\"x|y"), (std::vector<std::string>{"1", "{\"a\":\"x", "y"}));
    // Braces in the middle of a plain piece open nothing.
    EXPECT_EQ(splitAnswer("ok {x|y}"), (std::vector<std::string>{"ok {x", "y}"}));
}

struct MaskCase {
    const char* text;
    const char* masked;
};

class MaskForLog : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskForLog, HidesSecretValues) { EXPECT_EQ(maskForLog(GetParam().text), GetParam().masked); }

INSTANTIATE_TEST_SUITE_P(
    Texts, MaskForLog,
    ::testing::Values(
        MaskCase{"12|1|{\"accountDto\":{\"accessToken\":\"abc\",\"countryCode\":\"ID\",\"userId\":10000001,"
                 "\"email\":\"a@b.c\",\"inviteCode\":\"K3Y\",\"deviceId\":\"d-1\"}}|"
                 "{\"prdId\":\"40726\",\"deviceId\":\"d-1\",\"timestamp\":\"17\",\"signature\":\"f00\"}",
                 "12|1|{\"accountDto\":{\"accessToken\":\"***\",\"countryCode\":\"ID\",\"userId\":\"***\","
                 "\"email\":\"***\",\"inviteCode\":\"***\",\"deviceId\":\"***\"}}|"
                 "{\"prdId\":\"40726\",\"deviceId\":\"***\",\"timestamp\":\"17\",\"signature\":\"***\"}"},
        // Names ignore case; spaces around the colon; an empty value stays empty.
        MaskCase{"{ \"ACCESSTOKEN\" : \"t\", \"email\": \"\" }", "{ \"ACCESSTOKEN\" : \"***\", \"email\": \"\" }"},
        // Objects as values, JSON that does not parse, JSON inside a JSON string.
        MaskCase{"{\"Authorization\":{\"signature\":\"s\"},\"x\":1}", "{\"Authorization\":\"***\",\"x\":1}"},
        MaskCase{"{\"accessToken\":\"t\",\"broken", "{\"accessToken\":\"***\",\"broken"},
        MaskCase{"{\"header\":\"{\\\"signature\\\":\\\"s\\\"}\"}", "{\"header\":\"{\\\"signature\\\":\\\"***\\\"}\"}"},
        // A plain header line.
        MaskCase{"POST /x Authorization: {\"sig\":1}\nnext", "POST /x Authorization: ***\nnext"},
        // A secret name as a value, not a key, stays.
        MaskCase{"{\"name\":\"accessToken\"}", "{\"name\":\"accessToken\"}"}, MaskCase{"7|loadShow", "7|loadShow"}));

TEST(MaskQueryForLog, HidesSecretQueryValuesOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/api/assist/update_country?pw=7158&userId=10000001&country=TH",
         "http://h/api/assist/update_country?pw=***&userId=***&country=TH"},
        {"http://h/x?PW=1&a=&b&userid=#frag&pw=2", "http://h/x?PW=***&a=&b&userid=#frag&pw=2"},
        {"http://h/x?a=1", "http://h/x?a=1"},
        {"http://h/x", "http://h/x"},
        {"http://h/x?", "http://h/x?"},
    };
    for (const auto& [url, masked] : cases) EXPECT_EQ(maskQueryForLog(url), masked) << url;
}

}  // namespace
