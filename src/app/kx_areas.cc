#include "app/kx_areas.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/areas_diff.h"
#include "app/areas_table.h"
#include "app/console.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/program.h"
#include "app/run_log.h"
#include "suite/suite.h"

namespace kx {
namespace {

// kx_areas --check --log: the log, opened before anything is read, unless
// it is one of the files the gate reads, which its line would be appended
// to. kFailure when it cannot be opened, having said why.
std::optional<ExitCode> OpenGateLog(const Options& options, Platform& platform,
                                    Console& console, std::optional<RunLog>& log) {
  if (options.log.empty()) return std::nullopt;
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  if (const std::optional<FileIdentity> identity =
          platform.IdentityOf(options.log)) {
    const std::string list = options.list.value_or("");
    const struct {
      std::string name;
      const char* what;
    } read[] = {{directory + kRecordFileName, kSuiteRecordsFile},
                {directory + kIndexFileName, kSuiteIndexFile},
                {list == "-" ? "" : list, kTheList},
                {options.records, kTheRecordsRead}};
    for (const auto& file : read) {
      if (!file.name.empty() && platform.IdentityOf(file.name) == identity) {
        console.Err(kLogIsRunFile, "kx_areas", SystemText{options.log},
                    file.what);
        return ExitCode::kFailure;
      }
    }
  }
  if (!OpenRunLog(platform, console, "kx_areas", options.log, log)) {
    return ExitCode::kFailure;
  }
  return std::nullopt;
}

// The first error kx_areas gave, without the program's name before it: the
// reason its log gives for a night it refused.
class FirstError : public ErrorWitness {
 public:
  void Error(std::string_view text) override {
    if (!text_.empty()) return;
    constexpr std::string_view kOwnName = "kx_areas: ";
    if (text.substr(0, kOwnName.size()) == kOwnName) {
      text.remove_prefix(kOwnName.size());
    }
    text_ = std::string(text);
  }
  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

void AppendTsvField(std::string& result, std::string_view field) {
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      result += "\\t";
    } else if (c == '\n') {
      result += "\\n";
    } else if (c == '\\') {
      result += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[5];
      (void)std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      result += escape;
    } else {
      result += c;
    }
  }
}

ExitCode RunKxAreas(const std::vector<std::string>& args, Platform& platform) {
  // Text files end their lines as the system's own do.
  Console console(platform,
                  Conventions().crLfLines ? LineEnds::kCrLf : LineEnds::kLf);
  Options options =
      ParseOptions(Program::kKxAreas, args, Conventions().slashOptions);
  if (const auto problem = CharsetProblem(options, platform)) {
    options = UsageError(*problem);
  }
  // The table is what kx_areas is for: one it could not write is a failure.
  if (options.diff.empty()) {
    // With --check --log, a night that the gate refuses is logged too, with
    // its first reason, so that the log holds every night.
    std::optional<RunLog> log;
    FirstError first;
    if (!options.log.empty()) console.HearErrors(&first);
    const ExitCode code = RunCommandLine(
        console, options,
        {"kx_areas", kAreasUsage, kAreasHelp, kAreasVersion, kAreasSlashHelp},
        [&] {
          if (const auto refused = OpenGateLog(options, platform, console, log)) {
            return *refused;
          }
          return TableGateOrExport(options, platform, console);
        });
    if (log && code != ExitCode::kSuccess) {
      if (const Status lost = log->Refused(first.Text(), static_cast<int>(code));
          !lost.ok()) {
        console.Err(kLogWriteFailed, "kx_areas", SystemText{log->Name()},
                    SystemText{lost.text()});
      }
    }
    return code;
  }
  // A diff's 1 says that something differs, so every failure of a diff is
  // 255: a script that restores on 1 never restores on the strength of a
  // failure. The help and the version end as any program's do.
  const OwnFailure failure =
      options.action == Action::kRun
          ? OwnFailure{ExitCode::kCannotOpen, ExitCode::kFailure}
          : OwnFailure{};
  return RunCommandLine(
      console, options,
      {"kx_areas", kAreasUsage, kAreasHelp, kAreasVersion, kAreasSlashHelp},
      [&] { return DiffWithBackup(options, platform, console); }, failure);
}

}  // namespace kx

