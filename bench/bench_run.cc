// Times both programs on synthetic suites of 2000 areas beside honest
// floors: a C program that makes only the system calls of the run's plan
// (bench/floor.c), the same built as C++ (the C++ runtime loaded), a minimal
// C reader of the list's lines and words, wc -l and LC_ALL=C sort -u. Every
// command of a group runs in turn within each round, after one unmeasured
// round, each spawned (posix_spawn) from this small process; the medians
// give the ratios, which are checked against the goals.
//   bench_run BUILD_DIR WORKDIR [RUNS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "run/area_match.h"
#include "app/kx_desc.h"
#include "generated_suite.h"
#include "list/backbone_list.h"
#include "memory_platform.h"
#include "suite/area_files.h"

extern char** environ;

namespace {

constexpr int kAreas = 2000;
constexpr int kRecord = 724;

struct Timing {
  double seconds = 0;  // median wall time
  double peakMiB = 0;  // largest peak resident size seen
  long minorFaults = 0;  // median of the fresh pages the process touched
};

// What one run of a command measured.
struct Measured {
  double seconds = 0;
  double peakMiB = 0;
  long minorFaults = 0;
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
  for (std::size_t at = 0; at < bytes.size(); at += kRecord) {
    const std::size_t size = std::min<std::size_t>(kRecord, bytes.size() - at);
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
  std::string directory;
};

// Runs `command` once in its directory with the standard streams on
// /dev/null, in a session of its own (no controlling terminal), spawned
// without a copy of this process; gives its wall time, its peak resident
// size and its minor faults (each a fresh page it touched: mapped,
// zeroed, unmapped).
Measured RunOnce(const Command& command) {
  std::vector<char*> args;
  for (const auto& a : command.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const auto& e : command.environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  (void)posix_spawn_file_actions_init(&actions);
  (void)posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                         O_RDONLY, 0);
  (void)posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                         O_WRONLY, 0);
  (void)posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                         O_WRONLY, 0);
  (void)posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str());
  (void)posix_spawnattr_init(&attributes);
  (void)posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, args[0], &actions, &attributes, args.data(), env.data());
  int status = 0;
  rusage usage{};
  if (spawned == 0) (void)wait4(child, &status, 0, &usage);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  (void)posix_spawn_file_actions_destroy(&actions);
  (void)posix_spawnattr_destroy(&attributes);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0], status);
    std::exit(2);
  }
  return {elapsed, usage.ru_maxrss / 1024.0, usage.ru_minflt};
}

// Runs each of `commands` `runs` times, after one unmeasured round, one
// command after the other within each round, so that what the machine is
// doing weighs on all of them alike; gives each one's median.
std::vector<Timing> TimeInTurn(const std::vector<Command>& commands, int runs) {
  std::vector<std::vector<double>> seconds(commands.size());
  std::vector<std::vector<long>> faults(commands.size());
  std::vector<Timing> timings(commands.size());
  for (int run = 0; run <= runs; ++run) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const Measured once = RunOnce(commands[c]);
      if (run == 0) continue;
      seconds[c].push_back(once.seconds);
      faults[c].push_back(once.minorFaults);
      timings[c].peakMiB = std::max(timings[c].peakMiB, once.peakMiB);
    }
  }
  for (std::size_t c = 0; c < commands.size(); ++c) {
    std::sort(seconds[c].begin(), seconds[c].end());
    std::sort(faults[c].begin(), faults[c].end());
    timings[c].seconds = seconds[c][seconds[c].size() / 2];
    timings[c].minorFaults = faults[c][faults[c].size() / 2];
  }
  return timings;
}

// The run's plan for a suite and a list, as the run makes it: for each
// index entry its record offset and whether the run rewrites it; and the
// bytes the run writes to standard output.
std::pair<std::string, std::size_t> Plan(const kx::test::GeneratedSuite& suite) {
  kx::test::MemoryPlatform platform;
  platform.files = {{"KXX", suite.index}, {"LIST", suite.list}};
  const kx::AreaIndexTable table =
      kx::LoadAreaIndex(*platform.OpenReadOnly("KXX")).value();
  const kx::TextList list =
      kx::ReadBackboneList(*platform.OpenStreamed("LIST")).value().entries;
  const std::vector<kx::AreaMatch> matches = kx::MatchAreas(table.entries, list);
  std::string plan;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const std::int32_t offset = table.entries[i].recordOffset;
    const bool whole = offset >= 0 && static_cast<std::size_t>(offset) + kRecord <=
                                          suite.records.size();
    plan += std::to_string(offset) + (matches[i].listed() && whole ? " 1\n" : " 0\n");
  }
  kx::test::MemoryPlatform run;
  run.files = {{"AREAFILE.KXX", suite.index},
               {"AREAFILE.KX", suite.records},
               {"FILEBONE.NA", suite.list}};
  (void)kx::RunKxDesc({}, run);
  return {plan, run.standardOutput.size()};
}

