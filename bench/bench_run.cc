// Times the whole kx_desc program on synthetic suites, beside wc -w and cat
// on the same files, and checks the performance targets.
//   bench_run KX_DESC WORKDIR [RUNS]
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

#include "generated_suite.h"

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

// Runs `argv` in `directory` with standard output to /dev/null and no
// controlling terminal, `runs` times after one unmeasured run.
Timing Time(const std::vector<std::string>& argv, const std::string& directory,
            const std::vector<std::string>& environment, int runs) {
  std::vector<double> seconds;
  double peak = 0;
  for (int run = 0; run <= runs; ++run) {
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
    if (run == 0) continue;
    seconds.push_back(elapsed);
    peak = std::max(peak, usage.ru_maxrss / 1024.0);
  }
  std::sort(seconds.begin(), seconds.end());
  return {seconds[seconds.size() / 2], peak};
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
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_run KX_DESC WORKDIR [RUNS]\n");
    return 2;
  }
  char resolved[4096];
  if (realpath(argv[1], resolved) == nullptr) {
    std::fprintf(stderr, "cannot find %s\n", argv[1]);
    return 2;
  }
  const std::string program = resolved;
  const std::string work = argv[2];
  const int runs = argc > 3 ? std::max(5, std::atoi(argv[3])) : 7;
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

  std::printf("kx_desc on %d areas, median of %d runs; LANG=%s\n\n", areas,
              runs, lang ? lang : "(unset)");
  std::printf("%8s %9s %10s %9s %9s %9s %10s %10s %12s\n", "lines", "list MiB",
              "kx_desc s", "wc -w s", "cat s", "kx/wc", "kx/cat", "peak MiB",
              "limit MiB");
  struct Row {
    int lines;
    double listMiB;
    Timing kx, wcw, catList, catAll;
  };
  std::vector<Row> rows;
  for (const int lines : sizes) {
    const std::string dir = work + "/m" + std::to_string(lines);
    (void)mkdir(dir.c_str(), 0755);
    (void)mkdir((dir + "/suite").c_str(), 0755);
    const kx::test::GeneratedSuite suite = kx::test::MakeGeneratedSuite(areas, lines, 1);
    WriteFile(dir + "/suite/AREAFILE.KXX", suite.index);
    WriteFile(dir + "/suite/AREAFILE.KX", suite.records);
    WriteFile(dir + "/FILEBONE.NA", suite.list);

    std::vector<std::string> kxEnvironment = environment;
    kxEnvironment.push_back("KESTRIX=" + dir + "/suite");
    Row row{lines, suite.list.size() / 1048576.0, {}, {}, {}, {}};
    row.kx = Time({program}, dir, kxEnvironment, runs);
    row.wcw = Time({wc, "-w", "FILEBONE.NA"}, dir, environment, runs);
    row.catList = Time({cat, "FILEBONE.NA"}, dir, environment, runs);
    row.catAll = Time({cat, "FILEBONE.NA", "suite/AREAFILE.KX", "suite/AREAFILE.KXX"},
                      dir, environment, runs);
    rows.push_back(row);
    std::printf("%8d %9.2f %10.4f %9.4f %9.4f %9.2f %10.2f %10.1f %12.1f\n",
                lines, row.listMiB, row.kx.seconds, row.wcw.seconds,
                row.catList.seconds, row.kx.seconds / row.wcw.seconds,
                row.kx.seconds / row.catAll.seconds, row.kx.peakMiB,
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
    if (row.lines == 200000) {
      std::snprintf(text, sizeof text,
                    "200000 lines: kx_desc / wc -w = %.2f (at most 1)",
                    row.kx.seconds / row.wcw.seconds);
      report(row.kx.seconds <= row.wcw.seconds, text);
    }
    if (row.lines == 2000) {
      std::snprintf(text, sizeof text,
                    "2000 lines: kx_desc / cat of the three files = %.2f (at most 3)",
                    row.kx.seconds / row.catAll.seconds);
      report(row.kx.seconds <= 3 * row.catAll.seconds, text);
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
