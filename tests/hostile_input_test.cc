// Inputs that no suite or list should hold, end to end: each must give its
// message and exit code, never crash or hang, and change nothing but the
// description fields of records that were read whole.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

// Standard error, when a list names none of the suite's areas.
const std::string kNothingListed =
    "kx_desc: the list names none of the suite's areas\r\n";

// Standard error, once the list is read, when it holds zero bytes and no
// area line.
const std::string kNoTextList =
    "kx_desc: the list holds zero bytes and no area line: this is not a text "
    "list\r\n";

// The second line names the port: the Linux and Windows programs' output
// is the same but for it.
const std::string kHead = CrLf(Banner(PortName()));

class HostileInput : public ::testing::Test {
 protected:
  HostileInput() {
    suite_ = BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}});
    list_ = "AREA TOOLS 1 X Disk and file tools\nAREA GAMES 1 X Games galore\n";
  }

  // Writes the suite and the list, runs kx_desc on them, and checks that the
  // index and the list are unchanged and the records keep their length.
  RunResult Run(unsigned runAs = 0) {
    Place(suite_, dir_, "");
    dir_.Write("FILEBONE.NA", list_);
    EXPECT_EQ(::chmod(dir_.File("FILEBONE.NA").c_str(), listMode_), 0);
    RunOptions options;
    options.directory = dir_.path();
    options.runAs = runAs;
    if (runAs != 0) {
      EXPECT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
      for (const char* name : {"AREAFILE.KXX", "AREAFILE.KX"}) {
        EXPECT_EQ(::chmod(dir_.File(name).c_str(), 0666), 0);
      }
    }
    const RunResult result = RunProgram(KX_DESC_PATH, options);
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KXX"), suite_.index));
    EXPECT_TRUE(SameBytes(dir_.Read("FILEBONE.NA"), list_));
    EXPECT_EQ(dir_.Read("AREAFILE.KX").size(), suite_.records.size());
    return result;
  }

  std::string Tail(int found) const {
    return CrLf("\xFE Updating area descriptions\n\n\xFE " +
                std::to_string(found) + " FILEBONE areas found and changed\n");
  }

  TempDir dir_;
  Suite suite_;
  std::string list_;
  mode_t listMode_ = 0644;
};

TEST_F(HostileInput, ListOfSeveralMegabytesOnOneLine) {
  std::string line = "AREA TOOLS 1 X ";
  while (line.size() < 5000000) line += "abcd ";
  list_ = line;  // no line end at all
  const RunResult result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  // The first 255 characters are a line of their own; everything after is
  // read in further pieces, which name no area of the suite.
  // The entry holds "TOOLS " and 53 characters of the description, which is
  // stored cut to 50.
  EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), 0), line.substr(15, 50));
  const std::string out = result.standardOutput;
  EXPECT_EQ(out.substr(out.size() - Tail(1).size()), Tail(1));
}

TEST_F(HostileInput, ListsWithoutAnyAreaLine) {
  std::mt19937 random(3);
  std::string binary(65536, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  const struct {
    const char* name;
    std::string list;
    std::string messages;
  } cases[] = {
      {"only Ctrl-Z", std::string(100, '\x1A'), ""},
      {"only carriage returns", std::string(1000, '\r'),
       // Of each pair of carriage returns the second is a character: 500
       // characters, read as lines of 255 and 245 with no line end.
       "\n! Invalid line #1: " + std::string(255, '\r') +
           "\n\n! Invalid line #2: " + std::string(245, '\r') + "\n"},
      {"only zero bytes", std::string(1000, '\0'), ""},
  };
  for (const auto& c : cases) {
    list_ = c.list;
    const RunResult result = Run();
    EXPECT_EQ(result.exitCode, 0) << c.name;
    EXPECT_TRUE(SameBytes(result.standardOutput,
                          kHead + CrLf("\xFE Reading FILEBONE.NA file\n" +
                                       c.messages) +
                              Tail(0)))
        << c.name;
    // A list of zero bytes is no text list, and is named so first.
    const bool zeros = c.list[0] == '\0';
    EXPECT_EQ(result.standardError, (zeros ? kNoTextList : "") + kNothingListed)
        << c.name;
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records)) << c.name;
  }

  list_ = binary;
  const RunResult result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, kNoTextList + kNothingListed);
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records));
}

