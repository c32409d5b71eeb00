// SPDX-License-Identifier: MIT
#include "game/board/cat_generator.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "common/json_fields.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "framework/state/data_presenter.h"
#include "game/board/game_module.h"
#include "game/guide/guide.h"
#include "platform/analytics/report.h"

namespace catmerge {

namespace gui = engine::gui;

// ---- CatGeneratorData ----

std::string CatGeneratorData::toJson() const {
    // The names set here have to match the ones fromJson reads for a saved record to load again.
    // ordered_json keeps them in the order of insertion, so catId is written first.
    nlohmann::ordered_json j;
    j["catId"] = catId;
    j["RemainedCd"] = RemainedCd;
    return j.dump();
}

bool CatGeneratorData::fromJson(const std::string& text, CatGeneratorData& out) {
    if (text.empty()) return false;
    // With false as the last argument parse returns a discarded value for malformed text instead
    // of throwing, so the test below covers broken syntax as well as valid JSON that is not an
    // object, such as [1].
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::error("generator record is not a JSON object: a new record replaces it");
        return false;
    }
    // Members go into a local record that is copied to out only at the end, so a failing return
    // leaves the caller's record as it was.
    CatGeneratorData d;
    try {
        json_fields::read(j, "catId", d.catId);
        json_fields::read(j, "RemainedCd", d.RemainedCd);
    } catch (const json_fields::JsonFieldError& e) {
        engine::Log::error(std::string("generator record has a member of the wrong type: ") + e.what());
        return false;
    }
    // NaN compares false with everything, so the cap further down would let it through; it has to
    // be refused here.
    if (!std::isfinite(d.RemainedCd)) {
        engine::Log::error("generator record has a cooldown that is not a number: a new record replaces it");
        return false;
    }
    // Only a level-1 cat or a box ever comes out; anything else rolls afresh.
    if (d.catId != 1 && d.catId != -2) d.catId = 0;
    // A cooldown longer than any the generator sets was not written by it.
    if (d.RemainedCd > CatGenerator::kCd) d.RemainedCd = CatGenerator::kCd;
    out = d;
    return true;
}

// ---- StateStruct ----

bool CatGenerator::StateStruct::ExecFullReplenshCat(const std::function<bool()>& func) {
    // func has the side effect of placing the item, so it is tested last and runs only when the
    // generator is full. The flag drops only after it reports success: a refused item keeps
    // waiting for the next call.
    if (!isFull || !func || !func()) return false;
    isFull = false;
    return true;
}

// ---- CatGenerator ----

void CatGenerator::lifeBegin() {
    gui::GComponent* ui = getFGUI();
    if (ui == nullptr) {
        engine::Log::error("CatGenerator: not attached to a UI component");
        return;
    }
    UIObj = ui;
    mDisplayer = dynamic_cast<gui::GLoader*>(ui->getChild("n0"));
    mProgress = dynamic_cast<gui::GProgressBar*>(ui->getChild("progress"));
    mCdTxt = dynamic_cast<gui::GTextField*>(ui->getChild("cdTxt"));
    if (gui::GProgressBar* bar = mProgress.get()) bar->setMax(kBarMax);
    if (gui::GObject* t = ui->getChild("toucher")) {
        engine::Ref<CatGenerator> self(this);
        t->onClick().set([self] {
            if (self) self->OnTap();
        });
    }
    // The record the board loaded before the UI parts were taken.
    SetData(Data);
}

void CatGenerator::inited() {
    if (gui::GLoader* loader = mDisplayer.get()) {
        loader->setAnimation("cat1", -1);
        if (gui::Skeleton* sk = loader->skeleton()) sk->replaceSlotDisplay("hat_1", "hat_1_0001");
    }
    // The same gate as in step() is used, so a board change while the cooldown still runs does
    // nothing and cannot bring the item out early.
    onEv(EventType::EV_BATTLE_BILLBOARD_CHANGE,
         CallBack2([this](const std::any&) { mState.ExecFullReplenshCat([this] { return CheckReplenish(); }); }));
}

gui::Controller* CatGenerator::uiState() const {
    gui::GComponent* ui = UIObj.get();
    return ui ? ui->getController("isFull") : nullptr;
}

void CatGenerator::showFull(bool full) {
    if (gui::Controller* c = uiState()) c->setSelectedPage(full ? "yes" : "no");
}

