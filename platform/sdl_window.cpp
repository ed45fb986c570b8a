// The SDL window on its own thread: the picture scaled to the window and
// letterboxed, keys as PC key codes, the mouse in screen pixels, Alt+Enter for
// fullscreen, Print Screen or F12 for a PNG. Events go to the hand-over as
// inputs; pictures come from it. With the hand-over, the only files that see SDL.
#include "platform/sdl_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/keys.h"
#include "platform/platform.h"
#include "platform/sdl_panel.h"

namespace platform::backend::window {

namespace {

using internal::Input;
using internal::InputKind;

constexpr int kDecorationHeight = 32;  // pixels kept free for the title bar when sizing
constexpr int kMinimumWidth = kScreenWidth / 2, kMinimumHeight = kScreenHeight / 2;
constexpr int kLargestSide = 8192;  // pixels; a bigger window keeps its picture at most this wide
constexpr int kMostBands = 32;      // changed row bands sent per present; more are merged
constexpr int kFramePixels = kScreenWidth * kScreenHeight;
constexpr int kSmallestPanel = 160;  // pixels; a narrower window shows no panel
constexpr int kPanelTextShare = 40;  // the panel's text is at least 1/40 of the window's height

// Where the picture stands in the window, in window pixels.
struct Placement {
  int x, y, w, h;
};

// The window and what it shows; only the thread that runs SDL touches it.
struct Window {
  SDL_Window* window;
  SDL_Renderer* renderer;  // only when the window surface cannot be had
  SDL_Texture* texture;
  SDL_Surface* surface;  // the window's own pixels; SDL owns it
  int surfaceW, surfaceH;
  Placement picture;
  bool redrawAll;      // bars and every row on the next present
  bool showAgain;      // show the last picture again (exposed, resized)
  uint32_t wakeEvent;  // the event type that wakes the video thread
  uint32_t colours[kColourCount];
  uint16_t columnOf[kLargestSide];  // picture column -> screen column
  int rowStart[kScreenHeight + 1];  // screen row -> first picture row
  SDL_Rect bands[kMostBands];
  uint8_t shown[kFramePixels];  // the indices the surface shows
  bool fullscreen;
  bool ownFullscreen;  // no window manager: the window itself covers the display
  SDL_Rect restore;    // where it stood before
  bool panelShown;     // the data panel is wanted (Ctrl+D)
  Placement panel;     // where it stands; w == 0 for none
  bool panelStale;     // the surface around the picture was cleared
  bool left, right;
  int mouseX, mouseY;
  uint32_t argb[kFramePixels];
};

Window win;

// PC scan codes by SDL scan code: of the named extended keys, and of the
// keypad keys that give them with Num Lock off; 0 for none. SDL knows the
// keys by the names of the platform's key table.
struct ScanMap {
  uint8_t extended[SDL_NUM_SCANCODES];
  uint8_t keypad[SDL_NUM_SCANCODES];
};

ScanMap MakeScanMap() {
  ScanMap map{};
  for (const internal::NamedKey& key : internal::kNamedKeys) {
    if (key.scanCode == 0) continue;
    const SDL_Scancode own = SDL_GetScancodeFromName(key.name);
    if (own != SDL_SCANCODE_UNKNOWN) map.extended[own] = static_cast<uint8_t>(key.scanCode);
    if (key.keypad == 0) continue;
    const char keypadName[] = {'K', 'e', 'y', 'p', 'a', 'd', ' ', key.keypad, '\0'};
    const SDL_Scancode keypad = SDL_GetScancodeFromName(keypadName);
    if (keypad != SDL_SCANCODE_UNKNOWN) map.keypad[keypad] = static_cast<uint8_t>(key.scanCode);
  }
  return map;
}

// The PC scan code of an extended key; -1 for any other key.
int ScanCodeOf(const SDL_Keysym& key) {
  static const ScanMap map = MakeScanMap();
  const int code = key.scancode;
  if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return -1;
  if (map.extended[code] != 0) return map.extended[code];
  if (key.mod & KMOD_NUM) return -1;  // with Num Lock on the keypad types digits
  return map.keypad[code] != 0 ? map.keypad[code] : -1;
}

// One key, extended key, character, chord or screenshot request for the hand-over.
void EmitKey(InputKind kind, int code) { EmitInput(Input{kind, code, 0, false, false}); }

// The picture has to be shown again in full (exposed, resized, fullscreen).
void RedrawAll() {
  win.redrawAll = true;
  win.showAgain = true;
}

// Without a window manager SDL would report a full screen that nobody made,
// and the picture would be placed for a size the window does not have: the
// window then covers the display itself, and goes back to where it was.
void ToggleFullscreen() {
  if (win.ownFullscreen) {
    SDL_SetWindowSize(win.window, win.restore.w, win.restore.h);
    SDL_SetWindowPosition(win.window, win.restore.x, win.restore.y);
    win.ownFullscreen = false;
  } else if (win.fullscreen || WindowManagerRuns(win.window)) {
    win.fullscreen = !win.fullscreen;
    SDL_SetWindowFullscreen(win.window, win.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  } else {
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(win.window);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;  // nothing changes
    SDL_GetWindowPosition(win.window, &win.restore.x, &win.restore.y);
    SDL_GetWindowSize(win.window, &win.restore.w, &win.restore.h);
    SDL_SetWindowPosition(win.window, bounds.x, bounds.y);
    SDL_SetWindowSize(win.window, bounds.w, bounds.h);
    win.ownFullscreen = true;
  }
  RedrawAll();
}

// Ctrl+D: the picture takes the whole window again, or makes room for the panel.
void TogglePanel() {
  if (win.surface == nullptr) return;  // the renderer's fallback shows the picture alone
  win.panelShown = !win.panelShown;
  win.surfaceW = -1;  // placed again at the next present
  RedrawAll();
}

// Typed text as characters; SDL's text is UTF-8, and a broken sequence types nothing.
void EmitText(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    int length = 1;
    const int32_t codePoint = internal::DecodeUtf8(text, left, &length);
    text += length;
    left -= static_cast<size_t>(length);
    if (codePoint >= 0) EmitKey(InputKind::character, codePoint);
  }
}

void OnKeyDown(const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  const bool alt = (key.mod & KMOD_ALT) != 0, ctrl = (key.mod & KMOD_CTRL) != 0;
  if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && alt) {
    if (!event.repeat) ToggleFullscreen();
    return;
  }
  // F12 too: desktops often take Print Screen for their own tool.
  if (key.sym == SDLK_PRINTSCREEN || key.sym == SDLK_F12) {
    if (!event.repeat) EmitKey(InputKind::screenshot, 0);
    return;
  }
  // The pace chords belong to the platform; the program never sees them.
  if (ctrl && !alt) {
    switch (key.scancode) {
      case SDL_SCANCODE_UP:
        EmitKey(InputKind::chord, static_cast<int>(PaceChord::faster));
        return;
      case SDL_SCANCODE_DOWN:
        EmitKey(InputKind::chord, static_cast<int>(PaceChord::slower));
        return;
      case SDL_SCANCODE_END:
        EmitKey(InputKind::chord, static_cast<int>(PaceChord::fullSpeed));
        return;
      case SDL_SCANCODE_HOME:
        EmitKey(InputKind::chord, static_cast<int>(PaceChord::programDefault));
        return;
      case SDL_SCANCODE_D:
        if (!event.repeat) TogglePanel();
        return;
      default:
        break;
    }
    // Pause and restart by the letters the layout gives.
    if (key.sym == SDLK_p || key.sym == SDLK_r) {
      if (!event.repeat) {
        EmitKey(InputKind::chord, static_cast<int>(key.sym == SDLK_p ? PaceChord::pauseOrResume
                                                                     : PaceChord::restart));
      }
      return;
    }
  }
  if (key.sym == SDLK_PAUSE) {
    if (!event.repeat) EmitKey(InputKind::chord, static_cast<int>(PaceChord::pauseOrResume));
    return;
  }
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      EmitKey(InputKind::key, kKeyEnter);
      return;
    case SDLK_ESCAPE:
      EmitKey(InputKind::key, kKeyEscape);
      return;
    case SDLK_BACKSPACE:
      EmitKey(InputKind::key, kKeyBackspace);
      return;
    case SDLK_TAB:
      EmitKey(InputKind::key, kKeyTab);
      return;
    default:
      break;
  }
  const int scanCode = ScanCodeOf(key);
  if (scanCode >= 0) {
    EmitKey(InputKind::extendedKey, scanCode);
    return;
  }
  // Control codes: text input gives no event for them.
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z)
    EmitKey(InputKind::key, key.sym - SDLK_a + 1);
}

