// logstats LOG.csv: per segment of constant parameters and thinning, the mean,
// error bar, tau_int and independent samples of every observable.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/logstats/logstats.h"

namespace {

using namespace logstats;

constexpr const char* usage =
    "usage: logstats [--equilibration ROWS] [--abs COLUMN]... [--parameter COLUMN]...\n"
    "                [--not-parameter COLUMN]... [--tsv] LOG.csv\n";

// Returns false for anything it can't place, and main then prints the usage. An option that needs
// a value but stands last has hasValue false, so it falls through to the final else. A second file
// name lands there too, because o.file is already filled.
bool ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--tsv") {
      o.tsv = true;
    } else if (a == "--equilibration" && hasValue) {
      char* end = nullptr;
      o.equilibration = std::strtol(argv[++i], &end, 10);
      // The whole word must be a number: "12x" leaves end on the x and is refused. Negative values
      // are refused as well, so a user can't enter the -1 that stands for "chosen".
      if (*end != '\0' || o.equilibration < 0) return false;
    } else if (a == "--abs" && hasValue) {
      o.absolute.push_back(argv[++i]);
    } else if (a == "--parameter" && hasValue) {
      o.parameters.push_back(argv[++i]);
    } else if (a == "--not-parameter" && hasValue) {
      o.notParameters.push_back(argv[++i]);
    } else if (!a.empty() && a[0] != '-' && o.file.empty()) {
      o.file = a;
    } else {
      return false;
    }
  }
  return !o.file.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArguments(argc, argv, o)) {
    std::cerr << usage;
    return 2;
  }
  std::ifstream in(o.file, std::ios::binary);
  if (!in) {
    std::cerr << "logstats: cannot open " << Escaped(o.file) << "\n";
    return 1;
  }
  // The thinning is read from the metadata beside the log, when there is one.
  std::ifstream metadata(o.file + ".meta", std::ios::binary);
  return Summarise(o, in, metadata ? &metadata : nullptr, std::cout, std::cerr);
}
