// Times the whole kx_desc program on synthetic suites beside its floor (a C
// program that makes only the system calls the run's plan needs, bench/
// floor.c), wc -l, wc -w and cat on the same files, every command in turn
// within each round, and checks the performance targets on the medians.
//   bench_run KX_DESC FLOOR WORKDIR [RUNS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/area_match.h"
#include "app/kx_desc.h"
#include "generated_suite.h"
#include "list/backbone_list.h"
#include "memory_platform.h"
#include "suite/area_files.h"

namespace {

struct Timing {
  double seconds;     // median wall time
  double peakMiB;     // largest peak resident size seen
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(2);
  }
}

// Writes a record file as a suite in use is written: record by record, so
// that the page cache holds it as it holds such a file, not in the large
// pieces one write of the whole file would leave.
void WriteRecordByRecord(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(2);
  }
  for (std::size_t at = 0; at < bytes.size(); at += 724) {
    const std::size_t size = std::min<std::size_t>(724, bytes.size() - at);
    if (write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(2);
    }
  }
  (void)close(fd);
}

struct Command {
  std::vector<std::string> argv;
  std::vector<std::string> environment;
};

// Runs `command` once in `directory` with standard output to /dev/null and
// no controlling terminal; gives its wall time and peak resident size.
std::pair<double, double> RunOnce(const Command& command,
                                  const std::string& directory) {
  const std::vector<std::string>& argv = command.argv;
  const std::vector<std::string>& environment = command.environment;
  {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      (void)setsid();
      const int null = open("/dev/null", O_RDWR);
      (void)dup2(null, STDIN_FILENO);
      (void)dup2(null, STDOUT_FILENO);
      if (chdir(directory.c_str()) != 0) _exit(120);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      std::vector<char*> env;
      for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
      env.push_back(nullptr);
      execve(args[0], args.data(), env.data());
      _exit(121);
    }
    int status = 0;
    rusage usage{};
    (void)wait4(child, &status, 0, &usage);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
      std::exit(2);
    }
    return {elapsed, usage.ru_maxrss / 1024.0};
  }
}

// Runs each of `commands` `runs` times, after one unmeasured round, one
// command after the other within each round, so that what the machine is
// doing weighs on all of them alike; gives each one's median.
std::vector<Timing> TimeInTurn(const std::vector<Command>& commands,
                               const std::string& directory, int runs) {
  std::vector<std::vector<double>> seconds(commands.size());
  std::vector<Timing> timings(commands.size(), Timing{0, 0});
  for (int run = 0; run <= runs; ++run) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const auto [elapsed, peak] = RunOnce(commands[c], directory);
      if (run == 0) continue;
      seconds[c].push_back(elapsed);
      timings[c].peakMiB = std::max(timings[c].peakMiB, peak);
    }
  }
  for (std::size_t c = 0; c < commands.size(); ++c) {
    std::sort(seconds[c].begin(), seconds[c].end());
    timings[c].seconds = seconds[c][seconds[c].size() / 2];
  }
  return timings;
}

// The run's plan for a suite and a list, as the run makes it: for each
// index entry its record offset and whether the run rewrites it; and the
// bytes the run writes to standard output.
std::pair<std::string, std::size_t> Plan(const kx::test::GeneratedSuite& suite) {
  kx::test::MemoryPlatform platform;
  platform.files = {{"KXX", suite.index}, {"LIST", suite.list}};
  const kx::AreaIndexTable table = kx::LoadAreaIndex(*platform.OpenReadOnly("KXX"));
  const kx::TextList list =
      kx::ReadBackboneList(*platform.OpenStreamed("LIST"), [](long, const char*) {})
          .value();
  const std::vector<kx::AreaMatch> matches = kx::MatchAreas(table.entries, list);
  std::string plan;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const std::int32_t offset = table.entries[i].recordOffset;
    const bool whole = offset >= 0 && static_cast<std::size_t>(offset) + 724 <=
                                          suite.records.size();
    plan += std::to_string(offset) + (matches[i].listed && whole ? " 1\n" : " 0\n");
  }
  kx::test::MemoryPlatform run;
  run.files = {{"AREAFILE.KXX", suite.index},
               {"AREAFILE.KX", suite.records},
               {"FILEBONE.NA", suite.list}};
  (void)kx::RunKxDesc({}, run);
  return {plan, run.standardOutput.size()};
}