// The list with each "e" written as an accented letter in UTF-8, "\xC3\xA9".
std::string Accented(const std::string& list) {
  std::string text;
  text.reserve(list.size() + list.size() / 8);
  for (const char c : list) {
    if (c == 'e') {
      text += "\xC3\xA9";
    } else {
      text += c;
    }
  }
  return text;
}

// FNV-1a over the upper-cased bytes: the fixed hash whose slot in a table of
// 4096 the crafted tags all share.
std::uint32_t Fnv1a(const std::string& word) {
  std::uint32_t hash = 2166136261u;
  for (const char c : word) {
    hash ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    hash *= 16777619u;
  }
  return hash;
}

// `count` distinct tags of eight letters, "A......Z", all alike for a quick
// filter on length and first and last letter; with `colliding`, all in the
// same slot of a 4096-slot FNV-1a table.
std::vector<std::string> EightLetterTags(std::size_t count, bool colliding,
                                         std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> tags;
  std::map<std::string, bool> seen;
  std::string tag = "AxxxxxxZ";
  while (tags.size() < count) {
    for (int i = 1; i <= 6; ++i) tag[i] = static_cast<char>('A' + random() % 26);
    if (colliding && (Fnv1a(tag) & 4095) != 0) continue;
    if (!seen.emplace(tag, true).second) continue;
    tags.push_back(tag);
  }
  return tags;
}

// A suite of 2000 areas with the tags `tags` (the first kAreas), and a list
// of `lines` lines for `decoys` (the others) and, in its last third, the
// suite's areas: the shape of the generated list, the tags chosen.
kx::test::GeneratedSuite TaggedSuite(const std::vector<std::string>& tags,
                                     int lines) {
  kx::test::GeneratedSuite suite;
  suite.records.assign(static_cast<std::size_t>(kAreas) * kRecord, '\0');
  for (int i = 0; i < kAreas; ++i) {
    const std::string& tag = tags[static_cast<std::size_t>(i)];
    std::string entry(26, '\0');
    entry[0] = static_cast<char>(tag.size());
    entry.replace(1, tag.size(), tag);
    const auto offset = static_cast<std::uint32_t>(i * kRecord);
    for (int b = 0; b < 4; ++b) entry[21 + b] = static_cast<char>(offset >> (8 * b));
    suite.index += entry;
  }
  // Four in five of the suite's areas named, one after the other, from the
  // start of the last third on; every other line names a decoy.
  const std::size_t decoys = tags.size() - kAreas;
  const int named = lines - lines / 3;
  for (int i = 0; i < lines; ++i) {
    const int area = i - named;
    const std::string& tag =
        area >= 0 && area < kAreas * 4 / 5
            ? tags[static_cast<std::size_t>(area)]
            : tags[kAreas + static_cast<std::size_t>(i) % decoys];
    suite.list += "AREA " + tag + " 1 XF Files for the tools and games\r\n";
  }
  return suite;
}

// Writes `suite` into `directory`: the suite, the list as FILEBONE.NA, the
// list accented in UTF-8 as ACCENTED.NA, and the floor's plan.
void Place(const std::string& directory, const kx::test::GeneratedSuite& suite) {
  (void)mkdir(directory.c_str(), 0755);
  (void)mkdir((directory + "/suite").c_str(), 0755);
  WriteFile(directory + "/suite/AREAFILE.KXX", suite.index);
  WriteRecordByRecord(directory + "/suite/AREAFILE.KX", suite.records);
  WriteFile(directory + "/FILEBONE.NA", suite.list);
  WriteFile(directory + "/ACCENTED.NA", Accented(suite.list));
  const auto [plan, outputBytes] = Plan(suite);
  WriteFile(directory + "/plan", plan);
  WriteFile(directory + "/output", std::to_string(outputBytes));
}

const int kSizes[] = {50000, 100000, 200000, 400000};

