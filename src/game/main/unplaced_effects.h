// SPDX-License-Identifier: MIT
// Visual pieces the game carries but no screen creates: a scattering variant
// of the icon flight (GainEff2Model), two particle widgets (BombEff,
// EnergyEff), an empty effect dialog (EffectLayer) and an empty game model
// (MainModule). Only scene data, an object template or a pooled UI object
// could attach them; each works as the component it is.
//
// GainEff2Model flies its copies of an icon from the effect node's origin: each
// pops up, scatters to a random x in [-200, 200] while it leaps up to y -300
// and falls back to a random y in [-200, 200], then flies to the target. The
// flight ends (end action, node disposed) when the last copy has landed,
// whatever the order; it plays no transition of the node, and a flight of no
// copies never ends.
//
// A widget sits on the scene object of a toolkit component that has a graph
// "n0": at creation it makes its particle object from a template, scales it by
// 196 and hosts it in that graph. BombEff waits for PlayEff; EnergyEff plays at
// once. A widget whose component, template or graph is missing logs the fault
// and shows nothing.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/gui/gcomponent.h"
#include "engine/object.h"
#include "engine/ugui/particles.h"
#include "framework/node/gmodel.h"
#include "framework/node/gnode.h"
#include "framework/ui/gdialog.h"
#include "game/main/fly_eff.h"

namespace catmerge {

class GainEff2Model : public GainEffModel {
public:
    // `num`, `multiply` and `itemObj` are not read: the copies are new icons.
    void starFly(float num, float multiply, engine::Vec3 targetPos, const std::string& resName, int times,
                 CallBack2 endCallfunc, engine::gui::GObject* itemObj) override;
    // One copy flying to `targetPos`, local to the effect node; `t` and `itemObj` are not read.
    void singFly(int t, engine::Vec3 targetPos, const std::string& resName, engine::gui::GObject* itemObj) override;
    bool isAllFinish() const override;

    // One entry per copy of the current flight, true once it has landed.
    std::vector<bool> allFinished;

    static constexpr float kScatter = 200;
    static constexpr float kLeapY = -300;

private:
    void landed(int number);
};

class ParticleWidget : public GNode {
public:
    // Plays the particle system and those of its children.
    void PlayEff();
    // Hands the owning component back to the UI pool.
    void DoRecycle();

    engine::Ref<engine::gui::GComponent> mSelf;
    engine::Ref<engine::GameObject> mEffObj;
    engine::Ref<engine::ugui::ParticleSystem> mParticle;

protected:
    // The widget's creation step with its template; false when it shows nothing.
    bool build(const char* templatePath);
};

class BombEff : public ParticleWidget {
public:
    static constexpr const char* kTemplate = "effect/effect/Prefabs/ExplosionNovaFire";
    void onCreated() override;
};

class EnergyEff : public ParticleWidget {
public:
    static constexpr const char* kTemplate = "effect/effect/Prefabs/PowerOrbSciFi03";
    void onCreated() override;
};

class EffectLayer : public GDialog {
public:
    // Shows component "UIBase" of package "Common" and hides the window's "bg".
    void doInit(const std::any& param) override;
};

class MainModule : public GModel {
public:
    void inited() override { GModel::inited(); }
};

}  // namespace catmerge
