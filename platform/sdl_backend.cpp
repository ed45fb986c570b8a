// The SDL2 window: the picture scaled to the window and letterboxed, keys as
// PC key codes, the mouse in screen pixels, Alt+Enter for fullscreen and
// Print Screen for a PNG of the screen. The only file that sees SDL.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/png_writer.h"

namespace platform::backend {

namespace {

constexpr double kPumpSeconds = 0.005;  // events are taken in at most this often while polling
constexpr int kDecorationHeight = 32;   // pixels kept free for the title bar when sizing
constexpr int kMinimumWidth = kScreenWidth / 2, kMinimumHeight = kScreenHeight / 2;
// Ceiling of a single wait in PumpEvents: a longer request returns after 100 ms at the latest, so
// a caller that wants more has to call again.
constexpr int kLongestWaitMs = 100;

// The one window and what goes with it. A null window means closed, and PumpEvents, Present, Close
// and SetCursorVisible do nothing then. The button states and mouse position are kept here because
// each SDL mouse event tells only its own change, while SetMouse takes the whole state.
struct Window {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  bool fullscreen;
  bool left, right;
  int mouseX, mouseY;
  // Used only when the texture cannot be locked; otherwise Present writes into the texture itself.
  uint32_t argb[kScreenWidth * kScreenHeight];
  uint8_t shot[kScreenWidth * kScreenHeight];
};

Window win;

// The PC scan code of a key that types no character, or -1. The dedicated keys come first, so Num
// Lock has no effect on them; the keypad counts as arrows and editing keys only while Num Lock is
// off. With it on, -1 leaves the digit to the text input event, which would otherwise come on top
// of an arrow.
int ScanCodeOf(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_UP: return scan::kUp;
    case SDL_SCANCODE_DOWN: return scan::kDown;
    case SDL_SCANCODE_LEFT: return scan::kLeft;
    case SDL_SCANCODE_RIGHT: return scan::kRight;
    case SDL_SCANCODE_PAGEUP: return scan::kPageUp;
    case SDL_SCANCODE_PAGEDOWN: return scan::kPageDown;
    case SDL_SCANCODE_HOME: return scan::kHome;
    case SDL_SCANCODE_END: return scan::kEnd;
    case SDL_SCANCODE_INSERT: return scan::kInsert;
    case SDL_SCANCODE_DELETE: return scan::kDelete;
    case SDL_SCANCODE_F1: return scan::kF1;
    case SDL_SCANCODE_F2: return scan::kF2;
    case SDL_SCANCODE_F3: return scan::kF3;
    case SDL_SCANCODE_F4: return scan::kF4;
    case SDL_SCANCODE_F5: return scan::kF5;
    case SDL_SCANCODE_F6: return scan::kF6;
    case SDL_SCANCODE_F7: return scan::kF7;
    case SDL_SCANCODE_F8: return scan::kF8;
    case SDL_SCANCODE_F9: return scan::kF9;
    case SDL_SCANCODE_F10: return scan::kF10;
    case SDL_SCANCODE_F11: return scan::kF11;
    case SDL_SCANCODE_F12: return scan::kF12;
    default: break;
  }
  if (key.mod & KMOD_NUM) return -1;  // with Num Lock on the keypad types digits
  switch (key.scancode) {
    case SDL_SCANCODE_KP_8: return scan::kUp;
    case SDL_SCANCODE_KP_2: return scan::kDown;
    case SDL_SCANCODE_KP_4: return scan::kLeft;
    case SDL_SCANCODE_KP_6: return scan::kRight;
    case SDL_SCANCODE_KP_9: return scan::kPageUp;
    case SDL_SCANCODE_KP_3: return scan::kPageDown;
    case SDL_SCANCODE_KP_7: return scan::kHome;
    case SDL_SCANCODE_KP_1: return scan::kEnd;
    case SDL_SCANCODE_KP_0: return scan::kInsert;
    case SDL_SCANCODE_KP_PERIOD: return scan::kDelete;
    default: return -1;
  }
}

// screen-YYYYMMDD-HHMMSS.png in the current directory, never over an old file.
void SaveScreenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name;
  // The first name that stat does not find is taken: the first picture of a second has no number,
  // the next one gets -2, then -3.
  for (int n = 1; n < 1000; ++n) {
    name = "screen-";
    name += stamp;
    if (n > 1) {
      name += '-';
      name += std::to_string(n);
    }
    name += ".png";
    struct stat info;
    if (stat(name.c_str(), &info) != 0) break;
  }
  internal::RenderVisible(win.shot);
  std::string error;
  if (WritePng(name, win.shot, kScreenWidth, kScreenHeight, &error)) {
    std::fprintf(stderr, "screen saved in %s\n", name.c_str());
  } else {
    std::fprintf(stderr, "screen not saved: %s\n", error.c_str());
  }
}

