// ensembox: the shared main with this program's parts.
#include "ensembox/ensembox.h"

int main(int argc, char** argv) { return platform::ProgramMain(argc, argv, ensembox::kProgram); }
