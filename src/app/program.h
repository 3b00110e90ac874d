#ifndef KX_APP_PROGRAM_H_
#define KX_APP_PROGRAM_H_

#include <functional>
#include <optional>
#include <string>

#include "app/console.h"
#include "app/exit_codes.h"
#include "app/options.h"
#include "platform/platform.h"

// What both programs do around their work: the usage, help and version
// that the options ask for, memory running out, and standard output that
// could not be written.
namespace kx {

struct ProgramTexts {
  const char* name;     // the program's name, in its own lines
  // Standard error, for a command line not understood; standard output,
  // first, for -h.
  const Message<>& usage;
  const Message<>& help;     // standard output, for -h, after the usage
  const Message<Text>& version;  // standard output, for -V, with the version
  // Standard output, after the help, where options are written with a
  // slash too: the program's own options in that form.
  const Message<>& slashHelp;
};

// Runs `work` when `options` ask for a run, or prints what they ask for;
// says first which operands it ignores.
// Output that did not reach standard output is a failure too, reported once
// the work is over, so that it never stops an update halfway.
// How a program ends when it fails on its own: an error its work did not
// foresee, or standard output that failed, which turns each code of the
// work up to `lastGood` (those that say the work went well) into `code`.
struct OwnFailure {
  ExitCode code = ExitCode::kFailure;
  ExitCode lastGood = ExitCode::kSuccess;
};

[[nodiscard]] ExitCode RunCommandLine(Console& console, const Options& options,
                                      const ProgramTexts& texts,
                                      const std::function<ExitCode()>& work,
                                      OwnFailure failure = {});

// What is wrong with a character set that `options` name (for the list,
// or for an export): none when each is one the system knows.
[[nodiscard]] std::optional<std::string> CharsetProblem(const Options& options,
                                                        Platform& platform);

}  // namespace kx

#endif  // KX_APP_PROGRAM_H_