// The desktop kind of fullscreen keeps the display's resolution, and the logical size set in Open
// scales the picture to it. The picture is marked changed so that it is drawn again at the new
// size.
void ToggleFullscreen() {
  win.fullscreen = !win.fullscreen;
  SDL_SetWindowFullscreen(win.window, win.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  MarkDirty();
}

// Decodes UTF-8 and queues each character that has a code in the program's character set; the
// others are dropped. The lead byte gives the length and the top bits, and each following byte
// adds six: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
void PushText(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    uint32_t codePoint = *p;
    int length = 1;
    if (*p >= 0xF0) {
      codePoint = *p & 0x07, length = 4;
    } else if (*p >= 0xE0) {
      codePoint = *p & 0x0F, length = 3;
    } else if (*p >= 0xC0) {
      codePoint = *p & 0x1F, length = 2;
    }
    int k = 1;
    // Stops at the first byte that is no continuation byte. The terminating zero is none either,
    // so a sequence cut short never reads past the end of the text.
    for (; k < length && (p[k] & 0xC0) == 0x80; ++k) codePoint = (codePoint << 6) | (p[k] & 0x3F);
    p += k;
    // A broken sequence is skipped, and decoding goes on at the byte that broke it.
    if (k != length) continue;
    const int code = internal::CodeFromUnicode(codePoint);
    if (code >= 0) PushKey(code);
  }
}

// Handles the keys that give no text; printable characters arrive through SDL_TEXTINPUT and must
// not be queued here too, or they would come twice. The order matters: Alt+Enter has to be caught
// before the plain Enter. A Ctrl letter becomes its control code, so Ctrl+C gives 3.
void OnKeyDown(const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  const bool alt = (key.mod & KMOD_ALT) != 0, ctrl = (key.mod & KMOD_CTRL) != 0;
  if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && alt) {
    // A held key repeats; without this test the window would flip back and forth, and Print Screen
    // would write a file per repeat.
    if (!event.repeat) ToggleFullscreen();
    return;
  }
  if (key.sym == SDLK_PRINTSCREEN) {
    if (!event.repeat) SaveScreenshot();
    return;
  }
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: PushKey(kKeyEnter); return;
    case SDLK_ESCAPE: PushKey(kKeyEscape); return;
    case SDLK_BACKSPACE: PushKey(kKeyBackspace); return;
    case SDLK_TAB: PushKey(kKeyTab); return;
    default: break;
  }
  const int scanCode = ScanCodeOf(key);
  if (scanCode >= 0) {
    internal::PushExtendedKey(scanCode);
    return;
  }
  // Control codes: text input gives no event for them.
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) PushKey(key.sym - SDLK_a + 1);
}

void OnEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      MarkDirty();  // exposed, resized, restored: show the picture again
      break;
    case SDL_KEYDOWN:
      OnKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      PushText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Already in picture pixels: with a logical size set on the renderer, SDL converts mouse
      // positions from window coordinates.
      win.mouseX = event.motion.x;
      win.mouseY = event.motion.y;
      internal::SetMouse(win.mouseX, win.mouseY, win.left, win.right);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) win.left = down;
      if (event.button.button == SDL_BUTTON_RIGHT) win.right = down;
      win.mouseX = event.button.x;
      win.mouseY = event.button.y;
      internal::SetMouse(win.mouseX, win.mouseY, win.left, win.right);
      break;
    }
    default:
      break;
  }
}

// The integer scale at which the picture fits the display, at least 1.
int FittingScale() {
  SDL_Rect usable;
  // Needs the video subsystem running, so Open calls this after SDL_InitSubSystem.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // With 1920 x 1040 usable, the width allows 1920 / 640 = 3 and the height (1040 - 32) / 480 = 2,
  // so the window starts at scale 2, 1280 x 960.
  const int byWidth = usable.w / kScreenWidth;
  const int byHeight = (usable.h - kDecorationHeight) / kScreenHeight;
  const int scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < 1 ? 1 : scale;
}

