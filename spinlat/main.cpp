#include "spinlat/spinlat.h"

int main() { return spinlat::Run(); }
