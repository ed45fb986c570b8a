// The window's data panel: Dear ImGui lays out and draws the text through
// SDL's software renderer into a surface of its own; PLplot draws each chart
// (axes, ticks, labels, the series, dashed marks where a parameter changed)
// into memory, which is blitted below its caption. The window thread draws it
// from its own copy of the feed, so the program never waits for it.
#include "platform/sdl_panel.h"

#include <SDL.h>
#include <imgui.h>
#include <plplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "imgui_impl_sdlrenderer.h"
#include "platform/note.h"

namespace platform::backend::panel {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSmallestFont = 14;    // pixels
constexpr int kMostSeries = 3;       // series in one chart
constexpr int kMostQuantities = 16;  // numbers in one panel
constexpr int kMostCharts = 3;
constexpr double kCapitalShare = 0.72;   // a capital's height in a font's pixel size
constexpr double kChartTextShare = 0.8;  // a chart's text size in the panel's
constexpr double kChartTextLines = 9;    // a chart's height holds at least this many text sizes
constexpr int kChartDigits = 7;  // digits of a tick number before a power of ten stands apart
constexpr double kTickLabelWidths = 4;  // text sizes from one x tick number to the next, at least
constexpr double kTickLabelHeights = 1.8;  // text sizes from one y tick number to the next
constexpr double kDigitWidth = 1.0;   // a tick number's character, in PLplot's character heights
constexpr int kOneColumnNumbers = 7;  // more numbers than this stand in two columns
// The series' colours, in ImGui's and PLplot's terms alike.
constexpr uint8_t kSeriesColours[kMostSeries][3] = {{98, 160, 234}, {246, 97, 81}, {87, 227, 137}};

// A number the panel shows: its name and its column; absolute for |m|;
// hideZero leaves out a parameter that is off (ß*P outside NPT).
struct Quantity {
  const char* label;
  const char* column;
  bool absolute;
  bool hideZero;
};

struct Series {
  const char* column;
  const char* label;
  bool absolute;
};

struct Chart {
  const char* title;
  const char* yLabel;
  Series series[kMostSeries];
};

// What one program's panel shows: the x column, the numbers, the charts, and
// the columns whose change is marked on the charts.
struct Layout {
  const char* program;
  const char* x;
  const char* xLabel;
  Quantity numbers[kMostQuantities];
  Chart charts[kMostCharts];
  const char* parameters[8];
};

const Layout kLayouts[] = {
    {"spinlat",
     "sweep",
     "sweep",
     {{"T", "T", false, false},
      {"h", "h", false, false},
      {"energy per spin", "energy_per_spin", false, false},
      {"|m| per spin", "magnetisation_per_spin", true, false},
      {"accepted", "accepted_fraction", false, false}},
     {{"energy per spin", "E/spin", {{"energy_per_spin", "E", false}}},
      {"|m| per spin", "|m|", {{"magnetisation_per_spin", "|m|", true}}}},
     {"T", "h"}},
    {"partibox",
     "seconds",
     "seconds",
     {{"method", "method", false, false},
      {"N", "N", false, false},
      {"T", "T", false, false},
      {"Td or Tk", "Td_or_Tk", false, false},
      {"P", "P", false, false}},
     {{"temperatures", "T", {{"T", "T", false}, {"Td_or_Tk", "Td or Tk", false}}},
      {"pressure", "P", {{"P", "P", false}}}},
     {"method", "T", "N", "box", "gravity"}},
    {"ensembox",
     "iteration",
     "iteration",
     {{"ensemble", "ensemble", false, false},
      {"\u00DF*\u03B5", "beta_eps", false, false},
      {"\u03C3", "sigma", false, false},
      {"\u00DF*P", "beta_P", false, true},
      {"\u00DF*\u00B5", "beta_mu", false, false},
      {"N box 1", "N1", false, false},
      {"\u03C1 box 1", "rho1", false, false},
      {"u box 1", "u1", false, false},
      {"N box 2", "N2", false, false},
      {"\u03C1 box 2", "rho2", false, false},
      {"u box 2", "u2", false, false},
      {"moves accepted", "ar_displacement", false, false},
      {"area accepted", "ar_volume", false, false},
      {"transfers accepted", "ar_transfer", false, false}},
     {{"density", "#gr", {{"rho1", "box 1", false}, {"rho2", "box 2", false}}},
      {"energy per particle", "u", {{"u1", "box 1", false}, {"u2", "box 2", false}}},
      {"acceptance ratios",
       "ratio",
       {{"ar_displacement", "moves", false},
        {"ar_volume", "area", false},
        {"ar_transfer", "transfers", false}}}},
     {"ensemble", "potential", "beta_eps", "sigma", "beta_P", "beta_mu"}},
};

// ---- the feed, shared with the program's thread ----------------------------------

struct Feed {
  std::mutex lock;
  bool started = false;  // a new header came
  std::string program, header;
  std::vector<std::string> rows;
  long long dropped = 0;
  bool toldDropped = false;
  std::string note;
  bool noteNew = false;
  std::string title;
  bool titleNew = false;
};
Feed feed;

// ---- the window thread's copy -------------------------------------------------------

struct Mark {
  double x;
};

struct Data {
  const Layout* layout = nullptr;
  std::vector<std::string> names;           // columns of the header
  std::vector<double> xs;                   // the x of each kept row
  std::vector<std::vector<double>> values;  // by column, by kept row (NaN: empty or text)
  std::vector<std::string> last;            // the latest row's fields
  std::vector<Mark> marks;
  bool changed = true;
  bool chartsChanged = true;
  std::string note;
  double noteAt = -1e9;
  std::string title;
};
Data data;

struct Drawing {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  int fontPixels = 0;
  bool imgui = false;
  double numbersAt = -1e9, chartsAt = -1e9;
  bool noteShown = false;
  std::vector<uint8_t> chartPixels[kMostCharts];  // PLplot's RGB, kept between chart redraws
  SDL_Rect chartRects[kMostCharts] = {};
};
Drawing drawing;
Shown shown;

int ColumnOf(const char* name) {
  for (size_t i = 0; i < data.names.size(); ++i)
    if (data.names[i] == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> fields;
  size_t begin = 0;
  for (;;) {
    const size_t comma = text.find(',', begin);
    fields.push_back(text.substr(begin, comma == std::string::npos ? comma : comma - begin));
    if (comma == std::string::npos) return fields;
    begin = comma + 1;
  }
}

double ValueOf(const std::string& field) {
  if (field.empty()) return NAN;
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  return end != nullptr && *end == '\0' ? v : NAN;
}

void Clear() {
  data.xs.clear();
  for (auto& column : data.values) column.clear();
  data.marks.clear();
  data.last.clear();
}

// Every other point, the last one kept.
template <typename T>
void Halve(std::vector<T>& v) {
  std::vector<T> kept;
  for (size_t i = v.size() % 2 == 0 ? 1 : 0; i < v.size(); i += 2) kept.push_back(v[i]);
  v.swap(kept);
}

void TakeRow(const std::string& text) {
  if (data.layout == nullptr) return;
  const std::vector<std::string> fields = Split(text);
  const int xColumn = ColumnOf(data.layout->x);
  if (xColumn < 0 || xColumn >= static_cast<int>(fields.size())) return;
  const double x = ValueOf(fields[xColumn]);
  if (std::isnan(x)) return;
  if (!data.xs.empty() && x < data.xs.back()) Clear();  // a new run counts again
  if (!data.last.empty()) {
    for (const char* parameter : data.layout->parameters) {
      if (parameter == nullptr) break;
      const int c = ColumnOf(parameter);
      if (c >= 0 && c < static_cast<int>(fields.size()) && c < static_cast<int>(data.last.size()) &&
          fields[c] != data.last[c]) {
        data.marks.push_back(Mark{x});
        break;
      }
    }
    if (data.marks.size() > static_cast<size_t>(kMostMarks)) data.marks.erase(data.marks.begin());
  }
  data.xs.push_back(x);
  for (size_t c = 0; c < data.values.size(); ++c)
    data.values[c].push_back(c < fields.size() ? ValueOf(fields[c]) : NAN);
  if (data.xs.size() > static_cast<size_t>(kMostPoints)) {
    Halve(data.xs);
    for (auto& column : data.values) Halve(column);
  }
  data.last = fields;
  data.changed = data.chartsChanged = true;
}

// Takes what the program's thread left; with the lock held only for the swap.
void TakeFeed(double now) {
  std::vector<std::string> rows;
  bool started = false, noteNew = false, titleNew = false;
  std::string program, header, note, title;
  {
    std::lock_guard<std::mutex> held(feed.lock);
    rows.swap(feed.rows);
    started = std::exchange(feed.started, false);
    if (started) program = feed.program, header = feed.header;
    noteNew = std::exchange(feed.noteNew, false);
    if (noteNew) note = feed.note;
    titleNew = std::exchange(feed.titleNew, false);
    if (titleNew) title = feed.title;
    if (feed.dropped > 0 && !feed.toldDropped) {
      feed.toldDropped = true;
      std::fprintf(stderr, "panel: %lld rows came faster than it could take; it skipped them\n",
                   feed.dropped);
    }
  }
  if (started) {
    data.layout = nullptr;
    for (const Layout& l : kLayouts)
      if (program == l.program) data.layout = &l;
    data.names = Split(header);
    data.values.assign(data.names.size(), {});
    Clear();
    data.changed = data.chartsChanged = true;
  }
  for (const std::string& row : rows) TakeRow(row);
  if (noteNew) {
    data.note = note;
    data.noteAt = now;
    data.changed = true;
  }
  if (titleNew) {
    data.title = title;
    data.changed = true;
  }
}

// Significant digits only: integers whole, reals to 5 digits.
std::string ShortText(const std::string& field) {
  const double v = ValueOf(field);
  if (std::isnan(v)) return field.empty() ? "\u2013" : field;
  char text[32];
  if (v == std::floor(v) && std::fabs(v) < 1e9) {
    std::snprintf(text, sizeof text, "%.0f", v);
  } else {
    std::snprintf(text, sizeof text, "%.5g", v);
  }
  return text;
}

// ---- drawing ------------------------------------------------------------------------------

void FreeSurfaces() {
  if (drawing.imgui) ImGui_ImplSDLRenderer_Shutdown();
  drawing.imgui = false;
  if (drawing.renderer != nullptr) SDL_DestroyRenderer(drawing.renderer);
  if (drawing.surface != nullptr) SDL_FreeSurface(drawing.surface);
  drawing.renderer = nullptr;
  drawing.surface = nullptr;
}

// A surface and a software renderer of the panel's size, and fonts of fontPixels.
bool Prepare(int w, int h, int fontPixels) {
  if (drawing.surface != nullptr && drawing.surface->w == w && drawing.surface->h == h &&
      drawing.fontPixels == fontPixels)
    return true;
  FreeSurfaces();
  if (ImGui::GetCurrentContext() == nullptr) {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().LogFilename = nullptr;
    ImGui::StyleColorsDark();
  }
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  static const ImWchar ranges[] = {0x20, 0xFF, 0x370, 0x3FF, 0x2010, 0x2027, 0};
  ImFontConfig config;
  config.FontDataOwnedByAtlas = true;
  if (io.Fonts->AddFontFromFileTTF(kFontFile, static_cast<float>(fontPixels), &config, ranges) ==
      nullptr) {
    ImFontConfig fallback;
    fallback.SizePixels = static_cast<float>(fontPixels);
    io.Fonts->AddFontDefault(&fallback);
  }
  drawing.fontPixels = fontPixels;
  drawing.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (drawing.surface == nullptr) return false;
  drawing.renderer = SDL_CreateSoftwareRenderer(drawing.surface);
  if (drawing.renderer == nullptr) return false;
  drawing.imgui = ImGui_ImplSDLRenderer_Init(drawing.renderer);
  drawing.chartsAt = -1e9;
  return drawing.imgui;
}

// One chart by PLplot into rgb (w x h): axes with ticks and numbers, the
// axis titles, each series in its colour, a dashed line at each mark.
// The smallest tick step of 1, 2, 2.5 or 5 times a power of ten that puts at
// most about labels tick numbers over range (at least 2); 0 lets PLplot choose.
double TickStep(double range, double labels) {
  labels = std::max(2.0, std::floor(labels));
  if (!(range > 0) || !std::isfinite(range)) return 0;
  const double power = std::pow(10.0, std::floor(std::log10(range / labels)));
  for (double step : {0.5, 1.0, 2.0, 2.5, 5.0, 10.0, 20.0}) {
    if (range / (step * power) <= labels + 1) return step * power;
  }
  return 20 * power;
}

// Characters of the widest tick number PLplot writes from low to high by step.
int TickNumberChars(double low, double high, double step) {
  if (!(step > 0)) return 6;
  const int decimals =
      std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)) +
                      (std::fmod(step / std::pow(10.0, std::floor(std::log10(step))), 1.0) > 0.01));
  const double widest = std::max(std::fabs(low), std::fabs(high));
  const int whole = widest < 1 ? 1 : static_cast<int>(std::floor(std::log10(widest))) + 1;
  return whole + (low < 0 ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
}

