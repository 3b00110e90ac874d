#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kx {
namespace {

TEST(ParseOptions, ReadsTheCommandLinesOfBothPrograms) {
  using Words = std::vector<std::string>;
  const struct {
    Program program;
    Words args;
    Action action;
    bool dryRun;
    bool tsv;
    std::optional<std::string> list;
    Words ignored;
  } cases[] = {
      {Program::kKxDesc, {}, Action::kRun, false, false, std::nullopt, {}},
      {Program::kKxDesc, {"list.na"}, Action::kRun, false, false, "list.na", {}},
      {Program::kKxDesc, {"-n"}, Action::kRun, true, false, std::nullopt, {}},
      // Options after the list, whatever the environment says.
      {Program::kKxDesc, {"list.na", "--dry-run"}, Action::kRun, true, false,
       "list.na", {}},
      {Program::kKxDesc, {"list.na", "-n"}, Action::kRun, true, false,
       "list.na", {}},
      {Program::kKxDesc, {"--", "-odd.na"}, Action::kRun, false, false,
       "-odd.na", {}},
      {Program::kKxDesc, {"-"}, Action::kRun, false, false, "-", {}},
      {Program::kKxDesc, {"--", "-"}, Action::kRun, false, false, "-", {}},
      {Program::kKxDesc, {"-n", "--", "-n"}, Action::kRun, true, false, "-n", {}},
      // Only the first list counts.
      {Program::kKxDesc, {"one.na", "two.na"}, Action::kRun, false, false,
       "one.na", {"two.na"}},
      {Program::kKxDesc, {"one.na", "-n", "two.na", "three.na"}, Action::kRun,
       true, false, "one.na", {"two.na", "three.na"}},
      {Program::kKxDesc, {"-h"}, Action::kHelp, false, false, std::nullopt, {}},
      {Program::kKxDesc, {"list.na", "--help"}, Action::kHelp, false, false,
       "list.na", {}},
      {Program::kKxDesc, {"-V"}, Action::kVersion, false, false, std::nullopt, {}},
      {Program::kKxDesc, {"--version"}, Action::kVersion, false, false,
       std::nullopt, {}},
      // Asked for both, the help wins, in either order.
      {Program::kKxDesc, {"-V", "-h"}, Action::kHelp, false, false,
       std::nullopt, {}},
      {Program::kKxDesc, {"-hV"}, Action::kHelp, false, false, std::nullopt, {}},
      {Program::kKxDesc, {"-nV"}, Action::kVersion, true, false, std::nullopt, {}},
      {Program::kKxDesc, {"/?"}, Action::kRun, false, false, "/?", {}},
      {Program::kKxAreas, {}, Action::kRun, false, false, std::nullopt, {}},
      {Program::kKxAreas, {"--tsv", "/dev/stdin"}, Action::kRun, false, true,
       "/dev/stdin", {}},
      {Program::kKxAreas, {"-t"}, Action::kRun, false, true, std::nullopt, {}},
      {Program::kKxAreas, {"-V"}, Action::kVersion, false, false, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& arg : c.args) words += "[" + arg + "]";
    const Options options = ParseOptions(c.program, c.args, false);
    EXPECT_EQ(options.action, c.action) << words;
    EXPECT_EQ(options.problem, "") << words;
    EXPECT_EQ(options.dryRun, c.dryRun) << words;
    EXPECT_EQ(options.tsv, c.tsv) << words;
    EXPECT_EQ(options.list, c.list) << words;
    EXPECT_EQ(options.ignored, c.ignored) << words;
  }
}

TEST(ParseOptions, UsageErrorsSayWhatWasWrong) {
  const struct {
    Program program;
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {Program::kKxDesc, {"-x"}, "unknown option '-x'"},
      {Program::kKxDesc, {"list.na", "-nx"}, "unknown option '-x'"},
      {Program::kKxDesc, {"--dryrun"}, "unknown option '--dryrun'"},
      {Program::kKxDesc, {"--dry-run=yes"}, "option '--dry-run' takes no value"},
      {Program::kKxDesc, {"-t"}, "unknown option '-t'"},
      {Program::kKxAreas, {"-n"}, "unknown option '-n'"},
      {Program::kKxAreas, {"--dry-run"}, "unknown option '--dry-run'"},
  };
  for (const auto& c : cases) {
    const Options options = ParseOptions(c.program, c.args, false);
    EXPECT_EQ(options.action, Action::kUsageError) << c.args[0];
    EXPECT_EQ(options.problem, c.problem) << c.args[0];
  }
}

// Where the system spells the help "/?", that word asks for it; elsewhere
// it is a name like any other.
TEST(ParseOptions, SlashQuestionMarkIsTheHelpWhereTheSystemSaysSo) {
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"/?"}, true).action, Action::kHelp);
  EXPECT_EQ(ParseOptions(Program::kKxAreas, {"/?"}, true).action, Action::kHelp);
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"--", "/?"}, true).list, "/?");
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"/?"}, false).list, "/?");
}

}  // namespace
}  // namespace kx
