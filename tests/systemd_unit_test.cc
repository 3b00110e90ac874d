// The nightly service as systemd runs it: its own ExecStartPre= and
// ExecStart= lines, with the conf file's values put in as systemd puts
// them in ("${VAR}" one word, "$VAR" split at blanks, "$$" a dollar) and
// systemd's rule for them (any exit status but 0, or a signal, fails the
// unit and ends it there), over four nights.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

// The unit's line `key=` (the first), or "".
std::string UnitLine(const std::string& unit, const std::string& key) {
  std::istringstream lines(unit);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

// The words of a command line as systemd splits it: at blanks, a quoted
// word (single or double quotes) being one word without its quotes.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    std::string word;
    while (i < line.size() && line[i] != ' ') {
      if (line[i] == '\'' || line[i] == '"') {
        const char quote = line[i];
        const std::size_t end = line.find(quote, i + 1);
        word += line.substr(i + 1, end - i - 1);
        i = end + 1;
      } else {
        word += line[i++];
      }
    }
    words.push_back(word);
  }
  return words;
}

// The conf file's KEY=VALUE lines.
std::map<std::string, std::string> Conf(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// `words` with the conf's values put in as systemd puts them in.
std::vector<std::string> Expanded(const std::vector<std::string>& words,
                                  const std::map<std::string, std::string>& conf) {
  auto value = [&](const std::string& name) {
    const auto found = conf.find(name);
    return found == conf.end() ? std::string() : found->second;
  };
  std::vector<std::string> out;
  for (const std::string& word : words) {
    // A word that is "$VAR" alone becomes the value's words.
    if (word.size() > 1 && word[0] == '$' && word[1] != '{' && word[1] != '$') {
      std::istringstream split(value(word.substr(1)));
      for (std::string piece; split >> piece;) out.push_back(piece);
      continue;
    }
    std::string result;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word.compare(i, 2, "$$") == 0) {
        result += '$';
        ++i;
      } else if (word.compare(i, 2, "${") == 0) {
        const std::size_t end = word.find('}', i);
        result += value(word.substr(i + 2, end - i - 2));
        i = end;
      } else {
        result += word[i];
      }
    }
    out.push_back(result);
  }
  return out;
}

enum class Night { kRan, kRefused, kFailed };

class NightlyService : public ::testing::Test {
 protected:
  NightlyService() {
    std::ifstream in(std::string(KX_PACKAGING_DIR) + "/systemd/kx-desc@.service.in");
    std::ostringstream text;
    text << in.rdbuf();
    unit_ = text.str();
    const std::string programs =
        std::string(KX_DESC_PATH).substr(0, std::string(KX_DESC_PATH).rfind('/'));
    auto replace = [&](const std::string& from, const std::string& to) {
      for (std::size_t at; (at = unit_.find(from)) != std::string::npos;) {
        unit_.replace(at, from.size(), to);
      }
    };
    replace("@KX_BIN_DIR@", programs);
    replace("@KX_CONF_DIR@", dir_.File("etc"));
    replace("%i", "suite");
    replace("%S", dir_.File("state"));
    replace("%L", dir_.File("log"));
    suite_ = BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}});
    for (const char* folder : {"etc", "state", "state/kx-desc", "log",
                               "log/kx-desc", "suite", "lists"}) {
      EXPECT_EQ(::mkdir(dir_.File(folder).c_str(), 0755), 0);
    }
    Place(suite_, dir_, "suite/");
  }

  // One night of the unit: its conf file's text, and how the night ended.
  Night RunNight(const std::string& confText) {
    // A missing conf fails the unit before anything runs.
    const std::string confName = UnitLine(unit_, "EnvironmentFile");
    dir_.Write("etc/suite.conf", confText);
    EXPECT_EQ(confName, dir_.File("etc/suite.conf"));
    const std::map<std::string, std::string> conf = Conf(confText);
    // systemd makes the state directory before the first command.
    (void)::mkdir(dir_.File("state/kx-desc/suite").c_str(), 0755);
    RunOptions options;
    options.directory = "/";
    options.environment = {"PATH=/usr/bin:/bin"};
    for (const auto& [key, value] : conf) options.environment.push_back(key + "=" + value);
    auto run = [&](const std::string& line) {
      std::vector<std::string> argv = Expanded(Words(line), conf);
      options.args.assign(argv.begin() + 1, argv.end());
      return RunProgram(argv[0], options);
    };
    const RunResult gate = run(UnitLine(unit_, "ExecStartPre"));
    conditionError_ = gate.standardError;
    // The gate's failure fails the unit; the run is not started.
    if (gate.exitCode != 0) return Night::kRefused;
    const RunResult start = run(UnitLine(unit_, "ExecStart"));
    startError_ = start.standardError;
    return start.exitCode == 0 ? Night::kRan : Night::kFailed;
  }

  std::string ConfText(const std::string& suite, const std::string& maxChanges) {
    return "# a night's conf\nKESTRIX=" + suite + "\nLIST=" +
           dir_.File("lists/FILEBONE.NA") + "\nWAIT=5\nKEEP=3\nMAX_CHANGES=" +
           maxChanges + "\n";
  }

  TempDir dir_;
  Suite suite_;
  std::string unit_;
  std::string conditionError_;
  std::string startError_;
};