// Also cleans up after an Open that failed halfway, hence the null tests. The texture goes before
// the renderer that owns it, and the renderer before its window. Clearing the pointers marks the
// window as closed.
void Release() {
  if (win.texture != nullptr) SDL_DestroyTexture(win.texture);
  if (win.renderer != nullptr) SDL_DestroyRenderer(win.renderer);
  if (win.window != nullptr) SDL_DestroyWindow(win.window);
  win.texture = nullptr;
  win.renderer = nullptr;
  win.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

// The video drivers worth trying: those the environment points at. Without
// any, SDL would fall back to an invisible off-screen window.
std::string DriverChoice() {
  // A driver named by the user wins over the two display variables.
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  std::string drivers;
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const char* x11 = SDL_getenv("DISPLAY");
  if (wayland != nullptr && *wayland != '\0') drivers = "wayland";
  // With both set the result is "wayland,x11", which SDL tries in that order. An empty result
  // makes Open give up before it starts SDL.
  if (x11 != nullptr && *x11 != '\0') drivers += drivers.empty() ? "x11" : ",x11";
  return drivers;
}

}  // namespace

bool Open(const char* title) {
  // Ctrl+C in the terminal keeps ending the program; a close arrives as SDL_QUIT.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Read when a texture is created, so it has to be set before that; it keeps the pixels sharp
  // when scaled.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  const std::string drivers = DriverChoice();
  if (drivers.empty()) {
    std::fprintf(stderr,
                 "%s: no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set); run "
                 "it under xvfb-run, or script it with tools/runner\n",
                 title);
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr,
                 "%s: no display for a window (%s); run it under xvfb-run, or script it "
                 "with tools/runner\n",
                 title, SDL_GetError());
    SDL_Quit();
    return false;
  }
  const int scale = FittingScale();
  // Forgets buttons, mouse position and fullscreen state of an earlier window.
  win = Window{};
  win.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (win.window != nullptr) {
    win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_ACCELERATED);
    if (win.renderer == nullptr) win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (win.renderer != nullptr) {
    win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }
  // Each step runs only if the one before it succeeded, so a null texture stands for a failure of
  // any of the three. The message is printed before Release, while SDL still holds the error.
  if (win.texture == nullptr) {
    std::fprintf(stderr, "%s: cannot open a window (%s)\n", title, SDL_GetError());
    Release();
    return false;
  }
  SDL_SetWindowMinimumSize(win.window, kMinimumWidth, kMinimumHeight);
  SDL_RenderSetLogicalSize(win.renderer, kScreenWidth, kScreenHeight);  // scale and letterbox
  SDL_StartTextInput();
  return true;
}

void Close() {
  if (win.window == nullptr) return;
  SDL_StopTextInput();
  Release();
}

void PumpEvents(double waitSeconds) {
  if (win.window == nullptr) return;
  SDL_Event event;
  if (waitSeconds > 0) {
    // Rounded up, so that a wait of 0.4 ms becomes 1 ms and not 0, which would turn a caller's
    // waiting loop into a busy one.
    int ms = static_cast<int>(std::ceil(waitSeconds * 1000));
    if (ms > kLongestWaitMs) ms = kLongestWaitMs;
    // The wait takes the event out of the queue, so it is handled here; the loop below sees only
    // those after it.
    if (SDL_WaitEventTimeout(&event, ms) != 0) OnEvent(event);
  }
  while (SDL_PollEvent(&event) != 0) OnEvent(event);
}

void Present(const uint8_t* indices, const uint32_t* palette) {
  if (win.window == nullptr) return;
  uint32_t colours[kColourCount];
  // The palette is 0xRRGGBB; the top byte makes the colour opaque in ARGB8888.
  for (int i = 0; i < kColourCount; ++i) colours[i] = 0xFF000000u | palette[i];
  // Convert straight into the texture's memory: one pass, no extra copy.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(win.texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      // Rows are stepped by the pitch SDL reports, which may be more than the 2560 bytes of 640
      // pixels.
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* from = indices + y * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[from[x] & 15];
    }
    SDL_UnlockTexture(win.texture);
  } else {
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) win.argb[i] = colours[indices[i] & 15];
    SDL_UpdateTexture(win.texture, nullptr, win.argb, kScreenWidth * 4);
  }
  SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
  // Paints the letterbox bars black; the copy covers only the picture area.
  SDL_RenderClear(win.renderer);
  SDL_RenderCopy(win.renderer, win.texture, nullptr, nullptr);
  SDL_RenderPresent(win.renderer);
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);  // a few ns: read on every poll
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

TimeOfDay LocalTime() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // Nanoseconds to hundredths, 0 to 99: 990000000 gives 99.
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

// Without a window the wish is dropped, not kept for the next Open.
void SetCursorVisible(bool visible) {
  if (win.window != nullptr) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

double PumpInterval() { return kPumpSeconds; }
bool WantsFrames() { return true; }

}  // namespace platform::backend
