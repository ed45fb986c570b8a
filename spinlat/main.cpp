// spinlat: the shared main with this program's parts.
#include "spinlat/spinlat.h"

int main(int argc, char** argv) { return platform::ProgramMain(argc, argv, spinlat::kProgram); }
