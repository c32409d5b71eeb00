// SPDX-License-Identifier: MIT
// Start-up of the app root: the preferences store opened from disk, the seven
// shipped design tables read and parsed from disk (the resource cache is
// emptied every time), the saved state of a player some way into the game
// loaded into the state store, and the app root's creation steps. Budget: a
// median under 20 ms. Build in Release for numbers that mean anything.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "framework/app/app_root.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::TempDir;

// Every key of the state store, as after some days of play.
void writeSavedState(engine::Prefs& prefs) {
    for (int type : catmerge::ItemType::GetAll()) {
        prefs.SetFloat(catmerge::DataPresenter::itemKey(type), static_cast<float>(type % 13));
        prefs.SetFloat(catmerge::DataPresenter::itemHistoryKey(type), 0);
    }
    for (const char* key : {"music_on", "effect_on", "vibrate_on"}) prefs.SetInt(key, 1);
    for (const char* key :
         {"isAudit", "firstStartupApp", "firstEntryHome", "firstBossReward", "firstGiftEggReward", "firstQipanReward",
          "IsFirstGetChest", "firstUnlockPlace", "toNextSignDay", "redeemClicked", "specialRewardTipShow",
          "guide1Finish", "newPeopleRewardFinish", "guideSdkBonusPool", "isFirstPlaceFull"})
        prefs.SetInt(key, 1);
    prefs.SetString("levelDate", "1767225600");
    prefs.SetInt("firstEntryGameTime", 1767000000);
    prefs.SetInt("curSignDay", 4);
    prefs.SetInt("guideStep", 3);
    std::string records = "[";
    for (int i = 0; i < 50; ++i)
        records += std::string(i ? "," : "") + R"({"type":22,"amount":10,"date":"2026-01-01 10:00:00",)" +
                   R"("withdrawType":22,"icon":"ui://withdrawash/coin","name":"Gift card"})";
    prefs.SetString("withdrawRecord", records + "]");
    prefs.SetString("userChooseGame", catmerge::supportGamesToJson({{"Free Fire", 1, "ff", "d", "t", "c", "1020"},
                                                                    {"PUBG", 2, "pg", "u", "t", "c", "1019"},
                                                                    {"Robux", 8, "rb", "r", "t", "c", "1021"}}));
    prefs.SetFloat("combineCatCount", 812);
    prefs.SetFloat("mainBuyCatCount", 230);
    prefs.SetString("todayStr", "2026-01-01");
}

void StartUpAppRoot(benchmark::State& state) {
    engine::Log::setEcho(false);
    TempDir dir;
    engine::Resources resources(engine::Resources::defaultRoot());
    engine::Resources::setCurrent(&resources);
    {
        auto prefs = engine::Prefs::openInFolder(dir.path());
        if (!prefs) {
            state.SkipWithError(prefs.error().c_str());
            return;
        }
        writeSavedState(*prefs.value());
    }
    for (auto _ : state) {
        resources.clearCache();
        auto prefs = engine::Prefs::openInFolder(dir.path());
        if (!prefs) {
            state.SkipWithError(prefs.error().c_str());
            break;
        }
        engine::Prefs::setCurrent(prefs.value().get());
        auto eng = std::make_unique<engine::Engine>();
        catmerge::Player* root = catmerge::buildAppRoot();
        if (!root || !root->configMgr || !root->configMgr->loaded()) {
            state.SkipWithError(root && root->configMgr ? root->configMgr->loadError().c_str()
                                                        : "the app root did not come up");
            break;
        }
        benchmark::DoNotOptimize(root->DataPstr->GetGold());
        state.PauseTiming();
        eng.reset();
        catmerge::Player::resetForTests();
        prefs.value().reset();
        state.ResumeTiming();
    }
    engine::Prefs::setCurrent(nullptr);
    engine::Resources::setCurrent(nullptr);
}
BENCHMARK(StartUpAppRoot)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
