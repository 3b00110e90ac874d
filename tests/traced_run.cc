/*
 * Forks a child that asks to be traced and stops itself before exec, so the parent can set its
 * options first. The parent then resumes it from one system call stop to the next, counting the
 * calls the filter picks. The filters offered here look only at call number and arguments.
 */
#include "traced_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kx::test {

// The arguments are those of write(fd, buf, count): 724 bytes to descriptor 3 match, 723 do not.
bool IsFileWrite(std::uint64_t nr, const std::uint64_t* args) {
  return nr == SYS_write && args[0] > 2 && args[2] >= 724;
}

const std::vector<BackupStep>& BackupSteps() {
  static const std::vector<BackupStep> steps = {
      {"at its first write", IsFileWrite},
      {"at its flush",
       [](std::uint64_t nr, const std::uint64_t*) { return nr == SYS_fsync; }},
      {"at its rename",
       [](std::uint64_t nr, const std::uint64_t*) {
         // A C library may make its rename through any of these three calls.
         return nr == SYS_rename || nr == SYS_renameat || nr == SYS_renameat2;
       }},
  };
  return steps;
}

TracedEnd SignalAt(const std::string& program, const std::string& directory,
                   const std::vector<std::string>& args,
                   const SyscallFilter& filter, int count, int signal,
                   const std::string& output) {
  const pid_t child = ::fork();
  if (child == 0) {
    (void)::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    (void)::dup2(null, STDIN_FILENO);
    const int log =
        output.empty()
            ? null
            : ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    (void)::dup2(log, STDOUT_FILENO);
    (void)::dup2(log, STDERR_FILENO);
    // _exit skips the exit handlers and stream buffers copied from the parent; the codes 120 to
    // 122 tell which step failed.
    if (::chdir(directory.c_str()) != 0) ::_exit(120);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(122);
    (void)::raise(SIGSTOP);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char* envp[] = {nullptr};
    ::execve(program.c_str(), argv.data(), envp);
    ::_exit(121);
  }
  TracedEnd end;
  EXPECT_GT(child, 0);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  // TRACESYSGOOD sets bit 0x80 in system call stops, which tells them from the exec's plain
  // SIGTRAP; EXITKILL ends the child if the tracer dies.
  EXPECT_EQ(::ptrace(PTRACE_SETOPTIONS, child, nullptr,
                     PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL),
            0);
  int pass = 0;  // the signal to hand on as the program goes on
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, pass) != 0) break;
    if (::waitpid(child, &status, 0) != child || WIFEXITED(status) ||
        WIFSIGNALED(status)) {
      end.status = status;
      return end;
    }
    // Cleared at each stop, or one signal would be delivered again at the next resume.
    pass = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // A signal for the program itself, passed on; the first is the
      // stop that the exec brings.
      if (WSTOPSIG(status) != SIGTRAP) pass = WSTOPSIG(status);
      continue;
    }
    if (end.seen == count) continue;
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child,
                 reinterpret_cast<void*>(sizeof info), &info) <= 0) {
      continue;
    }
    // A call stops at entry and at exit; counting entries alone counts it once, and the signal is
    // sent before the call takes effect.
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY &&
        filter(info.entry.nr, info.entry.args) && ++end.seen == count) {
      (void)::kill(child, signal);
      if (signal == SIGKILL) break;
    }
  }
  (void)::kill(child, SIGKILL);
  (void)::waitpid(child, &status, 0);
  end.status = status;
  return end;
}

}  // namespace kx::test
