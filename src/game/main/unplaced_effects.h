// SPDX-License-Identifier: MIT
// Visual pieces the game carries but no screen creates: two particle widgets
// (BombEff, EnergyEff), an empty effect dialog (EffectLayer) and an empty game
// model (MainModule). Only scene data, an object template or a pooled UI
// object could attach them; each works as the component it is.
//
// A widget sits on the scene object of a toolkit component that has a graph
// "n0": at creation it makes its particle object from a template, scales it by
// 196 and hosts it in that graph. BombEff waits for PlayEff; EnergyEff plays at
// once. A widget whose component, template or graph is missing logs the fault
// and shows nothing.
#pragma once

#include <any>

#include "engine/gui/gcomponent.h"
#include "engine/object.h"
#include "engine/ugui/particles.h"
#include "framework/node/gmodel.h"
#include "framework/node/gnode.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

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
