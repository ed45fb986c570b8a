#pragma once

namespace spinlat {

// Runs the program on the screen that is linked in; returns its exit code.
int Run();

}  // namespace spinlat
