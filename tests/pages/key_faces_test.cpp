// The page's key buttons (web/keys.js) against the programs' own texts: every
// face is a key that the program's legend, help or key messages name, or a
// named key of the platform, and it presses the key it shows.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "partibox/screens/screens.h"
#include "platform/core/keys.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "promptio/promptio.h"
#include "spinlat/screens/screens.h"
#include "tests/common/run_script.h"
#include "tests/ensembox/fixture.h"

namespace {

struct PageKey {
  std::string key;  // KeyboardEvent key
  bool ctrl;
  std::string face;
};
using PageTables = std::map<std::string, std::vector<PageKey>>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A JavaScript string literal's body with its escapes (\uXXXX, \', \\) decoded to UTF-8.
std::string Unescape(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
    } else if (body[i + 1] == 'u' && i + 5 < body.size()) {
      const unsigned c = std::stoul(body.substr(i + 2, 4), nullptr, 16);
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
      i += 5;
    } else {
      out += body[++i];
    }
  }
  return out;
}

// The programs' tables of keys.js: shared groups (var NAME = [...]) and one
// table per program (NAME: [...].concat(GROUP, ...)). An entry the patterns
// miss is an error, so that a new layout of the file cannot pass unread.
PageTables ParsePageKeys(const std::string& text, std::string* error) {
  static const std::regex table(
      R"((?:var\s+(\w+)\s*=|(\w+)\s*:)\s*\[([^\]]*)\](?:\.concat\(([^)]*)\))?)");
  static const std::regex entry(
      R"(\{key:\s*'((?:[^'\\]|\\.)*)',\s*(ctrl:\s*true,\s*)?face:\s*'((?:[^'\\]|\\.)*)')");
  std::map<std::string, std::vector<PageKey>> groups;
  PageTables programs;
  size_t parsed = 0;
  for (std::sregex_iterator t(text.begin(), text.end(), table), end; t != end; ++t) {
    std::vector<PageKey> keys;
    const std::string body = (*t)[3];
    for (std::sregex_iterator e(body.begin(), body.end(), entry); e != end; ++e, ++parsed)
      keys.push_back({Unescape((*e)[1]), (*e)[2].matched, Unescape((*e)[3])});
    if ((*t)[1].matched) {
      groups[(*t)[1]] = keys;
      continue;
    }
    std::stringstream names((*t)[4]);
    for (std::string name; std::getline(names, name, ',');) {
      name = std::regex_replace(name, std::regex(R"(\s)"), "");
      if (!groups.count(name)) *error += "no group " + name + "; ";
      keys.insert(keys.end(), groups[name].begin(), groups[name].end());
    }
    programs[(*t)[2]] = keys;
  }
  size_t written = 0;
  for (size_t at = text.find("{key:"); at != std::string::npos; at = text.find("{key:", at + 1))
    ++written;
  if (parsed != written)
    *error += std::to_string(written - parsed) + " entries not read (a new layout?); ";
  return programs;
}

