/*
 * Checks what ParseOptions makes of the command lines of both programs, and what ChangeLimit makes
 * of the parsed limit. The tests hand the parser a list of words and compare fields of the Options
 * that come back; they share no state, so their order is free. The last argument switches the
 * slash forms on, and several words are tried with it both on and off, since it decides whether
 * "/n" is an option or a list. Refused command lines sit in tables of their own that compare the
 * whole text of `problem`, so rewording a message in the parser means changing its rows here too.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kx {
namespace {

// The rows cover accepted command lines, help and version included. Options still count next to an
// action that prints and ends: "-nV" gives kVersion with dryRun set, and "list.na --help" keeps
// its list.
TEST(ParseOptions, ReadsTheCommandLinesOfBothPrograms) {
  using Words = std::vector<std::string>;
  // Rows are filled by position, so the order of these fields matters: the two bools side by side
  // could be swapped and still compile. A list of std::nullopt means that no operand was given.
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
  // The checks are EXPECT and not ASSERT, so one failing row does not hide the rows after it.
  for (const auto& c : cases) {
    // The brackets keep word boundaries visible in a failure: {"list.na", "-n"} is shown as
    // [list.na][-n], and an empty word as [].
    std::string words;
    for (const auto& arg : c.args) words += "[" + arg + "]";
    // Slash options are off for the whole table, which is why "/?" and "/dev/stdin" are expected
    // as lists.
    const Options options = ParseOptions(c.program, c.args, false);
    EXPECT_EQ(options.action, c.action) << words;
    EXPECT_EQ(options.problem, "") << words;
    EXPECT_EQ(options.dryRun, c.dryRun) << words;
    EXPECT_EQ(options.tsv, c.tsv) << words;
    // Both sides are optionals, so a missing list equals only a missing list and differs from one
    // named "".
    EXPECT_EQ(options.list, c.list) << words;
    // The order counts as well: "one.na -n two.na three.na" must leave two.na before three.na,
    // with the option between them gone.
    EXPECT_EQ(options.ignored, c.ignored) << words;
  }
}

// Many rows turn on the program: "-t" and "--diff" are unknown to kx_desc, "-n" and "--restore" to
// kx_areas. In a run of letters the message names just the letter at fault, so "-nx" gives '-x',
// while a stray sign as in "-n-" is quoted together with its whole word.
TEST(ParseOptions, UsageErrorsSayWhatWasWrong) {
  const struct {
    Program program;
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {Program::kKxDesc, {"-x"}, "unknown option '-x'"},
      {Program::kKxDesc, {"list.na", "-nx"}, "unknown option '-x'"},
      {Program::kKxDesc, {"-n-"}, "unknown option character '-' in '-n-'"},
      {Program::kKxDesc, {"--backup="}, "option '--backup' needs a value"},
      {Program::kKxDesc, {"--from="}, "option '--from' needs a value"},
      {Program::kKxDesc, {"--backup", ""}, "option '--backup' needs a value"},
      {Program::kKxDesc, {"--backup", "b.kx", "--backups", "d"},
       "'--backup' and '--backups' are one or the other"},
      {Program::kKxDesc, {"--keep", "3"}, "option '--keep' goes with '--backups'"},
      {Program::kKxDesc, {"--backups", "d", "--keep", "0"},
       "option '--keep' needs a number of folders from 1 on, not '0'"},
      {Program::kKxDesc, {"--backups", "d", "--keep", "3x"},
       "option '--keep' needs a number of folders from 1 on, not '3x'"},
      {Program::kKxDesc, {"--restore", "b.kx", "list.na"},
       "option '--restore' takes no list or '--from': the descriptions come "
       "from the backup"},
      {Program::kKxDesc, {"--restore", "b.kx", "--from", "UTF-8"},
       "option '--restore' takes no list or '--from': the descriptions come "
       "from the backup"},
      {Program::kKxAreas, {"--diff", "b", "list.na"},
       "option '--diff' takes no list, '--check', '--export', '--records' or "
       "'--from'"},
      {Program::kKxAreas, {"--diff", "b", "--records", "r.kx"},
       "option '--diff' takes no list, '--check', '--export', '--records' or "
       "'--from'"},
      {Program::kKxDesc, {"--diff", "b"}, "unknown option '--diff'"},
      {Program::kKxDesc, {"--max-changes", "101%"},
       "option '--max-changes' needs a whole number of areas, or a percentage "
       "up to 100%, not '101%'"},
      {Program::kKxDesc, {"--max-changes", "-1"},
       "option '--max-changes' needs a whole number of areas, or a percentage "
       "up to 100%, not '-1'"},
      {Program::kKxDesc, {"--max-changes", "1.5"},
       "option '--max-changes' needs a whole number of areas, or a percentage "
       "up to 100%, not '1.5'"},
      {Program::kKxAreas, {"--max-changes", "5"},
       "option '--max-changes' goes with '--check'"},
      {Program::kKxAreas, {"--restore", "b"}, "unknown option '--restore'"},
      {Program::kKxDesc, {"--dryrun"}, "unknown option '--dryrun'"},
      {Program::kKxDesc, {"--dry-run=yes"}, "option '--dry-run' takes no value"},
      {Program::kKxDesc, {"-t"}, "unknown option '-t'"},
      {Program::kKxAreas, {"-n"}, "unknown option '-n'"},
      {Program::kKxAreas, {"--dry-run"}, "unknown option '--dry-run'"},
  };
  for (const auto& c : cases) {
    const Options options = ParseOptions(c.program, c.args, false);
    // The label is the first word, so a row needs at least one. Rows that start alike, such as
    // those for "--max-changes", are told apart by the problem texts that the next check prints.
    EXPECT_EQ(options.action, Action::kUsageError) << c.args[0];
    EXPECT_EQ(options.problem, c.problem) << c.args[0];
  }
}

// Where the system spells the help "/?", that word asks for it; elsewhere
// it is a name like any other.
TEST(ParseOptions, SlashQuestionMarkIsTheHelpWhereTheSystemSaysSo) {
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"/?"}, true).action, Action::kHelp);
  EXPECT_EQ(ParseOptions(Program::kKxAreas, {"/?"}, true).action, Action::kHelp);
  // The "--" ends the options before the help word is reached, even with slash options on.
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"--", "/?"}, true).list, "/?");
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"/?"}, false).list, "/?");
}

// Where options are written with a slash too, each option has its slash
// form: a letter as written, a long name in any case, a value after a colon
// or in the next word. A slash word that is no option is refused, never
// taken for a list; after "--" it is a list like any other.
TEST(ParseOptions, SlashOptionsWhereTheSystemWritesThem) {
  // The same words as the next call except for "/C". Long names match in any case, but a single
  // letter has to match exactly, so this one capital refuses the whole line.
  const Options run = ParseOptions(
      Program::kKxDesc,
      {"FILEBONE.NA", "/v", "/C", "/BACKUP:C:\\BACKUP\\AREAFILE.KX", "/Wait",
       "5", "/from", "UTF-8"},
      true);
  EXPECT_EQ(run.action, Action::kUsageError);  // /C is not -c
  EXPECT_EQ(run.problem, "unknown option '/C'");
  const Options ok = ParseOptions(
      Program::kKxDesc,
      {"FILEBONE.NA", "/v", "/c", "/BACKUP:C:\\BACKUP\\AREAFILE.KX", "/Wait",
       "5", "/from", "UTF-8"},
      true);
  // On failure the parser's own complaint is printed, which tells which word it refused.
  EXPECT_EQ(ok.action, Action::kRun) << ok.problem;
  EXPECT_TRUE(ok.verbose);
  EXPECT_TRUE(ok.changedOnly);
  // Only the first colon separates the name from the value, so the colon after the drive letter
  // stays in the path.
  EXPECT_EQ(ok.backup, "C:\\BACKUP\\AREAFILE.KX");
  // An empty optional is unequal to any number, so this also proves that a value was stored.
  EXPECT_EQ(ok.waitSeconds, 5);
  EXPECT_EQ(ok.from, "UTF-8");
  EXPECT_EQ(ok.list, "FILEBONE.NA");
  // Shows that "5" and "UTF-8" were taken as the values of the options before them; otherwise they
  // would be operands after the list and end up here.
  EXPECT_TRUE(ok.ignored.empty());

  EXPECT_TRUE(ParseOptions(Program::kKxDesc, {"/DRY-RUN"}, true).dryRun);
  // The capital asks for the version, whereas "/v" above set verbose.
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"/V"}, true).action,
            Action::kVersion);
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"--", "/n"}, true).list, "/n");
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"/n"}, false).list, "/n");
  EXPECT_TRUE(ParseOptions(Program::kKxAreas, {"/export"}, true).exportList);

  // A path that starts with a slash is refused whole, not read as a list. For "/n:yes" the message
  // leaves out the value, and "/backup" as the last word gives the same text as "/backup:" with
  // nothing after the colon.
  const struct {
    Program program;
    std::vector<std::string> args;
    const char* problem;
  } refused[] = {
      {Program::kKxDesc, {"FILEBONE.NA", "/x"}, "unknown option '/x'"},
      {Program::kKxDesc, {"/srv/lists/FILEBONE.NA"},
       "unknown option '/srv/lists/FILEBONE.NA'"},
      {Program::kKxDesc, {"/"}, "unknown option '/'"},
      {Program::kKxDesc, {"/n:yes"}, "option '/n' takes no value"},
      {Program::kKxDesc, {"/backup"}, "option '/backup' needs a value"},
      {Program::kKxDesc, {"/backup:"}, "option '/backup' needs a value"},
      {Program::kKxAreas, {"/n"}, "unknown option '/n'"},
  };
  for (const auto& c : refused) {
    const Options options = ParseOptions(c.program, c.args, true);
    // The last word serves as the label here because the first may be an ordinary list name, as in
    // the "/x" row.
    EXPECT_EQ(options.action, Action::kUsageError) << c.args.back();
    EXPECT_EQ(options.problem, c.problem) << c.args.back();
  }
}

TEST(ParseOptions, TheNewOptionsAndTheirLimits) {
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"--wait", "0"}, false).waitSeconds,
            0);
  EXPECT_EQ(ParseOptions(Program::kKxDesc, {"--wait=120"}, false).waitSeconds,
            120);
  // This tests whether a value is present, not what it is: a wait of 0 would count as true. Absent
  // and 0 must stay distinct, since without a value the wait has no limit.
  EXPECT_FALSE(ParseOptions(Program::kKxDesc, {}, false).waitSeconds);
  const Options areas =
      ParseOptions(Program::kKxAreas, {"--export", "--records", "b.kx"}, false);
  EXPECT_EQ(areas.action, Action::kRun);
  EXPECT_TRUE(areas.exportList);
  EXPECT_EQ(areas.records, "b.kx");
  // A restore rewrites only what differs; a dry run takes a backup target,
  // which it checks and never writes.
  const Options restore = ParseOptions(
      Program::kKxDesc, {"-n", "--restore", "b", "--backups", "d", "--keep=2"},
      false);
  EXPECT_EQ(restore.action, Action::kRun);
  EXPECT_EQ(restore.restore, "b");
  // None of the words is "-c", so the flag comes from "--restore" itself.
  EXPECT_TRUE(restore.changedOnly);
  EXPECT_TRUE(restore.dryRun);
  EXPECT_EQ(restore.backups, "d");
  EXPECT_EQ(restore.keep, 2);
  // "-t" may go with "--diff", unlike the options that the usage error for "--diff" lists.
  EXPECT_EQ(ParseOptions(Program::kKxAreas, {"-t", "--diff", "b"}, false).diff,
            "b");
  const Options percent =
      ParseOptions(Program::kKxDesc, {"--max-changes", "10%"}, false);
  // 10% of 2000 entries is exactly 200; of the 19 below it is 1.9, which becomes 1.
  EXPECT_EQ(ChangeLimit(percent, 2000), 200);
  EXPECT_EQ(ChangeLimit(percent, 19), 1);  // rounded down
  // A limit of 0 is a real limit that allows no change, unlike the empty result on the next check,
  // which means no limit at all.
  EXPECT_EQ(ChangeLimit(ParseOptions(Program::kKxDesc, {"--max-changes=0"}, false), 5),
            0);
  EXPECT_FALSE(ChangeLimit(ParseOptions(Program::kKxDesc, {}, false), 5));
  // "-1" after "--wait" is read as its value and not as an option, so the message quotes it as a
  // bad number. "99999999" is all digits and is refused too, although "120" is accepted above: the
  // wait has an upper bound that the message does not mention.
  const struct {
    Program program;
    std::vector<std::string> args;
    const char* problem;
  } refused[] = {
      {Program::kKxDesc, {"--wait", "-1"},
       "option '--wait' needs a number of seconds, not '-1'"},
      {Program::kKxDesc, {"--wait=1.5"},
       "option '--wait' needs a number of seconds, not '1.5'"},
      {Program::kKxDesc, {"--wait=99999999"},
       "option '--wait' needs a number of seconds, not '99999999'"},
      {Program::kKxDesc, {"--export"}, "unknown option '--export'"},
      {Program::kKxAreas, {"--wait", "1"}, "unknown option '--wait'"},
      {Program::kKxAreas, {"--export", "FILEBONE.NA"},
       "option '--export' takes no list, '--check' or '-t'"},
      {Program::kKxAreas, {"--export", "-t"},
       "option '--export' takes no list, '--check' or '-t'"},
      {Program::kKxAreas, {"--records"}, "option '--records' needs a value"},
  };
  for (const auto& c : refused) {
    const Options options = ParseOptions(c.program, c.args, false);
    EXPECT_EQ(options.action, Action::kUsageError) << c.args.back();
    EXPECT_EQ(options.problem, c.problem) << c.args.back();
  }
}

}  // namespace
}  // namespace kx
