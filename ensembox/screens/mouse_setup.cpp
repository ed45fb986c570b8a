// The mouse set-up of a run: drag the box, click the disks in, right button to start.
#include <cstdlib>

#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

// A square of half-size 1 or less has no inside: its box would have half-side 0 or less.
constexpr int kSmallestHalfPixels = 2;
// What to do, in the window title and on stdout while the set-up waits.
constexpr const char* kSetUpNote =
    "left button: drag a box, then click to place disks; right button: start";

bool LeftOnly(const platform::MouseState& m) { return m.left && !m.right; }
bool RightOnly(const platform::MouseState& m) { return m.right && !m.left; }
bool AnyButton(const platform::MouseState& m) { return m.left || m.right; }

// The mouse, after letting a window close end the program.
platform::MouseState PollMouse() {
  if (platform::QuitPending()) platform::ReadKey();  // runs the quit handler
  return platform::ReadMouse();
}

int HalfPixelsAt(const platform::MouseState& m) {
  const int dx = std::abs(m.x - kScreenCentreX), dy = std::abs(m.y - kScreenCentreY);
  return dx > dy ? dx : dy;
}

void DrawSquare(int halfPixels) { Rectangle(-halfPixels, -halfPixels, halfPixels, halfPixels); }

// Waits for a press of the left button alone that starts a square. A press too
// near the centre starts none: it waits for the release and another press.
platform::MouseState WaitForPress() {
  for (;;) {
    const platform::MouseState m = PollMouse();
    if (!LeftOnly(m)) continue;
    if (HalfPixelsAt(m) >= kSmallestHalfPixels) return m;
    while (AnyButton(PollMouse())) {
    }
  }
}

// Sizes the square: press, drag, release. A release too near the centre gives
// no box; the square is erased and the sizing starts again.
int SizeSquare() {
  for (;;) {
    platform::MouseState m = WaitForPress();
    int halfPixels = HalfPixelsAt(m);
    platform::ShowMouseCursor(false);
    int lastX = m.x, lastY = m.y;
    DrawSquare(halfPixels);
    do {
      m = PollMouse();
      if (m.x != lastX || m.y != lastY) {
        SetColor(kBlack);
        DrawSquare(halfPixels);
        halfPixels = HalfPixelsAt(m);
        SetColor(kWhite);
        DrawSquare(halfPixels);
        lastX = m.x, lastY = m.y;
      }
    } while (AnyButton(m));
    if (halfPixels >= kSmallestHalfPixels) return halfPixels;
    SetColor(kBlack);
    DrawSquare(halfPixels);
    SetColor(kWhite);
    platform::ShowMouseCursor(true);
  }
}

// Squared minimum-image distance of two placed particles in a box of half-side halfSide.
double PlacementDistance2(const float* a, const float* b, double halfSide) {
  double sum = 0.0;
  for (int c = 0; c < 2; ++c) {
    double d = a[c] - static_cast<double>(b[c]);
    if (d < 0.0) d = -d;
    if (d > halfSide) d = 2.0 * halfSide - d;
    sum += d * d;
  }
  return sum;
}

}  // namespace

void MouseSetUp() {
  platform::SetTitleNote(kSetUpNote);
  platform::Announce("ensembox", kSetUpNote);
  SetVideoMode(VideoMode::kVga16);
  SetViewOrg(kScreenCentreX, kScreenCentreY);
  platform::ShowMouseCursor(true);

  const int halfPixels = SizeSquare();

  SetClipRgn(kScreenCentreX + 1 - halfPixels, kScreenCentreY + 1 - halfPixels,
             kScreenCentreX - 1 + halfPixels, kScreenCentreY - 1 + halfPixels);
  platform::ShowMouseCursor(true);
  // The inside of the square, |offset| <= halfPixels - 1, is exactly the box.
  const float halfSide = CoordinateOfPixels(halfPixels - 1);
  platform::MouseState m;
  int next = 0;
  do {
    m = PollMouse();
    if (!LeftOnly(m)) continue;
    const int offsetX = m.x - kScreenCentreX, offsetY = m.y - kScreenCentreY;
    float* p = ensemble.position[0][next];
    p[0] = CoordinateOfPixels(offsetX);  // drawn later at the pixel of the click
    p[1] = CoordinateOfPixels(offsetY);
    if (std::abs(offsetX) >= halfPixels || std::abs(offsetY) >= halfPixels) continue;
    bool overlaps = false;
    for (int j = 0; j < next && !overlaps; ++j)
      overlaps = PlacementDistance2(p, ensemble.position[0][j], halfSide) < 1.0;
    if (overlaps) continue;
    ++next;
    platform::ShowMouseCursor(false);
    Ellipse(offsetX - kParticleRadius, offsetY - kParticleRadius, offsetX + kParticleRadius,
            offsetY + kParticleRadius);
    platform::ShowMouseCursor(true);
  } while (next < kMaxParticles && !RightOnly(m));

  ensemble.particleCount[0] = ensemble.particleCount[1] = static_cast<int16_t>(next);
  ensemble.halfSide[0] = halfSide;
  platform::ShowMouseCursor(false);
  // Keys typed while the mouse set the run up are not commands of the run
  // (an Esc would end it the moment it starts).
  platform::ClearKeys();
  platform::SetTitleNote(nullptr);
}

}  // namespace ensembox
