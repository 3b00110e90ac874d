#ifndef KX_APP_OPTIONS_H_
#define KX_APP_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

// The command lines of the two programs, read the same way in every
// environment: options anywhere among the words, before or after the list
// (short ones alone or run together, long ones as "--name"), "--" ending
// them, and "-" an operand (standard input). The first operand is the list;
// any others are ignored.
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
  std::string from;          // --from CHARSET: the list's; "" as it is
  bool tsv = false;          // kx_areas -t, --tsv
  bool check = false;        // kx_areas --check
  bool quiet = false;        // kx_areas -q, --quiet (with --check)
  std::optional<std::string> list;
  std::vector<std::string> ignored;  // operands after the list
};

// `args` are the words after the program's name. With `slashHelp`, the word
// "/?" asks for the help, as it does on Windows.
//   ParseOptions(Program::kKxDesc, {"list.na", "-n"}, false)
//     gives kRun, dryRun, list "list.na"
//   ParseOptions(Program::kKxDesc, {"--", "-odd.na"}, false)
//     gives list "-odd.na"
//   ParseOptions(Program::kKxDesc, {"-x"}, false)
//     gives kUsageError, problem "unknown option '-x'"
[[nodiscard]] Options ParseOptions(Program program,
                                   const std::vector<std::string>& args,
                                   bool slashHelp);

}  // namespace kx

#endif  // KX_APP_OPTIONS_H_
