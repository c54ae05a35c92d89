// The balance runs: world-file overrides, the command line, and whole sets
// of runs played by the program as a player's designer would start them,
// with the report drawn from their tables.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/WorldOverrides.h"
#include "platform/resources.h"
#include "support/Paths.h"

namespace {

namespace fs = std::filesystem;
using oreworks::app::ApplyWorldOverrides;
using platform::Json;

// ------------------------------------------------------------ overrides --

Json Fixture() {
  // The keys "=" and "a.b" hold the very characters that split an override, so the cases below
  // reach them in brackets. The lists inside `mines` give index steps something to cross in the
  // middle and at the end of a path.
  return Json::parse(R"({"upgrades": {"walk": {"basePrice": 30, "priceMethod": "Percent"}},
                         "legend": {"=": {"price": 4}, "a.b": {"price": 5}},
                         "mines": [{"tile": [1, 2]}, {"tile": [3, 4]}]})");
}

// Each case gets a fresh document and is checked twice: the value at its place, then the whole
// document against a fixture with only that value changed.
TEST(WorldOverridesTest, SetsTheValueAtThePath) {
  struct Case {
    std::string set;
    // A JSON pointer separates its steps by slashes, so "/legend/a.b/price" names the place
    // without using the dotted path syntax under test.
    std::string pointer;  // where the value lands
    Json expected;
  };
  // The value is taken as JSON where it parses and as plain text otherwise: 40 becomes a number,
  // true a boolean, [7, 8] a list, and Value a string. Inner quotes force text, so "12" in quotes
  // does not become the number 12. The cases `mines.1` and `mines[1]` show that an index may be
  // written either way.
  const Case cases[] = {
      {"upgrades.walk.basePrice=40", "/upgrades/walk/basePrice", 40},
      {"upgrades.walk.basePrice=0.5", "/upgrades/walk/basePrice", 0.5},
      {"upgrades.walk.priceMethod=Value", "/upgrades/walk/priceMethod", "Value"},  // not JSON: a text
      {"upgrades.walk.priceMethod=\"12\"", "/upgrades/walk/priceMethod", "12"},    // quoted: a text
      {"mines.1.tile.0=9", "/mines/1/tile/0", 9},
      {"mines[1].tile=[7, 8]", "/mines/1/tile", Json::array({7, 8})},
      {"legend[=].price=6", "/legend/=/price", 6},
      {"legend[a.b].price=true", "/legend/a.b/price", true},
  };
  for (const Case& c : cases) {
    Json doc = Fixture();
    std::string error;
    ASSERT_TRUE(ApplyWorldOverrides(doc, {c.set}, &error)) << c.set << ": " << error;
    EXPECT_EQ(doc.at(Json::json_pointer(c.pointer)), c.expected) << c.set;
    // Every pointer in the cases already exists in the fixture, so this assignment replaces a
    // value and adds no key. Comparing whole documents then also catches an override that creates
    // a stray key beside the right one.
    Json untouched = Fixture();
    untouched[Json::json_pointer(c.pointer)] = c.expected;
    EXPECT_EQ(doc, untouched) << c.set << " changed something else";
  }
  // The element starts as 2, becomes 5 and ends as 6, which shows that the list is applied in
  // order. Passing no error string must be accepted too.
  Json doc = Fixture();
  ASSERT_TRUE(ApplyWorldOverrides(doc, {"mines.0.tile.1=5", "mines.0.tile.1=6"}, nullptr));
  EXPECT_EQ(doc["mines"][0]["tile"][1], 6) << "the later of two overrides wins";
}