// Every data set of the bench under `work`: the small list's, and for each
// size the generated suite's and the crafted and uncrafted ones'.
void PrepareAll(const std::string& work) {
  Place(work + "/small", kx::test::MakeGeneratedSuite(kAreas, 2000, 1));
  const std::vector<std::string> colliding = EightLetterTags(kAreas + 20000, true, 7);
  const std::vector<std::string> plain = EightLetterTags(kAreas + 20000, false, 7);
  for (const int lines : kSizes) {
    const std::string at = work + "/l" + std::to_string(lines);
    Place(at, kx::test::MakeGeneratedSuite(kAreas, lines, 1));
    Place(at + "c", TaggedSuite(colliding, lines));
    Place(at + "u", TaggedSuite(plain, lines));
  }
}

struct Set {
  std::string directory;
  double listMiB = 0;
};

Set SetIn(const std::string& directory) {
  struct stat info {};
  (void)stat((directory + "/FILEBONE.NA").c_str(), &info);
  return {directory, info.st_size / 1048576.0};
}

// The program `name` in /usr/bin or /bin; "" when there is none.
std::string Find(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/"}) {
    const std::string path = std::string(dir) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

std::string Which(const char* name) {
  const std::string path = Find(name);
  if (path.empty()) {
    std::fprintf(stderr, "%s not found\n", name);
    std::exit(2);
  }
  return path;
}

std::string Resolved(const std::string& path) {
  char resolved[4096];
  if (realpath(path.c_str(), resolved) == nullptr) {
    std::fprintf(stderr, "cannot find %s\n", path.c_str());
    std::exit(2);
  }
  return resolved;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The instructions a command executes, as valgrind's callgrind counts
// them: the same on a loaded machine as on an idle one. In all, and
// inclusive of each function named (as callgrind_annotate shows it, up to
// its parameters); a function never reached counts 0.
struct Counted {
  long long total = 0;
  std::map<std::string, long long> inclusive;
};

// A number as callgrind writes it, "1,234,567".
long long CountIn(const std::string& text, std::size_t at) {
  long long value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == ',') continue;
    if (text[at] < '0' || text[at] > '9') break;
    value = value * 10 + (text[at] - '0');
  }
  return value;
}

std::optional<Counted> CountInstructions(const Command& command,
                                         const std::string& work,
                                         const std::string& name,
                                         const std::vector<std::string>& functions) {
  const std::string valgrind = Find("valgrind");
  const std::string annotate = Find("callgrind_annotate");
  if (valgrind.empty() || annotate.empty()) return std::nullopt;
  const std::string out = work + "/callgrind." + name;
  const std::string log = work + "/callgrind." + name + ".log";
  Command counted = command;
  counted.argv = {valgrind, "--tool=callgrind", "--callgrind-out-file=" + out,
                  "--log-file=" + log};
  counted.argv.insert(counted.argv.end(), command.argv.begin(), command.argv.end());
  (void)RunOnce(counted);
  Counted result;
  const std::string logged = ReadAll(log);
  const std::size_t collected = logged.find("Collected : ");
  if (collected == std::string::npos) return std::nullopt;
  result.total = CountIn(logged, collected + 12);
  const std::string table = work + "/callgrind." + name + ".txt";
  const std::string call = annotate + " --inclusive=yes --threshold=100 " + out +
                           " > " + table + " 2>/dev/null";
  if (std::system(call.c_str()) != 0) return std::nullopt;
  std::ifstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    for (const std::string& function : functions) {
      if (result.inclusive.count(function) != 0) continue;
      // A C++ function's name is followed by its parameters, a C one's by
      // the object it is in.
      std::size_t at = line.find(":" + function + "(");
      if (at == std::string::npos) at = line.find(":" + function + " [");
      const std::size_t first = line.find_first_not_of(' ');
      if (at == std::string::npos || first == std::string::npos) continue;
      result.inclusive[function] = CountIn(line, first);
    }
  }
  return result;
}

// The phases of a run that count on their own, by the function that does
// each, in the order a run meets them.
const struct {
  const char* name;
  const char* function;
} kPhases[] = {
    {"index read", "kx::LoadAreaIndex"},
    {"the suite's tag set", "kx::TagsOf"},
    {"list read", "kx::ReadBackboneList"},
    {"matching", "kx::MatchAreas"},
    {"record walk", "kx::WalkAreas"},
};

