// SPDX-License-Identifier: MIT
#pragma once
#include "engine/core.h"
