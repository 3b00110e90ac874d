/*
 * Starts a program in a child process and collects its exit code, its two output streams and
 * whatever it showed on a terminal. RunProgram gives the streams temporary files, forks with or
 * without a pseudo-terminal, and watches the child until it ends or the time limit passes. In the
 * child, Exec arranges descriptors, directory, user and limits in that order and then replaces
 * itself with the program; where it gives up, the parent sees an exit code from 120 to 124. Around
 * this, small functions adapt names, line ends and error reasons to programs run through wine, and
 * one makes device nodes.
 */
#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "fixture.h"

namespace kx::test {
namespace {

// Counted on the steady clock from just before the child starts; a child killed for passing it
// normally shows as exit code 137, which is 128 + 9 for SIGKILL.
constexpr auto kTimeLimit = std::chrono::seconds(60);

// The file loses its name at once, so it vanishes when the last descriptor to it closes, even if a
// test dies. A file, unlike a pipe, lets the child write without the parent reading meanwhile. The
// caller owns the descriptor and hands it to ReadAll, which closes it.
int TempFile() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/kx_out_XXXXXX";
  // mkstemp writes the chosen name over the six X's, so it needs a modifiable string.
  const int fd = ::mkstemp(&pattern[0]);
  if (fd < 0) throw std::runtime_error("cannot make a temporary file");
  (void)::unlink(pattern.c_str());
  return fd;
}

// The child wrote through a descriptor sharing this one's offset, which therefore stands after the
// output; without the rewind nothing would be read. A read error other than EINTR ends the text
// just as the end of the file does. Closes `fd`.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  (void)::lseek(fd, 0, SEEK_SET);
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  (void)::close(fd);
  return bytes;
}

// In the child: standard streams set, then the program; never returns.
// `input` is the read end of the standard input pipe, or -1.
[[noreturn]] void Exec(const std::string& path, const RunOptions& options,
                       int out, int err, int input) {
  // With a terminal and no input pipe, neither branch applies: standard input stays the terminal
  // that forkpty put there, and the terminal cases below copy it to the output streams.
  if (input >= 0) {
    (void)::dup2(input, STDIN_FILENO);
  } else if (options.terminal == TerminalKind::kNone) {
    const int null = ::open("/dev/null", O_RDONLY);
    (void)::dup2(null, STDIN_FILENO);
  }
  if (options.terminal != TerminalKind::kNone) {
    // The terminal's output processing would add a CR before every LF.
    termios modes;
    if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
      modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      (void)::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
  }
  // The terminal cases come first, and `options.output` is consulted only when there is no
  // terminal. A stream that is not sent to the terminal goes to its temporary file.
  if (options.terminal == TerminalKind::kPseudoForAll) {
    (void)::dup2(STDIN_FILENO, STDOUT_FILENO);
    (void)::dup2(STDIN_FILENO, STDERR_FILENO);
  } else if (options.terminal == TerminalKind::kPseudoForOutput) {
    (void)::dup2(STDIN_FILENO, STDOUT_FILENO);
    (void)::dup2(err, STDERR_FILENO);
  } else if (options.terminal == TerminalKind::kPseudoForError) {
    (void)::dup2(out, STDOUT_FILENO);
    (void)::dup2(STDIN_FILENO, STDERR_FILENO);
  } else {
    switch (options.output) {
      case OutputKind::kFile:
        (void)::dup2(out, STDOUT_FILENO);
        (void)::dup2(err, STDERR_FILENO);
        break;
      // Both streams share one open file and so one offset: their writes follow each other in the
      // order made, and the file for standard error stays empty.
      case OutputKind::kCombined:
        (void)::dup2(out, STDOUT_FILENO);
        (void)::dup2(out, STDERR_FILENO);
        break;
      // Opening this device succeeds, but each write to it fails with ENOSPC, as on a full disk.
      case OutputKind::kFull: {
        const int full = ::open("/dev/full", O_WRONLY);
        (void)::dup2(full, STDOUT_FILENO);
        (void)::dup2(err, STDERR_FILENO);
        break;
      }
      // The program starts without a descriptor 1, so writing there fails with EBADF unless
      // something it opens has taken the number.
      case OutputKind::kClosed:
        (void)::close(STDOUT_FILENO);
        (void)::dup2(err, STDERR_FILENO);
        break;
      case OutputKind::kErrorClosed:
        (void)::dup2(out, STDOUT_FILENO);
        (void)::close(STDERR_FILENO);
        break;
      // With the read end closed, a write raises SIGPIPE, or fails with EPIPE where that signal is
      // ignored.
      case OutputKind::kClosedPipe: {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(124);
        (void)::close(ends[0]);
        (void)::dup2(ends[1], STDOUT_FILENO);
        (void)::dup2(err, STDERR_FILENO);
        break;
      }
    }
  }
  // This precedes execve, so a relative program path is looked up from the new directory.
  if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
    ::_exit(120);
  }
  if (options.runAs != 0 && ::geteuid() == 0) {
    // The groups must go before the user: after setuid the process no longer has the right to
    // change them. The one number serves as both group and user.
    if (::setgroups(0, nullptr) != 0 || ::setgid(options.runAs) != 0 ||
        ::setuid(options.runAs) != 0) {
      ::_exit(123);
    }
  }
  if (options.addressSpaceLimit != 0) {
    // Soft and hard limits are equal, so an unprivileged program cannot raise its own, and they
    // stay in force across execve.
    const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(122);
  }
  if (options.fileSizeLimit != 0) {
    const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(122);
    // As a shell leaves it: a write past the limit ends a program that
    // does not ignore the signal itself. wine, which runs the Windows
    // programs, is not under test: it is spared the signal.
    (void)::signal(SIGXFSZ, WindowsPrograms() ? SIG_IGN : SIG_DFL);
  }
  // KX_TEST_WRAPPER names a command to run the program under (a memory
  // checker, say), as words separated by spaces.
  std::vector<std::string> wrapper;
  if (const char* words = std::getenv("KX_TEST_WRAPPER")) {
    std::string word;
    // The terminator is handled like a space, so the last word is stored before the loop ends.
    // Repeated spaces add no empty words: "a  -b" gives "a" and "-b".
    for (const char* p = words;; ++p) {
      if (*p == ' ' || *p == '\0') {
        if (!word.empty()) wrapper.push_back(word);
        word.clear();
        if (*p == '\0') break;
      } else {
        word += *p;
      }
    }
  }
  // The pointers refer to strings in `wrapper`, `path` and `options`, which must stay unchanged
  // until execve. With a wrapper, its first word becomes argv[0] and is what gets executed; execve
  // does not search PATH, so that word has to be a path.
  std::vector<char*> argv;
  for (auto& word : wrapper) argv.push_back(&word[0]);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The program receives just these entries; nothing of the test's own environment is passed on.
  std::vector<char*> envp;
  for (const auto& entry : options.environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);
  // Overrides whatever the choices above placed on the two output streams.
  if (options.closedStreams) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      (void)::close(fd);
    }
  }
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(121);
}

