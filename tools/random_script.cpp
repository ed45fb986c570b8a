// random_script PROGRAM SEED EVENTS: writes to stdout a headless-device script
// for partibox, spinlat or ensembox: a start-up with random (and some bad)
// answers, EVENTS random steps (table keys, other keys, typed answers good and
// bad, waits, and for ensembox mouse moves and clicks), then the window's close
// button and the answers of the orderly way out. Same arguments, same script.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/random_mix.h"

namespace {

constexpr int kUsageCode = 2;

// splitmix64: small, fast and the same on every platform.
struct Random {
  uint64_t state;
  uint64_t Next() { return platform::SplitMix64(state); }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
  }
};

struct Script {
  std::string text;
  long events = 0;  // random steps written
  void Step(const std::string& line) { text += line + "\n"; }
  void Event(const std::string& line) {
    Step(line);
    ++events;
  }
};

// Named keys of the script format that no program gives a command to.
const std::vector<std::string> kOtherNamedKeys = {"Tab",    "Backspace", "Home",   "End",
                                                  "PageUp", "PageDown",  "Insert", "Delete",
                                                  "F1",     "F5",        "F10",    "F11"};
const std::vector<std::string> kCursorKeys = {"Up", "Down", "Left", "Right"};

// Answers typed at number prompts: plain, extreme, and not numbers at all.
const std::vector<std::string> kAnswers = {
    "",          "0",          "1",           "2.5",     "-1",    "0.001",
    "100",       "1e6",        "1e30",        "-1e30",   "1e-30", "1e38",
    "3.5e38",    "1e300",      "1e4000",      "-0",      "+7",    "$10",
    "$FFFFFFFF", "2147483647", "99999999999", "abc",     "1e",    "--1",
    ".",         "1.2.3",      " 5 ",         "1e-4000", "0.5",   "12345678901234567890"};

std::string RandomAnswer(Random& r) { return r.Pick(kAnswers); }
// A typed answer without Enter; never empty, so that the step types something.
std::string TypeStep(Random& r) {
  const std::string answer = RandomAnswer(r);
  return "type " + (answer.empty() ? std::string("7") : answer);
}

std::string KeyStep(Random& r, const std::string& tableKeys, int namedPercent) {
  if (r.Chance(namedPercent)) {
    const bool cursor = r.Chance(60);
    return "key " + (cursor ? r.Pick(kCursorKeys) : r.Pick(kOtherNamedKeys));
  }
  if (r.Chance(85)) {
    const char key = tableKeys[static_cast<size_t>(r.Below(int(tableKeys.size())))];
    return key == ' ' ? "key Space" : "key " + std::string(1, key);
  }
  static const std::string others = "aAkKQwWzZ019,./;'[]`";
  return "key " + std::string(1, others[static_cast<size_t>(r.Below(int(others.size())))]);
}

std::string KeyRun(char key, int count) {
  std::string s = "key";
  for (int i = 0; i < count; ++i) s += std::string(" ") + key;
  return s;
}

// ---- partibox ---------------------------------------------------------------

void PartiboxStartUp(Random& r, Script& s, bool extreme) {
  if (r.Chance(20)) s.Step("key x");  // not an answer: the question waits on
  const bool special = r.Chance(50);
  s.Step(special ? "key y" : "key n");
  if (special) {
    if (r.Chance(20)) s.Step("line 9");  // out of range: asked again
    s.Step("line " + std::to_string(r.Between(0, 5)));
  }
  if (r.Chance(20)) s.Step("line x");  // not a number: asked again
  const int boundary = r.Between(0, 2);
  s.Step("line " + std::to_string(boundary));
  const int atoms = r.Chance(30) ? 64 : r.Between(1, extreme ? 400 : 150);
  s.Step("line " + std::to_string(atoms));
  // Box side: the default, a usual one, or an extreme one (refused answers first).
  if (r.Chance(15)) s.Step("line -5");
  if (r.Chance(10)) s.Step("line 0");
  static const std::vector<std::string> extremeSides = {"0.3",  "1",   "2",   "500",
                                                        "5000", "1e5", "0.01"};
  if (extreme || r.Chance(25)) {
    s.Step("line " + r.Pick(extremeSides));
  } else {
    s.Step(r.Chance(50) ? "line" : "line " + std::to_string(r.Between(5, 60)));
  }
  static const std::vector<std::string> walls = {"", "0", "2", "50", "-3", "1e6"};
  if (boundary != 2) s.Step("line " + r.Pick(walls));
  static const std::vector<std::string> sampling = {"", "0", "0.01", "1", "5", "-1"};
  s.Step("line " + r.Pick(sampling));
}

