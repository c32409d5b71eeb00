// SPDX-License-Identifier: MIT
#include "framework/app/loading_scene.h"

#include "framework/app/app_root_fixture.h"
#include "framework/state/data_presenter.h"

namespace frameworktest {
namespace {

class LoadingSceneTest : public AppRootTest {};

// The reward layer calls with (coin, bonus): the coin shows as the game's money,
// the bonus as its gold, with no start-up screen alive.
TEST_F(LoadingSceneTest, BalanceUpdatesReachTheStoreWithoutTheScreen) {
    ASSERT_NE(buildRoot(), nullptr);
    catmerge::LoadingScene::DiamondCurrencyUpdate(12.5, 3);
    EXPECT_FLOAT_EQ(store().GetMoney(), 12.5f);
    EXPECT_FLOAT_EQ(store().GetGold(), 3.0f);
}

}  // namespace
}  // namespace frameworktest
