#include "app/options.h"

#include <cstddef>
#include <utility>

#include "app/console.h"
#include "app/messages.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

enum class Name {
  kDryRun, kVerbose, kChangedOnly, kBackup, kBackups, kKeep, kRestore, kWait,
  kFrom, kTo, kTsv, kCheck, kQuiet, kExport, kDiff, kRecords, kMaxChanges,
  kLog,
  kHelp, kVersion,
};

struct KnownOption {
  Name name;
  char shortName;  // '\0' for a long option only
  const char* longName;
  bool takesValue;
  bool kxDesc;   // kx_desc has it
  bool kxAreas;  // kx_areas has it
};

constexpr KnownOption kOptions[] = {
    {Name::kDryRun, 'n', "dry-run", false, true, false},
    {Name::kVerbose, 'v', "verbose", false, true, false},
    {Name::kChangedOnly, 'c', "changed-only", false, true, false},
    {Name::kBackup, '\0', "backup", true, true, false},
    {Name::kBackups, '\0', "backups", true, true, false},
    {Name::kKeep, '\0', "keep", true, true, false},
    {Name::kRestore, '\0', "restore", true, true, false},
    {Name::kWait, '\0', "wait", true, true, false},
    {Name::kFrom, '\0', "from", true, true, true},
    {Name::kTo, '\0', "to", true, false, true},
    {Name::kTsv, 't', "tsv", false, false, true},
    {Name::kCheck, '\0', "check", false, false, true},
    {Name::kQuiet, 'q', "quiet", false, false, true},
    {Name::kExport, '\0', "export", false, false, true},
    {Name::kDiff, '\0', "diff", true, false, true},
    {Name::kRecords, '\0', "records", true, false, true},
    {Name::kMaxChanges, '\0', "max-changes", true, true, true},
    {Name::kLog, '\0', "log", true, true, true},
    {Name::kHelp, 'h', "help", false, true, true},
    {Name::kVersion, 'V', "version", false, true, true},
};

bool Has(Program program, const KnownOption& option) {
  return program == Program::kKxDesc ? option.kxDesc : option.kxAreas;
}

const KnownOption* FindShort(Program program, char name) {
  for (const KnownOption& option : kOptions) {
    if (Has(program, option) && option.shortName != '\0' && option.shortName == name) {
      return &option;
    }
  }
  return nullptr;
}

// With `anyCase`, the name is compared without regard to ASCII case.
const KnownOption* FindLong(Program program, const std::string& name,
                            bool anyCase = false) {
  for (const KnownOption& option : kOptions) {
    if (!Has(program, option)) continue;
    if (anyCase ? EqualIgnoringCase(name, option.longName)
                : name == option.longName) {
      return &option;
    }
  }
  return nullptr;
}

