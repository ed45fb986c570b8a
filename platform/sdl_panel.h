// The window's data panel: the program's live numbers and charts of them
// beside the picture, fed by the log's rows, the program's notes and the title.
// The feed is filled on the program's thread (a copy under a lock, nothing
// more); everything else runs on the window thread. Part of the SDL backend.
#pragma once

#include <string>
#include <vector>

struct SDL_Surface;

namespace platform::backend::panel {

constexpr int kMostPoints = 1000;         // a chart beyond this drops every other point
constexpr int kMostPendingRows = 4096;    // rows waiting for the window thread, at most
constexpr int kMostMarks = 64;            // parameter changes a chart marks (the latest)
constexpr double kNumbersSeconds = 0.25;  // the numbers are drawn again at most this often
constexpr double kChartsSeconds = 1.0;    // the charts likewise

// ---- the program's thread -------------------------------------------------------
// A new log of program with this header row: the panel starts again.
void StartFeed(const char* program, const char* header);
// One row of the log as written (no newline).
void FeedRow(const char* text, int length);
// A note of the program, shown highlighted for kNoteSeconds.
void FeedNote(const std::string& text);
// The window title (what to do while ensembox sets up, the values, the pace).
void FeedTitle(const std::string& title);

// ---- the window thread -----------------------------------------------------------
// Takes in what the feed holds; true when something new is due to be drawn at now (seconds).
bool Due(double now);
// Draws the panel into the rectangle x, y, w, h of target; text fontPixels high.
void Render(SDL_Surface* target, int x, int y, int w, int h, int fontPixels, double now);
// Frees what Render made (the window closes).
void Release();

// What the last Render showed, for the tests: each text line, and the points
// of each chart's series (x, y), chart by chart and series by series.
struct Shown {
  std::vector<std::string> texts;
  std::vector<std::string> chartTitles;
  std::vector<std::vector<std::vector<std::pair<double, double>>>> series;
  std::vector<std::vector<double>> marks;  // x of each chart's parameter marks
};
const Shown& LastShown();

}  // namespace platform::backend::panel
