#ifndef KX_APP_OPTIONS_H_
#define KX_APP_OPTIONS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/message.h"

// The command lines of the two programs, read the same way in every
// environment: options anywhere among the words, before or after the list
// (short ones alone or run together, long ones as "--name"), "--" ending
// them, and "-" an operand (standard input). The first operand is the list;
// any others are ignored. Where the system's programs take options with a
// slash (Windows), each option is also "/x" or "/name", a value following
// as "/name:VALUE" or as the next word; long names are taken in any case,
// single letters only as written ("/v" is -v, "/V" is -V).
namespace kx {

enum class Program { kKxDesc, kKxAreas };

enum class Action {
  kRun,
  kHelp,        // -h, --help (and /? where the system spells it so)
  kVersion,     // -V, --version
  kUsageError,  // an unknown option, or a value where an option takes none
};

struct Options {
  Action action = Action::kRun;
  std::string problem;  // for kUsageError: what was wrong, for the user
  bool dryRun = false;       // kx_desc -n, --dry-run
  bool verbose = false;      // kx_desc -v, --verbose
  bool changedOnly = false;  // kx_desc -c, --changed-only
  std::string backup;        // kx_desc --backup FILE; "" for none
  std::string backups;       // kx_desc --backups DIR; "" for none
  // kx_desc --keep N (with --backups): the newest N folders are kept.
  std::optional<long> keep;
  // kx_desc --restore BACKUP: the descriptions from BACKUP (a records file
  // or a backup folder) instead of a list; "" for none.
  std::string restore;
  // --log FILE: the text log of kx_desc, and of kx_areas --check; "" for
  // none.
  std::string log;
  // kx_desc --wait SECONDS: how long to wait for another run; none waits
  // for as long as it takes.
  std::optional<long> waitSeconds;
  std::string from;          // --from CHARSET: the list's; "" as it is
  std::string to;            // kx_areas --to CHARSET: the export's; "" 437
  bool tsv = false;          // kx_areas -t, --tsv
  bool check = false;        // kx_areas --check
  bool quiet = false;        // kx_areas -q, --quiet (with --check)
  bool exportList = false;   // kx_areas --export
  std::string records;       // kx_areas --records FILE; "" for the suite's
  std::string diff;          // kx_areas --diff BACKUP; "" for none
  // --max-changes N or N%: the most areas a run may give a new
  // description, as a count or as a percentage of the index's entries.
  std::optional<long> maxChanges;
  bool maxChangesPercent = false;
  std::optional<std::string> list;
  std::vector<std::string> ignored;  // operands after the list
};

// Options that are a usage error: `problem` says what was wrong.
[[nodiscard]] Options UsageError(std::string problem);

// The most areas that `options` let a run give a new description, for an
// index of `entries` entries (a percentage rounded down); none without
// --max-changes.
[[nodiscard]] std::optional<long> ChangeLimit(const Options& options,
                                              std::size_t entries);

// The options of `program`'s command line: `args` are the words after the
// program's name. With `slashOptions`, options are written with a slash
// too, and "/?" asks for the help, as on Windows.
//   ParseOptions(Program::kKxDesc, {"list.na", "-n"}, false)
//     gives kRun, dryRun, list "list.na"
//   ParseOptions(Program::kKxDesc, {"--", "-odd.na"}, false)
//     gives list "-odd.na"
//   ParseOptions(Program::kKxDesc, {"-x"}, false)
//     gives kUsageError, problem "unknown option '-x'"
//   ParseOptions(Program::kKxDesc, {"/RESTORE:b.kx", "/c"}, true)
//     gives kRun, restore "b.kx", changedOnly
[[nodiscard]] Options ParseOptions(Program program,
                                   const std::vector<std::string>& args,
                                   bool slashOptions);

}  // namespace kx

#endif  // KX_APP_OPTIONS_H_
