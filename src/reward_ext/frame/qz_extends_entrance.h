// SPDX-License-Identifier: MIT
// QZExtendsEntrance: the generic campaign entrance icon.
//
// Its one setting is the page key it opens. It shows itself only while the
// page's gate is open, reports the key's show and click events and opens the
// page through the page's model (ZOZIVExtends::ShowPage). The key table below
// holds what each key reports; a key without a row still follows its switch
// and does nothing on a tap.
//
// The offer-wall icon also lights a "new" badge (child "new", with the glow of
// the child "light") when an offer is new or its number of tasks changed since
// the baseline stored under "integral_wall_config" at the last tap on the lit
// icon, and once per run of the app, on any day but the install day, it pops
// the offer wall's home page for an offer not popped yet ("integral_wall_show_
// list" remembers which; when all were, the list starts again). The offers, the
// home page and its once-per-process flag are the offer wall's: the wall page
// registers them as an IntegralWallEntranceSource. Without one the icon lights
// nothing and pops nothing.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "reward_ext/frame/qz_entrance_base.h"

namespace engine::ugui {
class Animation;
}

namespace catmerge {

// One offer of the offer wall, as its icon reads it.
struct IntegralWallEntranceOffer {
    std::string prdId;
    // The number of its tasks; nothing when the offer came without a task list.
    std::optional<int> taskCount;
    // Address of its home-page picture; empty: never advertised there.
    std::string homeImage;
    // Non-zero counts like an installed offer.
    int invitedType = 0;
    std::string pkgName;
    int index = 0;
    // Opens the home page for this offer (the home model's Show(offer, none)).
    std::function<void()> showHome;
};

// What the offer-wall icon needs of the offer wall.
struct IntegralWallEntranceSource {
    using Offers = std::vector<IntegralWallEntranceOffer>;
    // The wall's offer list request (its partner tiles left out); exactly one
    // of the two callbacks runs, in a later frame.
    std::function<void(std::function<void(Offers)> success, std::function<void(const std::string&)> fail)> reqConfig;
    // The home page's once-per-process flag.
    std::function<bool()> isHomeShown;
    std::function<void()> setHomeShown;

    explicit operator bool() const { return reqConfig && isHomeShown && setHomeShown; }
};

class QZExtendsEntrance : public QZEntranceBase {
public:
    static constexpr const char* kConfigKey = "integral_wall_config";
    static constexpr const char* kShowListKey = "integral_wall_show_list";
    // Added to the sort position of an installed offer, so that it pops last.
    static constexpr int kInstalledIndexShift = 1000000;

    // One row of the key table.
    enum class Report { Plain, InviteShortcut };
    enum class ClickTiming { BeforeOpening, AfterOpening };
    struct KeyRow {
        ExtendsSceneType key;
        // "" for none.
        std::string_view showEvent;
        std::string_view clickEvent;
        Report report = Report::Plain;
        ClickTiming clickTiming = ClickTiming::BeforeOpening;
    };
    // The row of a key; null for a key the table does not list.
    static const KeyRow* RowOf(ExtendsSceneType key);
    static const std::vector<KeyRow>& KeyTable();

    // Registered by the offer wall, once, during static initialisation.
    // Returns the source it replaces (tests put theirs in and the old one back).
    static IntegralWallEntranceSource SetIntegralWallSource(IntegralWallEntranceSource source);

    ExtendsSceneType sceneType = ExtendsSceneType::None;
    // The glow and the badge, found at the children "light" and "new" when the
    // template does not set them; both stay hidden until the badge is due.
    engine::Ref<engine::ugui::Animation> integralWallLight;
    engine::Ref<engine::GameObject> integralWallTips;
    std::map<std::string, int> itemDic;
    std::vector<std::string> itemShowList;
    bool showTips = false;

    ExtendsSceneType EntranceKey() const override { return sceneType; }
    void FlushUI() override;
    void OpenView();
    bool BadgeShown() const override;
    bool GlowOn() const override;

    void Awake() override;
    void Start() override;

private:
    void checkIntegralWall();
    void onOffers(IntegralWallEntranceSource::Offers offers);
    void popHome(IntegralWallEntranceSource::Offers candidates);
    void setBadge(bool on);
};

}  // namespace catmerge