// The largest 4:3 picture that fits a w x h window, centred.
Placement PictureIn(int w, int h) {
  Placement p;
  if (w * 3 <= h * 4) {
    p.w = w, p.h = w * 3 / 4;
  } else {
    p.h = h, p.w = h * 4 / 3;
  }
  if (p.w > kLargestSide) p.w = kLargestSide, p.h = kLargestSide * 3 / 4;
  if (p.w < 1) p.w = 1;
  if (p.h < 1) p.h = 1;
  p.x = (w - p.w) / 2, p.y = (h - p.h) / 2;
  return p;
}

// The panel's width in a w x h window: what a 16:9 window leaves beside the
// 4:3 picture, or all a wider one leaves; 0 when hidden or without room.
int PanelWidth(int w, int h) {
  if (!win.panelShown) return 0;
  int width = h * 4 / 9;
  if (w - h * 4 / 3 > width) width = w - h * 4 / 3;
  if (width > w / 2) width = w / 2;
  return width < kSmallestPanel ? 0 : width;
}

// The picture in what the panel leaves of a w x h window.
Placement LayoutIn(int w, int h, Placement* panel) {
  const int panelW = PanelWidth(w, h);
  if (panel != nullptr) *panel = Placement{w - panelW, 0, panelW, h};
  return PictureIn(w - panelW, h);
}

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Window pixels to screen pixels; the renderer maps them itself.
void SetMouseFromWindow(int x, int y) {
  if (win.surface != nullptr || win.renderer == nullptr) {
    int w = 0, h = 0;
    SDL_GetWindowSize(win.window, &w, &h);
    const Placement p = LayoutIn(w, h, nullptr);
    x = Clamp(static_cast<int>((static_cast<long long>(x) - p.x) * kScreenWidth / p.w), 0,
              kScreenWidth - 1);
    y = Clamp(static_cast<int>((static_cast<long long>(y) - p.y) * kScreenHeight / p.h), 0,
              kScreenHeight - 1);
  }
  win.mouseX = x;
  win.mouseY = y;
  EmitInput(Input{InputKind::mouse, win.mouseX, win.mouseY, win.left, win.right});
}

void OnEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      EmitKey(InputKind::quit, 0);
      break;
    case SDL_WINDOWEVENT:
      RedrawAll();  // exposed, resized, restored: show the picture again
      break;
    case SDL_KEYDOWN:
      OnKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      EmitText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      SetMouseFromWindow(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) win.left = down;
      if (event.button.button == SDL_BUTTON_RIGHT) win.right = down;
      SetMouseFromWindow(event.button.x, event.button.y);
      break;
    }
    default:
      break;
  }
}

// The integer scale at which the picture fits the display, at least 1.
int FittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int byWidth = usable.w / kScreenWidth;
  const int byHeight = (usable.h - kDecorationHeight) / kScreenHeight;
  const int scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < 1 ? 1 : scale;
}

void Release() {
  if (win.texture != nullptr) SDL_DestroyTexture(win.texture);
  if (win.renderer != nullptr) SDL_DestroyRenderer(win.renderer);
  if (win.window != nullptr) SDL_DestroyWindow(win.window);
  win.texture = nullptr;
  win.renderer = nullptr;
  win.surface = nullptr;
  win.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

// The video drivers worth trying: those the environment points at. Without
// any, SDL would fall back to an invisible off-screen window.
std::string DriverChoice() {
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  std::string drivers;
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const char* x11 = SDL_getenv("DISPLAY");
  if (wayland != nullptr && *wayland != '\0') drivers = "wayland";
  if (x11 != nullptr && *x11 != '\0') drivers += drivers.empty() ? "x11" : ",x11";
  return drivers;
}

bool OpenWindow(const char* title) {
  // Ctrl+C in the terminal keeps ending the program; a close arrives as SDL_QUIT.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window surface straight through the display server, not through a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
  win = Window{};
  // With the panel the window is 16:9 where the display has the room.
  SDL_Rect usable{0, 0, 0, 0};
  const int panelled = kScreenHeight * scale * 16 / 9;
  win.panelShown = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= panelled;
  win.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                win.panelShown ? panelled : kScreenWidth * scale,
                                kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (win.window != nullptr) {
    SDL_Surface* surface = SDL_GetWindowSurface(win.window);
    if (surface != nullptr && surface->format->BytesPerPixel == 4) win.surface = surface;
  }
  if (win.window != nullptr && win.surface == nullptr) {
    win.panelShown = false;
    win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_ACCELERATED);
    if (win.renderer == nullptr)
      win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (win.renderer != nullptr) {
    win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }
  if (win.surface == nullptr && win.texture == nullptr) {
    std::fprintf(stderr, "%s: cannot open a window (%s)\n", title, SDL_GetError());
    Release();
    return false;
  }
  SDL_SetWindowMinimumSize(win.window, kMinimumWidth, kMinimumHeight);
  if (win.renderer != nullptr) SDL_RenderSetLogicalSize(win.renderer, kScreenWidth, kScreenHeight);
  win.redrawAll = true;
  const uint32_t wake = SDL_RegisterEvents(1);
  win.wakeEvent = wake != static_cast<uint32_t>(-1) ? wake : static_cast<uint32_t>(SDL_USEREVENT);
  SDL_StartTextInput();
  return true;
}

void CloseWindow() {
  if (win.window == nullptr) return;
  SDL_StopTextInput();
  panel::Release();
  Release();
}

// Column and row maps for a new surface size (nearest neighbour).
void PlacePicture(SDL_Surface* surface) {
  win.surface = surface;
  win.surfaceW = surface->w;
  win.surfaceH = surface->h;
  win.picture = LayoutIn(surface->w, surface->h, &win.panel);
  const Placement& p = win.picture;
  for (int x = 0; x < p.w; ++x) win.columnOf[x] = static_cast<uint16_t>(x * kScreenWidth / p.w);
  for (int r = 0; r <= kScreenHeight; ++r)
    win.rowStart[r] = (r * p.h + kScreenHeight - 1) / kScreenHeight;
  win.redrawAll = true;
}

// Screen rows [first, end) into the surface, and remembered as shown.
void ConvertRows(SDL_Surface* surface, const uint8_t* indices, int first, int end) {
  const Placement& p = win.picture;
  uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
  for (int r = first; r < end; ++r) {
    const uint8_t* from = indices + r * kScreenWidth;
    const int top = win.rowStart[r], bottom = win.rowStart[r + 1];
    if (top == bottom) continue;
    uint32_t* row = reinterpret_cast<uint32_t*>(pixels + (p.y + top) * surface->pitch) + p.x;
    if (p.w == kScreenWidth) {
      for (int x = 0; x < kScreenWidth; ++x) row[x] = win.colours[from[x] & 15];
    } else {
      for (int x = 0; x < p.w; ++x) row[x] = win.colours[from[win.columnOf[x]] & 15];
    }
    for (int y = top + 1; y < bottom; ++y) {
      std::memcpy(reinterpret_cast<uint32_t*>(pixels + (p.y + y) * surface->pitch) + p.x, row,
                  p.w * 4);
    }
  }
  std::memcpy(win.shown + first * kScreenWidth, indices + first * kScreenWidth,
              (end - first) * kScreenWidth);
}

// Only the rows that changed since the last present are converted and sent.
void PresentToSurface(const uint8_t* indices, const uint32_t* palette) {
  SDL_Surface* surface = SDL_GetWindowSurface(win.window);
  if (surface == nullptr) {
    win.redrawAll = true;
    return;
  }
  if (surface != win.surface || surface->w != win.surfaceW || surface->h != win.surfaceH)
    PlacePicture(surface);
  for (int i = 0; i < kColourCount; ++i) {
    const uint32_t c = palette[i];
    const uint32_t mapped = SDL_MapRGB(surface->format, (c >> 16) & 255, (c >> 8) & 255, c & 255);
    if (mapped != win.colours[i]) win.redrawAll = true;
    win.colours[i] = mapped;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (win.redrawAll) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    ConvertRows(surface, indices, 0, kScreenHeight);
    win.panelStale = true;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurface(win.window) == 0) win.redrawAll = false;
    return;
  }
  const Placement& p = win.picture;
  int bands = 0;
  auto same = [&](int r) {
    return std::memcmp(indices + r * kScreenWidth, win.shown + r * kScreenWidth, kScreenWidth) == 0;
  };
  for (int r = 0; r < kScreenHeight;) {
    if (same(r)) {
      ++r;
      continue;
    }
    const int first = r;
    int end = ++r;
    // The last band takes in every later change, with the rows between.
    while (r < kScreenHeight) {
      if (!same(r)) {
        end = ++r;
      } else if (bands == kMostBands - 1) {
        ++r;
      } else {
        break;
      }
    }
    ConvertRows(surface, indices, first, end);
    win.bands[bands++] =
        SDL_Rect{p.x, p.y + win.rowStart[first], p.w, win.rowStart[end] - win.rowStart[first]};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (bands > 0 && SDL_UpdateWindowSurfaceRects(win.window, win.bands, bands) != 0)
    win.redrawAll = true;
}

void PresentToRenderer(const uint8_t* indices, const uint32_t* palette) {
  uint32_t colours[kColourCount];
  for (int i = 0; i < kColourCount; ++i) colours[i] = 0xFF000000u | palette[i];
  // Convert straight into the texture's memory: one pass, no extra copy.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(win.texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* from = indices + y * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[from[x] & 15];
    }
    SDL_UnlockTexture(win.texture);
  } else {
    for (int i = 0; i < kFramePixels; ++i) win.argb[i] = colours[indices[i] & 15];
    SDL_UpdateTexture(win.texture, nullptr, win.argb, kScreenWidth * 4);
  }
  SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
  SDL_RenderClear(win.renderer);
  SDL_RenderCopy(win.renderer, win.texture, nullptr, nullptr);
  SDL_RenderPresent(win.renderer);
}

