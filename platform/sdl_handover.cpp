// The hand-over between the program's thread and the window thread. Under
// Host the program runs on a thread of its own and the main thread is the
// window thread: it makes and ends the window, takes in SDL's events and
// converts and shows the pictures, so a program at full speed pays only for a
// copy of its picture at each frame. The program's thread takes the inputs
// from the inbox and hands them to the portable core, which stays
// single-threaded.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/backend.h"
#include "platform/core/inbox.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/png_writer.h"
#include "platform/sdl_panel.h"
#include "platform/sdl_window.h"

namespace platform::backend {

namespace {

using internal::Input;
using internal::InputKind;

constexpr double kPumpSeconds = 0.005;  // events are taken in at most this often while polling
constexpr int kLongestWaitMs = 100;
constexpr int kFramePixels = kScreenWidth * kScreenHeight;
// The log's rows reach the window's panel, with a log file or without.
constexpr LogListener kPanelListener = {panel::StartFeed, panel::FeedRow};

// A picture on its way from the program's thread to the window thread.
struct Frame {
  uint8_t indices[kFramePixels];
  uint32_t palette[kColourCount];
};

// What the program's thread and the window thread share under Host. Every
// field is read and written with the lock held.
struct Shared {
  std::mutex lock;
  std::condition_variable toVideo;    // a request, a picture or the end of the body
  std::condition_variable toProgram;  // input, or the answer to a request
  bool windowOpen;  // SDL runs: the window thread sleeps in SDL and is woken by an event
  bool wakePosted;
  uint32_t wakeEvent;
  bool openWanted, openDone, openResult;
  std::string openTitle;
  bool closeWanted, closeDone;
  bool titleWanted;
  std::string title;
  bool cursorWanted, cursorVisible;
  bool frameWaiting;  // slot holds a picture the window thread has not taken
  Frame* slot;
  bool bodyDone;
  internal::Inbox inbox;
};

Shared shared;
Frame frames[3];
Frame* programFrame = &frames[0];  // the program's thread fills it
Frame* videoFrame = &frames[1];    // the window thread shows it
bool videoHasFrame;                // videoFrame holds a picture
// True while Host runs a body: set before its thread starts, cleared after it ends.
bool hosted;

// screen-YYYYMMDD-HHMMSS.png in the current directory, never over an old file.
void SaveScreenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  SaveScreenPicture("", stamp);
}

// Hands one input to the portable core; on the program's thread.
void Deliver(const Input& input) {
  switch (input.kind) {
    case InputKind::key:
      PushKey(input.a);
      return;
    case InputKind::extendedKey:
      internal::PushExtendedKey(input.a);
      return;
    case InputKind::character: {
      const int code = internal::CodeFromUnicode(static_cast<uint32_t>(input.a));
      if (code >= 0) PushKey(code);
      return;
    }
    case InputKind::mouse:
      internal::SetMouse(input.a, input.b, input.left, input.right);
      return;
    case InputKind::quit:
      RequestQuit();
      return;
    case InputKind::chord:
      ApplyPaceChord(static_cast<PaceChord>(input.a));
      return;
    case InputKind::screenshot:
      SaveScreenshot();
      return;
  }
}
// Wakes the window thread; with the lock held.
void WakeVideo() {
  shared.toVideo.notify_one();
  if (!shared.windowOpen || shared.wakePosted) return;
  if (window::PostWake(shared.wakeEvent)) shared.wakePosted = true;
}

// ---- the window thread under Host ----------------------------------------------

// What the program's thread asked for since the window thread last looked.
struct Requests {
  bool open, close, title, cursor, frame, bodyDone;
  bool cursorVisible;
  std::string openTitle, titleText;
};

bool RequestWaiting() {
  return shared.openWanted || shared.closeWanted || shared.titleWanted || shared.cursorWanted ||
         shared.frameWaiting || shared.bodyDone;
}

// Takes the requests and the newest picture; with the lock held.
Requests TakeRequests() {
  Requests r{};
  r.open = std::exchange(shared.openWanted, false);
  if (r.open) r.openTitle = shared.openTitle;
  r.close = std::exchange(shared.closeWanted, false);
  r.title = std::exchange(shared.titleWanted, false);
  if (r.title) r.titleText = shared.title;
  r.cursor = std::exchange(shared.cursorWanted, false);
  r.cursorVisible = shared.cursorVisible;
  r.frame = std::exchange(shared.frameWaiting, false);
  if (r.frame) std::swap(videoFrame, shared.slot);
  r.bodyDone = shared.bodyDone;
  shared.wakePosted = false;
  return r;
}

// Ends the window; nothing wakes it by SDL's events from now on, and input
// not yet taken belongs to the window that is gone.
// Ends the window; nothing wakes it by SDL's events from now on, and input
// not yet taken belongs to the window that is gone.
void CloseWindowHosted() {
  {
    std::lock_guard<std::mutex> held(shared.lock);
    shared.windowOpen = false;
    internal::ClearInbox(shared.inbox);
  }
  window::Close();
  videoHasFrame = false;
}

// Serves the program's thread until its body has ended.
void ServeProgram() {
  for (;;) {
    Requests r;
    {
      std::unique_lock<std::mutex> held(shared.lock);
      if (!window::IsOpen()) shared.toVideo.wait(held, RequestWaiting);
      r = TakeRequests();
    }
    if (r.close) {
      CloseWindowHosted();
      std::lock_guard<std::mutex> held(shared.lock);
      shared.closeDone = true;
      shared.toProgram.notify_all();
    }
    if (r.open) {
      const bool opened = window::Open(r.openTitle.c_str());
      std::lock_guard<std::mutex> held(shared.lock);
      shared.windowOpen = opened;
      shared.wakeEvent = window::WakeEventType();
      shared.openResult = opened;
      shared.openDone = true;
      shared.toProgram.notify_all();
    }
    if (r.bodyDone) break;
    if (!window::IsOpen()) continue;
    if (r.title) window::SetTitle(r.titleText.c_str());
    if (r.cursor) window::SetCursor(r.cursorVisible);
    if (r.frame) {
      videoHasFrame = true;
      window::Show(videoFrame->indices, videoFrame->palette);
    }
    bool waiting;
    {
      std::lock_guard<std::mutex> held(shared.lock);
      waiting = RequestWaiting();
    }
    // A request posted after this look wakes SDL's wait with an event.
    window::TakeEvents(waiting ? 0 : kLongestWaitMs);
    if (window::TakeShowAgain() && videoHasFrame)
      window::Show(videoFrame->indices, videoFrame->palette);
    window::ShowPanel();
  }
  if (window::IsOpen()) CloseWindowHosted();
}

void ResetShared() {
  std::lock_guard<std::mutex> held(shared.lock);
  shared.windowOpen = shared.wakePosted = false;
  shared.openWanted = shared.openDone = shared.openResult = false;
  shared.closeWanted = shared.closeDone = false;
  shared.titleWanted = shared.cursorWanted = shared.frameWaiting = false;
  shared.cursorVisible = true;
  shared.slot = &frames[2];
  shared.bodyDone = false;
  internal::ClearInbox(shared.inbox);
  programFrame = &frames[0];
  videoFrame = &frames[1];
  videoHasFrame = false;
}

}  // namespace

