// SPDX-License-Identifier: MIT
#pragma once
#include "game/board.h"
