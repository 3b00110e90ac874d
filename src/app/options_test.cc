#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kx {
namespace {

TEST(ParseOptions, ReadsTheCommandLinesOfBothPrograms) {
  const struct {
    Program program;
    std::vector<std::string> args;
    Action action;
    bool dryRun;
    bool tsv;
    std::optional<std::string> list;
  } cases[] = {
      {Program::kKxDesc, {}, Action::kRun, false, false, std::nullopt},
      {Program::kKxDesc, {"list.na"}, Action::kRun, false, false, "list.na"},
      {Program::kKxDesc, {"-n"}, Action::kRun, true, false, std::nullopt},
      {Program::kKxDesc, {"list.na", "--dry-run"}, Action::kRun, true, false,
       "list.na"},
      {Program::kKxDesc, {"--", "-odd.na"}, Action::kRun, false, false,
       "-odd.na"},
      {Program::kKxDesc, {"-"}, Action::kRun, false, false, "-"},
      {Program::kKxDesc, {"-h"}, Action::kHelp, false, false, std::nullopt},
      {Program::kKxDesc, {"list.na", "--help"}, Action::kHelp, false, false,
       "list.na"},
      {Program::kKxDesc, {"-V"}, Action::kVersion, false, false, std::nullopt},
      {Program::kKxDesc, {"--version"}, Action::kVersion, false, false,
       std::nullopt},
      {Program::kKxDesc, {"--dryrun"}, Action::kUsageError, false, false,
       std::nullopt},
      {Program::kKxDesc, {"-x"}, Action::kUsageError, false, false,
       std::nullopt},
      {Program::kKxDesc, {"-t"}, Action::kUsageError, false, false,
       std::nullopt},
      {Program::kKxDesc, {"--dry-run=yes"}, Action::kUsageError, false, false,
       std::nullopt},
      {Program::kKxDesc, {"one.na", "two.na"}, Action::kUsageError, false,
       false, std::nullopt},
      {Program::kKxDesc, {"-h", "one.na", "two.na"}, Action::kUsageError, false,
       false, std::nullopt},
      {Program::kKxAreas, {}, Action::kRun, false, false, std::nullopt},
      {Program::kKxAreas, {"--tsv", "/dev/stdin"}, Action::kRun, false, true,
       "/dev/stdin"},
      {Program::kKxAreas, {"-t"}, Action::kRun, false, true, std::nullopt},
      {Program::kKxAreas, {"-n"}, Action::kUsageError, false, false,
       std::nullopt},
      {Program::kKxAreas, {"-V"}, Action::kVersion, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& arg : c.args) words += "[" + arg + "]";
    const Options options = ParseOptions(c.program, c.args);
    EXPECT_EQ(options.action, c.action) << words;
    if (c.action == Action::kUsageError) continue;
    EXPECT_EQ(options.dryRun, c.dryRun) << words;
    EXPECT_EQ(options.tsv, c.tsv) << words;
    EXPECT_EQ(options.list, c.list) << words;
  }
}

}  // namespace
}  // namespace kx
