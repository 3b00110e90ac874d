// Every I/O operation on AREAFILE.KX made to fail in turn, N = 1, 2, ...
// until the run completes, once failing that operation alone and once
// failing it and every one after it. After each run: the messages and exit
// code are those defined for that point, the count line appears only on a
// complete run, the file keeps its length, and every record is either as it
// was or fully rewritten, with every record written before the failure kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/kx_desc.h"
#include "fixture.h"
#include "memory_platform.h"

namespace kx::test {
namespace {

constexpr char kFile[] = "S\\AREAFILE.KX";

struct Area {
  std::string tag;
  std::int32_t offset;
  std::string description;  // after a complete run; "" when not listed
};

// Six areas: four listed (one in another case, one twice), two not, and
// records in an order of their own.
std::vector<Area> Areas() {
  return {
      {"ALPHA", kRecord * 3, "First area"},
      {"beta", kRecord * 0, "Second area"},
      {"GAMMA", kRecord * 5, ""},
      {"DELTA", kRecord * 1, "Fourth area"},
      {"EPSILON", kRecord * 4, ""},
      {"ZETA", kRecord * 2, "Last area"},
  };
}

const char kList[] =
    "AREA ALPHA 1 X First area\n"
    "AREA BETA 1 X Second area\n"
    "AREA DELTA 1 X Fourth area\n"
    "AREA delta 1 X Never used\n"
    "AREA ZETA 1 X Last area\n";

Suite MakeSuite() {
  std::vector<test::Area> areas;
  for (const Area& a : Areas()) {
    areas.emplace_back(a.tag, "old " + a.tag, a.offset);
  }
  return BuildSuite(areas);
}

struct Outcome {
  ExitCode code;
  MemoryPlatform platform;
};

Outcome RunWith(int failAt, bool failOnward) {
  Outcome run{ExitCode::kSuccess, {}};
  const Suite suite = MakeSuite();
  run.platform.environment = {{"KESTRIX", "S"}};
  run.platform.files = {{"S\\AREAFILE.KXX", suite.index},
                        {kFile, suite.records},
                        {"FILEBONE.NA", kList}};
  run.platform.watched = kFile;
  run.platform.failAt = failAt;
  run.platform.failOnward = failOnward;
  run.code = RunKxDesc({}, run.platform);
  return run;
}

// The offset a logged "read 724 at N" or "write 724 at N" names.
std::int32_t OffsetOf(const std::string& op) {
  return static_cast<std::int32_t>(std::stol(op.substr(op.find(" at ") + 4)));
}

bool IsRead(const std::string& op) { return op.rfind("read", 0) == 0; }
bool IsWrite(const std::string& op) { return op.rfind("write", 0) == 0; }

std::string TagAt(std::int32_t offset) {
  for (const Area& a : Areas()) {
    if (a.offset == offset) return a.tag;
  }
  return "?";
}

// The entry number, from 1, of the area whose record is at `offset`.
int EntryAt(std::int32_t offset) {
  const std::vector<Area> areas = Areas();
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (areas[i].offset == offset) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Each record is its old self or its fully rewritten self, and the records
// written by the successful writes among `done` are rewritten.
void CheckRecords(const std::string& records,
                  const std::vector<std::string>& done, const std::string& at) {
  const Suite suite = MakeSuite();
  ASSERT_EQ(records.size(), suite.records.size()) << at;
  std::vector<std::int32_t> written;
  for (std::size_t i = 0; i < done.size(); ++i) {
    if (IsWrite(done[i])) written.push_back(OffsetOf(done[i]));
  }
  for (const Area& a : Areas()) {
    const std::string old = suite.records.substr(a.offset, kRecord);
    const std::string now = records.substr(a.offset, kRecord);
    const bool rewritten =
        std::find(written.begin(), written.end(), a.offset) != written.end();
    const std::string expected =
        rewritten ? WithDescription(suite.records, a.offset, a.description)
                        .substr(a.offset, kRecord)
                  : old;
    EXPECT_TRUE(SameBytes(now, expected)) << at << ", area " << a.tag;
  }
}

TEST(FaultInjection, EveryOperationOnTheRecordsFailsInTurn) {
  const Outcome clean = RunWith(0, false);
  ASSERT_EQ(clean.code, ExitCode::kSuccess);
  const std::vector<std::string>& reference = clean.platform.operations;
  // A read per area, a write per area found, the flush to the disk, then
  // the close.
  ASSERT_EQ(reference.size(), 6u + 4u + 2);
  ASSERT_EQ(reference[reference.size() - 2], "sync");

  // The program's line, then the system's reason.
  const std::string writeError = "\r\nError writing S\\AREAFILE.KX\r\n"
                                 "kx_desc: /host/S\\AREAFILE.KX: Input/output "
                                 "error\r\n";
  const std::string unflushed = writeError;
  // A write that failed, with the writes that succeeded before it.
  auto unwritten = [&](const std::string& op, const std::vector<std::string>& done) {
    const long before = std::count_if(done.begin(), done.end(), IsWrite);
    const std::int32_t offset = OffsetOf(op);
    return writeError + "kx_desc: entry " + std::to_string(EntryAt(offset)) +
           " (" + TagAt(offset) + "): its record at offset " +
           std::to_string(offset) + " could not be written; " +
           std::to_string(before) +
           (before == 1 ? " area was" : " areas were") + " rewritten before it\r\n";
  };
  // A record the system could not read, named with the reason.
  auto unreadable = [](std::int32_t offset) {
    return "\r\n! Cannot read the record of area " + TagAt(offset) +
           " at offset " + std::to_string(offset) +
           "\r\nkx_desc: /host/S\\AREAFILE.KX: Input/output error\r\n";
  };
  for (const bool onward : {false, true}) {
    for (int n = 1;; ++n) {
      const Outcome run = RunWith(n, onward);
      const std::string at =
          std::string(onward ? "failing from" : "failing only") + " operation " +
          std::to_string(n);
      if (n > static_cast<int>(reference.size())) {
        EXPECT_EQ(run.code, ExitCode::kSuccess) << at;
        break;
      }
      const std::string& op = reference[n - 1];
      const std::vector<std::string> done(reference.begin(),
                                          reference.begin() + (n - 1));
      std::string error;
      ExitCode code = ExitCode::kFailure;
      bool counted = false;  // the count line is printed
      std::vector<std::string> written = done;
      if (IsRead(op) && !onward) {
        // That record is left alone and the run goes on to its count,
        // then ends with exit 1.
        error = unreadable(OffsetOf(op));
        counted = true;
        written = reference;
        written.erase(std::remove(written.begin(), written.end(),
                                  "write 724 at " + std::to_string(OffsetOf(op))),
                      written.end());
      } else if (IsRead(op)) {
        // Every record from there on is unreadable, and the flush to the
        // disk fails (or the close, when nothing was written to flush).
        for (std::size_t i = static_cast<std::size_t>(n) - 1;
             i < reference.size(); ++i) {
          if (IsRead(reference[i])) error += unreadable(OffsetOf(reference[i]));
        }
        error += std::any_of(done.begin(), done.end(), IsWrite) ? unflushed
                                                                 : writeError;
      } else if (IsWrite(op)) {
        error = unwritten(op, done);
      } else {
        error = op == "sync" ? unflushed : writeError;
        written = reference;
      }
      EXPECT_EQ(run.code, code) << at;
      EXPECT_EQ(run.platform.standardError, error) << at;
      EXPECT_EQ(run.platform.standardOutput.find("found and changed") !=
                    std::string::npos,
                counted)
          << at;
      CheckRecords(run.platform.files.at(kFile), written, at);
    }
  }
}

}  // namespace
}  // namespace kx::test
