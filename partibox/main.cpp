#include "partibox/partibox.h"
#include "platform/platform.h"

int main() {
  const int code = partibox::Run();
  platform::CloseScreen();
  return code;
}