void DrawChart(const Chart& chart, int index, int w, int h, int fontPixels,
               std::vector<uint8_t>& rgb) {
  rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  auto& seriesShown = shown.series[index];
  seriesShown.clear();
  double xMin = HUGE_VAL, xMax = -HUGE_VAL, yMin = HUGE_VAL, yMax = -HUGE_VAL;
  std::vector<std::vector<PLFLT>> xs, ys;
  for (const Series& s : chart.series) {
    if (s.column == nullptr) break;
    xs.emplace_back();
    ys.emplace_back();
    seriesShown.emplace_back();
    const int c = ColumnOf(s.column);
    if (c < 0) continue;
    for (size_t i = 0; i < data.xs.size(); ++i) {
      double y = data.values[c][i];
      if (std::isnan(y) || !std::isfinite(y)) continue;
      if (s.absolute) y = std::fabs(y);
      xs.back().push_back(data.xs[i]);
      ys.back().push_back(y);
      seriesShown.back().emplace_back(data.xs[i], y);
      xMin = std::min(xMin, data.xs[i]), xMax = std::max(xMax, data.xs[i]);
      yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
  }
  shown.marks[index].clear();
  if (xMin > xMax) xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  if (xMax - xMin <= 0) xMax = xMin + 1;
  if (yMax - yMin <= 1e-12 * std::max(1.0, std::fabs(yMax))) {
    const double pad = std::max(1e-6, std::fabs(yMax) * 0.05);
    yMin -= pad, yMax += pad;
  } else {
    const double pad = (yMax - yMin) * 0.05;
    yMin -= pad, yMax += pad;
  }
  plsdev("mem");
  plsmem(w, h, rgb.data());
  plscol0(0, 20, 22, 28);     // background
  plscol0(1, 210, 210, 210);  // axes and text
  for (int s = 0; s < kMostSeries; ++s)
    plscol0(2 + s, kSeriesColours[s][0], kSeriesColours[s][1], kSeriesColours[s][2]);
  plscol0(5, 245, 194, 17);  // the marks
  plinit();
  pladv(0);
  // PLplot gives its text height in millimetres of its page, which spans the
  // chart's pixels (its own dots per inch are not what the memory device draws at).
  PLFLT defaultMm = 0, currentMm = 0, xMinMm = 0, xMaxMm = 0, yMinMm = 0, yMaxMm = 0;
  plgchr(&defaultMm, &currentMm);
  plgspa(&xMinMm, &xMaxMm, &yMinMm, &yMaxMm);
  const double defaultPixels = yMaxMm > yMinMm ? defaultMm * h / (yMaxMm - yMinMm) : 0;
  // The chart's text a little smaller than the panel's, and smaller still in a
  // short chart, so that its numbers and titles leave the plot most of the room.
  const double textPixels = std::min(kChartTextShare * fontPixels, h / kChartTextLines);
  plschr(0.0, defaultPixels > 0 ? textPixels * kCapitalShare / defaultPixels : 1.0);
  // Room for the tick numbers and the axis titles, in text heights; the y
  // numbers' width comes from their step, so the step is taken first.
  const double bottom = 3.3 * textPixels / h, top = 0.7 * textPixels / h;
  const double plotH = h * (1.0 - top - std::min(0.6, bottom));
  const double yTick =
      TickStep(yMax - yMin, std::max(3.0, plotH / (kTickLabelHeights * textPixels)));
  // In PLplot's character heights (a capital's): the y numbers, the gap, the title.
  const double yNumbers = kDigitWidth * TickNumberChars(yMin, yMax, yTick) + 0.8;
  const double left = (yNumbers + 1.8) * kCapitalShare * textPixels / w;
  const double right = 1.2 * textPixels / w;
  plvpor(std::min(0.45, left), 1.0 - right, std::min(0.6, bottom), 1.0 - top);
  const double plotW = w * (1.0 - right - std::min(0.45, left));
  const double xTick = TickStep(xMax - xMin, plotW / (kTickLabelWidths * textPixels));
  // Numbers in plain digits up to a million.
  plsxax(kChartDigits, 0);
  plsyax(kChartDigits, 0);
  plwind(xMin, xMax, yMin, yMax);
  plcol0(1);
  plbox("bcnst", xTick, 0, "bcnstv", yTick, 0);
  plmtex("b", 2.9, 0.5, 0.5, data.layout->xLabel);
  plmtex("l", yNumbers + 0.9, 0.5, 0.5, chart.yLabel);
  plcol0(5);
  pllsty(2);
  for (const Mark& m : data.marks) {
    if (m.x < xMin || m.x > xMax) continue;
    pljoin(m.x, yMin, m.x, yMax);
    shown.marks[index].push_back(m.x);
  }
  pllsty(1);
  for (size_t s = 0; s < xs.size(); ++s) {
    plcol0(static_cast<PLINT>(2 + s));
    plwidth(2.0);
    if (xs[s].size() >= 2) plline(static_cast<PLINT>(xs[s].size()), xs[s].data(), ys[s].data());
    if (xs[s].size() == 1) plpoin(1, xs[s].data(), ys[s].data(), 17);
  }
  plend1();
}

void TextLine(const std::string& text) {
  ImGui::TextWrapped("%s", text.c_str());
  shown.texts.push_back(text);
}

// The panel's text and the places of its charts; ImGui lays it out.
void LayOut(int w, int h, double now) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("panel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs);
  shown.texts.clear();
  shown.chartTitles.clear();
  const bool noteFresh = !data.note.empty() && now - data.noteAt < kNoteSeconds;
  if (!data.title.empty()) {
    // The title repeats a fresh note, which stands highlighted below it.
    std::string title = data.title;
    const size_t note = noteFresh ? title.find("; " + data.note) : std::string::npos;
    if (note != std::string::npos) title.erase(note, data.note.size() + 2);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.75f, 0.85f, 1.0f, 1.0f));
    ImGui::TextWrapped("%s", title.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    shown.texts.push_back(title);
  }
  drawing.noteShown = noteFresh;
  if (noteFresh) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 size = ImGui::CalcTextSize(data.note.c_str(), nullptr, false, width);
    list->AddRectFilled(at, ImVec2(at.x + width, at.y + size.y), IM_COL32(120, 90, 0, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.95f, 0.6f, 1.0f));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextWrapped("%s", data.note.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    shown.texts.push_back(data.note);
  }
  ImGui::Separator();
  if (data.layout != nullptr) {
    std::vector<std::string> lines;
    for (const Quantity& q : data.layout->numbers) {
      if (q.label == nullptr) break;
      const int c = ColumnOf(q.column);
      if (c < 0 || c >= static_cast<int>(data.last.size())) continue;
      std::string field = data.last[c];
      if (field.empty()) continue;  // not measured, or no such box
      if (q.hideZero && ValueOf(field) == 0) continue;
      if (q.absolute && !field.empty() && field[0] == '-') field.erase(0, 1);
      std::string label = q.label;
      // One name for partibox's second temperature: the demon's, or the kinetic one in dynamics.
      const int method = ColumnOf("method");
      if (std::strcmp(q.column, "Td_or_Tk") == 0 && method >= 0 &&
          method < static_cast<int>(data.last.size())) {
        const std::string& m = data.last[method];
        label = m.size() >= 2 && m.compare(m.size() - 2, 2, "MD") == 0 ? "Tk" : "Td";
      }
      lines.push_back(label + " = " + ShortText(field));
    }
    const int columns = lines.size() > static_cast<size_t>(kOneColumnNumbers) ? 2 : 1;
    const size_t perColumn = (lines.size() + 1) / 2;
    if (columns == 2) {
      // The first column as wide as its lines, the rest for the second's longer names.
      float first = 0;
      for (size_t i = 0; i < perColumn; ++i)
        first = std::max(first, ImGui::CalcTextSize(lines[i].c_str()).x);
      const float all = ImGui::GetContentRegionAvail().x;
      ImGui::Columns(2, nullptr, false);
      ImGui::SetColumnWidth(0, std::min(all * 0.6f, first + 2 * ImGui::GetStyle().ItemSpacing.x));
    }
    ImGui::PushTextWrapPos(0.0f);  // a long line wraps within its column
    for (size_t i = 0; i < lines.size(); ++i) {
      if (columns == 2 && i == perColumn) ImGui::NextColumn();
      // Too wide for its column: the value on a line of its own, never broken inside a number.
      const size_t equals = lines[i].find(" = ");
      if (equals != std::string::npos &&
          ImGui::CalcTextSize(lines[i].c_str()).x > ImGui::GetContentRegionAvail().x) {
        ImGui::TextUnformatted(lines[i].substr(0, equals).c_str());
        ImGui::TextUnformatted(("  = " + lines[i].substr(equals + 3)).c_str());
        shown.texts.push_back(lines[i]);
        continue;
      }
      TextLine(lines[i]);
    }
    ImGui::PopTextWrapPos();
    if (columns == 2) ImGui::Columns(1);
    ImGui::Separator();
    int count = 0;
    for (const Chart& chart : data.layout->charts) count += chart.title != nullptr;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float left = ImGui::GetContentRegionAvail().y;
    const float chartH = count > 0 ? (left - count * (line + spacing)) / count : 0;
    for (int i = 0; i < count; ++i) {
      const Chart& chart = data.layout->charts[i];
      const std::string caption = std::string(chart.title) + " against " + data.layout->xLabel;
      ImGui::TextUnformatted(chart.series[1].column != nullptr ? chart.title : caption.c_str());
      // Several series: their names in their colours stand for the key.
      for (int k = 0; k < kMostSeries && chart.series[1].column != nullptr; ++k) {
        const Series& s = chart.series[k];
        if (s.column == nullptr) break;
        ImGui::SameLine();
        const uint8_t* rgb = kSeriesColours[k];
        ImGui::TextColored(ImVec4(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f), "%s",
                           s.label);
      }
      shown.chartTitles.push_back(caption);
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const float width = ImGui::GetContentRegionAvail().x;
      ImGui::Dummy(ImVec2(width, std::max(0.0f, chartH)));
      drawing.chartRects[i] = SDL_Rect{static_cast<int>(at.x), static_cast<int>(at.y),
                                       static_cast<int>(width), static_cast<int>(chartH)};
    }
    for (int i = count; i < kMostCharts; ++i) drawing.chartRects[i] = SDL_Rect{0, 0, 0, 0};
  }
  ImGui::End();
  ImGui::Render();
}

}  // namespace

