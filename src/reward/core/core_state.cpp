// SPDX-License-Identifier: MIT
#include "reward/core/core_state.h"

#include "reward/core/config_manager.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/player_info.h"
#include "reward/core/score_sys.h"
#include "reward/core/sdk_config.h"
#include "reward/core/time_mgr.h"
#include "reward/core/timer_manager.h"

namespace catmerge {

// Clears the core by calling the reset of each class in turn. References taken earlier, such as
// from ConfigManager::Instance() or FrameConst::Settings(), are invalid afterwards and must be
// fetched again.
void ResetRewardCore() {
    FrameConst::ResetForTests();
    SDKConfig::ResetForTests();
    ConfigManager::ResetForTests();
    TimeMgr::ResetForTests();
    TimerManager::ResetForTests();
    LanguagesTool::ResetForTests();
    ScoreInfoSys::ResetForTests();
    PlayerInfo::ResetForTests();
}

}  // namespace catmerge