// Converts and shows a picture; on the video side.
void ShowPicture(const uint8_t* indices, const uint32_t* palette) {
  if (win.window == nullptr) return;
  if (win.surface != nullptr) {
    PresentToSurface(indices, palette);
  } else {
    PresentToRenderer(indices, palette);
  }
}

}  // namespace

bool Open(const char* title) { return win.window != nullptr || OpenWindow(title); }
void Close() { CloseWindow(); }
bool IsOpen() { return win.window != nullptr; }

void TakeEvents(int waitMs) {
  SDL_Event event;
  if (waitMs > 0 && SDL_WaitEventTimeout(&event, waitMs) != 0 && event.type != win.wakeEvent) {
    OnEvent(event);
  }
  while (win.window != nullptr && SDL_PollEvent(&event) != 0) {
    if (event.type != win.wakeEvent) OnEvent(event);
  }
}

uint32_t WakeEventType() { return win.wakeEvent; }

bool PostWake(uint32_t type) {
  SDL_Event event{};
  event.type = type;
  return SDL_PushEvent(&event) == 1;
}

void Show(const uint8_t* indices, const uint32_t* palette) {
  win.showAgain = false;
  ShowPicture(indices, palette);
}

bool TakeShowAgain() {
  const bool again = win.showAgain && win.window != nullptr;
  win.showAgain = false;
  return again;
}

void SetTitle(const char* title) {
  if (win.window != nullptr) SDL_SetWindowTitle(win.window, title);
}

void ShowPanel() {
  if (win.window == nullptr) return;
  const double now = static_cast<double>(SDL_GetTicks64()) * 1e-3;
  const bool due = panel::Due(now);  // takes the rows in even while the panel is hidden
  if (win.surface == nullptr || win.panel.w <= 0 || (!due && !win.panelStale)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(win.window);
  if (surface != win.surface || surface->w != win.surfaceW || surface->h != win.surfaceH) return;
  const Placement& p = win.panel;
  const int fontPixels = (win.surfaceH + kPanelTextShare - 1) / kPanelTextShare;
  panel::Render(surface, p.x, p.y, p.w, p.h, fontPixels, now);  // blits: the surface stays unlocked
  SDL_Rect area{p.x, p.y, p.w, p.h};
  if (SDL_UpdateWindowSurfaceRects(win.window, &area, 1) == 0) win.panelStale = false;
}

void SetCursor(bool visible) {
  if (win.window != nullptr) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace platform::backend::window