std::string Which(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/"}) {
    const std::string path = std::string(dir) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  std::fprintf(stderr, "%s not found\n", name);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_run KX_DESC FLOOR WORKDIR [RUNS]\n");
    return 2;
  }
  char resolved[4096];
  if (realpath(argv[1], resolved) == nullptr) {
    std::fprintf(stderr, "cannot find %s\n", argv[1]);
    return 2;
  }
  const std::string program = resolved;
  if (realpath(argv[2], resolved) == nullptr) {
    std::fprintf(stderr, "cannot find %s\n", argv[2]);
    return 2;
  }
  const std::string floor = resolved;
  const std::string work = argv[3];
  const int runs = argc > 4 ? std::max(5, std::atoi(argv[4])) : 11;
  const int areas = 2000;
  const int sizes[] = {2000, 50000, 200000, 800000};
  const std::string wc = Which("wc");
  const std::string cat = Which("cat");
  const char* lang = std::getenv("LANG");
  std::vector<std::string> environment;
  for (const char* name : {"PATH", "LANG", "LC_ALL", "LC_CTYPE"}) {
    if (const char* value = std::getenv(name)) {
      environment.push_back(std::string(name) + "=" + value);
    }
  }

  std::printf("kx_desc on %d areas, median of %d rounds, each command in turn "
              "within a round; LANG=%s\n",
              areas, runs, lang ? lang : "(unset)");
  std::printf("The record files are written record by record, as a suite in "
              "use is, so that the page cache holds them as it holds such a "
              "file.\n\n");
  std::printf("%8s %9s %10s %9s %9s %9s %9s %9s %9s %9s %9s %10s\n", "lines",
              "list MiB", "kx_desc s", "floor s", "wc -l s", "wc -w s",
              "cat s", "kx/floor", "kx/wc-l", "kx/wc-w", "peak MiB",
              "limit MiB");
  struct Row {
    int lines;
    double listMiB;
    Timing kx, floor, wcl, wcw, catAll;
  };
  std::vector<Row> rows;
  for (const int lines : sizes) {
    const std::string dir = work + "/m" + std::to_string(lines);
    (void)mkdir(dir.c_str(), 0755);
    (void)mkdir((dir + "/suite").c_str(), 0755);
    const kx::test::GeneratedSuite suite = kx::test::MakeGeneratedSuite(areas, lines, 1);
    WriteFile(dir + "/suite/AREAFILE.KXX", suite.index);
    WriteRecordByRecord(dir + "/suite/AREAFILE.KX", suite.records);
    WriteFile(dir + "/FILEBONE.NA", suite.list);
    const auto [plan, outputBytes] = Plan(suite);
    WriteFile(dir + "/plan", plan);

    std::vector<std::string> kxEnvironment = environment;
    kxEnvironment.push_back("KESTRIX=" + dir + "/suite");
    const std::vector<Command> commands = {
        {{program}, kxEnvironment},
        {{floor, "suite/AREAFILE.KXX", "suite/AREAFILE.KX", "FILEBONE.NA", "plan",
          std::to_string(outputBytes)},
         environment},
        {{wc, "-l", "FILEBONE.NA"}, environment},
        {{wc, "-w", "FILEBONE.NA"}, environment},
        {{cat, "FILEBONE.NA", "suite/AREAFILE.KX", "suite/AREAFILE.KXX"}, environment},
    };
    const std::vector<Timing> t = TimeInTurn(commands, dir, runs);
    Row row{lines, suite.list.size() / 1048576.0, t[0], t[1], t[2], t[3], t[4]};
    rows.push_back(row);
    std::printf("%8d %9.2f %10.4f %9.4f %9.4f %9.4f %9.4f %9.2f %9.2f %9.2f %9.1f %10.1f\n",
                lines, row.listMiB, row.kx.seconds, row.floor.seconds,
                row.wcl.seconds, row.wcw.seconds, row.catAll.seconds,
                row.kx.seconds / row.floor.seconds,
                row.kx.seconds / row.wcl.seconds,
                row.kx.seconds / row.wcw.seconds, row.kx.peakMiB,
                2 * row.listMiB + 8);
  }

  std::printf("\n");
  bool allMet = true;
  auto report = [&](bool met, const std::string& text) {
    std::printf("%s  %s\n", met ? "met   " : "MISSED", text.c_str());
    allMet = allMet && met;
  };
  char text[200];
  for (const Row& row : rows) {
    const double floorRatio = row.kx.seconds / row.floor.seconds;
    if (row.lines == 2000) {
      std::snprintf(text, sizeof text,
                    "2000 lines: kx_desc / floor = %.2f (at most 1.2)", floorRatio);
      report(floorRatio <= 1.2, text);
    }
    if (row.lines == 200000) {
      std::snprintf(text, sizeof text,
                    "200000 lines: kx_desc / floor = %.2f (at most 2.5)", floorRatio);
      report(floorRatio <= 2.5, text);
      std::snprintf(text, sizeof text,
                    "200000 lines: kx_desc / wc -l = %.2f (at most 5)",
                    row.kx.seconds / row.wcl.seconds);
      report(row.kx.seconds <= 5 * row.wcl.seconds, text);
      std::snprintf(text, sizeof text,
                    "200000 lines: kx_desc / wc -w = %.2f (at most 1)",
                    row.kx.seconds / row.wcw.seconds);
      report(row.kx.seconds <= row.wcw.seconds, text);
    }
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double doublings =
        std::log2(static_cast<double>(rows[i].lines) / rows[i - 1].lines);
    const double perDoubling =
        std::pow(rows[i].kx.seconds / rows[i - 1].kx.seconds, 1 / doublings);
    std::snprintf(text, sizeof text,
                  "%d to %d lines: time grows %.2f times per doubling (at most 2.2)",
                  rows[i - 1].lines, rows[i].lines, perDoubling);
    report(perDoubling <= 2.2, text);
  }
  for (const Row& row : rows) {
    std::snprintf(text, sizeof text,
                  "%d lines: peak resident %.1f MiB (at most %.1f)", row.lines,
                  row.kx.peakMiB, 2 * row.listMiB + 8);
    report(row.kx.peakMiB <= 2 * row.listMiB + 8, text);
  }
  return allMet ? 0 : 1;
}
