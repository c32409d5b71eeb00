// SPDX-License-Identifier: MIT
// GameObjectExchangeDialog: the game-item exchange page. One tab and one
// horizontal page per chosen game, listing that game's items; each item costs
// a number of fragments (a kept item balance).
//
//   openDialog<GameObjectExchangeDialog>(std::any{}, false, true, "default");
//
// While an item's fragments are short the player may claim one free fragment
// of its type every 300 s: the claim passes through the combined reward dialog
// (ComReward2Dialog, on EV_EXCHANGE_REWARD_FLYEFF), flies onto the row and is
// credited when it lands; the landing stamps "debris_" + type. The cooldown is
// read from that stamp when the button is pressed, and the row labels count it
// down once a second. An item whose fragments are complete is redeemed: the
// details form asks for a game ID, then the fragments are spent (checked again
// first) and a record is appended to the exchange history.
//
// The page opens on the second game's tab when there are two or more games,
// else on the first. A flight still under way when the page goes is credited
// then, so that no claimed fragment is lost.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "engine/gui/text.h"
#include "engine/math.h"
#include "framework/app/config_mgr.h"
#include "framework/state/support_game.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

class SetInfoDialog;

// One running cooldown label of the page.
struct CountDownData {
    GameObjectExchange data;
    engine::Ref<engine::gui::GTextField> text;
};

class GameObjectExchangeDialog : public GDialog {
public:
    static constexpr int kCooldownSeconds = 300;
    static constexpr const char* kCountDownMethod = "startCountDown";

    void doInit(const std::any& param) override;
    bool isNeedFixNotch() override { return false; }

    void setExchangeList(int type);
    void updateCoinAndDiamond();
    void startCountDown();
    // Seconds as "mm:ss".
    static std::string getMinute(int date);
    void showFlyEff(int type, float amount, engine::Vec3 startPos, float multiply, const std::string& specialTag,
                    bool isGetitem, engine::gui::GObject* itemObj);
    void TabRenderer(int index, engine::gui::GObject* obj);
    void RenderExchange(int index, engine::gui::GObject* obj);
    void RenderExchangeContent(int index, engine::gui::GObject* obj);
    // Pays the fragments and appends a history record; false, with nothing
    // paid or recorded, when the balance no longer covers them.
    bool writeToLocal(const GameObjectExchange& gameObjectExchange);

    // What a press on an item's button does: the free claim while its
    // fragments are short, the redemption when they are complete.
    void onClaimPress(engine::gui::GComponent* row, const GameObjectExchange& item);
    void onRedeemPress(engine::gui::GComponent* row, const GameObjectExchange& item);
    SetInfoDialog* openForm() const;

    engine::Ref<engine::gui::GTextField> m_coin;
    engine::Ref<engine::gui::GTextField> m_diamond;
    engine::Ref<engine::gui::GButton> m_record;
    engine::Ref<engine::gui::GComponent> m_close;
    engine::Ref<engine::gui::GList> m_content_list;
    engine::Ref<engine::gui::GList> m_head_tab;
    std::vector<GameObjectExchange> m_exchange_tools_list;
    std::vector<SupportGame> m_user_choose_game;
    std::int32_t m_type = 1;
    engine::Ref<engine::gui::GComponent> m_effLayer;
    engine::Ref<engine::gui::GComponent> m_clickItem;
    GameObjectExchange m_clickData;
    std::vector<CountDownData> m_count_down;

protected:
    void onEnd() override;

private:
    void redrawPages();
    void onFlyLanded(const std::any& param);
    // Credits a landed (or, when the page goes, an unfinished) flight.
    void creditFlight(std::uint64_t id);

    struct Flight {
        std::uint64_t id = 0;
        int type = 0;
        float amount = 0;
    };
    std::vector<Flight> m_flights;
    std::uint64_t m_nextFlight = 1;
    engine::Ref<SetInfoDialog> m_form;
};

}  // namespace catmerge
