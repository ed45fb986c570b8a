#include "spinlat/spinlat.h"

namespace spinlat {

int Run() { return 0; }  // placeholder until the program lands

}  // namespace spinlat
