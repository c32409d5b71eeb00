// SPDX-License-Identifier: MIT
#include "platform/ads/ab_config.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Turns the ad-control JSON into typed records. parseAbCtlCtg parses the text, reads the root
// members and passes the "ctl" object to parseCommon, which fills its sections through special,
// fill and readInt. The path prefix grows at each level, so an error names the member in full,
// such as ctl.boss.timeGapAd. The first fault throws, so the caller gets a complete record or
// none.
[[noreturn]] void fault(const std::string& path, const char* what) {
    throw std::invalid_argument("ad-control configuration: member '" + path + "' " + what);
}

// Leaves the target untouched when the member is missing or null, which is how the records'
// initial values survive. Whole numbers written as fractions are accepted: 60.0 gives 60, while
// 1.5, a text or a boolean is an error.
void readInt(const Json& obj, const char* name, std::int32_t& out, const std::string& at) {
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return;
    const std::string path = at + name;
    if (it->is_number_integer()) {
        auto v = it->get<std::int64_t>();
        // The library stores non-negative integers as unsigned, and a value beyond the signed
        // 64-bit range would wrap in the conversion above: 18446744073709551615 becomes -1 and
        // would pass the signed check below. So the unsigned value is tested first.
        if (it->is_number_unsigned() &&
            it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
            fault(path, "is out of the 32-bit range");
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            fault(path, "is out of the 32-bit range");
        out = static_cast<std::int32_t>(v);
        return;
    }
    if (it->is_number_float()) {
        double d = it->get<double>();
        if (std::trunc(d) != d) fault(path, "is not a whole number");
        // Must come before the cast, because converting a double outside the target's range is
        // undefined behaviour. Both 32-bit limits are exact as doubles.
        if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
            fault(path, "is out of the 32-bit range");
        out = static_cast<std::int32_t>(d);
        return;
    }
    fault(path, "is not a number");
}

// The object under `name`, null when missing or null; an error for any other type.
const Json* section(const Json& obj, const char* name, const std::string& at) {
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return nullptr;
    if (!it->is_object()) fault(at + name, "is not an object");
    // Points into the parsed document, so it is valid only while that document lives;
    // parseAbCtlCtg keeps it until the record is built.
    return &*it;
}

// Takes the base record by reference, so it also fills the shared part of a FlyChestCtg.
void fill(const Json& j, SpecialAdCtg& s, const std::string& at) {
    readInt(j, "firstNoRewardAd", s.firstNoRewardAd, at);
    readInt(j, "timeGapAd", s.timeGapAd, at);
    readInt(j, "commonInterCtl", s.commonInterCtl, at);
    readInt(j, "triggerInterAdTimes", s.triggerInterAdTimes, at);
    readInt(j, "firstFreeInterAdTimes", s.firstFreeInterAdTimes, at);
    readInt(j, "minScoreAd", s.minScoreAd, at);
    readInt(j, "minScoreAppear", s.minScoreAppear, at);
}

// An empty object still yields a record, with commonInterCtl at its initial 1, whereas a missing
// or null section yields no record at all.
std::optional<SpecialAdCtg> special(const Json& ctl, const char* name, const std::string& at) {
    const Json* j = section(ctl, name, at);
    if (!j) return std::nullopt;
    SpecialAdCtg s;
    fill(*j, s, at + name + ".");
    return s;
}

CommonAdCtg parseCommon(const Json& j) {
    const std::string at = "ctl.";
    CommonAdCtg c;
    readInt(j, "timeGapAd", c.timeGapAd, at);
    c.itemFragment = special(j, "itemFragment", at);
    c.boss = special(j, "boss", at);
    readInt(j, "isUserSameFreeInterAdEnter", c.isUserSameFreeInterAdEnter, at);
    readInt(j, "commonFreeInterAdCount", c.commonFreeInterAdCount, at);
    c.qipan = special(j, "qipan", at);
    c.giftEgg = special(j, "giftEgg", at);
    if (const Json* f = section(j, "flyChest", at)) {
        FlyChestCtg fc;
        fill(*f, fc, at + "flyChest.");
        // The one member that fill does not know, read from the same object under the same prefix.
        readInt(*f, "refreshSeconds", fc.refreshSeconds, at + "flyChest.");
        c.flyChest = fc;
    }
    // The built-in text has neither of these two sections, so with it both stay absent.
    c.fail1 = special(j, "fail1", at);
    c.fail2 = special(j, "fail2", at);
    if (const Json* i = section(j, "icon", at)) {
        IconOnOffCtg icon;
        readInt(*i, "gameItemExchange", icon.gameItemExchange, at + "icon.");
        readInt(*i, "coinExchange", icon.coinExchange, at + "icon.");
        readInt(*i, "specialReward", icon.specialReward, at + "icon.");
        c.icon = icon;
    }
    if (const Json* s = section(j, "startup", at)) {
        StartupCtg st;
        readInt(*s, "interAd", st.interAd, at + "startup.");
        readInt(*s, "firstInterAd", st.firstInterAd, at + "startup.");
        c.startup = st;
    }
    return c;
}

}  // namespace