void StartFeed(const char* program, const char* header) {
  std::lock_guard<std::mutex> held(feed.lock);
  feed.started = true;
  feed.program = program;
  feed.header = header;
  feed.rows.clear();
}

void FeedRow(const char* text, int length) {
  std::lock_guard<std::mutex> held(feed.lock);
  if (feed.rows.size() >= static_cast<size_t>(kMostPendingRows)) {
    ++feed.dropped;
    return;
  }
  feed.rows.emplace_back(text, static_cast<size_t>(length));
}

void FeedNote(const std::string& text) {
  std::lock_guard<std::mutex> held(feed.lock);
  feed.note = text;
  feed.noteNew = true;
}

void FeedTitle(const std::string& title) {
  std::lock_guard<std::mutex> held(feed.lock);
  feed.title = title;
  feed.titleNew = true;
}

bool Due(double now) {
  TakeFeed(now);
  const bool noteEnds = drawing.noteShown && now - data.noteAt >= kNoteSeconds;
  return noteEnds || (data.changed && now - drawing.numbersAt >= kNumbersSeconds) ||
         drawing.surface == nullptr;
}

void Render(SDL_Surface* target, int x, int y, int w, int h, int fontPixels, double now) {
  TakeFeed(now);
  if (w < 8 || h < 8) return;
  if (!Prepare(w, h, std::max(kSmallestFont, fontPixels))) return;
  if (shown.series.size() != kMostCharts) {
    shown.series.assign(kMostCharts, {});
    shown.marks.assign(kMostCharts, {});
  }
  LayOut(w, h, now);
  SDL_SetRenderDrawColor(drawing.renderer, 20, 22, 28, 255);
  SDL_RenderClear(drawing.renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderFlush(drawing.renderer);
  const bool chartsDue = data.chartsChanged && now - drawing.chartsAt >= kChartsSeconds;
  if (data.layout != nullptr) {
    for (int i = 0; i < kMostCharts; ++i) {
      const SDL_Rect& r = drawing.chartRects[i];
      if (r.w < 16 || r.h < 16) continue;
      std::vector<uint8_t>& rgb = drawing.chartPixels[i];
      if (chartsDue || rgb.size() != static_cast<size_t>(r.w) * r.h * 3)
        DrawChart(data.layout->charts[i], i, r.w, r.h, drawing.fontPixels, rgb);
      SDL_Surface* chart = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), r.w, r.h, 24, r.w * 3,
                                                              SDL_PIXELFORMAT_RGB24);
      if (chart == nullptr) continue;
      SDL_Rect to = r;
      SDL_BlitSurface(chart, nullptr, drawing.surface, &to);
      SDL_FreeSurface(chart);
    }
    if (chartsDue) {
      drawing.chartsAt = now;
      data.chartsChanged = false;
    }
  }
  SDL_Rect to{x, y, w, h};
  SDL_BlitSurface(drawing.surface, nullptr, target, &to);
  drawing.numbersAt = now;
  data.changed = false;
}

void Release() {
  FreeSurfaces();
  if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
  drawing = Drawing{};
}

const Shown& LastShown() { return shown; }

}  // namespace platform::backend::panel