// Molecular dynamics pushed hard: menu answers, hot temperature, strong gravity.
void PartiboxExtremeBurst(Random& r, Script& s) {
  switch (r.Below(5)) {
    case 0:  // into MD (or back), then heat up
      s.Event("key m");
      s.Event(KeyRun('T', r.Between(10, 200)));
      break;
    case 1:  // parameter menu: time step, maximum temperature, thermostat (MD) or MC values
      s.Event("key =");
      for (int i = 0; i < 4; ++i) s.Event("line " + RandomAnswer(r));
      break;
    case 2:
      s.Event(KeyRun(r.Chance(50) ? 'G' : 'g', r.Between(20, 400)));
      break;
    case 3:
      s.Event(KeyRun(r.Chance(50) ? 'L' : 'l', r.Between(5, 80)));
      break;
    default:
      s.Event(KeyRun(r.Chance(50) ? 'd' : 'D', r.Between(1, 6)));
      s.Event("wait " + std::to_string(r.Between(100, 2000)));
      break;
  }
}

void PartiboxEvents(Random& r, Script& s, long events, bool extreme) {
  static const std::string table = "qmMeETt+-GgxXYydDcCsSlbLBoOpPnNhH?=rR ";
  while (s.events < events) {
    const int kind = r.Below(100);
    if (kind < 45) {
      s.Event(KeyStep(r, table, 10));
    } else if (kind < 60) {
      s.Event("wait " + std::to_string(r.Between(1, 100)));
    } else if (kind < 75) {
      s.Event("line " + RandomAnswer(r));
    } else if (kind < 82) {
      s.Event(TypeStep(r));
    } else if (kind < (extreme ? 97 : 88)) {
      PartiboxExtremeBurst(r, s);
    } else {
      s.Event("sleep " + std::to_string(r.Between(0, 30)) + ".5");
    }
  }
  // Leave whatever waits for a key (pause, help, neighbour count) first; then
  // the close button asks the exit question: no configuration file.
  s.Step("close");
  s.Step("key N");
}

// ---- spinlat ----------------------------------------------------------------

void SpinlatSide(Random& r, Script& s) {
  if (r.Chance(15)) s.Step("key x");  // ignored
  if (r.Chance(10)) {
    s.Step("key c");  // cancel, then decline: asked again
    s.Step("key n");
  }
  static const std::vector<std::string> answers = {"key +", "key -", "key r", "key R"};
  s.Step(r.Pick(answers));
}

void SpinlatStartUp(Random& r, Script& s) {
  if (r.Chance(20)) s.Step("line abc");
  const int boundary = r.Between(0, 3);
  s.Step("line " + std::to_string(boundary));
  static const std::vector<std::string> edges = {"", "3", "4", "10", "80", "247", "248"};
  s.Step(r.Chance(50) ? "line " + r.Pick(edges) : "line " + std::to_string(r.Between(3, 248)));
  static const std::vector<std::string> temperatures = {"",     "0",  "0.1",  "2.27",
                                                        "1e30", "-5", "99999"};
  s.Step("line " + r.Pick(temperatures));
  static const std::vector<std::string> fields = {"", "0", "0.3", "-2.5", "100", "-1e30"};
  s.Step("line " + r.Pick(fields));
  static const std::vector<std::string> probabilities = {"", "0", "1", "0.3", "-2", "7", "1e-30"};
  if (boundary != 3) s.Step("line " + r.Pick(probabilities));
  if (boundary == 0 || boundary == 1) {  // rows, then columns with walls
    SpinlatSide(r, s);
    SpinlatSide(r, s);
    if (boundary == 0) {
      SpinlatSide(r, s);
      SpinlatSide(r, s);
    }
  }
  static const std::vector<std::string> colours = {"", "0", "1", "15", "14", "99", "-3"};
  s.Step("line " + r.Pick(colours));
  s.Step("line " + r.Pick(colours));
}

void SpinlatEvents(Random& r, Script& s, long events) {
  static const std::string table = "+-TthHcCiIfsSrR FxX";
  while (s.events < events) {
    const int kind = r.Below(100);
    if (kind < 55) {
      s.Event(KeyStep(r, table, 10));
    } else if (kind < 75) {
      s.Event("wait " + std::to_string(r.Between(1, 200)));
    } else if (kind < 85) {
      s.Event(KeyRun(r.Pick(std::vector<char>{'T', 't', 'h', 'H', 'r', 'R'}), r.Between(5, 300)));
    } else if (kind < 95) {
      s.Event(TypeStep(r));
    } else {
      s.Event("sleep 1");
    }
  }
  s.Step("close");
}

