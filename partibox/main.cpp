// partibox: the shared main with this program's parts.
#include "partibox/partibox.h"

int main(int argc, char** argv) { return platform::ProgramMain(argc, argv, partibox::kProgram); }
