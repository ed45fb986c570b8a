#include "partibox/partibox.h"

int main() { return partibox::Run(); }
