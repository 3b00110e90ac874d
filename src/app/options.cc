#include "app/options.h"

#include <getopt.h>

namespace kx {

Options ParseOptions(Program program, const std::vector<std::string>& args) {
  const bool desc = program == Program::kKxDesc;
  static const option kDescOptions[] = {
      {"dry-run", no_argument, nullptr, 'n'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  static const option kAreasOptions[] = {
      {"tsv", no_argument, nullptr, 't'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  // getopt_long reorders the words it is given, so it gets copies; the
  // leading ':' keeps it from printing messages of its own.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back(desc ? "kx_desc" : "kx_areas");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  Options options;
  bool help = false;
  bool version = false;
  optind = 0;  // a fresh scan, also for a second call in one process
  opterr = 0;
  for (;;) {
    const int c = getopt_long(static_cast<int>(words.size()), argv.data(),
                              desc ? ":nhV" : ":thV",
                              desc ? kDescOptions : kAreasOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'n': options.dryRun = true; break;
      case 't': options.tsv = true; break;
      case 'h': help = true; break;
      case 'V': version = true; break;
      default:
        options.action = Action::kUsageError;
        return options;
    }
  }
  const int operands = static_cast<int>(words.size()) - optind;
  if (operands > 1) {
    options.action = Action::kUsageError;
    return options;
  }
  if (operands == 1) options.list = argv[static_cast<std::size_t>(optind)];
  if (help) {
    options.action = Action::kHelp;
  } else if (version) {
    options.action = Action::kVersion;
  }
  return options;
}

}  // namespace kx
