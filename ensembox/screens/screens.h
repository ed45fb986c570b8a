// The procedures of ensembox, all working on the global EnsembleState.
#pragma once

#include "ensembox/engine/state.h"

namespace ensembox {

// ---- screen geometry and drawing ------------------------------------------------
int BoxCentreX(int box);                 // screen x of a box centre (box 0 or 1)
int PixelOffset(double coordinate);      // truncated 12 x coordinate, pixels from the centre
int OutlineHalf(double halfSide);        // half-size of the drawn box outline
// The single nearest pixels / 12 whose PixelOffset is pixels again, so that a
// length taken from the screen is drawn where it was taken.
float CoordinateOfPixels(int pixels);
void ClipToInterior(int box, double halfSide);
void DrawParticle(double x, double y);   // circle at a model position, current origin and colour
void DrawBoxOutline(double halfSide);    // square outline about the current origin
void DrawConfiguration();                // the whole screen from the state

// ---- start-up and main loop ------------------------------------------------------
void MouseSetUp();       // sizes the box and places the particles with the mouse
void RestartRun();       // box 2 := box 1, averages reset, screen redrawn
void MainProgram();      // start-up, then the main loop until Esc
struct MoveSelection {
  bool volume, displacement, transfer, sample;
};
MoveSelection SelectMoves(double u);  // which moves one draw u runs in the current ensemble
bool RunMoves(double u);             // runs them; true when the plot restarted
void MainLoopIteration();            // one draw, its moves, then one key poll
void HandleKey(int key);             // dispatch by the display mode (reads an extended key's code)

// ---- window title -------------------------------------------------------------------
// "NVT, N = 30, density 0.208" (Gibbs: both boxes), the values the title shows.
void ComposeTitleValues(char* out, int outSize);
// Puts them in the title, at most twice a second unless now.
void RefreshTitleValues(bool now);

// ---- trial moves -------------------------------------------------------------------
void DisplacementMove();
void VolumeMove();
void TransferMove();
// Folds a coordinate into [-halfSide, +halfSide] by whole box edges.
double FoldIntoBox(double t, double halfSide);

// ---- averages and plot ---------------------------------------------------------------
void ResetAverages();
bool TakeSample();  // true when the plot was full and has restarted
void EnterPlotView();
void RestartPlot();
void SetPlotWindow();

// ---- parameter prompts -----------------------------------------------------------------
constexpr int kFieldWidth = 10;        // characters of an answer that are read
constexpr int kImpliedDecimals = 5;    // decimal places of an answer without a point
constexpr int kAnswerCapacity = 40;    // characters a user may type at a prompt
// Converts the first 10 characters of an answer; false when they are not a number.
bool ConvertField(const char* answer, double* value);
// Right-aligned fixed-point text with 3 decimals, or asterisks when too wide.
void FormatValue(double value, int width, char* out, int outSize);
// The prompt line of a parameter key ('p', 'm', 'e', 's', 'r', 'v') with its current value.
void ComposePrompt(int key, char* out, int outSize);
// Runs the prompt of one parameter key; asks again until the answer is a number.
void PromptParameter(int key);

}  // namespace ensembox
