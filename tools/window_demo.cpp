// A small program of the virtual PC for the window tests: a text screen with
// a question, then a picture that reports mouse clicks, left and right; a key
// ends it with 0 (an extended key is told with its scan code).
#include <cstdio>

#include "platform/platform.h"

namespace {

int Run() {
  if (!platform::OpenScreen("window_demo")) return 1;
  platform::SetMode(platform::Mode::text);
  platform::SetTextColour(14);
  platform::WriteText("window demo of the virtual PC\n");
  platform::SetTextColour(7);
  platform::WriteText("your answer? ");
  char answer[platform::kLineCapacity + 1];
  platform::ReadLine(answer, sizeof answer);
  platform::WriteText("answer: [");
  platform::WriteText(answer);
  platform::WriteText("]\n");
  platform::SetMode(platform::Mode::graphics);
  platform::DrawRectangle(0, 0, platform::kMaxX, platform::kMaxY, 15);
  for (int colour = 1; colour < platform::kColourCount; ++colour) {
    platform::FillBar(40 * colour, 40, 40 * colour + 30, 100, colour);
    platform::DrawCircle(40 * colour + 15, 160, 14, colour);
  }
  platform::DrawEllipse(100, 220, 540, 300, 14);
  platform::DrawLine(0, 320, platform::kMaxX, 320, 10, true);
  platform::DrawText(16, 360, answer, 15, 2);
  platform::DrawText(16, 400, "click to see where, press a key to end", 7, 1);
  bool wasDown = false, rightWasDown = false;
  while (!platform::KeyPressed()) {
    const platform::MouseState mouse = platform::ReadMouse();
    if (mouse.left && !wasDown) {
      std::printf("click %d %d\n", mouse.x, mouse.y);
      std::fflush(stdout);
    }
    if (mouse.right && !rightWasDown) {
      std::printf("right %d %d\n", mouse.x, mouse.y);
      std::fflush(stdout);
    }
    wasDown = mouse.left;
    rightWasDown = mouse.right;
    platform::PutPixel(mouse.x, mouse.y, 12);
  }
  const int key = platform::ReadKey();
  if (key == 0) {
    std::printf("key 0 %d\n", platform::ReadKey());
  } else {
    std::printf("key %d\n", key);
  }
  return 0;
}

}  // namespace

// Runs as the programs do, beside the window thread.
int main() {
  const int code = platform::RunProgram(Run);
  std::fflush(stdout);
  return code;
}
