#include "app/program.h"

#include <new>

#include "app/messages.h"

namespace kx {

ExitCode RunCommandLine(Console& console, const Options& options,
                        const ProgramTexts& texts,
                        const std::function<ExitCode()>& work) {
  ExitCode code = ExitCode::kFailure;
  try {
    if (options.ignored.size() == 1) {
      console.Err(kIgnoredList, texts.name, SystemText{options.ignored[0]});
    } else if (options.ignored.size() > 1) {
      console.Err(kIgnoredLists, texts.name, SystemText{options.ignored[0]},
                  static_cast<long>(options.ignored.size() - 1));
    }
    switch (options.action) {
      case Action::kUsageError:
        // The problem quotes what was typed, as the system gave it.
        console.Err(kUsageProblem, texts.name, SystemText{options.problem});
        console.Err(texts.usage);
        return ExitCode::kUsage;
      case Action::kHelp:
        console.Out(texts.usage);
        console.Out(texts.help);
        if (Conventions().slashOptions) console.Out(kSlashHelp);
        code = ExitCode::kSuccess;
        break;
      case Action::kVersion:
        console.Out(texts.version, KX_VERSION);
        code = ExitCode::kSuccess;
        break;
      case Action::kRun:
        code = work();
        break;
    }
  } catch (const std::bad_alloc&) {
    console.Err(kOutOfMemory);
  }
  if (!console.Flush()) {
    console.Err(kOutputError);
    console.Err(kSystemReason, texts.name, kStandardOutputName,
                SystemText{console.OutputReason()});
    if (code == ExitCode::kSuccess) code = ExitCode::kFailure;
  }
  return code;
}

std::string CharsetProblem(const Options& options, Platform& platform) {
  if (options.action != Action::kRun || options.from.empty() ||
      platform.OpenDecoder(options.from)) {
    return "";
  }
  return "unknown character set '" + options.from + "'";
}

}  // namespace kx
