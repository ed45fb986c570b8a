// The program's one orderly way out: the question whether to save, then the end.
#include "partibox/screens/screens.h"
#include "platform/platform.h"
#include "promptio/promptio.h"
#include "promptio/services.h"

namespace partibox {

namespace {

// Marks the exit question as open, so that a window close while it is asked
// ends the program instead of asking again.
bool exitQuestionOpen = false;
struct ExitQuestionGuard {
  ExitQuestionGuard() { exitQuestionOpen = true; }
  ~ExitQuestionGuard() { exitQuestionOpen = false; }
};

}  // namespace

void ExitProgram() {
  if (exitQuestionOpen) platform::EndProgram(0);  // a second way out while asked
  ExitQuestionGuard guard;
  if (!view.quietMode) promptio::CloseGraph();
  if (promptio::Confirm("write configuration to file PARTIBOX.DUP")) SaveConfiguration();
  platform::EndProgram(0);
}

}  // namespace partibox
