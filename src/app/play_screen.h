// SPDX-License-Identifier: MIT
// The screen a person reads: what `play` shows after each command and while
// the game runs, and what the `screen` command answers.
//
// It is drawn from the game's own state, not from the UI tree: the heads-up
// display (cat coins and their rate, money, each skill with its countdown),
// the board as a grid of numbered seats with their cats' levels, the
// generator's countdown, the buy button's price, the tutorial's tip with what
// it asks for, the campaign icons with the guide hand that points at one, and
// the dialog on top with its texts and buttons. Each button of that dialog (or,
// with none up, each icon) gets a short name (from its label, or its mark for
// a close button) that `press` takes, so a person presses what they read.
//
// Pressing goes through the input router like any tap (ui_commands.h): a
// covered button fails with what covers it, and the press counts for the
// tutorial exactly as a finger's would.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/session.h"
#include "engine/render/screen.h"

namespace app {

struct ScreenButton {
    std::string key;    // what `press` takes: "get", "x", "2"
    std::string label;  // what the button shows
    engine::render::UiNode node;
};

struct ScreenDialog {
    std::string title;
    std::vector<std::string> texts;
    std::vector<ScreenButton> buttons;
};

// The dialog a finger would reach first: the topmost reward view with a shown
// button, else the game's newest open dialog; none when neither is up.
std::optional<ScreenDialog> topDialog(App& app);

// The whole screen as text lines.
std::string playScreenText(App& app);

// `screen`, `press`.
void addPlayScreenCommands(Driver& driver, Session& session);

}  // namespace app
