// SPDX-License-Identifier: MIT
#include "reward/core.h"
