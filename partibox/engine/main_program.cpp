#include "partibox/partibox.h"

namespace partibox {

int Run() { return 0; }  // placeholder until the program lands

}  // namespace partibox