TEST_F(HostileInput, IndexWhoseTagsAllHaveLength255) {
  suite_ = BuildSuite({{"TOOLS", "old", {}, 255}, {"GAMES", "old", {}, 255}});
  list_ += "AREA junk 1 X Junk  area\n";
  const RunResult result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardOutput.find(Tail(2)), std::string::npos);
  std::string expected = WithDescription(suite_.records, 0, "Junk  area");
  expected = WithDescription(expected, kRecord, "Junk  area");
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), expected));
}

TEST_F(HostileInput, IndexWhoseOffsetsAreAllNegative) {
  suite_ = BuildSuite({{"TOOLS", "old", -1}, {"GAMES", "old", INT32_MIN}});
  suite_.records = std::string(2 * kRecord, 'r');
  const RunResult result = Run();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            "\r\nError in fseek Af\r\n"
            "kx_desc: entry 1 (TOOLS) has the record offset -1; 0 areas were "
            "rewritten before it\r\n");
  EXPECT_EQ(result.standardOutput.find("found and changed"), std::string::npos);
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records));
}

TEST_F(HostileInput, RecordsThatCannotBeReadWhole) {
  const struct {
    const char* name;
    std::vector<Area> areas;
    std::size_t recordFileSize;
    std::string warnings;
  } cases[] = {
      {"offsets past the end",
       {{"TOOLS", "x", kRecord * 10}, {"GAMES", "x", kRecord * 20}},
       kRecord,
       "\n! Cannot read the record of area TOOLS at offset 7240\n"
       "\n! Cannot read the record of area GAMES at offset 14480\n"},
      {"record file of 0 bytes", {{"TOOLS", "x"}, {"GAMES", "x"}}, 0,
       "\n! Cannot read the record of area TOOLS at offset 0\n"
       "\n! Cannot read the record of area GAMES at offset 724\n"},
      {"record file of 723 bytes", {{"TOOLS", "x", 0}, {"GAMES", "x", 0}}, 723,
       "\n! Cannot read the record of area TOOLS at offset 0\n"
       "\n! Cannot read the record of area GAMES at offset 0\n"},
  };
  for (const auto& c : cases) {
    suite_ = BuildSuite(c.areas);
    suite_.records.resize(c.recordFileSize, 'p');
    const RunResult result = Run();
    EXPECT_EQ(result.exitCode, 0) << c.name;
    EXPECT_EQ(result.standardError, CrLf(c.warnings)) << c.name;
    EXPECT_NE(result.standardOutput.find(Tail(0)), std::string::npos) << c.name;
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records)) << c.name;
  }
}

TEST_F(HostileInput, OffsetAtTheLargestPosition) {
  suite_.index = IndexEntryBytes("TOOLS", INT32_MAX);
  const RunResult result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError,
            "\r\n! Cannot read the record of area TOOLS at offset "
            "2147483647\r\n");
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records));
}

TEST_F(HostileInput, EveryEntryNamesTheSameRecord) {
  suite_ = BuildSuite({{"TOOLS", "old", 0}, {"GAMES", "old", 0}});
  const RunResult result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardOutput.find(Tail(2)), std::string::npos);
  // Both areas are found. The second reads the record as the first wrote it,
  // so the shorter description leaves the end of the longer one behind it.
  const std::string records = dir_.Read("AREAFILE.KX");
  EXPECT_TRUE(SameBytes(
      records,
      WithDescription(WithDescription(suite_.records, 0, "Disk and file tools"),
                      0, "Games galore")));
}

