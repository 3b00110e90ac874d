#include "app/kx_desc.h"

#include "app/console.h"
#include "app/desc_run.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/program.h"

namespace kx {

ExitCode RunKxDesc(const std::vector<std::string>& args, Platform& platform) {
  Console console(platform, LineEnds::kCrLf);
  Options options =
      ParseOptions(Program::kKxDesc, args, Conventions().slashOptions);
  if (const auto problem = CharsetProblem(options, platform)) {
    options = UsageError(*problem);
  }
  DescRun run(options, platform, console);
  const ExitCode code = RunCommandLine(
      console, options, {"kx_desc", kUsage, kHelp, kVersion, kSlashHelp},
      [&] { return run.Update(); });
  // Standard output is closed now, and its failure counted.
  const ExitCode ended = run.Finish(code);
  // Everything the run had to say is out; a run that an interrupt stopped
  // is ended by it in main.
  (void)console.Flush();
  return ended;
}

}  // namespace kx
