// SPDX-License-Identifier: MIT
// The activity records of the mini-games and boxes, read from the back end's
// start, finished and doubling replies (and from the built-in box data) by
// member name.
//
// KDDataCommon is the common part of every activity's reply: the round's
// award, the player's balance in the award's coin and the activity's ad gate.
// Each of the three may be absent (null or missing in the reply), and readers
// ask whether it is there before they use it: a reply without a balance means
// no balance to sync, not a balance of 0.
//
// A member of the wrong type makes the whole record unreadable (the parse
// fails with the member's name); a missing member keeps its default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/json_fields.h"
#include "engine/result.h"

namespace catmerge {

using Json = nlohmann::ordered_json;

struct KDAward {
    std::string id;
    std::string sysCode;
    std::string sysName;
    std::string sysIcon;
    std::string coinCode;
    std::string coinRuleName;
    double amount = 0;
    // The multiplier offered for doubling by ad; 0 once doubled.
    std::int32_t doubles = 0;
};

struct KDUserCoin {
    std::string sysCode;
    std::string prdId;
    std::string deviceId;
    double coin = 0;
    double totalAdd = 0;
};

struct KDAds {
    std::int32_t levelMax = 0;
    std::int32_t levelMaxPerRound = 0;
    std::int32_t currentLevel = 0;
    std::int32_t video = 0;
    std::int32_t interstitial = 0;
    std::int32_t countdown = 0;
    std::int32_t lockInterval = 0;
};

struct KDDataCommon {
    std::optional<KDAward> award;
    std::optional<KDUserCoin> userCoin;
    std::optional<KDAds> ads;
};

// The doubling reply: the added award and the balance after it.
struct KDDataDouble {
    std::optional<KDAward> award;
    std::optional<KDUserCoin> userCoin;
};

// The shape of a first-show threshold.
struct KDConfig {
    std::int32_t firstTimes = 0;
};

// A box's configuration: the show requests of a process refused before the box may first show.
struct KDBoxConfig : KDDataCommon {
    std::int32_t firstTimes = 0;
};

// Throw json_fields::JsonFieldError on a member of the wrong type.
void fromJson(const Json& json, KDAward& out);
void fromJson(const Json& json, KDUserCoin& out);
void fromJson(const Json& json, KDAds& out);
void fromJson(const Json& json, KDDataCommon& out);
void fromJson(const Json& json, KDDataDouble& out);
void fromJson(const Json& json, KDConfig& out);
void fromJson(const Json& json, KDBoxConfig& out);

// Reads an optional record member: absent or null leaves `out` empty; an
// object is read; anything else throws json_fields::JsonFieldError.
template <class T>
void readOptional(const Json& json, const char* name, std::optional<T>& out) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) {
        out.reset();
        return;
    }
    if (!it->is_object()) throw json_fields::JsonFieldError(std::string("member ") + name + " is not an object");
    T value;
    fromJson(*it, value);
    out = std::move(value);
}

// The record in `data`, which must be a JSON object; the error names what is wrong.
template <class T>
engine::Result<T> parseRecord(const Json& data, const char* what) {
    if (!data.is_object()) return engine::Error{std::string(what) + " is not a JSON object"};
    try {
        T out;
        fromJson(data, out);
        return out;
    } catch (const std::exception& e) {
        return engine::Error{std::string(what) + " is unreadable: " + e.what()};
    }
}

// For logs and the host: the records as JSON (an absent part is null).
Json toJson(const KDAward& award);
Json toJson(const KDUserCoin& coin);
Json toJson(const KDAds& ads);
Json toJson(const KDDataCommon& data);

}  // namespace catmerge
