// SPDX-License-Identifier: MIT
// The whole retained-mode UI toolkit in one include.
#pragma once

#include "engine/gui/basic.h"
#include "engine/gui/controller.h"
#include "engine/gui/controls.h"
#include "engine/gui/draw.h"
#include "engine/gui/events.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/glist.h"
#include "engine/gui/gobject.h"
#include "engine/gui/loader.h"
#include "engine/gui/package.h"
#include "engine/gui/panel.h"
#include "engine/gui/stage.h"
#include "engine/gui/text.h"
#include "engine/gui/tween.h"
#include "engine/gui/types.h"
#include "engine/gui/window.h"
