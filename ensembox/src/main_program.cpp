#include "ensembox/ensembox.h"

namespace ensembox {

int Run() { return 0; }  // placeholder until the program lands

}  // namespace ensembox
