// The screens of ensembox: the particle view and its drawing, the plot, the
// mouse set-up, the parameter prompts, the keys and the window title.
#pragma once

#include "ensembox/engine/state.h"

namespace ensembox {

constexpr double kPixelsPerUnit = 12.0;  // screen pixels per particle diameter
constexpr int kParticleRadius = 5;       // pixels of a drawn particle circle
constexpr int kScreenCentreX = 320;
constexpr int kScreenCentreY = 240;
constexpr int kGibbsBoxOffset = 130;  // pixels from the screen centre to each Gibbs box centre
constexpr int kPlotColumns = 640;     // samples in one plot window

constexpr int kBlack = 0;
constexpr int kGrey = 7;
constexpr int kWhite = 15;

// ---- screen geometry and drawing ------------------------------------------------
int BoxCentreX(int box);             // screen x of a box centre (box 0 or 1)
int PixelOffset(double coordinate);  // truncated 12 x coordinate, pixels from the centre
int OutlineHalf(double halfSide);    // half-size of the drawn box outline
// The single nearest pixels / 12 whose PixelOffset is pixels again, so that a
// length taken from the screen is drawn where it was taken.
float CoordinateOfPixels(int pixels);
void ClipToInterior(int box, double halfSide);
void DrawParticle(double x, double y);  // circle at a model position, current origin and colour
void DrawBoxOutline(double halfSide);   // square outline about the current origin
void DrawConfiguration();               // the whole screen from the state
// Gives the moves the hooks that redraw what they change while the particle view shows.
void ShowMovesInParticleView();

// ---- start-up and keys ----------------------------------------------------------------
void MouseSetUp();        // sizes the box and places the particles with the mouse
void RestartRun();        // box 2 := box 1, averages reset, screen redrawn
void HandleKey(int key);  // dispatch by the display mode (reads an extended key's code)

// ---- window title -------------------------------------------------------------------
// "NVT, N = 30, density 0.208" (Gibbs: both boxes), the values the title shows.
void ComposeTitleValues(char* out, int outSize);
// Puts them in the title, at most twice a second unless now.
void RefreshTitleValues(bool now);
// Says something to the person at the screen (a refused key, a value taken):
// in the title after the values for kNoteSeconds, and in the panel.
void ShowNote(const char* text);
void ForgetNote();  // a new run starts without one

// ---- averages and plot ---------------------------------------------------------------
// One sample, drawn in the plot view; true when the plot was full and has restarted.
bool TakeSample();
void EnterPlotView();
void RestartPlot();
void SetPlotWindow();

// ---- parameter prompts -----------------------------------------------------------------
constexpr int kFieldWidth = 10;      // characters of an answer that are read
constexpr int kImpliedDecimals = 5;  // decimal places of an answer without a point
constexpr int kAnswerCapacity = 40;  // characters a user may type at a prompt
// Converts the first 10 characters of an answer; false when they are not a number.
bool ConvertField(const char* answer, double* value);
// Right-aligned fixed-point text with 3 decimals, or asterisks when too wide.
void FormatValue(double value, int width, char* out, int outSize);
// The prompt line of a parameter key ('p', 'm', 'e', 's', 'r', 'v') with its current value.
void ComposePrompt(int key, char* out, int outSize);
// Runs the prompt of one parameter key; asks again until the answer is a number.
void PromptParameter(int key);

}  // namespace ensembox
