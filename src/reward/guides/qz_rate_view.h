// SPDX-License-Identifier: MIT
// The rating prompt: asks the player for one to five stars.
//
// Whether and how often it may show is the back end's per-product rating
// configuration ("/api/score/getByPrdId" of the common service): an on/off
// status, the app versions it is meant for, and limits per calendar day and in
// total. A confirmed rating of any number of stars ends the prompt for good
// ("qz_rated"); four or five stars also open the app's store page (the store's
// app-details address is the "storeDetailsUrl" setting of "SDKCommonResConfig").
// Showings are counted when the prompt starts and survive restarts; the day
// count restarts on the first check of a new day of the year (local time).
//
// RateGuideModel.OpenRateGuide goes through the platform bridge, whose two
// forms both answer by calling QZRateView::ShowView.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "reward/view/qz_view.h"

namespace engine::ugui {
class Button;
class Image;
class Text;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

struct QZRateModel {
    std::string prdId;
    std::string appleId;
    std::string title;
    std::string content;
    // Comma-separated version codes; empty: every version.
    std::string versionLimit;
    // -1: no limit.
    std::int32_t dayLimit = -1;
    std::int32_t totalLimit = -1;
    // 1: on.
    std::int32_t status = 0;
};

// Fails on a member of the wrong type; missing members keep the defaults.
engine::Result<QZRateModel> parseRateModel(const nlohmann::ordered_json& data);

class RateGuideModel {
public:
    static void OpenRateGuide();
};

class QZRateView : public QZCommonView {
public:
    static constexpr const char* kRatedKey = "qz_rated";
    static constexpr const char* kOpenCountKey = "qz_rate_open_count";
    static constexpr const char* kOpenTotalCountKey = "qz_rate_open_total_count";
    static constexpr const char* kLastOpenDayKey = "qz_last_open_rate_day";
    static constexpr const char* kPath = "/api/score/getByPrdId";
    static constexpr const char* kThanks = "We have received your feedback, thank you!";

    static inline std::optional<QZRateModel> rateModel;
    static inline int dayCount = 0;
    static inline int totalCount = 0;

    // Checks and, when allowed, opens the prompt.
    static void ShowView();
    // The two ends of the configuration request.
    static void OnConfigReply(const std::string& reply);
    static void OnConfigFail(const std::string& error);
    // Whether the app's version code is one `versionLimit` lists (exact parts).
    static bool VersionAllowed(const std::string& versionLimit, int versionCode);
    // Day of the year, 1 to 366, of the local time now.
    static int TodayOfYear();

    static void ResetForTests();

    engine::Ref<engine::ugui::Button> btn_close;
    engine::Ref<engine::ugui::Button> btn_ok;
    std::vector<engine::Ref<engine::ugui::Image>> img_stars;
    std::shared_ptr<engine::ugui::Sprite> img_star;
    std::shared_ptr<engine::ugui::Sprite> img_star_grey;
    engine::Ref<engine::ugui::Text> titleText;
    engine::Ref<engine::ugui::Text> contentText;
    int rateStar = 5;

    void OnStartClick(int num);
    void Confirm();
    void Close();

    void Awake() override;
    void Start() override;
};

}  // namespace catmerge
