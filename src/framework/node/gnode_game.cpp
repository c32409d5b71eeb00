// SPDX-License-Identifier: MIT
// GNode's language look-up, award sound and reward multiplier.
#include "engine/log.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/node/gnode.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/state/reward_rolls.h"

namespace catmerge {

std::string GNode::getLanguageStr(const std::string& tag) {
    ConfigMgr* tables = config();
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
    std::string sound = tables ? tables->getEffectByAward(item) : std::string();
    AudioPlayEff(sound.empty() ? "wpshouji" : sound, 1);
}

float GNode::CalcTimes(const Item& item) {
    if (item.iId.empty()) return 1;
    ConfigMgr* tables = config();
    return CalcTimes(tables ? tables->GetItemConfig(item.iId) : nullptr);
}

float GNode::CalcTimes(const ItemConfig* itemConfig) {
    if (itemConfig == nullptr || !itemConfig->rate || itemConfig->rate->empty()) return 1;
    ConfigMgr* tables = config();
    DataPresenter* store = dataPresenter();
    if (tables == nullptr || store == nullptr) return 1;
    const RewardRolls rolls(*tables, [store](int type) { return store->getItemAmount(type); });
    return static_cast<float>(rolls.calcRate(itemConfig->type, *itemConfig->rate));
}

}  // namespace catmerge