// Input from the window thread, for the program's thread.
void EmitInput(const Input& input) {
  std::lock_guard<std::mutex> held(shared.lock);
  if (internal::PushInput(shared.inbox, input)) shared.toProgram.notify_one();
}

bool Open(const char* title) {
  if (!hosted) {  // nobody would serve the request
    std::fprintf(stderr, "%s: a window opens only under RunProgram\n", title);
    return false;
  }
  std::unique_lock<std::mutex> held(shared.lock);
  shared.openTitle = title;
  shared.openWanted = true;
  shared.openDone = false;
  WakeVideo();
  shared.toProgram.wait(held, [] { return shared.openDone; });
  return shared.openResult;
}

void Close() {
  if (!hosted) return;  // the window ended with the body
  std::unique_lock<std::mutex> held(shared.lock);
  shared.closeWanted = true;
  shared.closeDone = false;
  WakeVideo();
  shared.toProgram.wait(held, [] { return shared.closeDone; });
}

void PumpEvents(double waitSeconds) {
  const int waitMs = waitSeconds > 0 ? static_cast<int>(std::ceil(waitSeconds * 1000)) : 0;
  std::unique_lock<std::mutex> held(shared.lock);
  if (waitMs > 0 && shared.inbox.count == 0) {
    shared.toProgram.wait_for(
        held, std::chrono::milliseconds(waitMs < kLongestWaitMs ? waitMs : kLongestWaitMs),
        [] { return shared.inbox.count > 0; });
  }
  Input input;
  for (;;) {
    // A button change waits for the read of the one before it, as keys do.
    const Input* next = internal::PeekInput(shared.inbox);
    if (next == nullptr ||
        (next->kind == InputKind::mouse && internal::ButtonChangeWaits(next->left, next->right)))
      break;
    internal::PopInput(shared.inbox, &input);
    held.unlock();
    Deliver(input);  // may end the program (a second close)
    held.lock();
  }
  internal::EndMousePump();
}

void Present(const uint8_t* indices, const uint32_t* palette) {
  if (!hosted) return;
  // Only a copy here; the window thread converts and shows the newest one.
  std::memcpy(programFrame->indices, indices, kFramePixels);
  std::memcpy(programFrame->palette, palette, sizeof programFrame->palette);
  std::lock_guard<std::mutex> held(shared.lock);
  std::swap(programFrame, shared.slot);
  shared.frameWaiting = true;
  WakeVideo();
}

void WaitUntil(double time) {
  for (double left = time - Now(); left > 0; left = time - Now()) PumpEvents(left);
}

void SetTitle(const char* title) {
  if (!hosted) return;
  panel::FeedTitle(title);
  std::lock_guard<std::mutex> held(shared.lock);
  shared.title = title;
  shared.titleWanted = true;
  WakeVideo();
}

int Host(const std::function<int()>& body) {
  ResetShared();
  SetLogListener(&kPanelListener);
  hosted = true;
  int code = 0;
  std::exception_ptr failure;
  std::thread program([&body, &code, &failure]() {
    try {
      code = body();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard<std::mutex> held(shared.lock);
    shared.bodyDone = true;
    WakeVideo();
  });
  ServeProgram();
  program.join();
  hosted = false;
  SetLogListener(nullptr);
  if (failure) std::rethrow_exception(failure);
  return code;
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
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10000000)};
}

void SetCursorVisible(bool visible) {
  if (!hosted) return;
  std::lock_guard<std::mutex> held(shared.lock);
  shared.cursorVisible = visible;
  shared.cursorWanted = true;
  WakeVideo();
}

double PumpInterval() { return kPumpSeconds; }
bool WantsFrames() { return true; }
void ShowNote(const std::string& text) { panel::FeedNote(text); }

}  // namespace platform::backend
