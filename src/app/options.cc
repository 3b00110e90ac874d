#include "app/options.h"

#include <cstddef>

namespace kx {
namespace {

struct OptionSpec {
  char shortName;
  const char* longName;
  bool kxDesc;   // kx_desc has it
  bool kxAreas;  // kx_areas has it
};

constexpr OptionSpec kOptions[] = {
    {'n', "dry-run", true, false},
    {'t', "tsv", false, true},
    {'h', "help", true, true},
    {'V', "version", true, true},
};

bool Has(Program program, const OptionSpec& spec) {
  return program == Program::kKxDesc ? spec.kxDesc : spec.kxAreas;
}

const OptionSpec* FindShort(Program program, char name) {
  for (const OptionSpec& spec : kOptions) {
    if (Has(program, spec) && spec.shortName == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* FindLong(Program program, const std::string& name) {
  for (const OptionSpec& spec : kOptions) {
    if (Has(program, spec) && name == spec.longName) return &spec;
  }
  return nullptr;
}

}  // namespace

Options ParseOptions(Program program, const std::vector<std::string>& args,
                     bool slashHelp) {
  Options options;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  std::vector<std::string> operands;
  auto take = [&](const OptionSpec& spec) {
    switch (spec.shortName) {
      case 'n': options.dryRun = true; break;
      case 't': options.tsv = true; break;
      case 'h': help = true; break;
      case 'V': version = true; break;
      default: break;
    }
  };
  auto fail = [&](std::string problem) {
    options = Options{};
    options.action = Action::kUsageError;
    options.problem = std::move(problem);
    return options;
  };
  for (const std::string& word : args) {
    if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
      if (!optionsEnded && slashHelp && word == "/?") {
        help = true;
      } else {
        operands.push_back(word);
      }
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word[1] == '-') {
      const std::size_t equals = word.find('=');
      const std::string name = word.substr(2, equals - 2);
      const OptionSpec* spec = FindLong(program, name);
      if (spec == nullptr) return fail("unknown option '--" + name + "'");
      if (equals != std::string::npos) {
        return fail("option '--" + name + "' takes no value");
      }
      take(*spec);
      continue;
    }
    for (std::size_t i = 1; i < word.size(); ++i) {
      const OptionSpec* spec = FindShort(program, word[i]);
      if (spec == nullptr) {
        return fail(std::string("unknown option '-") + word[i] + "'");
      }
      take(*spec);
    }
  }
  if (!operands.empty()) {
    options.list = operands.front();
    options.ignored.assign(operands.begin() + 1, operands.end());
  }
  if (help) {
    options.action = Action::kHelp;
  } else if (version) {
    options.action = Action::kVersion;
  }
  return options;
}

}  // namespace kx