// The commands measured on each list size, by name, in the order run.
const char* const kNames[] = {
    "kx_desc",      "floor",         "wc -l",         "line reader",
    "kx_desc -n",   "kx_areas",      "kx_areas -t",   "kx_areas --check -q",
    "sort -u",      "--from ASCII",  "--from accented", "crafted kx_desc",
    "uncrafted kx_desc",
};
enum Index {
  kKxDesc, kFloor, kWc, kReader, kDry, kTable, kTsv, kCheck, kSort,
  kFromAscii, kFromAccented, kCrafted, kUncrafted, kCommands,
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--prepare") {
    PrepareAll(argv[2]);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_run BUILD_DIR WORKDIR [RUNS [PHASES_DIR]]\n");
    return 2;
  }
  const std::string build = argv[1];
  const std::string kxDesc = Resolved(build + "/kx_desc");
  const std::string kxAreas = Resolved(build + "/kx_areas");
  const std::string floorC = Resolved(build + "/bench/kx_floor");
  const std::string floorCxx = Resolved(build + "/bench/kx_floor_cxx");
  const std::string reader = Resolved(build + "/bench/kx_line_reader");
  const std::string work = Resolved(argv[2]);
  const int runs = argc > 3 ? std::max(5, std::atoi(argv[3])) : 11;
  // The phases are counted in a build of their own when one is given: one
  // optimized across its modules inlines them into each other.
  const std::string phasesDesc =
      argc > 4 ? Resolved(std::string(argv[4]) + "/kx_desc") : kxDesc;
  const std::string wc = Which("wc");
  const std::string sort = Which("sort");
  std::vector<std::string> environment;
  for (const char* name : {"PATH", "LANG", "LC_ALL", "LC_CTYPE"}) {
    if (const char* value = std::getenv(name)) {
      environment.push_back(std::string(name) + "=" + value);
    }
  }
  std::vector<std::string> cLocale = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
  const char* lang = std::getenv("LANG");
  std::printf("2000 areas; medians of %d rounds, the commands of each group in "
              "turn within a round, each spawned from a small parent; LANG=%s\n\n",
              runs, lang ? lang : "(unset)");

  // Small lists: the floor is the process itself.
  // The data sets are made by a process of their own, so that this one
  // stays small: a process spawned from it starts with its memory counted.
  std::fprintf(stderr, "making the suites and lists\n");
  (void)RunOnce({{Resolved("/proc/self/exe"), "--prepare", work}, environment, work});
  const Set small = SetIn(work + "/small");
  auto withSuite = [&](const Set& set) {
    std::vector<std::string> env = environment;
    env.push_back("KESTRIX=" + set.directory + "/suite");
    return env;
  };
  auto floorCommand = [&](const std::string& floor, const Set& set) {
    return Command{{floor, "suite/AREAFILE.KXX", "suite/AREAFILE.KX", "FILEBONE.NA",
                    "plan", ReadAll(set.directory + "/output")},
                   environment, set.directory};
  };
  const std::vector<Timing> first = TimeInTurn(
      {{{kxDesc}, withSuite(small), small.directory},
       floorCommand(floorC, small), floorCommand(floorCxx, small)},
      runs * 3);
  std::printf("2,000 lines: kx_desc %.2f ms, C floor %.2f ms, C++ floor %.2f ms\n",
              first[0].seconds * 1e3, first[1].seconds * 1e3, first[2].seconds * 1e3);

  // The same run's work counted, which no load of the machine moves: its
  // instructions, and the fresh pages it touched (minor faults, medians of
  // the rounds above). The floor's read of its own plan (fscanf) is no part
  // of a run, and is left out of its count.
  std::vector<std::string> functions = {"main", "__isoc99_fscanf"};
  for (const auto& phase : kPhases) functions.push_back(phase.function);
  const std::optional<Counted> countedRun = CountInstructions(
      {{kxDesc}, withSuite(small), small.directory}, work, "kx_desc", functions);
  const std::optional<Counted> countedFloor = CountInstructions(
      floorCommand(floorCxx, small), work, "floor", functions);
  const std::optional<Counted> countedPhases =
      phasesDesc == kxDesc
          ? countedRun
          : CountInstructions({{phasesDesc}, withSuite(small), small.directory},
                              work, "kx_desc.phases", functions);
  std::printf("\ncounted, 2,000 lines%30s%14s\n", "kx_desc", "C++ floor");
  const auto millions = [](long long count) { return count / 1e6; };
  long long runInstructions = 0;
  long long floorInstructions = 0;
  if (countedRun && countedFloor) {
    const Counted& run = *countedRun;
    const Counted& floor = *countedFloor;
    const long long planRead = floor.inclusive.count("__isoc99_fscanf")
                                   ? floor.inclusive.at("__isoc99_fscanf")
                                   : 0;
    runInstructions = run.total;
    floorInstructions = floor.total - planRead;
    auto at = [](const Counted& c, const char* function) {
      const auto found = c.inclusive.find(function);
      return found == c.inclusive.end() ? 0LL : found->second;
    };
    std::printf("%-34s%12.2f M%12.2f M  (its plan's read, %.2f M, left out)\n",
                "instructions", millions(runInstructions),
                millions(floorInstructions), millions(planRead));
    std::printf("%-34s%12.2f M%12.2f M\n", "  before and after main",
                millions(run.total - at(run, "main")),
                millions(floor.total - at(floor, "main")));
    std::printf("%-34s%12.2f M%12.2f M\n", "  main", millions(at(run, "main")),
                millions(at(floor, "main") - planRead));
    if (phasesDesc != kxDesc) {
      std::printf("  its phases, in %s%s\n", argv[4],
                  countedPhases ? "" : ": not counted");
    }
    for (const auto& phase : kPhases) {
      if (!countedPhases) break;
      std::printf("    %-30s%12.2f M\n", phase.name,
                  millions(at(*countedPhases, phase.function)));
    }
  } else {
    std::printf("instructions: not counted (valgrind's callgrind is not here)\n");
  }
  std::printf("%-34s%14ld%14ld\n", "fresh pages (minor faults)",
              first[0].minorFaults, first[2].minorFaults);

  // Lists of 50,000 to 400,000 lines, every command on each, all of them in
  // one group: each round runs every command on every size, so that what
  // the machine does weighs on the sizes alike too.
  std::vector<std::vector<Timing>> timings;
  std::vector<double> listMiB;
  std::vector<Command> all;
  std::printf("\n%-22s", "lines");
  for (const int lines : kSizes) std::printf("%12d", lines);
  std::printf("\n");
  for (const int lines : kSizes) {
    const std::string at = work + "/l" + std::to_string(lines);
    const Set set = SetIn(at);
    const Set crafted = SetIn(at + "c");
    const Set uncrafted = SetIn(at + "u");
    const std::vector<std::string> env = withSuite(set);
    const std::vector<Command> commands = {
        {{kxDesc}, env, at},
        floorCommand(floorC, set),
        {{wc, "-l", "FILEBONE.NA"}, environment, at},
        {{reader, "FILEBONE.NA"}, environment, at},
        {{kxDesc, "-n"}, env, at},
        {{kxAreas, "FILEBONE.NA"}, env, at},
        {{kxAreas, "-t", "FILEBONE.NA"}, env, at},
        {{kxAreas, "--check", "-q", "FILEBONE.NA"}, env, at},
        {{sort, "-u", "FILEBONE.NA"}, cLocale, at},
        {{kxDesc, "--from", "UTF-8"}, env, at},
        {{kxDesc, "--from", "UTF-8", "ACCENTED.NA"}, env, at},
        {{kxDesc}, withSuite(crafted), crafted.directory},
        {{kxDesc}, withSuite(uncrafted), uncrafted.directory},
    };
    all.insert(all.end(), commands.begin(), commands.end());
    listMiB.push_back(set.listMiB);
  }
  const std::vector<Timing> measured = TimeInTurn(all, runs);
  for (std::size_t size = 0; size < listMiB.size(); ++size) {
    timings.emplace_back(measured.begin() + static_cast<long>(size * kCommands),
                         measured.begin() + static_cast<long>((size + 1) * kCommands));
  }
  for (int c = 0; c < kCommands; ++c) {
    std::printf("%-22s", kNames[c]);
    for (const auto& t : timings) std::printf("%10.2fms", t[c].seconds * 1e3);
    std::printf("\n");
  }
  std::printf("%-22s", "list MiB");
  for (const double m : listMiB) std::printf("%12.1f", m);
  std::printf("\n%-22s", "kx_desc peak MiB");
  for (const auto& t : timings) std::printf("%12.1f", t[kKxDesc].peakMiB);
  std::printf("\n%-22s", "kx_areas peak MiB");
  for (const auto& t : timings) std::printf("%12.1f", t[kTable].peakMiB);
  std::printf("\n%-22s", "sort -u peak MiB");
  for (const auto& t : timings) std::printf("%12.1f", t[kSort].peakMiB);
  std::printf("\n\n");

  bool allMet = true;
  auto goal = [&](const char* measure, double value, double most) {
    const bool met = value <= most;
    std::printf("%s  %-58s %6.2f  (at most %.2f)\n", met ? "met   " : "MISSED",
                measure, value, most);
    allMet = allMet && met;
  };
  auto info = [&](const char* measure, double value) {
    std::printf("        %-58s %6.2f\n", measure, value);
  };
  const std::vector<Timing>& at200 = timings[2];
  const std::vector<Timing>& at400 = timings[3];
  auto ratio = [](const std::vector<Timing>& t, int a, int b) {
    return t[static_cast<std::size_t>(a)].seconds / t[static_cast<std::size_t>(b)].seconds;
  };
  goal("2000 x 2,000: kx_desc / C++ floor", first[0].seconds / first[2].seconds, 1.10);
  if (floorInstructions > 0) {
    goal("2000 x 2,000: kx_desc / C++ floor, instructions",
         static_cast<double>(runInstructions) / floorInstructions, 1.6);
  }
  goal("2000 x 2,000: kx_desc / C++ floor, fresh pages",
       static_cast<double>(first[0].minorFaults) / first[2].minorFaults, 1.3);
  info("2000 x 2,000: kx_desc / C floor", first[0].seconds / first[1].seconds);
  info("2000 x 2,000: C++ floor / C floor", first[2].seconds / first[1].seconds);
  goal("2000 x 200,000: kx_desc / floor", ratio(at200, kKxDesc, kFloor), 2.0);
  goal("2000 x 200,000: kx_desc / wc -l", ratio(at200, kKxDesc, kWc), 3.5);
  info("2000 x 200,000: kx_desc / minimal C line reader", ratio(at200, kKxDesc, kReader));
  goal("200,000 lines: kx_areas --check -q / kx_desc -n", ratio(at200, kCheck, kDry), 1.5);
  goal("200,000 lines: kx_areas table / LC_ALL=C sort -u", ratio(at200, kTable, kSort), 1.0);
  info("200,000 lines: kx_areas -t / LC_ALL=C sort -u", ratio(at200, kTsv, kSort));
  info("200,000 lines: kx_areas table / kx_desc -n", ratio(at200, kTable, kDry));
  goal("200,000 lines: kx_areas peak MiB / (1.5 x list MiB + 8)",
       at200[kTable].peakMiB / (1.5 * listMiB[2] + 8), 1.0);
  info("200,000 lines: kx_areas peak MiB / list MiB", at200[kTable].peakMiB / listMiB[2]);
  goal("200,000 lines: --from UTF-8 / plain run, accented list",
       ratio(at200, kFromAccented, kKxDesc), 1.5);
  info("200,000 lines: --from UTF-8 / plain run, ASCII list",
       ratio(at200, kFromAscii, kKxDesc));
  goal("400,000 lines: crafted collisions / the same list uncrafted",
       ratio(at400, kCrafted, kUncrafted), 1.5);
  // Growth is the programs': the floors and the other tools are shown for
  // what the machine gives.
  double worst = 0;
  const char* worstName = "";
  for (const int c : {kKxDesc, kDry, kTable, kTsv, kCheck, kFromAscii, kFromAccented,
                      kCrafted, kUncrafted}) {
    for (std::size_t i = 1; i < timings.size(); ++i) {
      const double growth = timings[i][static_cast<std::size_t>(c)].seconds /
                            timings[i - 1][static_cast<std::size_t>(c)].seconds;
      if (growth > worst) {
        worst = growth;
        worstName = kNames[c];
      }
    }
  }
  char measure[120];
  std::snprintf(measure, sizeof measure, "growth per doubling, worst case (%s)",
                worstName);
  goal(measure, worst, 2.05);
  for (const int c : {kFloor, kWc, kReader, kSort}) {
    double most = 0;
    for (std::size_t i = 1; i < timings.size(); ++i) {
      most = std::max(most, timings[i][static_cast<std::size_t>(c)].seconds /
                                timings[i - 1][static_cast<std::size_t>(c)].seconds);
    }
    std::snprintf(measure, sizeof measure, "growth per doubling, worst, %s", kNames[c]);
    info(measure, most);
  }
  return allMet ? 0 : 1;
}