void CatGenerator::SetData(const CatGeneratorData& data) {
    Data = data;
    // Fullness is derived from the cooldown and not saved: 3.5 is counting, 0 or -0.4 is full. A
    // record saved while waiting for a seat therefore loads as waiting again.
    mState.isFull = !(Data.RemainedCd > 0);
    showFull(mState.isFull);
    if (gui::GProgressBar* bar = mProgress.get()) {
        if (gui::Controller* type = bar->getController("type")) type->setSelectedPage(Data.catId == -2 ? "box" : "cat");
        bar->setValue(std::max(0.0, Data.RemainedCd));
    }
    if (gui::GTextField* t = mCdTxt.get()) t->setText(cdText());
}

std::string CatGenerator::cdText() const {
    // Truncated, not rounded: 3.9 shows as 3, and a spent cooldown of -0.5 shows as 0.
    return std::to_string(static_cast<long long>(std::trunc(std::max(0.0, Data.RemainedCd))));
}

std::string CatGenerator::barPage() const {
    gui::GProgressBar* bar = mProgress.get();
    gui::Controller* type = bar ? bar->getController("type") : nullptr;
    return type ? type->selectedPage() : std::string();
}

gui::GObject* CatGenerator::toucher() const {
    gui::GComponent* ui = UIObj.get();
    return ui ? ui->getChild("toucher") : nullptr;
}

void CatGenerator::Update() {
    if (auto* e = engine::Engine::current()) step(e->time().deltaTime);
}

void CatGenerator::step(float dt) {
    // While full, time brings nothing out; the waiting item then depends on
    // EV_BATTLE_BILLBOARD_CHANGE alone.
    if (mState.isFull) return;
    Data.RemainedCd -= dt;
    if (Data.RemainedCd <= 0) {
        // The flag must be set before the call, because ExecFullReplenshCat refuses when it is not
        // full. Example: 0.01 s left and a frame of 0.016 s give -0.006, so the item is offered in
        // this same frame. On success SetData has already put in a fresh cooldown; on refusal the
        // flag stays set.
        mState.isFull = true;
        mState.ExecFullReplenshCat([this] { return CheckReplenish(); });
    }
    // Waiting for a free seat the cooldown is spent (at or below 0); after a
    // placement it is the fresh one.
    if (gui::GProgressBar* bar = mProgress.get()) bar->setValue(std::max(0.0, Data.RemainedCd));
    if (gui::GTextField* t = mCdTxt.get()) t->setText(cdText());
}

bool CatGenerator::CheckReplenish() {
    // No item before the board has loaded the record: nothing to place yet.
    if (Data.catId == 0) return false;
    // These start as a refusal, so the item is kept when no listener answers the event.
    bool placed = false;
    int next = 0;
    ReplenishEventData r;
    r.catId = Data.catId;
    // The callback writes to locals of this method through references. It must be called before
    // pushEv returns and must not be kept by the listener.
    r.callfunc = [&placed, &next](bool p, std::int32_t n) {
        placed = p;
        next = n;
    };
    pushEv(EventType::EV_BATTLE_EXEC_REPLNEISH, r);
    if (!placed) {
        showFull(true);
        return false;
    }
    CatGeneratorData d;
    // The item just placed was the old catId; the freshly rolled one is what the generator holds
    // through the new cooldown.
    d.catId = next;
    d.RemainedCd = kCd;
    SetData(d);
    showFull(false);
    if (next > 0 || next == -2) {
        AudioPlayEff("sound/zidong", 1.0f);
        Report::Refresh(next == -2 ? 2 : 1);
    }
    return true;
}

void CatGenerator::OnTap() {
    Report::Refresh();
    AudioPlayEff("sound/jiasu", 1.0f);
    // Only the number changes here; the next step() sees that it reached 0 and makes the offer.
    // With 0.6 s left a tap gives -0.4, and the item goes out on the following frame.
    Data.RemainedCd -= kTapCut;
    if (Guide::IsOpenGuide()) {
        if (DataPresenter* store = dataPresenter(); store && store->GetGuideStep() == 1)
            pushEv(EventType::EV_GUIDE_CLICK);
    }
    pushEv(EventType::EV_CLICK_REFRESH);
}

}  // namespace catmerge