TEST_F(NightlyService, FourNights) {
  if (WindowsPrograms()) GTEST_SKIP() << "the service runs the Linux programs";
  const std::string suite = dir_.File("suite");
  // A good night: the run, its backup folder and its log.
  dir_.Write("lists/FILEBONE.NA",
             "AREA TOOLS 1 X Disk and file tools\r\nAREA GAMES 1 X Games galore\r\n");
  EXPECT_EQ(RunNight(ConfText(suite, "100%")), Night::kRan)
      << conditionError_ << startError_;
  EXPECT_EQ(DescriptionAt(dir_.Read("suite/AREAFILE.KX"), 0), "Disk and file tools");
  const std::vector<std::string> folders = NamesIn(dir_.File("state/kx-desc/suite"));
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(SameBytes(
      dir_.Read("state/kx-desc/suite/" + folders[0] + "/AREAFILE.KX"), suite_.records));
  EXPECT_NE(dir_.Read("log/kx-desc/suite.log").find("exit 0\n"), std::string::npos);

  // A list that names none of the suite's areas fails the gate, and so
  // the unit: nothing is written, and the log says why.
  const std::string afterFirst = dir_.Read("suite/AREAFILE.KX");
  dir_.Write("lists/FILEBONE.NA", "AREA OTHER 1 X Another network's area\r\n");
  EXPECT_EQ(RunNight(ConfText(suite, "100%")), Night::kRefused) << conditionError_;
  EXPECT_NE(conditionError_.find("the list names none of the suite's areas"),
            std::string::npos);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), afterFirst));
  EXPECT_NE(dir_.Read("log/kx-desc/suite.log")
                .find(" kx_areas refused: the list names none of the suite's "
                      "areas, exit 1\n"),
            std::string::npos)
      << dir_.Read("log/kx-desc/suite.log");

  // A typo in the conf is a usage error: the unit fails.
  dir_.Write("lists/FILEBONE.NA", "AREA TOOLS 1 X Tools once more\r\n");
  EXPECT_EQ(RunNight(ConfText(suite, "1O")), Night::kRefused);
  EXPECT_NE(conditionError_.find("option '--max-changes' needs"), std::string::npos)
      << conditionError_;
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), afterFirst));

  // A suite that is not there fails the unit too, and is logged.
  EXPECT_EQ(RunNight(ConfText(dir_.File("gone"), "100%")), Night::kRefused);
  EXPECT_NE(conditionError_.find("AREAFILE.KXX"), std::string::npos) << conditionError_;
  EXPECT_NE(dir_.Read("log/kx-desc/suite.log").find(" kx_areas refused: Cannot open "),
            std::string::npos);

  // A night with nothing to change passes the gate and writes nothing.
  dir_.Write("lists/FILEBONE.NA",
             "AREA TOOLS 1 X Disk and file tools\r\nAREA GAMES 1 X Games galore\r\n");
  EXPECT_EQ(RunNight(ConfText(suite, "0")), Night::kRan) << conditionError_ << startError_;
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), afterFirst));
}

}  // namespace
}  // namespace kx::test
