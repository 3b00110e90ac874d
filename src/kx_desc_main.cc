#include <string>
#include <vector>

#include "app/kx_desc.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  kx::PrepareProcess();
  kx::Platform& platform = kx::SystemPlatform();
  const kx::ExitCode code = kx::RunKxDesc(args, platform);
  // A run that an interrupt stopped ends as the interrupt asked.
  platform.EndByInterruption();
  return static_cast<int>(code);
}
