// SPDX-License-Identifier: MIT
// Small pieces the prize pages' views share: the gift box's opening squeeze and
// a rewarded ad of a page with its outcome (watched to the end and closed, or
// not). A button bound to a view's operation is the reward layer's BindClick.
#pragma once

#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ugui/selectable.h"

namespace catmerge {

// The box squeezes (1.05 in 0.2 s, 0.7 in 0.3 s, 1.2 in 0.3 s); callers append to it.
engine::tween::Sequence boxOpenSequence(engine::Transform& box);

// Plays the rewarded ad `placement` (banner size smart, by the reward layer).
// `failed` runs when it fails to load or show; `closed(watched)` when it
// closes, `watched` when it played or rewarded to its end. Each runs at most once.
void playPageAd(const std::string& placement, std::function<void()> failed, std::function<void(bool)> closed);

}  // namespace catmerge
