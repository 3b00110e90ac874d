#include "app/console.h"

#include <gtest/gtest.h>

#include <string>

#include "app/messages.h"
#include "memory_platform.h"

namespace kx {
namespace {

using test::MemoryPlatform;

// The conversions of a format are checked as it is compiled.
static_assert(message_rules::Matches<Text, Number, Number>("%-5s %11ld %u%%"));
static_assert(message_rules::Matches<>("50%% done\n"));
static_assert(!message_rules::Matches<>("(N%: N percent)"));
static_assert(!message_rules::Matches<Text>("%d"));
static_assert(!message_rules::Matches<Text>("%s %s"));
static_assert(!message_rules::Matches<Text, Text>("%s"));
static_assert(!message_rules::Matches<Number>("%5x"));

constexpr Message<Text, Text, Number, Number, Number, Text> kEachConversion{
    "%5s|%-6s|%11ld|%5u|%d|%s\n"};
constexpr Message<Text> kBracketed{"<%s>\n"};
constexpr Message<Text> kLine{"%s\n"};
constexpr Message<> kOne{"one\n"};
constexpr Message<> kTwo{"two\n"};

TEST(Console, FormatsTheConversionsTheMessagesUse) {
  MemoryPlatform platform;
  {
    Console console(platform, LineEnds::kLf);
    console.Out(kEachConversion, "ab", "cd", -724L, 7u, 3,
                std::string("z\0y", 3));
    ASSERT_TRUE(console.Flush().ok());
  }
  EXPECT_EQ(platform.standardOutput,
            std::string("   ab|cd    |       -724|    7|3|z\0y\n", 37));
}

// Echoed text on a terminal: every control byte, DEL among them, is "?";
// the line ends of the format stay. Off a terminal every byte stays.
TEST(Console, ControlBytesOfEchoedTextNeverReachATerminal) {
  const std::string text = "a\x1b[2J\t\x7f\r\x01z\x80";
  MemoryPlatform terminal;
  terminal.stdoutIsTerminal = true;
  terminal.stderrIsTerminal = true;
  MemoryPlatform file;
  for (MemoryPlatform* platform : {&terminal, &file}) {
    Console console(*platform, LineEnds::kCrLf);
    console.Out(kBracketed, text);
    console.Err(kBracketed, text);
    ASSERT_TRUE(console.Flush().ok());
  }
  EXPECT_EQ(terminal.standardOutput, "<a?[2J????z\x80>\r\n");
  EXPECT_EQ(terminal.standardError, "<a?[2J????z\x80>\r\n");
  EXPECT_EQ(file.standardOutput, "<" + text + ">\r\n");
  EXPECT_EQ(file.standardError, "<" + text + ">\r\n");
}

// A write of standard output that fails leaves it failed: nothing more is
// written to it, even where a later write would have gone through, and the
// end says so.
TEST(Console, AFailedStandardOutputStaysFailed) {
  for (const bool terminal : {false, true}) {
    MemoryPlatform platform;
    platform.stdoutIsTerminal = terminal;
    platform.standardOutputFailsAt = 1;
    Console console(platform, LineEnds::kLf);
    const std::string line(100, 'x');
    for (int i = 0; i < 300; ++i) console.Out(kLine, line);
    EXPECT_EQ(console.Flush().text(), "No space left on device") << terminal;
    EXPECT_EQ(platform.standardOutput, "") << terminal;
    EXPECT_EQ(platform.standardOutputWrites, 1) << terminal;
  }
}

// Standard error comes after what standard output holds, and the terminal's
// line of dots is ended where the terminal is not standard output.
TEST(Console, KeepsTheOrderOfTheStreamsAndEndsTheLineOfDots) {
  MemoryPlatform platform;
  Console console(platform, LineEnds::kCrLf);
  console.Out(kOne);
  console.Terminal('.');
  console.Terminal('.');
  console.Err(kTwo);
  console.EndTerminalLine();
  console.EndTerminalLine();
  EXPECT_EQ(platform.standardOutput, "one\r\n");
  EXPECT_EQ(platform.standardError, "two\r\n");
  EXPECT_EQ(platform.terminal, "..\r\n");
}

// In the journal each line is an entry of its own: LF line ends, no
// carriage return, no control, and each line of standard error begun with
// its priority: an error's, a notice's, a warning's. Standard output's
// lines carry one only for an error.
TEST(Console, TheJournalGetsLinesWithTheirPriorities) {
  MemoryPlatform platform;
  platform.stdoutIsJournal = true;
  platform.stderrIsJournal = true;
  {
    Console console(platform, LineEnds::kCrLf);
    console.Out(kFoundCount, 3L);
    console.Out(kCannotOpenIndex, SystemText{""});
    console.Err(kWriteError, SystemText{"/srv/"});
    console.Err(kBackupMade, SystemText{"bk/x"});
    console.Err(kNothingListed, "kx_desc\x1b[2J");
    console.OutLine("a\r\nb");
  }
  EXPECT_EQ(platform.standardOutput,
            "\n\xFE 3 FILEBONE areas found and changed\n<3>Cannot open "
            "AREAFILE.KXX\na\nb\n");
  EXPECT_EQ(platform.standardError,
            "\n<3>Error writing /srv/AREAFILE.KX\n"
            "<5>kx_desc: the index and the records as they were before this "
            "run are in bk/x\n"
            "<4>kx_desc?[2J: the list names none of the suite's areas\n");
  // A stream that is no journal is as it was.
  MemoryPlatform file;
  {
    Console console(file, LineEnds::kCrLf);
    console.Err(kWriteError, SystemText{"/srv/"});
  }
  EXPECT_EQ(file.standardError, "\r\nError writing /srv/AREAFILE.KX\r\n");
}

}  // namespace
}  // namespace kx
