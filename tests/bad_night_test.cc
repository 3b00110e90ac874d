// A bad night, end to end: an export through a character set with shift
// states comes back as it went out, a log is never waited on nor written
// outside UTF-8, and a device is shown by a node of the test's own, never
// by one of the machine's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

// Whether each line of `text`, in an ISO-2022 set, ends in the set's
// initial state: its last escape to a set, if any, is back to ASCII
// ("ESC ( B"), and its last shift, if any, is the shift in (SI).
::testing::AssertionResult EachLineEndsUnshifted(const std::string& text) {
  std::size_t from = 0;
  for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos;
       from = end + 2) {
    const std::string line = text.substr(from, end - from);
    const std::size_t escape = line.rfind('\x1b');
    const std::size_t shift = line.find_last_of("\x0e\x0f");
    const bool escapedBack = escape == std::string::npos ||
                             line.compare(escape, 3, "\x1b(B") == 0 ||
                             line.compare(escape, 4, "\x1b$)C") == 0;
    const bool shiftedIn = shift == std::string::npos || line[shift] == '\x0f';
    if (!escapedBack || !shiftedIn) {
      return ::testing::AssertionFailure() << "a line ends shifted: " << line;
    }
  }
  return ::testing::AssertionSuccess();
}

class BadNight : public ::testing::Test {
 protected:
  RunResult Run(const char* program, std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.environment = {"KESTRIX=" + dir_.path()};
    options.directory = dir_.path();
    return RunEitherProgram(program, options);
  }

  TempDir dir_;
};

// Exported through each set, then read back through it by a dry run: each
// area line comes back as the area's own description and a comment never
// comes back as an area line, a line after a shifted one among them.
// Characters of code page 437: "απ" (0xE0 0xE3), box lines (0xC4), "é"
// (0x82), which the Japanese and Korean sets lack, and a repeated tag whose
// areas share a record.
TEST_F(BadNight, AnExportThroughAnySetComesBackAsItWent) {
  if (WindowsPrograms()) GTEST_SKIP() << "the sets are the Linux system's";
  // glibc loads the Japanese sets' modules with a library of their own,
  // through an rpath that memcheck misreads as a read past a block.
  if (UnderWrapper()) GTEST_SKIP() << "memcheck misreads glibc's set modules";
  const Suite suite = BuildSuite({{"GREEK", "\xE0\xE3 letters", 0},
                                  {"CAFE", "Caf\x82 au lait", kRecord},
                                  {"BOX", "\xC4\xC4 lines \xC4\xC4", kRecord * 2},
                                  {"MIXED", "\xE0\x82 mixed", kRecord * 5},
                                  {"ENDS", "ends in \xE0\x82", kRecord * 6},
                                  {"AFTER", "after \xE0\xE3", kRecord * 7},
                                  {"PLAIN", "Plain text", kRecord * 3},
                                  {"LAST", "\xE0 and more", kRecord * 4}});
  const std::vector<std::string> sets = {
      "ISO-2022-JP", "ISO-2022-JP-2", "ISO-2022-KR", "UTF-16LE", "UTF-16",
      "UTF-32BE",    "UCS-2",         "CP1047",      "UTF-8",    "CP850"};
  for (const std::string& set : sets) {
    Place(suite, dir_, "");
    const RunResult exported = Run(KX_AREAS_PATH, {"--export", "--to", set});
    ASSERT_EQ(exported.exitCode, 0) << set << ": " << exported.standardError;
    dir_.Write("EXPORT.NA", exported.standardOutput);
    if (set.rfind("ISO-2022", 0) == 0) {
      EXPECT_TRUE(EachLineEndsUnshifted(exported.standardOutput)) << set;
    }
    const RunResult back = Run(KX_DESC_PATH, {"-n", "--from", set, "EXPORT.NA"});
    EXPECT_EQ(back.exitCode, 0) << set << ": " << back.standardError;
    EXPECT_EQ(back.standardError.find("invalid"), std::string::npos)
        << set << ": " << back.standardError;
    // Every area line the export wrote is read back as one, and gives its
    // area the description it has.
    std::size_t comments = 0;
    for (std::size_t at = 0; (at = exported.standardError.find(
                                  "exported as a comment", at)) != std::string::npos;
         ++at) {
      ++comments;
    }
    EXPECT_NE(back.standardOutput.find(
                  "\xFE " + std::to_string(8 - comments) +
                  " FILEBONE areas would be rewritten, 0 with a new description"),
              std::string::npos)
        << set << ": " << back.standardOutput << exported.standardError;
  }
}

