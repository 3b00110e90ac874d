#ifndef KX_APP_OPTIONS_H_
#define KX_APP_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

// The command lines of the two programs, read in the usual way: options
// anywhere among the words (short or long), "--" ending them, and at most
// one operand, the list.
namespace kx {

enum class Program { kKxDesc, kKxAreas };

enum class Action {
  kRun,
  kHelp,        // -h, --help
  kVersion,     // -V, --version
  kUsageError,  // an unknown option, a missing argument, a second operand
};

struct Options {
  Action action = Action::kRun;
  bool dryRun = false;  // kx_desc -n, --dry-run
  bool tsv = false;     // kx_areas -t, --tsv
  std::optional<std::string> list;
};

// `args` are the words after the program's name.
//   ParseOptions(Program::kKxDesc, {"list.na", "-n"})
//     gives kRun, dryRun, list "list.na"
//   ParseOptions(Program::kKxDesc, {"--", "-odd.na"}) gives list "-odd.na"
[[nodiscard]] Options ParseOptions(Program program,
                                   const std::vector<std::string>& args);

}  // namespace kx

#endif  // KX_APP_OPTIONS_H_
