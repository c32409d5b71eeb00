// SPDX-License-Identifier: MIT
// The booster fixture plus what the local exchange pages need: their UI
// package (and the guide, main and card packages they use), a small exchange
// table of three games and three offer pages, the texts they show, review mode
// off, and helpers that press a page's controls as a finger would.
#pragma once

#include <string>
#include <vector>

#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/state/withdraw_record.h"
#include "game/dialogs/booster_fixture.h"
#include "game/dialogs/set_info_dialog.h"

namespace dialogstest {

// Games 1, 2, 8 (currencies 1020, 1019, 1021) and 5; one offer page per game
// position; items of game 2 on fragments 1034 (5 needed) and 1035 (10).
inline constexpr const char* kExchangeTable = R"({
  "games": {
    "1": {"gameName": "Sky", "gameId": 1, "gameIcon": "g1", "moneyIcon": "m1", "tabIcon": "t1", "gameCover": "c1", "type": "1020"},
    "2": {"gameName": "Isle", "gameId": 2, "gameIcon": "g2", "moneyIcon": "m2", "tabIcon": "t2", "gameCover": "c2", "type": "1019"},
    "8": {"gameName": "Block", "gameId": 8, "gameIcon": "g8", "moneyIcon": "m8", "tabIcon": "t8", "gameCover": "c8", "type": "1021"},
    "5": {"gameName": "Arena", "gameId": 5, "gameIcon": "g5", "moneyIcon": "m5", "tabIcon": "t5", "gameCover": "c5", "type": "1022"}
  },
  "offers": {
    "0": [{"index": "0", "type": 1, "amount": 2000, "withdrawType": 22, "withdrawAmount": 100, "name": "zero"}],
    "1": [{"index": "1", "type": 1, "amount": 2000, "withdrawType": 22, "withdrawAmount": 100, "name": "100 coins"},
          {"index": "1", "type": 2, "amount": 2.5, "withdrawType": 23, "withdrawAmount": 5, "name": "Gift card"}],
    "2": [{"index": "2", "type": 1, "amount": 3000, "withdrawType": 22, "withdrawAmount": 150, "name": "two"}]
  },
  "items": {
    "201": {"type": 1034, "amount": 5, "icon": "i1", "gameName": "Pack", "isHot": 1, "cardLevel": 1, "gameId": 2},
    "202": {"type": 1035, "amount": 10, "icon": "i2", "gameName": "Suit", "gameId": 2},
    "101": {"type": 1031, "amount": 5, "icon": "i3", "gameName": "Gem", "gameId": 1}
  }
})";

inline constexpr const char* kExchangeTexts = R"({
  "get":                    { "id": "get", "en": "Get" },
  "redeem":                 { "id": "redeem", "en": "Redeem" },
  "thankyou":               { "id": "thankyou", "en": "No, thanks" },
  "guide2":                 { "id": "guide2", "en": "Tap to exchange" },
  "email_enter":            { "id": "email_enter", "en": "Enter your e-mail" },
  "id_enter":               { "id": "id_enter", "en": "Enter your game ID" },
  "email_comfirm":          { "id": "email_comfirm", "en": "Confirm your e-mail" },
  "id_comfirm":             { "id": "id_comfirm", "en": "Confirm your game ID" },
  "withdraw_success_title": { "id": "withdraw_success_title", "en": "Request recorded" },
  "reward_ready":           { "id": "reward_ready", "en": "Your exchange request has been recorded" },
  "entries_differ":         { "id": "entries_differ", "en": "The two entries do not match" },
  "email_invalid":          { "id": "email_invalid", "en": "Enter a valid e-mail address" },
  "id_invalid":             { "id": "id_invalid", "en": "The ID is 1 to 32 letters and digits" },
  "exchange_short":         { "id": "exchange_short", "en": "Your balance no longer covers this exchange" },
  "withdraw_empty_tip":     { "id": "withdraw_empty_tip", "en": "No records yet" },
  "withdraw_date":          { "id": "withdraw_date", "en": "Date: " }
})";

class ExchangeTest : public BoosterTest {
protected:
    ExchangeTest() {
        for (const char* file : {"withdrawash/img/withdrawash.json", "guide/img/guide.json", "main/img/Main.json"})
            copyResource(file);
        useTable(kExchangeTable);
        root->m_isAudit = false;
    }

    // Replaces the exchange table (and the texts) of the live tables.
    void useTable(const std::string& table) {
        writeResource("config/exchange.json", table);
        writeResource("config/language.json", kExchangeTexts);
        engine::Status st = root->configMgr->loadAll(m_resources);
        ASSERT_TRUE(st) << st.error();
    }

    template <class T>
    T* open() {
        catmerge::GNode::openDialog<T>(std::any{}, false, true, "default");
        step(0.5);  // the pop-up and the first page scroll
        return find<T>();
    }

    // The rows of the page a page dialog shows now.
    template <class Page>
    engine::gui::GComponent* row(Page* page, int index) {
        engine::gui::GList* pages = page->m_content_list.get();
        auto* shown = pages ? pages->getChildAt(pages->itemIndexToChildIndex(page->m_type)) : nullptr;
        auto* comp = shown ? shown->template as<engine::gui::GComponent>() : nullptr;
        auto* rows = comp ? comp->template getChildAs<engine::gui::GList>("n0") : nullptr;
        auto* obj = rows ? rows->getChildAt(index) : nullptr;
        return obj ? obj->template as<engine::gui::GComponent>() : nullptr;
    }
    template <class Page>
    engine::gui::GObject* exchangeButton(Page* page, int index) {
        engine::gui::GComponent* r = row(page, index);
        return r ? r->getChild("exchange") : nullptr;
    }
    // A finger's tap at the button's centre; what covers it takes the tap.
    template <class Page>
    void press(Page* page, int index) {
        engine::gui::GObject* b = exchangeButton(page, index);
        ASSERT_NE(b, nullptr) << "row " << index;
        stage->tapObject(b);
        step(0.5);
    }

    // Types into the open form's entries and presses its button.
    catmerge::SetInfoDialog::Submit fill(const std::string& entry, const std::string& confirm) {
        catmerge::SetInfoDialog* form = find<catmerge::SetInfoDialog>();
        EXPECT_NE(form, nullptr);
        if (form == nullptr) return catmerge::SetInfoDialog::Submit::Closed;
        form->input->setText(entry);
        form->inputConfirm->setText(confirm);
        return form->onRedeemPress();
    }

    std::vector<catmerge::WithdrawRecord> history() {
        return catmerge::withdrawRecordsFromJson(store().GetWithdrawRecord());
    }
};

}  // namespace dialogstest