// A name that is no UTF-8 is logged with each such byte as "\xNN", and a
// quote or a backslash inside a quoted text is escaped, so that the log is
// UTF-8 and each text reads back whole.
TEST_F(BadNight, TheLogIsUtf8WhateverTheNames) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows names are Unicode";
  Place(BuildSuite({{"TOOLS", "say \"old\""}}), dir_, "");
  dir_.Write("caf\xE9.na", "AREA TOOLS 1 X back\\slash \"new\"\r\n");
  const RunResult run = Run(KX_DESC_PATH, {"--log", "kx.log", "caf\xE9.na"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const std::string log = dir_.Read("kx.log");
  EXPECT_NE(log.find(" kx_desc wrote entry 1 TOOLS \"say \\\"old\\\"\" -> "
                     "\"back\\\\slash \\\"new\\\"\"\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" kx_desc ended: list \"caf\\xe9.na\", 1 written, 1 "
                     "changed, backup none, exit 0\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find('\xE9'), std::string::npos);
}

// A FIFO that nothing reads never holds the run: it is refused at once,
// with the reason, before anything is read.
TEST_F(BadNight, ALogFifoWithoutAReaderIsRefusedAtOnce) {
  if (WindowsPrograms()) GTEST_SKIP() << "no FIFO on Windows";
  const Suite suite = BuildSuite({{"TOOLS", "old"}});
  Place(suite, dir_, "");
  dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X new tools\r\n");
  ASSERT_EQ(::mkfifo(dir_.File("log.fifo").c_str(), 0644), 0);
  const RunResult run = Run(KX_DESC_PATH, {"--log", "log.fifo"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.standardError,
            "kx_desc: the log log.fifo cannot be opened: no program reads "
            "this FIFO; nothing was read\r\n");
  EXPECT_EQ(run.standardOutput.find("Reading"), std::string::npos);
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite.records));

  // With a reader, the FIFO takes the log's lines as a file does; so does
  // a symbolic link to a log.
  const int reader = ::open(dir_.File("log.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const RunResult read = Run(KX_DESC_PATH, {"--log", "log.fifo"});
  EXPECT_EQ(read.exitCode, 0) << read.standardError;
  char lines[4096];
  const ssize_t got = ::read(reader, lines, sizeof lines);
  (void)::close(reader);
  ASSERT_GT(got, 0);
  EXPECT_NE(std::string(lines, static_cast<std::size_t>(got))
                .find(" kx_desc wrote entry 1 TOOLS \"old\" -> \"new tools\"\n"),
            std::string::npos);
  ASSERT_EQ(::symlink("night.log", dir_.File("link.log").c_str()), 0);
  Place(suite, dir_, "");
  EXPECT_EQ(Run(KX_DESC_PATH, {"--log", "link.log"}).exitCode, 0);
  EXPECT_NE(dir_.Read("night.log").find(" kx_desc wrote entry 1 TOOLS"),
            std::string::npos);
}

// A device named as the backup is refused and stays a device: shown by a
// node the test makes in its own folder (as root), never by one of the
// machine's.
TEST_F(BadNight, ADeviceNamedAsTheBackupStaysADevice) {
  if (WindowsPrograms()) GTEST_SKIP() << "no device nodes on Windows";
  Place(BuildSuite({{"TOOLS", "old"}}), dir_, "");
  dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X new\r\n");
  const std::string node = dir_.File("null.kx");
  const std::string why = MakeDeviceNode(node, 1, 3);
  if (!why.empty()) GTEST_SKIP() << why;
  struct stat before;
  ASSERT_EQ(::lstat(node.c_str(), &before), 0);
  ASSERT_TRUE(S_ISCHR(before.st_mode));
  for (const char* option : {"--backup", "--log"}) {
    const RunResult run = Run(KX_DESC_PATH, {option, "null.kx"});
    if (std::string(option) == "--backup") {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.standardError,
                "kx_desc: null.kx cannot be the backup: it is a device, a FIFO "
                "or a socket; nothing was written\r\n");
    } else {
      // A character device takes a log's lines as it is.
      EXPECT_EQ(run.exitCode, 0) << run.standardError;
    }
    struct stat after;
    ASSERT_EQ(::lstat(node.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode)) << option;
    EXPECT_EQ(after.st_rdev, before.st_rdev) << option;
  }
}

// Zero bytes past the list's end are no part of it: the list ends at a
// Ctrl-Z that opens a line (after a Ctrl-Z that ended one, after a piece
// of 255 characters), and what follows is never read, so it can make no
// list look like a binary file, nor fail the gate of an empty suite.
TEST_F(BadNight, ZeroBytesPastTheListsEndAreNotCounted) {
  Place(BuildSuite({}), dir_, "");
  const std::string cases[] = {
      std::string("bad\x1A\x1A\0", 6),
      std::string(255, 'x') + std::string("\x1A\0", 2),
      std::string("% comment\r\n\x1A\0\0", 14),
  };
  for (const std::string& list : cases) {
    dir_.Write("FILEBONE.NA", list);
    const RunResult run = Run(KX_DESC_PATH, {});
    EXPECT_EQ(run.exitCode, 0) << HexDump(list);
    EXPECT_EQ(run.standardError.find("zero bytes"), std::string::npos)
        << HexDump(list) << run.standardError;
    const RunResult gate = Run(KX_AREAS_PATH, {"--check", "-q"});
    EXPECT_EQ(gate.exitCode, 0) << HexDump(list) << gate.standardError;
  }
  // A zero byte that the reader reads still names a list of no area line.
  dir_.Write("FILEBONE.NA", std::string("bad\0\x1A", 5));
  EXPECT_NE(Run(KX_DESC_PATH, {}).standardError.find("zero bytes"),
            std::string::npos);
}

// A list that starts with a UTF-16 mark is named as one, by a run and by
// the gate, which refuses it, whatever 8-bit lines follow and whatever
// narrow set --from names.
TEST_F(BadNight, AUtf16MarkIsNamedWhateverFollows) {
  Place(BuildSuite({{"TOOLS", "old tools"}}), dir_, "");
  dir_.Write("FILEBONE.NA", "\xFF\xFE" "AREA TOOLS 1 X Caf\x82 tools\r\n");
  const std::string said =
      "the list starts with a UTF-16 byte-order mark; read it with --from "
      "UTF-16";
  std::vector<std::vector<std::string>> froms = {{}};
  if (!WindowsPrograms()) froms.push_back({"--from", "CP850"});
  for (const std::vector<std::string>& from : froms) {
    std::vector<std::string> run = {"-n"};
    run.insert(run.end(), from.begin(), from.end());
    EXPECT_NE(Run(KX_DESC_PATH, run).standardError.find("kx_desc: " + said),
              std::string::npos)
        << from.size();
    std::vector<std::string> gate = {"--check", "-q"};
    gate.insert(gate.end(), from.begin(), from.end());
    const RunResult checked = Run(KX_AREAS_PATH, gate);
    EXPECT_EQ(checked.exitCode, 1) << from.size();
    EXPECT_NE(checked.standardError.find("kx_areas: " + said), std::string::npos)
        << checked.standardError;
  }
}

// A dry run's log holds no line of a record written, and its own line
// says it was a dry run.
TEST_F(BadNight, ADryRunLogsItselfAsOne) {
  Place(BuildSuite({{"TOOLS", "old tools"}}), dir_, "");
  dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X new tools\r\n");
  ASSERT_EQ(Run(KX_DESC_PATH, {"-n", "--log", "kx.log"}).exitCode, 0);
  const std::string log = dir_.Read("kx.log");
  EXPECT_EQ(log.find("wrote entry"), std::string::npos) << log;
  EXPECT_NE(log.find(" kx_desc ended: dry run, list \"FILEBONE.NA\", 0 written, "
                     "0 changed, backup none, exit 0\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace kx::test