TEST_F(HostileInput, SomethingElseInPlaceOfAFile) {
  const struct {
    const char* name;
    std::string message;
  } files[] = {
      {"AREAFILE.KXX", "Cannot open AREAFILE.KXX\n"},
      {"AREAFILE.KX", "Cannot open AREAFILE.KX\n"},
      {"FILEBONE.NA", "Cannot find FILEBONE.NA file\n"},
  };
  const struct {
    const char* kind;
    const char* reason;
  } kinds[] = {
      {"directory", "Is a directory"},
      {"fifo", "Not a regular file"},
      {"dangling link", "No such file or directory"},
  };
  for (const auto& file : files) {
    for (const auto& [kind, reason] : kinds) {
      TempDir dir;
      const Suite suite = BuildSuite({{"TOOLS", "old"}});
      dir.Write("AREAFILE.KXX", suite.index);
      dir.Write("AREAFILE.KX", suite.records);
      dir.Write("FILEBONE.NA", list_);
      const std::string path = dir.File(file.name);
      ASSERT_EQ(::unlink(path.c_str()), 0);
      const std::string what = std::string(file.name) + " as " + kind;
      if (std::string(kind) == "directory") {
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
      } else if (std::string(kind) == "fifo") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
      } else {
        ASSERT_EQ(::symlink("nowhere", path.c_str()), 0);
      }
      // A list may be a FIFO, read once its writer comes (IoEdges).
      if (what == "FILEBONE.NA as fifo" && !WindowsPrograms()) continue;
      RunOptions options;
      options.directory = dir.path();
      const RunResult result = RunProgram(KX_DESC_PATH, options);
      // Windows has no FIFOs; wine shows one as a name whose attributes
      // cannot be read, and the program refuses it.
      std::string shownReason = SystemReason(reason);
      if (WindowsPrograms() && std::string(kind) == "fifo") {
        shownReason = "Invalid parameter";
      }
      EXPECT_EQ(result.exitCode, 255) << what;
      EXPECT_TRUE(SameBytes(result.standardOutput, kHead + CrLf(file.message)))
          << what;
      // Where a name found nothing, the reason says where it was looked
      // for: here the current directory, KESTRIX being unset.
      std::string where;
      if (std::string(kind) == "dangling link") {
        where = std::string(file.name) == "FILEBONE.NA"
                    ? " (looked for in the current directory, "
                    : " (KESTRIX is not set, so the suite was looked for in the "
                      "current directory, ";
        where += ShownDirectory(dir.path()) + ")";
      }
      EXPECT_EQ(result.standardError,
                CrLf("kx_desc: " + std::string(file.name) + ": " + shownReason +
                     where + "\n"))
          << what;
    }
  }
}

// With the standard streams closed, the files the program opens would take
// their descriptors, and console output would land in them. The run does
// its work; the output it could not write makes it end with exit status 1.
TEST_F(HostileInput, ClosedStandardStreamsNeverReachTheFiles) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper keeps standard error for itself";
  suite_.records.resize(kRecord + 700);  // GAMES gets a warning on stderr
  dir_.Write("AREAFILE.KXX", suite_.index);
  dir_.Write("AREAFILE.KX", suite_.records);
  dir_.Write("FILEBONE.NA", list_);
  RunOptions options;
  options.directory = dir_.path();
  options.closedStreams = true;
  const RunResult result = RunProgram(KX_DESC_PATH, options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KXX"), suite_.index));
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"),
                        WithDescription(suite_.records, 0,
                                        "Disk and file tools")));
  EXPECT_TRUE(SameBytes(dir_.Read("FILEBONE.NA"), list_));
}

// As root any file can be read, so the list is made unreadable for an
// ordinary user and the program runs as that user.
TEST_F(HostileInput, ListThatCannotBeRead) {
  if (WindowsPrograms()) GTEST_SKIP() << "another user cannot use root's wine prefix";
  constexpr unsigned kNobody = 65534;
  listMode_ = 0;
  const RunResult result = Run(kNobody);
  if (result.exitCode == 120) {
    GTEST_SKIP() << "the temporary directory is out of that user's reach";
  }
  if (result.exitCode == 121) {
    GTEST_SKIP() << "that user cannot start the program here";
  }
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_TRUE(SameBytes(result.standardOutput,
                        kHead + CrLf("Cannot find FILEBONE.NA file\n")));
  EXPECT_EQ(result.standardError,
            CrLf("kx_desc: FILEBONE.NA: Permission denied\n"));
}

