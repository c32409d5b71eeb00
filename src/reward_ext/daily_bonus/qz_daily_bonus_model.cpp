// SPDX-License-Identifier: MIT
#include "reward_ext/daily_bonus/qz_daily_bonus_model.h"

#include <cmath>

#include "common/json_fields.h"
#include "common/number_format.h"
#include "common/process_state.h"
#include "reward/core/server_reply.h"
#include "reward_ext/bonus_pool/campaign_request.h"

namespace catmerge {

using Json = nlohmann::ordered_json;
using json_fields::read;
using json_fields::readAmount;

// Turns the back end's JSON into records, derives the page's rules and texts from them, and runs
// the request that opens the page. Show without a record goes through ReqStar and ReqConfig,
// stores the parsed reply in commonData and then shows the view; Show with a record stores it and
// skips the request. The page picks the record up through Record, so commonData must be set before
// the view is shown.
void fromJson(const Json& json, QZDailBonusRankModel& out) {
    readAmount(json, "dailyBonusTotalAmount", out.dailyBonusTotalAmount);
    read(json, "name", out.name);
    read(json, "rank", out.rank);
}

void fromJson(const Json& json, QZDailyBonusConfigModel& out) {
    read(json, "isTakeEnvelope", out.isTakeEnvelope);
    read(json, "envelopeVideo", out.envelopeVideo);
    readAmount(json, "newUserEnvelopeAmount", out.newUserEnvelopeAmount);
    read(json, "isTakeBonus", out.isTakeBonus);
    read(json, "bonusVideo", out.bonusVideo);
    readAmount(json, "dailyBonusAmount", out.dailyBonusAmount);
    readAmount(json, "dailyBonusTotalAmount", out.dailyBonusTotalAmount);
    readAmount(json, "minWithdrawAmount", out.minWithdrawAmount);
    // A fraction rather than a place in the list, hence read like the amounts; rankPercent turns
    // 0.123 into 12.3.
    readAmount(json, "myRank", out.myRank);
    read(json, "rankList", out.rankList);
    read(json, "curTime", out.curTime);
    read(json, "isLocalZone", out.isLocalZone);
    read(json, "envelopeRewardType", out.envelopeRewardType);
}

// A field error discards the whole record, so callers get either a fully read one or an Error.
engine::Result<QZDailyBonusConfigModel> parseDailyBonusConfig(const Json& data) {
    if (!data.is_object()) return engine::Error{"the daily bonus is not a JSON object"};
    QZDailyBonusConfigModel record;
    try {
        fromJson(data, record);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the daily bonus is unreadable: ") + e.what()};
    }
    return record;
}

bool isBonusWithdrawable(const QZDailyBonusConfigModel& r) {
    return r.isTakeBonus == 0 && r.dailyBonusAmount >= r.minWithdrawAmount;
}

bool nothingToTake(const QZDailyBonusConfigModel& r) {
    return r.isTakeEnvelope != 0 && (r.isTakeBonus != 0 || r.dailyBonusAmount <= 0);
}

namespace {

// The code points of a UTF-8 text (a stray byte counts as one).
std::vector<std::string> codePoints(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 0x6, so two bytes; 0xE4 >> 4 is
        // 0xE, so three.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 1;
        // A sequence cut off by the end of the text is taken byte by byte.
        if (i + length > text.size()) length = 1;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

std::string maskedName(const std::string& name) {
    const auto points = codePoints(name);
    // With four characters, the first two and last two would reveal the whole name. "Alice"
    // becomes "IDAl**ce", "Bob" becomes "IDB**" and an empty name "ID**".
    if (points.size() <= 4) return "ID" + (points.empty() ? std::string() : points.front()) + "**";
    return "ID" + points[0] + points[1] + "**" + points[points.size() - 2] + points.back();
}

std::string rankPercent(double myRank) {
    // Truncating before formatting keeps the text from rounding up: 0.9999 gives 999 and then
    // "99.9", not "100".
    const double tenths = std::trunc(myRank * 1000);
    return formatNumber(tenths / 10, "0.#");
}

void QZDailyBonusModel::ReqConfig(SuccessCallback success, FailCallback fail) {
    sendCampaignRequest(
        CampaignMethod::Post, kPath, kLabel,
        [success, fail](const Json& data) {
            auto record = parseDailyBonusConfig(data);
            if (!record.ok()) {
                logRefusal(kLabel, record.error());
                if (fail) fail(record.error());
                return;
            }
            if (success) success(record.value());
            // Runs after the caller's own callback and for every readable reply, whoever asked; a
            // refused record returns above and is not broadcast.
            infoSyncListener(record.value());
        },
        fail);
}

void QZDailyBonusModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::DailyBonus, std::move(given))) return;
    ReqStar([] { Instance().ShowView(); }, {});
}

void QZDailyBonusModel::Show(const QZDailyBonusConfigModel& info, ViewListener given) {
    if (!BeginShow(ExtendsSceneType::DailyBonus, std::move(given))) return;
    commonData = info;
    ShowView();
}

void QZDailyBonusModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    ReqConfig(
        [](const QZDailyBonusConfigModel& record) {
            // Hidden before the model is looked up, so the loading overlay goes even when Peek
            // finds no model.
            ZOZIVExtends::HideLoading();
            if (QZDailyBonusModel* model = Peek()) {
                model->commonData = record;
                model->ReqSuccessCallback();
            }
        },
        [](const std::string& error) {
            ZOZIVExtends::HideLoading();
            if (QZDailyBonusModel* model = Peek()) {
                model->Fail(error);
                model->ReqFailCallback();
            }
        });
}

QZDailyBonusConfigModel QZDailyBonusModel::Record() const {
    // The pointer form of any_cast yields null when commonData is empty or holds another type; the
    // caller then gets a default record instead of an exception.
    const auto* record = std::any_cast<QZDailyBonusConfigModel>(&commonData);
    return record ? *record : QZDailyBonusConfigModel{};
}

CATMERGE_CAMPAIGN_PAGE_MODEL(QZDailyBonusModel, ExtendsSceneType::DailyBonus);
// The listener list is a static member, not part of the model instance, so it registers its own
// clearing.
CATMERGE_PROCESS_STATE(QZDailyBonusModelListeners, StateLayer::RewardExt,
                       [] { QZDailyBonusModel::infoSyncListener.clear(); });

}  // namespace catmerge
