// The particle view: the boxes, their disks, and the hooks that redraw what a move changed.
#include <cmath>

#include "ensembox/engine/engine.h"
#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"

namespace ensembox {
namespace {

constexpr double kPixelLimit = 30000.0;  // keeps far-off coordinates inside a 16-bit pixel

bool DisksShown() { return ensemble.displayMode == kParticleView; }

// A disk erased at from and drawn at to, each clipped to its box's inside.
void RedrawMovedDisk(int box, double fromHalf, const float* from, double toHalf, const float* to) {
  if (!DisksShown()) return;
  SetViewOrg(BoxCentreX(box), kScreenCentreY);
  SetColor(kBlack);
  ClipToInterior(box, fromHalf);
  DrawParticle(from[0], from[1]);
  SetColor(kWhite);
  ClipToInterior(box, toHalf);
  DrawParticle(to[0], to[1]);
}

void DrawDiskIn(int box, double halfSide, const float* at, int colour) {
  if (!DisksShown()) return;
  SetColor(colour);
  SetViewOrg(BoxCentreX(box), kScreenCentreY);
  ClipToInterior(box, halfSide);
  DrawParticle(at[0], at[1]);
}

void EraseRemovedDisk(int box, double halfSide, const float* at) {
  DrawDiskIn(box, halfSide, at, kBlack);
}
void DrawAddedDisk(int box, double halfSide, const float* at) {
  DrawDiskIn(box, halfSide, at, kWhite);
}

// Old outline erased, new one drawn, about the box centre. A growing box
// changes them before its disks move (erasing the old outline afterwards would
// cut disks drawn across it), a shrinking box after (erasing its disks would
// cut the new outline).
void RedrawOutlines(int box, double oldHalf, double newHalf) {
  SetViewOrg(BoxCentreX(box), kScreenCentreY);
  SetClipRgn(0, 0, 639, 479);
  SetColor(kBlack);
  DrawBoxOutline(oldHalf);
  SetColor(kWhite);
  DrawBoxOutline(newHalf);
}

bool OutlinesBeforeGrowth(int box, double oldHalf, double newHalf, double scale) {
  if (!DisksShown()) return false;
  if (scale > 1.0) RedrawOutlines(box, oldHalf, newHalf);
  return true;
}

void OutlinesAfterShrinking(int box, double oldHalf, double newHalf, double scale) {
  if (DisksShown() && scale <= 1.0) RedrawOutlines(box, oldHalf, newHalf);
}

constexpr MoveHooks kParticleViewHooks = {RedrawMovedDisk, EraseRemovedDisk, DrawAddedDisk,
                                          OutlinesBeforeGrowth, OutlinesAfterShrinking};

}  // namespace

int BoxCentreX(int box) {
  if (ensemble.boxCount == 1) return kScreenCentreX;
  return kScreenCentreX + kGibbsBoxOffset * (2 * box - 1);
}

int PixelOffset(double coordinate) {
  const double p = kPixelsPerUnit * coordinate;
  if (!(p > -kPixelLimit)) return static_cast<int>(-kPixelLimit);
  if (!(p < kPixelLimit)) return static_cast<int>(kPixelLimit);
  return static_cast<int>(p);  // toward zero
}

int OutlineHalf(double halfSide) { return PixelOffset(halfSide) + 1; }

float CoordinateOfPixels(int pixels) {
  // pixels / 12 rounded to a single may fall just short of the pixel, which the
  // truncation would then lose: step one unit in the last place outwards.
  const float outwards = pixels < 0 ? -HUGE_VALF : HUGE_VALF;
  float c = static_cast<float>(pixels / kPixelsPerUnit);
  while (PixelOffset(c) != pixels) c = std::nextafter(c, outwards);
  return c;
}

void ClipToInterior(int box, double halfSide) {
  const int h = PixelOffset(halfSide);
  const int cx = BoxCentreX(box);
  SetClipRgn(cx - h, kScreenCentreY - h, cx + h, kScreenCentreY + h);
}

void DrawParticle(double x, double y) {
  const int px = PixelOffset(x), py = PixelOffset(y);
  Circle(px, py, kParticleRadius);
}

void DrawBoxOutline(double halfSide) {
  const int h = OutlineHalf(halfSide);
  Rectangle(-h, -h, h, h);
}

void DrawConfiguration() {
  ClearScreen();
  SetTextPosition(0, 0);
  if (ensemble.displayMode == kPlotView) return;
  SetColor(kWhite);
  for (int b = 0; b < ensemble.boxCount; ++b) {
    SetClipRgn(0, 0, 639, 479);
    SetViewOrg(BoxCentreX(b), kScreenCentreY);
    DrawBoxOutline(ensemble.halfSide[b]);
    ClipToInterior(b, ensemble.halfSide[b]);
    for (int i = 0; i < ensemble.particleCount[b]; ++i)
      DrawParticle(ensemble.position[b][i][0], ensemble.position[b][i][1]);
  }
}

void ShowMovesInParticleView() { SetMoveHooks(&kParticleViewHooks); }

}  // namespace ensembox