// A list in UTF-16LE whose first line ends in a lone surrogate: that unit
// alone is "?", and the line after it is read as written.
TEST_F(HostileInput, AnInvalidUnitOfUtf16SpoilsNothingAfterIt) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "UTF-16 lists are read through iconv on Linux only";
  }
  const std::string text =
      "AREA GAMES 1 X Games for all\x01\nAREA TOOLS 1 X Disk and file tools\n";
  for (const char* charset : {"UTF-16LE", "UTF-16BE"}) {
    const bool little = std::string(charset) == "UTF-16LE";
    list_.clear();
    for (const char c : text) {
      // The control byte stands for the lone high surrogate.
      const unsigned unit = c == '\x01' ? 0xD800 : static_cast<unsigned char>(c);
      const char low = static_cast<char>(unit & 0xFF);
      const char high = static_cast<char>(unit >> 8);
      list_ += little ? std::string{low, high} : std::string{high, low};
    }
    RunOptions options;
    Place(suite_, dir_, "");
    dir_.Write("FILEBONE.NA", list_);
    options.args = {"--from", charset};
    options.directory = dir_.path();
    const RunResult run = RunProgram(KX_DESC_PATH, options);
    EXPECT_EQ(run.exitCode, 0) << charset << run.standardError;
    EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), 0), "Disk and file tools")
        << charset;
    EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), kRecord), "Games for all?")
        << charset;
  }
}

// A list saved as UTF-16, in either byte order, and a binary file: both
// programs say what it is once it is read, the run is the run it was, and
// the gate refuses it; a zero byte in a list of area lines is no sign.
TEST_F(HostileInput, AListThatIsNoListIsNamed) {
  auto utf16 = [](const std::string& text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : text) {
      bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return bytes;
  };
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) % 251);
  const std::string text = "AREA TOOLS 1 X Disk and file tools\r\n";
  const std::string utf16Line =
      "the list starts with a UTF-16 byte-order mark; read it with --from "
      "UTF-16";
  const std::string binaryLine =
      "the list holds zero bytes and no area line: this is not a text list";
  const struct {
    const char* what;
    std::string list;
    std::string line;  // "" for none
  } cases[] = {
      {"UTF-16LE", utf16(text, true), utf16Line},
      {"UTF-16BE", utf16(text, false), utf16Line},
      {"a binary file", binary, binaryLine},
      {"a zero byte among area lines", text + std::string("% \0\r\n", 5), ""},
  };
  for (const auto& c : cases) {
    list_ = c.list;
    const RunResult run = Run();
    EXPECT_EQ(run.exitCode, 0) << c.what;
    const std::string said = c.line.empty() ? "" : "kx_desc: " + c.line + "\r\n";
    if (c.line.empty()) {
      EXPECT_EQ(run.standardError, "") << c.what;
    } else {
      EXPECT_NE(run.standardError.find(said), std::string::npos)
          << c.what << ": " << run.standardError;
    }
    RunOptions options;
    options.directory = dir_.path();
    options.args = {"--check", "-q"};
    const RunResult gate = RunKxAreasProgram(KX_AREAS_PATH, options);
    EXPECT_EQ(gate.exitCode, c.line.empty() ? 0 : 1) << c.what;
    if (!c.line.empty()) {
      EXPECT_NE(gate.standardError.find("kx_areas: " + c.line + "\n"),
                std::string::npos)
          << c.what << ": " << gate.standardError;
    }
  }
  // Read with --from UTF-16, the same list is a list, and nothing is said.
  list_ = utf16(text, true);
  Place(suite_, dir_, "");
  dir_.Write("FILEBONE.NA", list_);
  if (!WindowsPrograms()) {
    RunOptions options;
    options.directory = dir_.path();
    options.args = {"--from", "UTF-16"};
    const RunResult run = RunProgram(KX_DESC_PATH, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), 0), "Disk and file tools");
  }
}

}  // namespace
}  // namespace kx::test
