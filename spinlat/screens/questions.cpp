// The start-up's questions for the spins of the fixed boundary sides.
#include "platform/platform.h"
#include "promptio/promptio.h"
#include "promptio/services.h"
#include "spinlat/screens/screens.h"

namespace spinlat {

char AskBoundary(const char* sideName) {
  for (;;) {
    promptio::Write(sideName);
    promptio::Write(" spins (+/-/Random/Cancel) ? ");
    char key = 0;
    do {
      key = promptio::ReadUpKey();
    } while (key != '+' && key != '-' && key != 'C' && key != 'R');
    const char echo[2] = {key, '\0'};
    promptio::WriteLn(echo);
    if (key != 'C') return key;
    if (promptio::Confirm("really cancel")) platform::EndProgram(0);
    // A declined cancel asks the same side again.
  }
}

}  // namespace spinlat