// A copy of the program at `path` that any user can run, in a fresh
// directory of its own: the build tree may lie where another user cannot
// reach it (a checkout in root's 0700 home, say). Removed by the caller
// with RemoveCopy.
std::string ReachableCopy(const std::string& path) {
  std::string directory = "/tmp/kx_program_XXXXXX";
  // mkdtemp makes the directory with mode 0700, which would keep the other user out, hence the
  // chmod.
  if (::mkdtemp(&directory[0]) == nullptr ||
      ::chmod(directory.c_str(), 0755) != 0) {
    throw std::runtime_error("cannot make a directory for " + path);
  }
  const std::string copy = directory + "/program";
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  bool copied = in >= 0 && out >= 0;
  char buffer[65536];
  while (copied) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    // A short write counts as a failed copy, like a read error.
    copied = got > 0 && ::write(out, buffer, static_cast<std::size_t>(got)) == got;
  }
  if (in >= 0) (void)::close(in);
  // The descriptor has to be closed before the copy is run, since Linux refuses to execute a file
  // open for writing. A write error may also surface only at close, so it counts here.
  if (out >= 0 && ::close(out) != 0) copied = false;
  if (!copied) throw std::runtime_error("cannot copy " + path);
  return copy;
}

// The file goes first because rmdir removes only empty directories. Cutting at the last slash
// turns "/tmp/kx_program_ab12cd/program" into its directory.
void RemoveCopy(const std::string& copy) {
  (void)::unlink(copy.c_str());
  (void)::rmdir(copy.substr(0, copy.rfind('/')).c_str());
}

// Follows the shell's convention for signals: a program ended by SIGXFSZ, signal 25 on x86 Linux,
// gives 153.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

bool WindowsPrograms() { return KX_WINDOWS_PROGRAMS != 0; }

// For Linux programs "A\B" becomes "A/B"; for Windows programs the name is unchanged.
std::string ShownHostName(const std::string& name) {
  if (WindowsPrograms()) return name;
  std::string host = name;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

// wine shows the Unix root as drive Z:, so "/tmp/a" becomes "Z:\tmp\a".
std::string ShownDirectory(const std::string& path) {
  if (!WindowsPrograms()) return path;
  std::string shown = "Z:" + path;
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  return shown;
}

std::string PortName() { return WindowsPrograms() ? "Windows" : "Linux"; }

// Tests state the Linux wording, and this maps it to what the Windows programs print. A reason not
// listed comes back unchanged.
std::string SystemReason(const std::string& linuxReason) {
  if (!WindowsPrograms()) return linuxReason;
  if (linuxReason == "No such file or directory") return "File not found";
  // wine's word for a read that EIO ended.
  if (linuxReason == "Input/output error") return "Not ready";
  // and for a write past the file-size limit (EFBIG).
  if (linuxReason == "File too large") return "General failure";
  return linuxReason;
}

// Turns CR LF into plain line ends for Windows programs, so one expected text serves both systems.
// Text captured from a terminal is not converted.
RunResult RunKxAreasProgram(const std::string& path, const RunOptions& options) {
  RunResult result = RunProgram(path, options);
  if (!WindowsPrograms()) return result;
  result.standardOutput = FromCrLfLines(result.standardOutput);
  result.standardError = FromCrLfLines(result.standardError);
  return result;
}

RunResult RunEitherProgram(const std::string& path, const RunOptions& options) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is taken
  // whole. The test below is for a prefix, so "kx_areas.exe" matches too.
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  return name.rfind("kx_areas", 0) == 0 ? RunKxAreasProgram(path, options)
                                        : RunProgram(path, options);
}

