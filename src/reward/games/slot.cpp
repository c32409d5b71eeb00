// SPDX-License-Identifier: MIT
#include "reward/games/slot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "engine/log.h"
#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "framework/node/utils.h"
#include "framework/ui/screen_fit.h"
#include "reward/boxes/box_models.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/core/zoziv.h"
#include "reward/games/game_round.h"
#include "reward/view/audio_manager.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/view_helpers.h"

namespace catmerge {

namespace {

// The integer value of an award id; nullopt for a text that is not one.
std::optional<int> idValue(const std::string& id) {
    // The whole text has to be a number that fits an int: "7" gives 7, while "", "7a" and an
    // overflowing number give nullopt.
    int value = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
    if (ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
    return value;
}

}  // namespace

// ---- model ----

void SlotModel::Show(ViewListener newListener) { ShowIfAdmitted(SceneType::Slot, std::move(newListener)); }

void SlotModel::ReqStar(Action success, Action fail) {
    auto data = BuiltInOpening(*this, SceneType::Slot, std::move(success), std::move(fail));
    if (!data) return;
    // The model outlives a single opening, so without this a second opening would leave 18 symbols
    // in the list.
    config.awards.clear();
    for (int i = 1; i <= kSymbols; ++i) {
        KDAward symbol;
        symbol.id = std::to_string(i);
        config.awards.push_back(std::move(symbol));
    }
    // Only the id is drawn here; the other fields stay as the activity data gave them. The id must
    // be the text of one of the symbols above, because a reel finds its target cell by comparing
    // these texts.
    KDAward award = data->award.value_or(KDAward{});
    award.id = std::to_string(Utils::RandomRange(1, static_cast<int>(config.awards.size())));
    // The symbols and the award have to be in place before the view opens, since its reels build
    // their cells from `config.awards`.
    SetCommonData(data->ads, std::move(award), data->userCoin);
    ShowView();
    ReqSuccessCallback();
}

void SlotModel::ReqFinished(Action success, Action fail) {
    GameRequest request = FinishedRequest();
    request.read = [this](const Json& data) -> engine::Status {
        auto record = KeepReply<KDData_Slot>(data, "the slot's data");
        if (!record) return engine::Error{record.error()};
        return {};
    };
    SendGameRequest(std::move(request), std::move(success), std::move(fail));
}

// ---- cell ----

void MachineItem::Layout(const KDAward& award, std::shared_ptr<engine::ugui::Sprite> sprite) {
    // The award is kept even when the cell has no image: TotalDistance looks for the target by
    // this id.
    data = award;
    if (auto* image = gameObject().GetComponentInChildren<engine::ugui::Image>(true))
        image->setSprite(std::move(sprite));
}

// ---- reel ----

void ScrollMachine::Layout(int index) {
    curIndex = index;
    const auto& awards = SlotModel::Instance().config.awards;
    const int n = std::min(static_cast<int>(awards.size()), SlotModel::kSymbols);
    itemCount = n;
    const float h = itemSize.y + static_cast<float>(interval);
    // With the default sizes h = 94 + 15 = 109. Nine cells then give a top of 218, a bottom of
    // -763 and a cycle of 981. The top is exactly one cycle above the bottom, which lets a cell
    // jump between them without disturbing the spacing.
    itemHeightDis = h;
    topPos_y = 2 * h;
    bottomPos_y = -static_cast<float>(n - 2) * h;
    frameDis = static_cast<float>(n) * h;
    engine::GameObject* original = matchineItem.get();
    if (!original) {
        engine::Log::error("reel " + std::to_string(index) + " has no cell template");
        return;
    }
    for (int i = 0; i < n; ++i) {
        engine::GameObject* cell = engine::Instantiate(*original, &transform(), false);
        if (!cell) continue;
        cell->setName("scrollItem_" + std::to_string(i));
        cell->SetActive(true);
        cell->transform().setLocalScale(engine::Vec3::one());
        // Cell 0 sits one pitch above the centre line, cell 1 on it, and cell 8 at 109 * (1 - 8) =
        // -763, the bottom position.
        const engine::Vec2 at{0, h * static_cast<float>(1 - i)};
        if (auto* rect = cell->GetComponent<engine::ugui::RectTransform>())
            rect->setAnchoredPosition(at);
        else
            cell->transform().setLocalPosition(engine::Vec3{at.x, at.y, 0});
        auto* item = cell->GetComponent<MachineItem>();
        if (!item) item = cell->AddComponent<MachineItem>();
        const std::size_t k = static_cast<std::size_t>(i);
        item->Layout(awards[k], k < randomSprites.size() ? randomSprites[k] : nullptr);
        machineItemList.emplace_back(item);
    }
}

float ScrollMachine::TotalDistance() const {
    const std::string target = std::to_string(stopId);
    for (const auto& ref : machineItemList) {
        const MachineItem* item = ref.get();
        if (!item || item->data.id != target) continue;
        const float y = item->transform().localPosition().y;
        // The way down to Y 0. A cell at 109 needs just 109. One at -109 first falls 654 to the
        // bottom, then 218 from the top to the centre, 872 together, which is one cycle less 109.
        // With 5 turns that makes 4 * 981 + 872 = 4796.
        const float rest = y >= 0 ? y : std::fabs(y - bottomPos_y) + 2 * itemHeightDis;
        return frameDis * static_cast<float>(turns - 1) + rest;
    }
    // Without a match the reel makes whole cycles only, so each cell ends where it started.
    engine::Log::error("reel " + std::to_string(curIndex) + " has no symbol " + target + "; it turns without a target");
    return frameDis * static_cast<float>(turns - 1);
}

void ScrollMachine::StartScroll(int id, std::function<void()> action) {
    stopId = id;
    finishCallback = std::move(action);
    // Distance and start positions are both taken from where the cells rest now, so a further spin
    // goes on from the last result. Both must be read before the first SetPosition moves anything.
    runDis = TotalDistance();
    for (const auto& ref : machineItemList)
        if (MachineItem* item = ref.get()) item->startPos = item->transform().localPosition();
    curTime = 0;
    m_scrolling = true;
    StartCoroutine(Scroll());
}

void ScrollMachine::SetPosition(float t) {
    // Positions follow from the start position and the total way moved, not from the previous
    // frame, so rounding errors do not add up over a spin. For the target to stop on the centre
    // line the curve has to give 1 at its end.
    const float moved = curve.Evaluate(t) * runDis;
    for (const auto& ref : machineItemList) {
        MachineItem* item = ref.get();
        if (!item) continue;
        const float s = item->startPos.y;
        const float d = std::fabs(s - bottomPos_y);
        // For the cell at -109 and the full 4796, d is 654; 4796 - 654 = 4142, whose remainder by
        // 981 is 218, so y = 218 - 218 = 0.
        const float y = moved < d ? s - moved : topPos_y - std::fmod(moved - d, frameDis);
        item->transform().setLocalPosition(engine::Vec3{item->transform().localPosition().x, y, 0});
    }
}

engine::Routine ScrollMachine::Scroll() {
    // Reel 1 starts at once, reel 2 after 0.3 s and reel 3 after 0.6 s.
    if (curIndex > 1) co_await engine::WaitForSeconds(static_cast<float>(curIndex - 1) * kStartGap);
    while (true) {
        // The test comes before the time advances, so the cells are placed once with t past 1
        // before the reel stops. The curve must therefore hold its end value beyond 1.
        if (curTime / scrollTime > 1) {
            m_scrolling = false;
            AudioManager::Play(SoundName::GameSlotStop, 1);
            if (finishCallback) {
                // Calls a copy, because the callback may start another spin and replace
                // `finishCallback` while it is still running.
                auto done = finishCallback;
                done();
            }
            co_return;
        }
        curTime += engine().time().deltaTime;
        SetPosition(curTime / scrollTime);
        co_await engine::EndOfFrame{};
    }
}

// ---- view ----

void QZSlotView::Start() {
    BindClick(backBtn.get(), this, &QZSlotView::Close);
    BindClick(playBtn.get(), this, &QZSlotView::Play);
    BindClick(debugBtn.get(), this, &QZSlotView::OpenDebug);
    if (ButtonCustom* b = playBtn.get()) b->isOpenClickScale = true;
    Layout();
}

void QZSlotView::Layout() {
    UpdateBtn();
    int index = 1;
    for (const auto* reel : {&match1, &match2, &match3}) {
        if (ScrollMachine* m = reel->get()) m->Layout(index);
        // Counts on even when a reel is missing, so the others keep their own start delay.
        ++index;
    }
}

void QZSlotView::UpdateBtn() {
    // Runs at opening and after every spin; a false answer ends the round and closes the view.
    if (!UpdateRoundButton(levelMaxPerRound, playTimes, SlotModel::Instance(), videoObj.get(), currentText.get()))
        Close();
}

void QZSlotView::Close() { QuitView(); }

void QZSlotView::Play() {
    engine::Ref<QZSlotView> self(this);
    SpinClick(*this, SlotModel::Instance(), std::string(toString(SceneType::Slot)), [self] {
        if (QZSlotView* v = self.get()) v->StartScroll();
    });
}

void QZSlotView::StartScroll() {
    const SlotModel& model = SlotModel::Instance();
    const auto& awards = model.config.awards;
    const int a = std::min(static_cast<int>(awards.size()), SlotModel::kSymbols);
    int first = 0;
    int third = 0;
    if (model.IsAward()) {
        const auto value = idValue(model.commonData->award->id);
        if (!value) engine::Log::error("the slot's award id \"" + model.commonData->award->id + "\" is no number");
        // An unreadable id becomes 0, which no symbol carries: the reels then log the missing
        // target and still turn and finish.
        first = third = value.value_or(0);
    } else if (a > 0) {
        // Two equal symbols and a different third: b stays below a - 1.
        std::mt19937 generator(static_cast<std::mt19937::result_type>(Utils::random()()));
        // Both bounds are inclusive. With nine symbols b runs from 0 to 7, and b = 7 gives the ids
        // 8, 8 and 9. The modulo below matters only for a single symbol, where all three reels
        // show the same one.
        const int b = a >= 2 ? std::uniform_int_distribution<int>(0, a - 2)(generator) : 0;
        first = idValue(awards[static_cast<std::size_t>(b)].id).value_or(0);
        third = idValue(awards[static_cast<std::size_t>((b + 1) % a)].id).value_or(0);
    }
    engine::Ref<QZSlotView> self(this);
    if (ScrollMachine* m = match1.get()) m->StartScroll(first, {});
    if (ScrollMachine* m = match2.get()) m->StartScroll(first, {});
    // Only the third reel reports its end, as it starts last. If it is missing the end runs at
    // once, since otherwise the view would stay locked and the spin would not be counted.
    auto ended = [self] {
        if (QZSlotView* v = self.get()) v->StartCoroutine(v->PlayEnd());
    };
    if (ScrollMachine* m = match3.get())
        m->StartScroll(third, ended);
    else
        ended();
}

engine::Routine QZSlotView::PlayEnd() {
    co_await engine::WaitForSeconds(kEndWait);
    isLockView = false;
    if (SlotModel::Instance().IsAward()) QZRewardView::ShowView(std::string(), false);
    // The spin must be counted before UpdateBtn, which compares the count with the round's limit
    // and may close the view.
    ++playTimes;
    UpdateBtn();
}

void QZSlotView::OpenDebug() { TapHiddenLogSwitch(click, lastClickTime); }

}  // namespace catmerge
