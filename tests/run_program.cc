#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace kx::test {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(60);

int TempFile() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/kx_out_XXXXXX";
  const int fd = ::mkstemp(&pattern[0]);
  if (fd < 0) throw std::runtime_error("cannot make a temporary file");
  (void)::unlink(pattern.c_str());
  return fd;
}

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
[[noreturn]] void Exec(const std::string& path, const RunOptions& options,
                       int out, int err, bool keepTerminalInput) {
  if (!keepTerminalInput) {
    const int null = ::open("/dev/null", O_RDONLY);
    (void)::dup2(null, STDIN_FILENO);
  }
  (void)::dup2(out, STDOUT_FILENO);
  (void)::dup2(err, STDERR_FILENO);
  if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
    ::_exit(120);
  }
  if (options.runAs != 0 && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(options.runAs) != 0 ||
        ::setuid(options.runAs) != 0) {
      ::_exit(123);
    }
  }
  if (options.addressSpaceLimit != 0) {
    const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(122);
  }
  // KX_TEST_WRAPPER names a command to run the program under (a memory
  // checker, say), as words separated by spaces.
  std::vector<std::string> wrapper;
  if (const char* words = std::getenv("KX_TEST_WRAPPER")) {
    std::string word;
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
  std::vector<char*> argv;
  for (auto& word : wrapper) argv.push_back(&word[0]);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : options.environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);
  if (options.closedStreams) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      (void)::close(fd);
    }
  }
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(121);
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

bool UnderWrapper() {
  const char* wrapper = std::getenv("KX_TEST_WRAPPER");
  return wrapper != nullptr && *wrapper != '\0';
}

RunResult RunProgram(const std::string& path, const RunOptions& options) {
  const int out = TempFile();
  const int err = TempFile();
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  pid_t child;
  int master = -1;
  if (options.terminal == TerminalKind::kPseudo) {
    child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) Exec(path, options, out, err, true);
  } else {
    child = ::fork();
    if (child == 0) {
      (void)::setsid();
      Exec(path, options, out, err, false);
    }
  }
  if (child < 0) throw std::runtime_error("cannot start " + path);

  int status = 0;
  bool done = false;
  while (!done) {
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
      result.exitCode = ExitCodeOf(status);
      done = true;
    }
  }
  result.standardOutput = ReadAll(out);
  result.standardError = ReadAll(err);
  return result;
}

}  // namespace kx::test
