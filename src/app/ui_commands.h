// SPDX-License-Identifier: MIT
// The UI's script commands: taps and drags injected as a finger's, the UI tree
// as JSON, texts, screenshots; and the text view of the screen that `play`
// prints after each command. Paths and points are those of engine/render/screen.h.
#pragma once

#include <string>
#include <string_view>

#include "app/driver.h"
#include "app/session.h"
#include "engine/object.h"
#include "engine/render/screen.h"

namespace engine::gui {
class GObject;
}

namespace app {

// Default length of a drag, seconds.
inline constexpr double kDefaultDragSeconds = 0.3;

void addUiCommands(Driver& driver, Session& session);

// The full UI tree of what is shown, as indented lines (`tree`).
std::string screenText(App& app);

// Gestures as a finger makes them: through the input router, with the frames
// the gesture needs run before the call returns (in `play` too, so that what
// is shown next is the gesture's outcome). Each fails with a CommandError that
// names `what` and what is in the way when the node is hidden, off the screen
// or not what a finger at its centre would touch.
engine::Vec2 reachPoint(const engine::render::UiScreen& screen, const engine::render::UiNode& node,
                        const std::string& what);
// Runs frames until the router has applied every gesture; the frames run.
int settle(App& app, double seconds);
// Result as `tap PATH`.
Json tapNode(App& app, const engine::render::UiNode& node, const std::string& what);
// From the node's centre to `to`; result as `drag`.
Json dragNode(App& app, const engine::render::UiNode& from, engine::Vec2 to, double seconds, const std::string& what);

// A finger's tap at the centre of a component-UI object, as `tap PATH` does it:
// fails with what covers it (or why it takes no touch) and delivers nothing
// then; otherwise runs the frames the tap needs. `what` names the object in
// errors. Result as `tap`.
Json tapUguiObject(App& app, engine::GameObject* object, std::string_view what);

// The same for a retained-mode object; a disabled (grayed) one fails too.
Json tapGuiObject(App& app, engine::gui::GObject* obj, std::string_view what);

}  // namespace app