// ---- ensembox ---------------------------------------------------------------

std::string Mouse(int x, int y) { return "mouse " + std::to_string(x) + " " + std::to_string(y); }

void EnsemboxStartUp(Random& r, Script& s) {
  // Size the box by a press and a drag away from the centre.
  s.Step(Mouse(r.Between(300, 639), r.Between(200, 479)));
  s.Step("press left");
  s.Step("wait 2");
  for (int i = r.Between(0, 4); i > 0; --i) {
    s.Step(Mouse(r.Between(0, 639), r.Between(0, 479)));
    s.Step("wait 1");
  }
  s.Step(Mouse(r.Between(325, 639), r.Between(240, 479)));
  s.Step("wait 1");
  s.Step("release left");
  s.Step("wait 2");
  // Particles: clicks anywhere near the centre (outside ones place nothing).
  for (int i = r.Between(0, 80); i > 0; --i) {
    s.Step(Mouse(r.Between(100, 540), r.Between(40, 440)));
    s.Step("press left");
    s.Step("wait 1");
    s.Step("release left");
    s.Step("wait 1");
  }
  s.Step("press right");
  s.Step("wait 2");
  s.Step("release right");
  s.Step("wait 2");
}

void EnsemboxEvents(Random& r, Script& s, long events) {
  static const std::string table = "pmeslwrvgbPLxz1";
  while (s.events < events) {
    const int kind = r.Below(100);
    if (kind < 35) {
      s.Event(KeyStep(r, table, 10));
    } else if (kind < 45) {
      s.Event("key Enter");
    } else if (kind < 60) {
      s.Event("wait " + std::to_string(r.Between(1, 300)));
    } else if (kind < 75) {
      s.Event("line " + RandomAnswer(r));
    } else if (kind < 85) {
      s.Event(Mouse(r.Between(0, 639), r.Between(0, 479)));
    } else if (kind < 92) {
      const bool left = r.Chance(70);
      s.Event(std::string("press ") + (left ? "left" : "right"));
      s.Event("wait " + std::to_string(r.Between(1, 5)));
      s.Event(std::string("release ") + (left ? "left" : "right"));
    } else if (kind < 93 && r.Below(40) == 0) {
      s.Event("key Enter");  // the plot view when it is open for one, left by Esc;
      s.Event("key Esc");    // otherwise Esc ends the program (an orderly end)
    } else {
      s.Event(TypeStep(r));
    }
  }
  // A prompt may be open: the close button ends the program from there too.
  s.Step("close");
}

int Usage() {
  std::fprintf(stderr,
               "usage: random_script PROGRAM SEED EVENTS\n"
               "  PROGRAM: partibox, partibox-extreme, spinlat or ensembox\n");
  return kUsageCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string program = argv[1];
  char* end = nullptr;
  const unsigned long long seed = std::strtoull(argv[2], &end, 10);
  if (*end != 0) return Usage();
  const long events = std::strtol(argv[3], &end, 10);
  if (*end != 0 || events < 0) return Usage();
  Random r{seed * 0x100000001B3ull + 0x5EEDull};
  Script s;
  s.Step("# random_script " + program + " " + argv[2] + " " + argv[3]);
  const int hour = r.Between(0, 23), minute = r.Between(0, 59), second = r.Between(0, 59),
            hundredths = r.Between(0, 99);
  char start[64];
  std::snprintf(start, sizeof start, "start %02d:%02d:%02d.%02d", hour, minute, second, hundredths);
  s.Step(start);
  s.Step("tick 0.001");
  if (program == "partibox" || program == "partibox-extreme") {
    const bool extreme = program == "partibox-extreme" || r.Chance(25);
    PartiboxStartUp(r, s, extreme);
    PartiboxEvents(r, s, events, extreme);
  } else if (program == "spinlat") {
    SpinlatStartUp(r, s);
    SpinlatEvents(r, s, events);
  } else if (program == "ensembox") {
    EnsemboxStartUp(r, s);
    EnsemboxEvents(r, s, events);
  } else {
    return Usage();
  }
  std::fwrite(s.text.data(), 1, s.text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
