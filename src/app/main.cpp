// SPDX-License-Identifier: MIT
#include "app/host.h"

// Passes the process arguments to app::hostMain and returns its result as exit code.
int main(int argc, char** argv) { return app::hostMain(argc, argv); }
