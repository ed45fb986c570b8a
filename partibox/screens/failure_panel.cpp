// The failure panel of the engine: continue, NVT Monte Carlo, parameter menu
// or exit. The program installs it as the engine's failure handler.
#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "platform/platform.h"
#include "promptio/services.h"

namespace partibox {

void ShowFailurePanel(bool tooLongStep) {
  static const char* const lines[] = {"Press ENTER to continue", "Press 'c' to continue by NVT MC",
                                      "Press '=' to set parms", "Press ESC to exit"};
  const char* headline =
      tooLongStep ? "Too long timestep: decreased" : "Atom out of box or too large force";
  if (view.quietMode) {
    // Graphics is closed: the same panel on the text screen.
    promptio::TextColor(14);
    promptio::WriteLn(headline);
    for (const char* line : lines) promptio::WriteLn(line);
    promptio::TextColor(15);
  } else {
    SetFullViewport();
    promptio::SetFillStyle(promptio::SolidFill, 4);
    promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 2);
    promptio::SetColor(14);
    promptio::Bar(0, 0, 639, 100);
    promptio::OutTextXY(20, 2, headline);
    for (int k = 0; k < 4; ++k) promptio::OutTextXY(20, 22 + 20 * k, lines[k]);
  }
  for (;;) {
    char key = promptio::ReadKey();
    if (key == 0) {
      promptio::ReadKey();  // the scan code of an extended key is no answer
      continue;
    }
    if (key == platform::kKeyEnter) break;
    if (key == platform::kKeyEscape) ExitProgram();
    if (key == '=') {
      ParameterMenu();
      break;
    }
    if (key == 'c' || key == 'C') {
      state.mdMode = false;
      state.nvtMode = true;
      FollowMethodPace();
      break;
    }
  }
  Redraw();
}

}  // namespace partibox