const std::string& builtInAbCtgText() {
    // Built once on the first call, so the returned reference stays valid until the program exits.
    // The adjacent literals join into one JSON text, so a comma at the end of a piece belongs to
    // the JSON and must stay.
    static const std::string text =
        R"({"userTag":"A","ratio":30,"ctl":{"auditStatus":0,"timeGapAd":60,)"
        R"("icon":{"coinExchange":1,"gameItemExchange":1,"specialReward":0},)"
        R"("boss":{"commonInterCtl":1,"firstNoRewardAd":1,"triggerInterAdTimes":3,"firstFreeInterAdTimes":2},)"
        R"("flyChest":{"commonInterCtl":1,"refreshSeconds":30,"firstNoRewardAd":1,"triggerInterAdTimes":2,)"
        R"("firstFreeInterAdTimes":999,"status":0},)"
        R"("qipan":{"timeGapAd":120,"commonInterCtl":1,"firstNoRewardAd":1,"triggerInterAdTimes":2,)"
        R"("firstFreeInterAdTimes":3},)"
        R"("giftEgg":{"timeGapAd":120,"commonInterCtl":1,"firstNoRewardAd":1,"triggerInterAdTimes":2,)"
        R"("firstFreeInterAdTimes":2},)"
        R"("itemFragment":{"timeGapAd":60,"commonInterCtl":1,"triggerInterAdTimes":2,"firstFreeInterAdTimes":3},)"
        R"("startup":{"interAd":0,"firstInterAd":0}}})";
    return text;
}

AbCtlCtg parseAbCtlCtg(std::string_view text) {
    // The last argument turns off the parser's own exceptions; bad text gives a discarded value
    // instead, which the next line reports as std::invalid_argument.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw std::invalid_argument("ad-control configuration: not valid JSON");
    // Needed because find on an array or a plain value just finds nothing: without this test the
    // text [] would pass as a record of initial values.
    if (!j.is_object()) throw std::invalid_argument("ad-control configuration: not a JSON object");
    AbCtlCtg root;
    if (auto it = j.find("userTag"); it != j.end() && !it->is_null()) {
        if (!it->is_string()) fault("userTag", "is not a text");
        root.userTag = it->get<std::string>();
    }
    if (auto it = j.find("ratio"); it != j.end() && !it->is_null()) {
        // Unlike the 32-bit members, this one may be a fraction; an integer such as 30 is
        // converted to float.
        if (!it->is_number()) fault("ratio", "is not a number");
        root.ratio = it->get<float>();
    }
    if (const Json* ctl = section(j, "ctl", "")) root.ctl = parseCommon(*ctl);
    return root;
}

}  // namespace catmerge
