// partibox's start-up dialog and its endless main loop of measuring blocks.
#include <cmath>
#include <cstdio>

#include "partibox/engine/engine.h"
#include "partibox/partibox.h"
#include "partibox/screens/log.h"
#include "partibox/screens/screens.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "promptio/promptio.h"
#include "promptio/services.h"

namespace partibox {

SimulationState state;

namespace {

constexpr int kCounterColour = 9;

uint64_t seedInUse = 0;

// What each initial condition brings; sizeFactor scales the default box side.
struct StartDefaults {
  long double sizeFactor;
  uint8_t displacementMode;
  float displacement;
  float timeStep;
  float adaptiveTimeStep;
  float maxTemperature;
  int16_t atomCount;
  bool pressureOn;
};
constexpr StartDefaults kGasDefaults{1.0L, kUnitStep, 1.0f, 0.01f, 0.01f, 2.593743f, 64, true};
constexpr StartDefaults kDropDefaults{0.9L, kAdaptedStep, 0.5f, 0.05f, 0.05f, 0.3f, 140, false};
constexpr StartDefaults kCrystalDefaults{0.8L, kAdaptedStep, 0.1f, 0.1f, 0.05f, 0.16f, 200, false};

// Sets clockTime from the time of day, in seconds.
void ReadClock() {
  uint16_t hour, minute, second, hundredths;
  promptio::GetTime(hour, minute, second, hundredths);
  state.clockTime = static_cast<float>(hour * 3600.0 + minute * 60.0 + second + hundredths * 0.01);
}

// A window close once graphics runs asks the exit question.
void QuitRequested() { ExitProgram(); }

// The seed of the command line, or one from the time of day; told on stdout.
void SeedFromClock() {
  seedInUse = platform::TakeSeed();
  SeedRandom(seedInUse);
}

void WriteTitle() {
  static const char* const lines[] = {
      "",
      "Monte Carlo and molecular dynamics simulations of",
      "2D Lennard-Jones-like particles in a square simulation cell",
      "",
      "Atom-atom potential: u(r)=1/r^8-1/r^4",
      "Attractive atom-wall potential: uwall(r)=pi*D*(3/8/r^7-1/2/r^3)",
      "Repulsive atom-wall potential: uwall(r)=pi*D*3/8/r^7",
      "",
  };
  promptio::TextColor(15);
  for (const char* line : lines) promptio::WriteLn(line);
}

// Asks until the answer lies within lowest..highest.
int32_t AskInRange(const char* prompt, int32_t lowest, int32_t highest) {
  for (;;) {
    int32_t answer = promptio::ReadInteger(prompt, 0);
    if (answer >= lowest && answer <= highest) return answer;
  }
}

void AskInitialCondition() {
  SimulationState& s = state;
  promptio::TextColor(14);
  if (!promptio::Confirm("special initial conditions")) return;
  static const char* const choices[] = {
      "select initial conditions:",
      "  0=gas (the default: short timestep, high Tmax)",
      "  1=liquid drop (longer timestep, lower Tmax)",
      "crystals (even longer timestep and lower Tmax):",
      "  2=ideal crystal 3=with edge defect  4=with vacation  5=with intersticial",
      "  6=read from file PARTIBOX.DUP",
  };
  for (const char* line : choices) promptio::WriteLn(line);
  s.initialCondition = static_cast<uint8_t>(AskInRange("", 0, 6));
}

void ApplyDefaults(const StartDefaults& d) {
  SimulationState& s = state;
  s.displacementMode = d.displacementMode;
  s.adaptiveDisplacement = d.displacement;
  s.displacement = d.displacement;
  s.timeStep = d.timeStep;
  s.adaptiveTimeStep = d.adaptiveTimeStep;
  s.maxTemperature = d.maxTemperature;
  s.atomCount = d.atomCount;
  s.pressureOn = d.pressureOn;
}

// The atom count, box side and wall density of a new configuration.
void AskCellQuestions(long double sizeFactor) {
  SimulationState& s = state;
  int32_t count = promptio::ReadInteger("number of atoms (max 1000)", s.atomCount);
  // Such a count ends the program; the message says why (in a window, until a key).
  if (count > kMaxAtoms || count < 1) {
    char line[64];
    if (count > kMaxAtoms) {
      std::snprintf(line, sizeof line, "sorry, maximum is %d atoms", kMaxAtoms);
    } else {
      std::snprintf(line, sizeof line, "too few atoms: at least 1");
    }
    promptio::WriteLn(line);
    platform::EndAfterFailure(0);
  }
  s.atomCount = static_cast<int16_t>(count);
  long double defaultSide =
      (std::sqrt(6.0L * s.atomCount) + 1 - s.boundaryCondition / 2.0L) * sizeFactor;
  // The scales follow from the side: only a positive side can be drawn.
  do {
    s.boxSize = static_cast<float>(promptio::ReadReal("initial box size L", defaultSide));
  } while (!(s.boxSize > 0) || !std::isfinite(s.boxSize));
  if (s.boundaryCondition != kPeriodic) {
    // pi*D is every wall law's factor: it must be a finite single, as D itself,
    // and not negative (a negative D pulls the atoms into the walls).
    float density;
    do {
      density = static_cast<float>(promptio::ReadReal("density of atoms on walls D", 2));
    } while (!(density >= 0) || !std::isfinite(density) ||
             !std::isfinite(static_cast<float>(kPi * density)));
    s.wallStrength = density;
  }
  s.wallStrength = static_cast<float>(kPi * s.wallStrength);
}

void StartGraphics() {
  SimulationState& s = state;
  view.graphDriver = 0;
  promptio::InitGraph(view.graphDriver, view.graphMode, "");
  if (promptio::GraphResult() < 0) {
    std::fprintf(stderr, "partibox: the graphics screen could not be started\n");
    platform::EndProgram(1);
  }
  platform::SetQuitHandler(QuitRequested);
  promptio::GetAspectRatio(view.aspectX, view.aspectY);
  view.scaleY = static_cast<float>(double(promptio::GetMaxY()) / s.startBoxSize);
  view.scaleX = static_cast<float>(double(view.aspectY) * view.scaleY / view.aspectX);
  // Radius of a circle about one length unit across, at most the screen's height.
  double radius = std::trunc(double(view.scaleX) / 2);
  if (!(radius < promptio::GetMaxY())) radius = promptio::GetMaxY();
  view.defaultAtomRadius = static_cast<int32_t>(radius);
  view.atomRadius = static_cast<int16_t>(view.defaultAtomRadius);
}

void StartUp() {
  SimulationState& s = state;
  s.demonEnergy = 0;
  s.stepsPerBlock = 1;
  s.pressureOn = true;
  RemoveStaleTemporaries(kConfigurationFileName);
  SeedFromClock();
  WriteTitle();
  AskInitialCondition();
  FollowMethodPace();  // the gas has a pace of its own
  if (s.initialCondition != kFromFile) {
    promptio::WriteLn("select boundary conditions:");
    s.boundaryCondition = static_cast<uint8_t>(
        AskInRange("  0=hard walls  1=slit pore (periodic in x)  2=periodic", 0, 2));
  }
  const StartDefaults& defaults = s.initialCondition == kGas          ? kGasDefaults
                                  : s.initialCondition == kLiquidDrop ? kDropDefaults
                                                                      : kCrystalDefaults;
  ApplyDefaults(defaults);
  if (s.initialCondition != kFromFile) {
    AskCellQuestions(defaults.sizeFactor);
  } else {
    ReadConfiguration();
  }
  s.startBoxSize = s.boxSize;
  // Blocks of an interval that is not finite as a single would never end.
  float interval;
  do {
    interval = static_cast<float>(promptio::ReadReal("measure sampling rate [in s]", 1));
  } while (!std::isfinite(interval));
  s.samplingInterval = interval >= 0 ? interval : 0;
  for (WallEntry& wall : s.wallTable) wall = {RepulsiveWallPotential, RepulsiveWallForce};
  s.gravity = 0;
  view.trailColour = 0;
  BuildInitialConfiguration(s.initialCondition);
  StartGraphics();
  ComputePixelPositions();
  s.mdMode = false;
  s.nvtMode = true;
  ReadClock();
  Redraw();
  platform::MarkRunStart();
  StartLog(seedInUse);
}

// The two last digits of the step number in the top right corner.
void DrawStepCounter(int k) {
  SetFullViewport();
  const int x = promptio::GetMaxX() - 32;
  promptio::Bar(x, 0, promptio::GetMaxX(), 16);
  promptio::SetColor(kCounterColour);
  const char digits[3] = {static_cast<char>('0' + (k / 10) % 10), static_cast<char>('0' + k % 10),
                          '\0'};
  promptio::OutTextXY(x, 0, digits);
  SetCellViewport();
}

[[noreturn]] void MainLoop() {
  SimulationState& s = state;
  for (;;) {
    s.blockStartTime = s.clockTime;
    if (view.trailColour > 15) view.trailColour = 0;
    if (view.trailColour < 0) view.trailColour = 15;
    StartBlock();
    const int steps = s.stepsPerBlock;
    // A block holds one method: a switch starts it afresh.
    bool blockMd = s.mdMode, blockNvt = s.nvtMode;
    for (int k = 1; k <= steps; ++k) {
      if (!view.quietMode) DrawStepCounter(k);
      if (s.mdMode) {
        const float dt = s.timeStep;
        MolecularDynamicsStep();
        ++s.dynamicsSteps;
        s.dynamicsTime += dt;
      } else {
        MonteCarloSweep();
      }
      FoldIntoBox();
      HandleKeys();
      view.trailOn = view.trailColour != 15;
      if (s.mdMode != blockMd || s.nvtMode != blockNvt) {
        blockMd = s.mdMode;
        blockNvt = s.nvtMode;
        StartBlock();
        k = 0;
      }
    }
    FinishBlock(steps);
    if (s.pressureOn) {
      VirialPressure();
      SetFullViewport();
      ShowValue(" P=", s.pressure, 11, 5);
    }
    ShowStatus(true);
    LogBlock();
    if (s.samplingInterval > 0) {
      ReadClock();
      s.stepsPerBlock = NextStepsPerBlock(s.stepsPerBlock, s.samplingInterval,
                                          double(s.clockTime) - s.blockStartTime);
    }
  }
}

void ResetRun() {
  state = SimulationState();
  view = View();
  SetFailureHandler(ShowFailurePanel);
  SetMoveHandler(RedrawMovedAtom);
}

void Body() {
  StartUp();
  MainLoop();
}

}  // namespace

// The run starts with Monte Carlo, at its pace; a window close ends it until
// graphics runs, then asks the exit question.
const platform::Program kProgram = {"partibox",
                                    kLogHeader,
                                    kMonteCarloPace,
                                    platform::ClockSeed::hundredthsOfDay,
                                    ResetRun,
                                    Body,
                                    nullptr,
                                    nullptr,
                                    kConfigurationFileName};

int Run(const platform::CommandLine& options) {
  return platform::RunProgramOnce(kProgram, options);
}

}  // namespace partibox