// The words of a text, split at blanks and at the punctuation around key names.
void AddWords(const std::string& text, std::set<std::string>* words) {
  std::string word;
  for (const char c : text + " ") {
    if (c == ' ' || c == ',' || c == ':' || c == '(' || c == ')' || c == '/') {
      if (!word.empty()) words->insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
}

// The keys each program's screens name; a question's choices are read in either case.
struct Named {
  std::set<std::string> keys, choices;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The choices a yes/no question shows, from the question itself on the text screen.
void AddConfirmChoices(std::set<std::string>* words) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("key y\n", &error)) << error;
  platform::SetStdoutEcho(false);
  ASSERT_TRUE(platform::OpenScreen("key faces test"));
  if (platform::CurrentMode() != platform::Mode::text) platform::SetMode(platform::Mode::text);
  platform::ClearTextScreen();
  promptio::Confirm("q");
  const std::string row = test_common::TextRow(0);
  const size_t open = row.find('('), close = row.find(')');
  ASSERT_NE(close, std::string::npos) << row;
  AddWords(row.substr(open, close - open), words);
}

// The keys each program's legend, help, questions and key messages name.
std::map<std::string, Named> NamedKeys() {
  std::map<std::string, Named> named;
  for (const partibox::LegendEntry& entry : partibox::Legend())
    AddWords(entry.keys, &named["partibox"].keys);
  for (const partibox::HotKeyLine& line : partibox::HotKeyLines())
    AddWords(std::string(line.text).substr(0, 8), &named["partibox"].keys);
  for (const spinlat::LegendRow& row : spinlat::Legend())
    AddWords(row.keys, &named["spinlat"].keys);
  AddConfirmChoices(&named["partibox"].choices);
  AddConfirmChoices(&named["spinlat"].choices);
  // ensembox names its keys when it refuses another one.
  ensembox::testing::FreshRun();
  ensembox::HandleKey('#');
  AddWords(platform::headless::LastNote(), &named["ensembox"].keys);
  ensembox::HandleKey(platform::kKeyEnter);  // refused in NVT: the note names keys too
  AddWords(platform::headless::LastNote(), &named["ensembox"].keys);
  return named;
}

// The platform's named key a face shows: its name, or an arrow.
const platform::internal::NamedKey* NamedKeyOfFace(std::string face) {
  static const std::map<std::string, std::string> arrows = {
      {"\u2191", "up"}, {"\u2193", "down"}, {"\u2190", "left"}, {"\u2192", "right"}};
  if (arrows.count(face)) face = arrows.at(face);
  for (char& c : face) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return platform::internal::FindNamedKey(face.c_str());
}

// What is wrong with each face of the page's tables, one line a face.
std::vector<std::string> FaceFaults(const PageTables& tables,
                                    const std::map<std::string, Named>& named) {
  std::vector<std::string> faults;
  for (const auto& [program, keys] : tables) {
    for (const PageKey& k : keys) {
      const std::string where = program + " '" + k.face + "': ";
      const bool chord = k.face.rfind("Ctrl+", 0) == 0;
      const std::string base = chord ? k.face.substr(5) : k.face;
      if (chord != k.ctrl) {
        faults.push_back(where + "Ctrl+ on the face and the chord disagree");
      } else if (const auto* key = NamedKeyOfFace(base)) {
        if (key->webKey != k.key)
          faults.push_back(where + "names " + key->webKey + ", presses " + k.key);
      } else if (chord || base.size() != 1) {
        faults.push_back(where + "no key of the platform's names");
      } else if (Upper(base) != Upper(k.key)) {
        faults.push_back(where + "presses " + k.key);
      } else if (named.at(program).choices.count(Upper(base))) {
        // a question's choice: either case answers it
      } else if (base != k.key) {
        faults.push_back(where + "presses " + k.key);
      } else if (!named.at(program).keys.count(base)) {
        faults.push_back(where + "the program's screens name no such key");
      }
    }
  }
  return faults;
}

class PageKeyFaces : public test_common::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    text_ = ReadFile(PAGE_KEYS_FILE);
    ASSERT_FALSE(text_.empty()) << PAGE_KEYS_FILE;
    named_ = NamedKeys();
  }
  std::string text_;
  std::map<std::string, Named> named_;
};

TEST_F(PageKeyFaces, EveryFaceIsAKeyTheProgramNames) {
  std::string error;
  const PageTables tables = ParsePageKeys(text_, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(tables.size(), 3u);
  for (const auto& [program, keys] : tables) EXPECT_GT(keys.size(), 10u) << program;
  for (const std::string& fault : FaceFaults(tables, named_)) ADD_FAILURE() << fault;
}

TEST_F(PageKeyFaces, APlantedWrongFaceFails) {
  const struct {
    const char* table;
    const char* entry;
    const char* fault;
  } plants[] = {
      {"spinlat: [", "{key: 'z', face: 'z', says: 'x'},", "spinlat 'z': the program's screens"},
      {"ensembox: [", "{key: 'y', face: 'Y', says: 'x'},", "ensembox 'Y': presses y"},
      {"ensembox: [", "{key: 'Y', face: 'Y', says: 'x'},", "ensembox 'Y': the program's screens"},
      {"partibox: [", "{key: 'Home', ctrl: true, face: 'Ctrl+End', says: 'x'},",
       "partibox 'Ctrl+End': names End"},
      {"partibox: [", "{key: 'End', face: 'Ctrl+End', says: 'x'},", "partibox 'Ctrl+End': Ctrl+"},
      {"partibox: [", "{key: 'Insert', face: 'Ins', says: 'x'},", "partibox 'Ins': no key"},
  };
  for (const auto& plant : plants) {
    SCOPED_TRACE(plant.entry);
    std::string text = text_;
    const size_t at = text.find(plant.table);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + std::string(plant.table).size(), plant.entry);
    std::string error;
    const std::vector<std::string> faults = FaceFaults(ParsePageKeys(text, &error), named_);
    EXPECT_EQ(error, "");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind(plant.fault, 0), 0u) << faults[0];
  }
  std::string error;
  ParsePageKeys(text_ + "{key: 'q' , face: 'q'}", &error);
  EXPECT_NE(error, "") << "an entry the patterns miss";
}

}  // namespace
