#include "app/program.h"

#include <exception>
#include <new>
#include <string_view>

#include "app/messages.h"

namespace kx {

ExitCode RunCommandLine(Console& console, const Options& options,
                        const ProgramTexts& texts,
                        const std::function<ExitCode()>& work,
                        OwnFailure failure) {
  ExitCode code = failure.code;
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
        if (Conventions().slashOptions) console.Out(texts.slashHelp);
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
  } catch (const std::exception& error) {
    // Nothing is left to std::terminate: what stopped the work is named.
    console.Err(kUnexpectedError, texts.name, error.what());
    code = failure.code;
  }
  if (const Status closed = console.Close(); !closed.ok()) {
    console.Err(kOutputError);
    console.Err(kSystemReason, texts.name, kStandardOutputName,
                SystemText{closed.text()});
    if (static_cast<int>(code) <= static_cast<int>(failure.lastGood)) {
      code = failure.code;
    }
  }
  return code;
}

namespace {

// Whether `name` can name a character set: it begins with a letter or a
// digit and holds no blank or sign that no set's name has, so that no
// system takes a blank, a sign or a lone option ("//TRANSLIT") for the
// locale's own set.
bool IsCharsetName(const std::string& name) {
  auto alphanumeric = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= '0' && c <= '9');
  };
  if (name.empty() || !alphanumeric(name[0])) return false;
  for (const char c : name) {
    if (!alphanumeric(c) && std::string_view("-_.:()+/").find(c) ==
                                std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> CharsetProblem(const Options& options,
                                          Platform& platform) {
  if (options.action != Action::kRun) return std::nullopt;
  for (const std::string* name : {&options.from, &options.to}) {
    if (name->empty()) continue;
    if (!IsCharsetName(*name)) return Console::Text(kNoCharsetName, *name);
    const bool known = name == &options.from
                           ? platform.OpenDecoder(*name) != nullptr
                           : platform.OpenEncoder(*name) != nullptr;
    if (!known) return Console::Text(kUnknownCharset, *name);
  }
  return std::nullopt;
}

}  // namespace kx
