// SPDX-License-Identifier: MIT
// GNode's language look-up, award sound, reward multiplier, fragment claim and
// tutorial overlay.
#include "engine/gui/package.h"
#include "engine/log.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/node/gnode.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/state/reward_rolls.h"
#include "framework/ui/ui_layer.h"
#include "game/dialogs/com_reward2_dialog.h"
#include "game/guide/guide.h"

namespace catmerge {

std::string GNode::getLanguageStr(const std::string& tag) {
    ConfigMgr* tables = config();
    // Absent tables and an unknown tag both end as a null record, so one branch below handles the
    // two cases.
    const LanguageConf* record = tables ? tables->m_languagemeta.find(tag) : nullptr;
    if (record == nullptr) {
        engine::Log::info("language: no text for the tag '" + tag + "'");
        return "strerror";
    }
    Player* root = player();
    const std::string language = root ? root->Language : std::string("en");
    std::string text = record->text(language);
    engine::Log::info("language " + language + ": " + text);
    return text;
}

void GNode::AwardEff(int item) {
    ConfigMgr* tables = config();
    // An empty name stands for both absent tables and an award without a sound, and is replaced by
    // the default on the next line.
    std::string sound = tables ? tables->getEffectByAward(item) : std::string();
    AudioPlayEff(sound.empty() ? "wpshouji" : sound, 1);
}

float GNode::CalcTimes(const Item& item) {
    if (item.iId.empty()) return 1;
    ConfigMgr* tables = config();
    // A null record is passed on deliberately: the overload below answers 1 for it, so neither
    // absent tables nor an unknown id needs a check here.
    return CalcTimes(tables ? tables->GetItemConfig(item.iId) : nullptr);
}

float GNode::CalcTimes(const ItemConfig* itemConfig) {
    // The order of the tests matters: the record must exist before its rate is read, and the rate
    // must be set before it is asked whether it is empty.
    if (itemConfig == nullptr || !itemConfig->rate || itemConfig->rate->empty()) return 1;
    ConfigMgr* tables = config();
    DataPresenter* store = dataPresenter();
    if (tables == nullptr || store == nullptr) return 1;
    // The lambda holds the store as a bare pointer. That works because `rolls` is a local that
    // ends with this call; keeping it longer would need a check that the store still lives.
    const RewardRolls rolls(*tables, [store](int type) { return store->getItemAmount(type); });
    return static_cast<float>(rolls.calcRate(itemConfig->type, *itemConfig->rate));
}

void GNode::ClaimItemFragment(int type, EventType flyEv, float amount) {
    ComReward2Item data;
    data.items.push_back(Item{type, {}, {}, amount});
    data.showTag = ComRewardShowTag::CLAIM_ITEM_FRAGMENT;
    data.isFragment = true;
    data.flyEv = flyEv;
    // `data` is wrapped in a std::any, which holds its own copy, so the local record may end with
    // this method. The flags are isNext = false and immediate = true.
    openDialog<ComReward2Dialog>(data, false, true, "default");
}

Guide* GNode::OpenGuide(engine::gui::GComponent* parent, const std::string& guide, const GuideParam& guideParam) {
    if (parent == nullptr || parent->isDisposed()) {
        engine::Log::error("OpenGuide: no parent component for '" + guide + "'");
        return nullptr;
    }
    // A package can fail in two ways, a null result or an exception. Both become a log line and a
    // null return, so callers have one failure to test.
    try {
        if (engine::gui::UIPackage::AddPackage("guide/img/guide") == nullptr) {
            engine::Log::error("OpenGuide: no UI package at 'guide/img/guide'");
            return nullptr;
        }
    } catch (const std::exception& e) {
        engine::Log::error(std::string("OpenGuide: UI package 'guide/img/guide' is broken: ") + e.what());
        return nullptr;
    }
    engine::gui::GComponent* comp = generateGUI("guide", guide);
    engine::GameObject* go = comp ? comp->displayObject() : nullptr;
    if (go == nullptr) {
        // A component without a display object cannot carry the Guide. It is disposed here because
        // its pointer is not handed to the caller.
        if (comp != nullptr) comp->dispose();
        return nullptr;
    }
    Guide* g = go->AddComponent<Guide>();
    // The guide receives its parent and parameters only after AddComponent has returned, so code
    // that runs inside AddComponent cannot rely on them.
    g->doInit(parent, guideParam);
    return g;
}

}  // namespace catmerge
