// SPDX-License-Identifier: MIT
#include "common/json.h"
