// SPDX-License-Identifier: MIT
// The UI's script commands: taps and drags injected as a finger's, the UI tree
// as JSON, texts, screenshots; and the text view of the screen that `play`
// prints after each command. Paths and points are those of engine/render/screen.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/session.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine::gui {
class GObject;
}

namespace app {

// Default length of a drag, seconds.
inline constexpr double kDefaultDragSeconds = 0.3;

void addUiCommands(Driver& driver, Session& session);

// A finger's tap at the centre of a component-UI object, as `tap PATH` does it:
// fails with what covers it (or why it takes no touch) and delivers nothing
// then; otherwise runs the frames the tap needs. `what` names the object in
// errors. Result as `tap`: {"path","point","target","frames"}.
Json tapUguiObject(App& app, engine::GameObject* object, std::string_view what);

// A finger's stroke through component-UI screen points (pixels, origin at the
// bottom-left): down at the first, one move per frame, up at the last; runs
// the frames it needs. Fails, delivering nothing, when a point is off the
// screen. Result: {"points","target","frames"}, `target` what the finger went
// down on.
Json strokeUgui(App& app, const std::vector<engine::Vec2>& uguiPoints);

// What the screen shows, as a few indented lines for a terminal.
std::string screenText(App& app);

// A finger's tap at the centre of a retained-mode object, as `tap PATH` does it:
// fails with what covers it (or why it takes no touch) and delivers nothing
// then; otherwise runs the frames the tap needs. `what` names the object in
// errors. Result as `tap`: {"path","point","target","frames"}.
Json tapGuiObject(App& app, engine::gui::GObject* obj, std::string_view what);

}  // namespace app