bool UnderWrapper() {
  const char* wrapper = std::getenv("KX_TEST_WRAPPER");
  return wrapper != nullptr && *wrapper != '\0';
}

RunResult RunProgram(const std::string& givenPath, const RunOptions& options) {
  // The same condition under which Exec changes user; otherwise the program runs from where it
  // lies.
  const bool copied = options.runAs != 0 && ::geteuid() == 0;
  const std::string path = copied ? ReachableCopy(givenPath) : givenPath;
  const int out = TempFile();
  const int err = TempFile();
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int input = -1;
  if (options.standardInputDescriptor >= 0) {
    // A duplicate, so that closing `input` below leaves the caller's descriptor open. A descriptor
    // takes precedence over `standardInput` text.
    input = ::fcntl(options.standardInputDescriptor, F_DUPFD_CLOEXEC, 0);
  } else if (!options.standardInput.empty()) {
    int ends[2];
    // The whole text is written before there is a reader, so it must fit in the pipe's buffer or
    // the write would block. Closing the write end before the fork lets the program meet the end
    // of input after the text.
    if (::pipe2(ends, O_CLOEXEC) != 0 ||
        ::write(ends[1], options.standardInput.data(),
                options.standardInput.size()) !=
            static_cast<ssize_t>(options.standardInput.size())) {
      throw std::runtime_error("cannot fill the standard input pipe");
    }
    (void)::close(ends[1]);
    input = ends[0];
  }
  pid_t child;
  int master = -1;
  if (options.terminal != TerminalKind::kNone) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(options.terminalColumns);
    child = ::forkpty(&master, nullptr, nullptr,
                      options.terminalColumns > 0 ? &size : nullptr);
    if (child == 0) Exec(path, options, out, err, input);
  } else {
    child = ::fork();
    // In a session of its own the child has no controlling terminal, so it cannot reach the
    // tester's through /dev/tty.
    if (child == 0) {
      (void)::setsid();
      Exec(path, options, out, err, input);
    }
  }
  if (input >= 0) (void)::close(input);
  if (child < 0) throw std::runtime_error("cannot start " + path);

  int status = 0;
  bool done = false;
  while (!done) {
    // Terminal output is taken while the child runs, because a full terminal buffer would block
    // it. The 10 ms poll, or the 1 ms sleep without a terminal, also keeps this loop from
    // spinning.
    if (master >= 0) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
          result.terminal.append(buffer, static_cast<std::size_t>(got));
          continue;
        }
        // The slave side is gone: the program has ended.
        (void)::close(master);
        master = -1;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const pid_t waited = ::waitpid(child, &status, WNOHANG);
    if (waited == child) {
      done = master < 0;  // a terminal is drained to its end first
      if (!done) {
        // Read what is left on the terminal, then stop.
        for (;;) {
          char buffer[4096];
          const ssize_t got = ::read(master, buffer, sizeof buffer);
          if (got <= 0) break;
          result.terminal.append(buffer, static_cast<std::size_t>(got));
        }
        (void)::close(master);
        master = -1;
        done = true;
      }
      result.exitCode = ExitCodeOf(status);
    } else if (std::chrono::steady_clock::now() > deadline) {
      (void)::kill(child, SIGKILL);
      (void)::waitpid(child, &status, 0);
      if (master >= 0) (void)::close(master);
      // Output written before the kill is still gathered below.
      result.exitCode = ExitCodeOf(status);
      done = true;
    }
  }
  result.standardOutput = ReadAll(out);
  result.standardError = ReadAll(err);
  if (copied) RemoveCopy(path);
  return result;
}

// Returns the reason for a failure as text, or no text when the node was both made and opened.
// Once mknod has succeeded the node stays at `path`, even if opening it fails, so removing it is
// left to the caller.
std::string MakeDeviceNode(const std::string& path, unsigned major,
                           unsigned minor) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) {
    return std::string("no device node can be made here: ") +
           std::strerror(errno);
  }
  const int opened = ::open(path.c_str(), O_WRONLY);
  if (opened < 0) {
    return std::string("the node cannot be opened (a nodev mount?): ") +
           std::strerror(errno);
  }
  (void)::close(opened);
  return "";
}

}  // namespace kx::test
