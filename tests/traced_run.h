#ifndef KX_TESTS_TRACED_RUN_H_
#define KX_TESTS_TRACED_RUN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs a Linux program traced, to stop it at a chosen system call: where
// it lands depends on the program's own calls, never on how busy the
// machine is.
namespace kx::test {

// Whether a system call, by its number and arguments, is the one to stop at.
using SyscallFilter =
    std::function<bool(std::uint64_t nr, const std::uint64_t* args)>;

// A write of a record's size or more to a descriptor other than the
// standard streams: the backup's, since the records are written with
// pwrite (the sanitizers' runtime writes 16 bytes at a time to a pipe of
// its own, long before).
[[nodiscard]] bool IsFileWrite(std::uint64_t nr, const std::uint64_t* args);

// The steps of making a backup file that the tests stop a run at, each by
// the first system call of it: its first write, its flush to the disk, and
// the rename that puts it in its name's place.
struct BackupStep {
  const char* name;
  SyscallFilter filter;
};
[[nodiscard]] const std::vector<BackupStep>& BackupSteps();

struct TracedEnd {
  int seen = 0;     // the calls that `filter` picked, up to `count`
  int status = 0;   // the wait status of the program's end
};

// Starts `program` in `directory` with `args`, an empty environment, no
// terminal and no output, traced. As it is about to make the `count`-th
// system call that `filter` picks, it is sent `signal`: SIGKILL ends it
// there; any other signal is delivered as the program goes on, and the
// program then runs to its end. When it ends first, `seen` is below
// `count`.
// With `output`, standard output and standard error both go to that file
// (appended to, as a log is).
[[nodiscard]] TracedEnd SignalAt(const std::string& program,
                                 const std::string& directory,
                                 const std::vector<std::string>& args,
                                 const SyscallFilter& filter, int count,
                                 int signal, const std::string& output = "");

}  // namespace kx::test

#endif  // KX_TESTS_TRACED_RUN_H_
