#ifndef KX_TESTS_RUN_PROGRAM_H_
#define KX_TESTS_RUN_PROGRAM_H_

#include <cstddef>
#include <string>
#include <vector>

// Runs a built program as a child process and collects what it wrote.
namespace kx::test {

enum class TerminalKind {
  kNone,    // a new session without a controlling terminal
  // A pseudo-terminal as the controlling terminal, its output processing
  // off, so that the bytes arrive as the program wrote them.
  kPseudo,
  // A pseudo-terminal as the controlling terminal and as standard output
  // and standard error, which are then collected in `terminal`. Output
  // processing is off, so the bytes arrive as the program wrote them.
  kPseudoForAll,
  // The same with only standard output on it (standard error to a file),
  // or only standard error (standard output to a file).
  kPseudoForOutput,
  kPseudoForError,
};

enum class OutputKind {
  kFile,        // standard output and standard error each to a file
  kCombined,    // both to one file, collected in standardOutput
  kFull,        // standard output to /dev/full
  kClosedPipe,  // standard output to a pipe that nobody reads
  kClosed,      // standard output closed, standard error to a file
  kErrorClosed, // standard error closed, standard output to a file
};

struct RunOptions {
  std::vector<std::string> args;         // after the program's name
  std::vector<std::string> environment;  // "NAME=VALUE", the whole environment
  std::string directory;                 // working directory
  TerminalKind terminal = TerminalKind::kNone;
  // The pseudo-terminal's width; 0 leaves it unset (the system's default).
  int terminalColumns = 0;
  OutputKind output = OutputKind::kFile;
  // Fed to standard input through a pipe (at most 64 KiB); with none,
  // standard input is /dev/null.
  std::string standardInput;
  // When not -1, standard input is this descriptor (the read end of a pipe
  // that the test holds open, say) instead.
  int standardInputDescriptor = -1;
  // When not 0, the child's address space is limited to this many bytes.
  std::size_t addressSpaceLimit = 0;
  // When not 0, the child writes no file past this many bytes (as under
  // ulimit -f): a write past it raises SIGXFSZ, as it does under a shell.
  std::size_t fileSizeLimit = 0;
  // When running as root: run the program as this user and group id instead
  // (0 keeps root).
  unsigned runAs = 0;
  // Start the program with standard output and error closed (standard input
  // stays open); it then writes nothing that can be collected.
  bool closedStreams = false;
};

struct RunResult {
  int exitCode = -1;  // 128 + the signal number when a signal ended it
  std::string standardOutput;  // always redirected to a file
  std::string standardError;   // always redirected to a file
  std::string terminal;        // what reached the pseudo-terminal
};

// Runs `path`; gives up after 60 seconds. When KX_TEST_WRAPPER is set, the
// program runs under that command.
[[nodiscard]] RunResult RunProgram(const std::string& path,
                                   const RunOptions& options);

// Runs kx_areas at `path` as RunProgram does. The Windows program ends its
// lines in CR LF, as text files there do: each line of its output is
// checked to, and then given with a line feed, as the Linux program writes
// it, so that one expectation serves both.
[[nodiscard]] RunResult RunKxAreasProgram(const std::string& path,
                                          const RunOptions& options);

// Runs `path`, kx_desc or kx_areas (told by its file name), each as its
// function above runs it.
[[nodiscard]] RunResult RunEitherProgram(const std::string& path,
                                         const RunOptions& options);

// Whether programs run under a wrapper command (KX_TEST_WRAPPER).
[[nodiscard]] bool UnderWrapper();

// Whether the programs under test are the Windows ones, run under wine.
[[nodiscard]] bool WindowsPrograms();

// `name`, a name the program composes, as an open failure's reason line
// shows it: on Linux with each backslash as "/", on Windows as it stands.
[[nodiscard]] std::string ShownHostName(const std::string& name);

// The Linux directory `path` as the programs under test name it: under
// wine, as the drive Z: shows it.
[[nodiscard]] std::string ShownDirectory(const std::string& path);

// The system the programs under test are a port for, as their second line
// names it.
[[nodiscard]] std::string PortName();

// The system's text for the reason of a failure, given the Linux one:
// the Windows programs give the Windows system's text (as wine gives it).
[[nodiscard]] std::string SystemReason(const std::string& linuxReason);

// Makes at `path` (in a test's own folder) a character device node with
// the numbers `major`:`minor` of one of the machine's (1:3 the null device,
// 1:7 the full one), so that a test shows a device without handing a
// program one of the machine's. "" when it was made and can be opened;
// otherwise why not (not root, a nodev mount), for the test to skip with.
[[nodiscard]] std::string MakeDeviceNode(const std::string& path,
                                         unsigned major, unsigned minor);

}  // namespace kx::test

#endif  // KX_TESTS_RUN_PROGRAM_H_
