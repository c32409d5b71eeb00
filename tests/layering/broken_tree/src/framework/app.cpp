// SPDX-License-Identifier: MIT
#include "../shell/shell.h"