// The expected reasons are fragments of the message, so its other wording may change without
// touching the table.
TEST(WorldOverridesTest, RefusesABadPathWithTheReason) {
  // The names after "there:" come in alphabetical order: the fixture writes upgrades first, yet
  // the message lists it last. In the two bracket cases an '=' stands inside the brackets as part
  // of a key, so the refusal has to be about the brackets and not about a path that was cut at
  // that sign.
  const std::pair<std::string, std::string> cases[] = {
      {"upgrades.walk.price=40", "no \"price\" in upgrades.walk (there: basePrice, priceMethod)"},
      {"upgrade.walk.basePrice=40", "no \"upgrade\" in the top of the file (there: legend, mines, upgrades)"},
      {"mines.2.tile=1", "mines is a list of 2: index 2 is past its end"},
      {"mines.first.tile=1", "mines is a list: \"first\" is not an index"},
      {"mines.-1.tile=1", "is not an index"},
      {"upgrades.walk.basePrice.low=1", "upgrades.walk.basePrice is a number: it has no \"low\""},
      {"upgrades.walk.basePrice", "expected PATH=VALUE"},
      {"=40", "nothing before '='"},
      {"upgrades..walk=1", "an empty part"},
      {"upgrades.walk.=1", "an empty part"},
      {"legend[=.price=1", "without its ']'"},
      {"legend[=]price=1", "must be followed by"},
  };
  for (const auto& [set, reason] : cases) {
    Json doc = Fixture();
    std::string error;
    EXPECT_FALSE(ApplyWorldOverrides(doc, {set}, &error)) << set;
    // The message repeats the whole override before its reason, so a user who gave several can
    // tell which one was refused.
    EXPECT_NE(error.find("--set " + set + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << set << " gave: " << error;
  }
}

// The accepted line is checked option by option; the refused ones each leave out or spoil a single
// thing, so the reason found can come from that alone.
TEST(BalanceCommandLineTest, NeedsItsOptionsAndKeepsThemToItself) {
  using oreworks::app::ParseCommandLine;
  auto ok = ParseCommandLine({"balance", "--runs", "10", "--minutes", "60", "--out", "d", "--seed", "5", "--set",
                              "a.b=1", "--set", "c=2", "--jobs", "3"});
  // This must stop the test on a failure, because `out` is dereferenced below and need not be set
  // after a failed parse.
  ASSERT_EQ(ok.error, "");
  EXPECT_TRUE(ok.options.balance);
  EXPECT_EQ(ok.options.runs, 10);
  EXPECT_EQ(ok.options.minutes, 60);
  EXPECT_EQ(ok.options.out->string(), "d");
  EXPECT_EQ(ok.options.seed, 5u);
  // A repeated --set adds to the list instead of replacing it, and the order typed is kept, which
  // matters because a later override wins over an earlier one.
  EXPECT_EQ(ok.options.sets, (std::vector<std::string>{"a.b=1", "c=2"}));
  EXPECT_EQ(ok.options.jobs, 3);
  // Runs are numbered from 0, so with --runs 2 the valid numbers are 0 and 1, and --run 2 is the
  // first one past the end. The final row turns the rule round: --set is refused when the balance
  // command is absent.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"balance", "--minutes", "1", "--out", "d"}, "balance needs --runs N"},
      {{"balance", "--runs", "2", "--out", "d"}, "balance needs --minutes M"},
      {{"balance", "--runs", "2", "--minutes", "1"}, "balance needs --out DIR"},
      {{"balance", "--runs", "0", "--minutes", "1", "--out", "d"}, "from 1 to 10000"},
      {{"balance", "--runs", "2", "--minutes", "1", "--out", "d", "--jobs", "0"}, "from 1 to 1024"},
      {{"balance", "--runs", "2", "--minutes", "1", "--out", "d", "--run", "2"}, "is not one of the 2 runs"},
      {{"balance", "--runs", "2", "--minutes", "1", "--out", "d", "--headless"}, "not '--headless'"},
      {{"balance", "--runs", "2", "--minutes", "1", "--out", "d", "--set"}, "--set needs PATH=VALUE"},
      {{"--headless", "--autoplay", "--set", "a=1"}, "go with the balance command"},
  };
  for (const auto& [args, reason] : cases) {
    auto r = ParseCommandLine(args);
    // A line that was wrongly accepted fails here as well, since its empty error cannot contain
    // the reason.
    EXPECT_NE(r.error.find(reason), std::string::npos) << args.back() << " gave: " << r.error;
  }
}

// ------------------------------------------------------------- the runs --

class TempDir {
 public:
  // The process id keeps test programs running side by side apart, and the counter separates the
  // folders within one program. Ids are reused by the system, so anything an earlier process left
  // under the same name is removed before the folder is made.
  TempDir() {
    path_ =
        fs::temp_directory_path() / ("oreworks_balance_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // An ASSERT that fails returns from the test, and the folder is still removed because the
  // destructor runs on that way out too.
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  // Shared by all instances, so the first folder of a process ends in _0 and the next in _1.
  static inline int counter_ = 0;
  fs::path path_;
};

// Reads in binary mode because the PNG signature, with its carriage return and line feeds, is
// compared byte by byte. A file that cannot be opened gives an empty string and no failure of its
// own.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `command` (a program and its arguments) with the environment's temporary
// and data folders inside `dir`, so whatever a run leaves there can be seen;
// its error output goes to `dir`/stderr.txt.
int RunCommand(const TempDir& dir, const std::string& command) {
  // Only the temporary folder is made here. The xdg and home folders are merely named, so if one
  // of them exists afterwards, the command created it.
  fs::create_directories(dir.path() / "tmp");
  // The assignments stand before the command and so hold for it alone, not for the test process. A
  // command that begins with its own TMPDIR= overrides the one given here, since the shell takes
  // assignments from left to right. Both output files are overwritten by each call, so read
  // stderr.txt before running the next command.
  const std::string line = "TMPDIR=" + (dir.path() / "tmp").string() +
                           " XDG_DATA_HOME=" + (dir.path() / "xdg").string() +
                           " HOME=" + (dir.path() / "home").string() + " " + command + " > " +
                           (dir.path() / "stdout.txt").string() + " 2> " + (dir.path() / "stderr.txt").string();
  const int status = std::system(line.c_str());
  // The value from the system call is a wait status, not an exit code, and has to be unpacked. A
  // command line that did not exit normally gives -1, which equals none of the codes the tests
  // expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Balance(const TempDir& dir, const std::string& args) {
  return RunCommand(dir, testing_support::ProgramPath() + " balance " + args);
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  // Reading up to each comma drops an empty last field, so it is put back here. A milestone not
  // reached, such as "0,7,wonder,,0,", yields five fields from the loop and the sixth, an empty
  // `seconds`, from this line. An empty line has no fields at all.
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

// A CSV table without quoted fields, as rows of column -> value.
struct Table {
  // Kept apart from the rows because their maps sort by name and lose the order in the file, which
  // the tests also check.
  std::vector<std::string> columns;
  std::vector<std::map<std::string, std::string>> rows;
};

// The first line names the columns and each later line becomes one row. A missing or empty file
// gives a table with neither, so callers check the number of rows before they index into them.
Table ReadTable(const fs::path& file) {
  Table t;
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return t;
  t.columns = Split(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Split(line);
    EXPECT_EQ(fields.size(), t.columns.size()) << file << ": " << line;
    std::map<std::string, std::string> row;
    // Stops at the shorter of the two, so a row of the wrong length is reported above without
    // reading past either list. A column the row lacks stays out of the map, and at() on it
    // throws.
    for (size_t i = 0; i < fields.size() && i < t.columns.size(); ++i) row[t.columns[i]] = fields[i];
    t.rows.push_back(row);
  }
  return t;
}

// Expected columns, regions and amounts are taken from the world itself, so the tests follow when
// its content is edited. A world that cannot be loaded gives a null value.
Json World() {
  std::optional<Json> world = platform::Resources::LoadJson("world");
  return world.value_or(Json());
}

// Two runs of two minutes: both tables with their documented columns, a
// row per run and minute, a row per run and milestone, and nothing left in
// the temporary folder or the player's data folder; then the report.
TEST(BalanceRunTest, TwoRunsWriteBothTablesAndTheReportDrawsThem) {
  TempDir dir;
  const fs::path out = dir.path() / "set";
  ASSERT_EQ(Balance(dir, "--runs 2 --minutes 2 --seed 7 --jobs 2 --out " + out.string()), 0)
      << ReadFile(dir.path() / "stderr.txt");

  const Json world = World();
  // The world's currencies stand in the middle of the header, in the world's order, between the
  // fixed columns on either side.
  std::vector<std::string> expected{"run", "seed", "minute", "seconds", "level", "xp"};
  for (const Json& c : world["currencies"]) expected.push_back(c["id"].get<std::string>());
  for (const char* c :
       {"tiles", "buildings", "workers", "rides", "upgrades", "storage_upgrades", "purchases", "longest_wait_s"})
    expected.push_back(c);
  const Table timeline = ReadTable(out / "timelines.csv");
  EXPECT_EQ(timeline.columns, expected);
  ASSERT_EQ(timeline.rows.size(), 6u) << "runs 0 and 1, minutes 0, 1 and 2";
  for (size_t i = 0; i < timeline.rows.size(); ++i) {
    const auto& row = timeline.rows[i];
    // Three rows belong to each run, so the index gives run and minute: row 4 is run 1, minute 1,
    // and its seed is 7 + 1 = 8. A run's seed is the first seed plus its number.
    EXPECT_EQ(row.at("run"), std::to_string(i / 3));
    EXPECT_EQ(row.at("seed"), std::to_string(7 + i / 3));
    EXPECT_EQ(row.at("minute"), std::to_string(i % 3));
    EXPECT_GE(std::stoi(row.at("level")), 1);
    // A run's first row has nothing to be compared with: the row above belongs to the run before,
    // or does not exist.
    if (i % 3 == 0) continue;
    const auto& before = timeline.rows[i - 1];
    EXPECT_DOUBLE_EQ(std::stod(row.at("seconds")), 60.0 * double(i % 3));
    EXPECT_GE(std::stoi(row.at("tiles")), std::stoi(before.at("tiles"))) << "tiles are never sold";
    EXPECT_GE(std::stod(row.at("longest_wait_s")), std::stod(before.at("longest_wait_s")));
  }
  // Row 2 is run 0 at minute 2, the end of its play.
  EXPECT_GT(std::stoi(timeline.rows[2].at("level")), 1) << "two minutes of play level the miner up";

  const Table milestones = ReadTable(out / "milestones.csv");
  EXPECT_EQ(milestones.columns, (std::vector<std::string>{"run", "seed", "milestone", "detail", "reached", "seconds"}));
  // Milestones come in a fixed order in each run, with the world's regions, in their own order,
  // just before the wonder. A region's name stands in the `detail` column and is joined on with a
  // colon below to match these names.
  std::vector<std::string> names{"mine", "level_up", "tile", "storage", "worker", "building", "ride"};
  for (const Json& region : world["regions"]) names.push_back("region:" + region["name"].get<std::string>());
  names.push_back("wonder");
  ASSERT_EQ(milestones.rows.size(), 2 * names.size());
  // A storage put up at a site or standing on a tile to buy is not there at the start.
  bool noStorageAtStart = !world["storages"].empty();
  for (const Json& st : world["storages"]) {
    // A tile is given as column, then row: the second number picks the line of the map and the
    // first the character in it, which the legend explains. A legend entry that does not mention
    // `unlocked` counts as locked. A single storage on an unlocked tile without a site makes the
    // flag false, and the check on time below is then skipped.
    const std::string row = world["tiles"]["map"][st["tile"][1].get<size_t>()];
    const Json& kind = world["tiles"]["legend"][std::string(1, row[st["tile"][0].get<size_t>()])];
    noStorageAtStart = noStorageAtStart && (st.contains("site") || !kind.value("unlocked", false));
  }
  for (size_t i = 0; i < milestones.rows.size(); ++i) {
    const auto& row = milestones.rows[i];
    const std::string name = row.at("milestone") + (row.at("detail").empty() ? "" : ":" + row.at("detail"));
    EXPECT_EQ(name, names[i % names.size()]);
    EXPECT_EQ(row.at("run"), std::to_string(i / names.size()));
    if (row.at("reached") == "0") {
      EXPECT_EQ(row.at("seconds"), "") << name << ": a milestone not reached has no time";
    } else {
      ASSERT_EQ(row.at("reached"), "1");
      EXPECT_GE(std::stod(row.at("seconds")), 0);
      // Two minutes of play are 120 seconds, so no time can lie beyond that.
      EXPECT_LE(std::stod(row.at("seconds")), 120) << name;
    }
    if (row.at("milestone") == "mine") {
      EXPECT_EQ(row.at("reached"), "1") << "the bot mines at once";
    }
    if (row.at("milestone") == "storage" && row.at("reached") == "1" && noStorageAtStart) {
      EXPECT_GT(std::stod(row.at("seconds")), 1) << "no storage stands at the start";
    }
    if (row.at("milestone") == "wonder") {
      EXPECT_EQ(row.at("reached"), "0") << "not in two minutes";
    }
  }
  const Json about = Json::parse(ReadFile(out / "balance.json"));
  EXPECT_EQ(about["runs"], 2);
  EXPECT_EQ(about["seed"], 7);
  EXPECT_FALSE(fs::exists(out / ".balance-runs")) << "the runs' own rows are removed once joined";
  EXPECT_TRUE(fs::is_empty(dir.path() / "tmp")) << "each run's data folder is removed";
  EXPECT_FALSE(fs::exists(dir.path() / "xdg")) << "no run touches the player's data folder";
  EXPECT_FALSE(fs::exists(dir.path() / "home"));

  // The report script is found from the source tree's asset folder, as a neighbour of it, and not
  // from the place the tests run in.
  const fs::path report = fs::path(OREWORKS_SOURCE_ASSETS).parent_path() / "scripts" / "balance-report";
  ASSERT_EQ(RunCommand(dir, report.string() + " " + out.string()), 0) << ReadFile(dir.path() / "stderr.txt");
  const std::string page = ReadFile(out / "report.html");
  for (const char* plot : {"progress.png", "milestones.png", "waits.png"}) {
    EXPECT_NE(page.find(std::string("src=\"") + plot + "\""), std::string::npos) << plot;
    // Every PNG starts with these eight bytes, so a file that is empty, missing or of another kind
    // fails here without the picture being decoded.
    EXPECT_EQ(ReadFile(out / plot).substr(0, 8), "\x89PNG\r\n\x1a\n") << plot;
  }
  // Two folders side by side: the same set against itself.
  ASSERT_EQ(RunCommand(dir, report.string() + " " + out.string() + " " + out.string()), 0);
  EXPECT_NE(ReadFile(out / "report.html").find("set against set"), std::string::npos);
  EXPECT_EQ(RunCommand(dir, report.string() + " " + (dir.path() / "none").string()), 2);
  EXPECT_NE(ReadFile(dir.path() / "stderr.txt").find("is not a folder"), std::string::npos);
}

// What a --set changes reaches the runs: the starting money of the world.
TEST(BalanceRunTest, ASetValueChangesTheRuns) {
  TempDir dir;
  const float startingMoney = World()["currencies"][0].value("startingAmmount", 0.f);
  // If the world itself started with 777, the two runs would look the same and prove nothing, so
  // the test stops here.
  ASSERT_NE(startingMoney, 777);
  ASSERT_EQ(Balance(dir, "--runs 1 --minutes 0.1 --out " + (dir.path() / "plain").string()), 0);
  ASSERT_EQ(Balance(dir, "--runs 1 --minutes 0.1 --set currencies.0.startingAmmount=777 --out " +
                             (dir.path() / "rich").string()),
            0)
      << ReadFile(dir.path() / "stderr.txt");
  const Table plain = ReadTable(dir.path() / "plain" / "timelines.csv");
  const Table rich = ReadTable(dir.path() / "rich" / "timelines.csv");
  ASSERT_FALSE(plain.rows.empty());
  ASSERT_FALSE(rich.rows.empty());
  // The first row is minute 0, before play has changed the amount. The override names the currency
  // by position and the table by id, so the comparison holds only while the world's first currency
  // has the id money.
  EXPECT_FLOAT_EQ(std::stof(plain.rows[0].at("money")), startingMoney);
  EXPECT_FLOAT_EQ(std::stof(rich.rows[0].at("money")), 777);
  // The overrides are recorded as they were typed, which tells a reader of the results which world
  // they came from.
  EXPECT_EQ(Json::parse(ReadFile(dir.path() / "rich" / "balance.json"))["sets"],
            Json::array({"currencies.0.startingAmmount=777"}));
}

// Refused before any run: exit 2 with the reason, no tables written.
TEST(BalanceRunTest, RefusesBadOverridesAndOutputFoldersWithExitTwo) {
  TempDir dir;
  const fs::path out = dir.path() / "out";
  // Two obstacles are prepared: a plain file where a folder is wanted, and a folder with earlier
  // results. Each stream is a temporary that closes at the end of its statement, so the text is on
  // disk before the program starts.
  std::ofstream(dir.path() / "a-file") << "x";
  fs::create_directories(dir.path() / "done");
  std::ofstream(dir.path() / "done" / "milestones.csv") << "run\n";
  const std::string runs = "--runs 1 --minutes 0.1 ";
  // The override cases fail at different stages. An unknown name is refused while the path is
  // followed. The values -5 and cheap land at a valid path, the latter as text, and are refused
  // when the changed world is checked.
  const std::pair<std::string, std::string> cases[] = {
      {runs + "--out " + out.string() + " --set upgrades.walkingSpeed.price=40",
       "world.json has no \"price\" in upgrades.walkingSpeed (there: basePrice"},
      {runs + "--out " + out.string() + " --set upgrades.walkingSpeed.basePrice=-5",
       "at /upgrades/walkingSpeed/basePrice: expected a number from 0"},
      {runs + "--out " + out.string() + " --set upgrades.walkingSpeed.basePrice=cheap",
       "at /upgrades/walkingSpeed/basePrice: expected a number"},
      {runs + "--out " + (dir.path() / "a-file").string(), "is a file, not a folder"},
      {runs + "--out " + (dir.path() / "a-file" / "below").string(), "cannot create the folder"},
      {runs + "--out " + (dir.path() / "done").string(), "already holds balance results (milestones.csv)"},
  };
  for (const auto& [args, reason] : cases) {
    EXPECT_EQ(Balance(dir, args), 2) << args;
    const std::string error = ReadFile(dir.path() / "stderr.txt");
    EXPECT_NE(error.find(reason), std::string::npos) << args << " gave: " << error;
    EXPECT_FALSE(fs::exists(out / "timelines.csv")) << args;
  }
  EXPECT_EQ(ReadFile(dir.path() / "done" / "milestones.csv"), "run\n") << "earlier results are kept";
}

// A run that cannot play (here: no temporary folder to play in) fails the
// set: exit 1, no tables, and that run's output kept and quoted.
TEST(BalanceRunTest, AFailedRunFailsTheSetAndKeepsItsOutput) {
  TempDir dir;
  const fs::path out = dir.path() / "out";
  // This TMPDIR follows the one RunCommand puts in front and so wins; the folder it names is never
  // created. With one job the runs go one at a time, so run 0 is the one that fails first and is
  // named in the message. No seed is given, and run 0 then has seed 1.
  const std::string command = "TMPDIR=" + (dir.path() / "missing").string() + " " + testing_support::ProgramPath() +
                              " balance --runs 2 --minutes 0.1 --jobs 1 --out " + out.string();
  EXPECT_EQ(RunCommand(dir, command), 1);
  const std::string error = ReadFile(dir.path() / "stderr.txt");
  EXPECT_NE(error.find("run 0 (seed 1) failed with exit status 1; no results written"), std::string::npos) << error;
  EXPECT_NE(ReadFile(out / "run-0.log").find("run 0: no temporary folder"), std::string::npos)
      << ReadFile(out / "run-0.log");
  EXPECT_NE(error.find("run 0: no temporary folder"), std::string::npos) << "the run's last lines are quoted";
  EXPECT_FALSE(fs::exists(out / "timelines.csv"));
  EXPECT_FALSE(fs::exists(out / "milestones.csv"));
  EXPECT_FALSE(fs::exists(out / ".balance-runs"));
}

}  // namespace
