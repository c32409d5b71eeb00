// SPDX-License-Identifier: MIT
// QZEntranceBase: what every campaign entrance icon of the main screen is to
// its neighbours.
//
// The icons live on the main screen's entrance canvas (a view template, see
// docs/campaign-pages.md). The generic icon is QZExtendsEntrance; the pages
// whose icons do more (count down, pop their page by themselves) derive their
// own entrance from this base. The game's glue finds the icons on the canvas by
// the page key they open, refreshes them (FlushUI) and points its one-time guide
// hand at them; the script driver reads their state. Each decides its own
// visibility in FlushUI.
#pragma once

#include "engine/object.h"
#include "reward_ext/frame/extends_scene_type.h"

namespace catmerge {

class QZEntranceBase : public engine::Component {
public:
    // The page this icon opens.
    virtual ExtendsSceneType EntranceKey() const = 0;
    // Shows or hides the icon by its page's switch (and its page's data) and
    // reports its show event when it shows.
    virtual void FlushUI() = 0;

    // What the icon shows beside itself; none for a plain icon.
    virtual bool BadgeShown() const { return false; }
    virtual bool GlowOn() const { return false; }
};

}  // namespace catmerge
