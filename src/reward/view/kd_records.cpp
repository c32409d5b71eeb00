// SPDX-License-Identifier: MIT
#include "reward/view/kd_records.h"

namespace catmerge {

using json_fields::read;

// Copies activity records between JSON and plain structs, member by member. The header's
// parseRecord picks the fromJson overload for the record type; the composite records hand each
// nested part to readOptional, which calls back into the overload for that part. A member of the
// wrong type throws out of the whole chain, and parseRecord turns that into an error and drops the
// half-filled record. toJson goes the other way for logs and the host.
void fromJson(const Json& json, KDAward& out) {
    read(json, "id", out.id);
    read(json, "sysCode", out.sysCode);
    read(json, "sysName", out.sysName);
    read(json, "sysIcon", out.sysIcon);
    read(json, "coinCode", out.coinCode);
    read(json, "coinRuleName", out.coinRuleName);
    read(json, "amount", out.amount);
    read(json, "doubles", out.doubles);
}

void fromJson(const Json& json, KDUserCoin& out) {
    read(json, "sysCode", out.sysCode);
    read(json, "prdId", out.prdId);
    read(json, "deviceId", out.deviceId);
    read(json, "coin", out.coin);
    read(json, "totalAdd", out.totalAdd);
}

void fromJson(const Json& json, KDAds& out) {
    read(json, "levelMax", out.levelMax);
    read(json, "levelMaxPerRound", out.levelMaxPerRound);
    read(json, "currentLevel", out.currentLevel);
    read(json, "video", out.video);
    read(json, "interstitial", out.interstitial);
    read(json, "countdown", out.countdown);
    read(json, "lockInterval", out.lockInterval);
}

void fromJson(const Json& json, KDDataCommon& out) {
    readOptional(json, "award", out.award);
    readOptional(json, "userCoin", out.userCoin);
    readOptional(json, "ads", out.ads);
}

// Reads no "ads" member, so one present in a doubling reply is ignored.
void fromJson(const Json& json, KDDataDouble& out) {
    readOptional(json, "award", out.award);
    readOptional(json, "userCoin", out.userCoin);
}

void fromJson(const Json& json, KDConfig& out) { read(json, "firstTimes", out.firstTimes); }

void fromJson(const Json& json, KDBoxConfig& out) {
    // The cast selects the KDDataCommon overload; without it the call would pick this same
    // function and recurse without end. The common parts and firstTimes sit side by side in one
    // JSON object.
    fromJson(json, static_cast<KDDataCommon&>(out));
    read(json, "firstTimes", out.firstTimes);
}

Json toJson(const KDAward& a) {
    return Json{{"id", a.id},           {"sysCode", a.sysCode},   {"sysName", a.sysName},
                {"sysIcon", a.sysIcon}, {"coinCode", a.coinCode}, {"coinRuleName", a.coinRuleName},
                {"amount", a.amount},   {"doubles", a.doubles}};
}

// Leaves out prdId and deviceId, so this JSON does not carry the full record.
Json toJson(const KDUserCoin& c) { return Json{{"sysCode", c.sysCode}, {"coin", c.coin}, {"totalAdd", c.totalAdd}}; }

Json toJson(const KDAds& a) {
    return Json{{"levelMax", a.levelMax},         {"levelMaxPerRound", a.levelMaxPerRound},
                {"currentLevel", a.currentLevel}, {"video", a.video},
                {"interstitial", a.interstitial}, {"countdown", a.countdown},
                {"lockInterval", a.lockInterval}};
}

Json toJson(const KDDataCommon& d) {
    // Json(nullptr) gives both arms of the conditional the same type, and readOptional takes the
    // resulting null as an absent part.
    return Json{{"award", d.award ? toJson(*d.award) : Json(nullptr)},
                {"userCoin", d.userCoin ? toJson(*d.userCoin) : Json(nullptr)},
                {"ads", d.ads ? toJson(*d.ads) : Json(nullptr)}};
}

}  // namespace catmerge
