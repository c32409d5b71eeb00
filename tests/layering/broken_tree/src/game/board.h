// SPDX-License-Identifier: MIT
#pragma once
#include "framework/node.h"
