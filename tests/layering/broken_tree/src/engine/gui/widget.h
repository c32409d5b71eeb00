// SPDX-License-Identifier: MIT
#pragma once
#include "engine/ugui/canvas.h"
