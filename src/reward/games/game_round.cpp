// SPDX-License-Identifier: MIT
#include "reward/games/game_round.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "reward/core/ad_model.h"
#include "reward/core/languages_tool.h"
#include "reward/view/audio_manager.h"
#include "reward/view/overlays.h"
#include "reward/view/qz_view.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/view_model.h"

namespace catmerge {

// Holds the round limit, the play button's state, the opening from built-in data and the ad-gated
// start of a play. RoundLimit feeds UpdateRoundButton, which caches the result in the caller's
// variable. SpinClick locks the view before a play, and a play that starts leaves it locked, so
// the started code has to unlock it.
int RoundLimit(const std::optional<KDDataCommon>& data) {
    if (!data || !data->ads) return 0;
    const KDAds& ads = *data->ads;
    const long long left = static_cast<long long>(ads.levelMax) - ads.currentLevel;
    return static_cast<int>(std::max(0LL, std::min<long long>(ads.levelMaxPerRound, left)));
}

bool UpdateRoundButton(int& levelMaxPerRound, int playTimes, const MiniGameModel& model, engine::GameObject* videoObj,
                       engine::ugui::Text* currentText) {
    if (levelMaxPerRound == -1) levelMaxPerRound = RoundLimit(model.commonData);
    // The test for at least one play keeps a view with limit 0 open at first: 0 >= 0 alone would
    // close it before it was used.
    if (playTimes >= 1 && playTimes >= levelMaxPerRound) return false;
    if (videoObj) videoObj->SetActive(model.IsAdPlay());
    if (currentText)
        currentText->setText(LanguagesTool::Format(LanguagesTool::Ins().GetTextByKey("Freetimes") + ":{0}/{1}",
                                                   {std::to_string(playTimes), std::to_string(levelMaxPerRound)}));
    return true;
}

std::optional<KDData_Box> BuiltInOpening(MiniGameModel& model, SceneType key, std::function<void()> success,
                                         std::function<void()> fail) {
    // The callbacks are stored before the data is read, so the failure path below reaches this
    // opening's fail callback and not an earlier one.
    model.SetReqCallBack(std::move(success), std::move(fail));
    auto data = builtInBoxData(key);
    if (!data) {
        engine::Log::error(data.error());
        model.ReqFailCallback();
        return std::nullopt;
    }
    return std::move(data).value();
}

void SpinClick(QZView& view, MiniGameModel& model, const std::string& adPlacement, std::function<void()> start) {
    AudioManager::Play(SoundName::GameEnsure, 1);
    if (view.isLockView) return;
    model.ReportEvent_spinClick();
    if (model.IsUpLimit()) {
        QZToastView::ShowLimitTips();
        return;
    }
    view.isLockView = true;
    if (!model.IsAdPlay()) {
        start();
        return;
    }
    // The ad can end after the view is gone, so unlock goes through a reference that is tested
    // each time. The start callback runs without that test and must check the view itself.
    engine::Ref<QZView> self(&view);
    auto unlock = [self] {
        if (QZView* v = self.get()) v->isLockView = false;
    };
    RewardedAdHandlers handlers;
    handlers.loadFail = unlock;
    handlers.showFail = unlock;
    handlers.close = [unlock, start = std::move(start)](bool earned) {
        if (earned)
            start();
        else
            unlock();
    };
    AdModel::PlayRewarded(adPlacement, std::move(handlers));
}

}  // namespace catmerge
