// SPDX-License-Identifier: MIT
// Reward flights: rewards fly to the display that counts them.
//
// ItemFlyEffLayer is a transparent, untouchable dialog that bursts coins (gold)
// or diamonds (anything else) from a particle template and steers them into a
// target with ParticleTarget; once they have arrived it runs the caller's end
// action, or credits the reward itself, and destroys itself. Open it at once,
// over any dialog:
//   ItemFlyEffLayerParam p;  p.amount = 120;  p.type = ItemType::GOLD;  p.tranform = target;
//   GNode::openDialog<ItemFlyEffLayer>(p, false, true, "default");
//
// The attractor steers every live particle straight at the target at one
// speed. A particle counts as arrived when it is within 0.1 of the target or
// when this frame's step would carry it past the target: a long frame (a huge
// clock step) lands it instead of flinging it beyond the target for ever, so
// the reward is always credited.
//
// GainEffModel is the icon flight of an effect node: it pops item icons up,
// spreads them over the node's placeholder graphs "n0".."n9", flies them to a
// target, plays the node's transition "t0", and once both are done runs the
// end action and disposes the node.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/gui/basic.h"
#include "engine/gui/gcomponent.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ugui/particles.h"
#include "framework/node/event_type.h"
#include "framework/state/items.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

struct ItemFlyEffLayerParam {
    float amount = 0;
    std::int32_t type = 0;
    engine::Vec2 targetPos{};
    // The target; its world position is taken once, when the particles start.
    engine::Ref<engine::GameObject> tranform;
    // Null: the flight adds `amount` to the balance of `type` itself.
    CallBack2 flyEndEv;
    // Particle cap; -1 keeps the template's.
    std::int32_t number = -1;
    // In the layer's coordinates; exactly zero means the layer's centre.
    engine::Vec3 startPosition{};
};

struct GiftData {
    Item item;
    // -2: pos is a screen point; -1: start at the screen centre + 50 px; else pos is a world point.
    std::int32_t tag = 0;
    float multiply = 1;
    engine::Vec3 pos{};
    engine::Ref<engine::gui::GObject> itemObj;
};

struct RewardWayData {
    Item item;
    EventType type = EventType::EV_REWARD;
    engine::Vec3 startPos{};
};

// The component type of a seat's pooled show-up puff.
class BaseEff : public engine::Component {};

class ParticleTarget : public GNode {
public:
    static constexpr float kArriveDistance = 0.1f;
    static constexpr float kCloseDelay = 0.5f;

    void onCreated() override;
    // Steers after the particle system has moved its particles this frame.
    void LateUpdate() override;

    void play(engine::GameObject* targetTran, CallBack2 func, const std::string& music);
    void CloseEffect();
    // One steering pass over the live particles for a frame of `dt` seconds.
    void steer(float dt);

    engine::Ref<engine::GameObject> targetTransform;
    float speed = 1;
    engine::Vec3 targetPosition{};
    engine::Ref<engine::ugui::ParticleSystem> particleSys;
    std::vector<engine::ugui::Particle> particles;
    float delayTime = 1;
    float stayTime = 0.5f;
    float lengthToTarget = 0;
    engine::Vec3 directio{};
    std::map<std::int32_t, std::string> audioDictionary;
    std::int32_t _counter = 0;
    CallBack2 closeBackfunc;
    std::string mMusic;

private:
    void scheduleClose();
    bool m_closeScheduled = false;
    bool m_hadParticles = false;
    bool m_playing = false;
};

class ItemFlyEffLayer : public GDialog {
public:
    static constexpr const char* kGoldTemplate = "main/effect/MoneyFlyEff_4";
    static constexpr const char* kOtherTemplate = "main/effect/MoneyFlyEff_3";
    static constexpr float kPlayDelay = 0.1f;

    void doInit(const std::any& param) override;
    void onShowUpAni() override {}

    // Opens a flight at once over whatever is shown. When it cannot open (no
    // dialog queue, a flight that fails to build) the end step runs at once
    // instead, so that the reward is never lost.
    static void Fly(const ItemFlyEffLayerParam& param);

    // The end step: the end action, or the credit; then the layer goes.
    void onFlyEnd();

    CallBack2 flyEndEv;
    ItemFlyEffLayerParam m_param;
    engine::Ref<engine::GameObject> m_effect;
    engine::Ref<engine::gui::GGraph> m_holder;
    bool m_ended = false;
};

class GainEffModel : public GNode {
public:
    void onCreated() override;

    virtual void starFly(float num, float multiply, engine::Vec3 targetPos, const std::string& resName, int times,
                         CallBack2 endCallfunc, engine::gui::GObject* itemObj);
    virtual void singFly(int t, engine::Vec3 targetPos, const std::string& resName, engine::gui::GObject* itemObj);
    virtual bool isAllFinish() const { return m_isFlyItemFinish && m_isFlyNumFinish; }
    virtual void doEnd();

    std::vector<engine::Ref<engine::gui::GGraph>> m_tagList;
    engine::Ref<engine::gui::GComponent> m_selfNode;
    CallBack2 m_endCallfunc;
    bool m_isFlyItemFinish = false;
    bool m_isFlyNumFinish = false;
    std::int32_t tag = 0;
    std::int32_t m_times = 0;

private:
    void flyIcon(engine::gui::GObject* icon, int number, int t, engine::Vec2 spread, engine::Vec2 target, bool ownIcon);
    void iconLanded(int number);
    bool m_ended = false;
};

}  // namespace catmerge