// The seconds of --wait: digits alone, at most a year's worth.
std::optional<long> Seconds(const std::string& value) {
  constexpr long kYear = 366L * 24 * 60 * 60;
  if (value.empty() || value.size() > 8 ||
      value.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const long seconds = std::stol(value);
  if (seconds > kYear) return std::nullopt;
  return seconds;
}

// The N of --max-changes: a whole number, or a percentage up to 100 with
// `percent` set.
std::optional<long> Limit(const std::string& value, bool& percent) {
  percent = !value.empty() && value.back() == '%';
  const std::string digits = percent ? value.substr(0, value.size() - 1) : value;
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const long limit = std::stol(digits);
  if (percent && limit > 100) return std::nullopt;
  return limit;
}

// The N of --keep: a whole number from 1 on.
std::optional<long> Count(const std::string& value) {
  if (value.empty() || value.size() > 6 ||
      value.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const long count = std::stol(value);
  if (count < 1) return std::nullopt;
  return count;
}

}  // namespace

std::optional<long> ChangeLimit(const Options& options, std::size_t entries) {
  if (!options.maxChanges) return std::nullopt;
  if (!options.maxChangesPercent) return *options.maxChanges;
  return static_cast<long>(entries) * *options.maxChanges / 100;
}

Options UsageError(std::string problem) {
  Options options;
  options.action = Action::kUsageError;
  options.problem = std::move(problem);
  return options;
}

namespace {

// The words of a command line as read, before their combinations are
// judged: the options taken, the operands, and the first problem found.
struct ReadWords {
  Options options;
  bool help = false;
  bool version = false;
  std::vector<std::string> operands;
  // A value an option could not take, in the order they are reported.
  std::string badWait;
  std::string badLimit;
  std::string badKeep;
  // An option naming a file that was given twice: which one is meant
  // cannot be told, so neither silently wins.
  const char* twice = nullptr;
  std::string problem;  // a word that is no option of the program's
};

// Sets the file name `field` of an option to `value`, noting in `words`
// an option given twice.
void TakeName(const KnownOption& option, const std::string& value,
              std::string& field, ReadWords& words) {
  if (!field.empty() && words.twice == nullptr) words.twice = option.longName;
  field = value;
}

// Sets in `words` what `option` says, with `value` where it takes one.
void Take(const KnownOption& option, const std::string& value,
          ReadWords& words) {
  Options& options = words.options;
  switch (option.name) {
    case Name::kDryRun: options.dryRun = true; break;
    case Name::kVerbose: options.verbose = true; break;
    case Name::kChangedOnly: options.changedOnly = true; break;
    case Name::kBackup: TakeName(option, value, options.backup, words); break;
    case Name::kBackups: TakeName(option, value, options.backups, words); break;
    case Name::kKeep:
      options.keep = Count(value);
      if (!options.keep) words.badKeep = value;
      break;
    case Name::kRestore: TakeName(option, value, options.restore, words); break;
    case Name::kDiff: TakeName(option, value, options.diff, words); break;
    case Name::kLog: TakeName(option, value, options.log, words); break;
    case Name::kMaxChanges:
      options.maxChanges = Limit(value, options.maxChangesPercent);
      if (!options.maxChanges) words.badLimit = value;
      break;
    case Name::kWait:
      options.waitSeconds = Seconds(value);
      if (!options.waitSeconds) words.badWait = value;
      break;
    case Name::kFrom: options.from = value; break;
    case Name::kTo: options.to = value; break;
    case Name::kTsv: options.tsv = true; break;
    case Name::kCheck: options.check = true; break;
    case Name::kQuiet: options.quiet = true; break;
    case Name::kExport: options.exportList = true; break;
    case Name::kRecords: TakeName(option, value, options.records, words); break;
    case Name::kHelp: words.help = true; break;
    case Name::kVersion: words.version = true; break;
  }
}

// Reads the words of a command line in turn, one option or operand at a
// time, up to the first word that is no option of the program's.
class WordReader {
 public:
  WordReader(Program program, const std::vector<std::string>& args,
             bool slashOptions)
      : program_(program), args_(args), slashOptions_(slashOptions) {}

  ReadWords Read() {
    for (at_ = 0; at_ < args_.size() && words_.problem.empty(); ++at_) {
      ReadWord(args_[at_]);
    }
    return std::move(words_);
  }

 private:
  void ReadWord(const std::string& word) {
    if (!optionsEnded_ && slashOptions_ && word.size() > 1 && word[0] == '/') {
      ReadSwitch(word);
    } else if (optionsEnded_ || word == "-" || word.empty() || word[0] != '-') {
      if (!optionsEnded_ && slashOptions_ && word == "/") {
        words_.problem = Console::Text(kUnknownOption, "/");
      }
      words_.operands.push_back(word);
    } else if (word == "--") {
      optionsEnded_ = true;
    } else if (word[1] == '-') {
      const std::size_t equals = word.find('=');
      const std::string name = word.substr(2, equals - 2);
      TakeNamed(FindLong(program_, name), "--" + name, word, equals);
    } else {
      ReadShortOptions(word);
    }
  }

  // A switch: "/x" for a short option, "/name" for a long one, its value
  // after a colon or in the next word; "/?" asks for the help.
  void ReadSwitch(const std::string& word) {
    if (word == "/?") {
      words_.help = true;
      return;
    }
    const std::size_t colon = word.find(':');
    const std::string name = word.substr(1, colon - 1);
    const KnownOption* option = name.size() == 1
                                    ? FindShort(program_, name[0])
                                    : FindLong(program_, name, true);
    TakeNamed(option, "/" + name, word, colon);
  }

  // "-nvc": short options run together.
  void ReadShortOptions(const std::string& word) {
    for (std::size_t i = 1; i < word.size(); ++i) {
      const KnownOption* option = FindShort(program_, word[i]);
      if (option == nullptr && word[i] == '-') {
        // "-n-": a dash among short options, not an option of its own.
        words_.problem = Console::Text(kDashAmongLetters, word);
        return;
      }
      if (option == nullptr) {
        words_.problem = Console::Text(kUnknownOption, std::string("-") + word[i]);
        return;
      }
      Take(*option, "", words_);
    }
  }

  // Takes `option` written as `word`, `shown` as the messages name it, its
  // value after `split` in the word or in the next one.
  void TakeNamed(const KnownOption* option, const std::string& shown,
                 const std::string& word, std::size_t split) {
    if (option == nullptr) {
      words_.problem = Console::Text(kUnknownOption, shown);
      return;
    }
    const bool inWord = split != std::string::npos;
    if (!option->takesValue && inWord) {
      words_.problem = Console::Text(kTakesNoValue, shown);
      return;
    }
    std::string value;
    if (option->takesValue) {
      if (inWord) {
        value = word.substr(split + 1);
      } else if (at_ + 1 < args_.size()) {
        value = args_[++at_];
      }
      if (value.empty()) {
        words_.problem = Console::Text(kNeedsAValue, shown);
        return;
      }
    }
    Take(*option, value, words_);
  }

  const Program program_;
  const std::vector<std::string>& args_;
  const bool slashOptions_;
  std::size_t at_ = 0;
  bool optionsEnded_ = false;
  ReadWords words_;
};

// The first combination of options in `words` that do not go together;
// kNoProblem when there is none.
const Message<>* CombinationRefused(Program program, const ReadWords& words) {
  const Options& options = words.options;
  const bool listed = !words.operands.empty();
  if (options.maxChanges && program == Program::kKxAreas && !options.check) {
    return &kMaxChangesWithoutCheck;
  }
  if (!options.to.empty() && !options.exportList) {
    return &kToWithoutExport;
  }
  if (options.quiet && !options.check) return &kQuietWithoutCheck;
  if (!options.log.empty() && program == Program::kKxAreas && !options.check) {
    return &kLogWithoutCheck;
  }
  if (!options.backup.empty() && !options.backups.empty()) {
    return &kBackupAndBackups;
  }
  if (options.keep && options.backups.empty()) {
    return &kKeepWithoutBackups;
  }
  if (!options.restore.empty() && (listed || !options.from.empty())) {
    return &kRestoreWithList;
  }
  if (!options.diff.empty() &&
      (listed || options.check || options.exportList ||
       !options.records.empty() || !options.from.empty())) {
    return &kDiffWithOthers;
  }
  if (options.exportList && (listed || options.check || options.tsv)) {
    return &kExportWithOthers;
  }
  return &kNoProblem;
}

// What is wrong with the values of `words`, or with the options taken
// together; "" when nothing is.
std::string CombinationProblem(Program program, const ReadWords& words) {
  if (!words.badWait.empty()) {
    return Console::Text(kBadWait, words.badWait);
  }
  if (!words.badLimit.empty()) {
    return Console::Text(kBadChangeLimit, words.badLimit);
  }
  if (!words.badKeep.empty()) {
    return Console::Text(kBadKeep, words.badKeep);
  }
  if (words.twice != nullptr) return Console::Text(kOptionTwice, words.twice);
  // -h and -V are answered whatever else the line says.
  if (words.help || words.version) return "";
  return Console::Text(*CombinationRefused(program, words));
}

}  // namespace

Options ParseOptions(Program program, const std::vector<std::string>& args,
                     bool slashOptions) {
  ReadWords words = WordReader(program, args, slashOptions).Read();
  if (!words.problem.empty()) return UsageError(std::move(words.problem));
  std::string problem = CombinationProblem(program, words);
  if (!problem.empty()) return UsageError(std::move(problem));
  Options options = std::move(words.options);
  if (!words.operands.empty()) {
    options.list = words.operands.front();
    options.ignored.assign(words.operands.begin() + 1, words.operands.end());
  }
  if (words.help) {
    options.action = Action::kHelp;
  } else if (words.version) {
    options.action = Action::kVersion;
  }
  // A restore rewrites only what differs from the backup.
  if (!options.restore.empty()) options.changedOnly = true;
  // The gate judges the list a run would read: FILEBONE.NA when none is
  // named.
  if (options.check && !options.list) options.list = "FILEBONE.NA";
  return options;
}

}  // namespace kx
