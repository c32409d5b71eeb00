// SPDX-License-Identifier: MIT
#pragma once
#include "engine/gui/widget.h"
