#include "ensembox/ensembox.h"

int main() { return ensembox::Run(); }
