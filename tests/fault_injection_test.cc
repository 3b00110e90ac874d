// Every I/O operation on AREAFILE.KX made to fail in turn, N = 1, 2, ...
// until the run completes, once failing that operation alone and once
// failing it and every one after it, on a suite whose records are read in
// one sweep and on one whose records are read one by one. After each run:
// the message and exit code are those defined for that point, the count line
// appears only on a complete run, the file keeps its length, and every record
// is either as it was or fully rewritten, with every record written before
// the failure kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/driver.h"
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
// records in an order of their own; in the far layout the last one lies far
// from the others, so that no sweep is made.
enum class Layout { kTogether, kFar };

std::vector<Area> Areas(Layout layout) {
  return {
      {"ALPHA", 724 * 3, "First area"},
      {"beta", 724 * 0, "Second area"},
      {"GAMMA", 724 * 5, ""},
      {"DELTA", 724 * 1, "Fourth area"},
      {"EPSILON", 724 * 4, ""},
      {"ZETA", layout == Layout::kFar ? 724 * 200 : 724 * 2, "Last area"},
  };
}

const char kList[] =
    "AREA ALPHA 1 X First area\n"
    "AREA BETA 1 X Second area\n"
    "AREA DELTA 1 X Fourth area\n"
    "AREA delta 1 X Never used\n"
    "AREA ZETA 1 X Last area\n";

Suite MakeSuite(Layout layout) {
  std::vector<test::Area> areas;
  for (const Area& a : Areas(layout)) {
    areas.emplace_back(a.tag, "old " + a.tag, a.offset);
  }
  return BuildSuite(areas);
}

struct Outcome {
  ExitCode code;
  MemoryPlatform platform;
};

Outcome RunWith(Layout layout, int failAt, bool failOnward) {
  Outcome run{ExitCode::kSuccess, {}};
  const Suite suite = MakeSuite(layout);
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

// The offset a logged "seek N" names.
std::int32_t SeekOffset(const std::string& op) {
  return static_cast<std::int32_t>(std::stol(op.substr(5)));
}

std::string TagAt(Layout layout, std::int32_t offset) {
  for (const Area& a : Areas(layout)) {
    if (a.offset == offset) return a.tag;
  }
  return "?";
}

// Each record is its old self or its fully rewritten self, and the records
// written by the successful writes among `done` are rewritten.
void CheckRecords(Layout layout, const std::string& records,
                  const std::vector<std::string>& done, const std::string& at) {
  const Suite suite = MakeSuite(layout);
  ASSERT_EQ(records.size(), suite.records.size()) << at;
  std::vector<std::int32_t> written;
  for (std::size_t i = 0; i < done.size(); ++i) {
    if (done[i].rfind("write", 0) == 0) written.push_back(SeekOffset(done[i - 1]));
  }
  for (const Area& a : Areas(layout)) {
    const std::string old = suite.records.substr(a.offset, 724);
    const std::string now = records.substr(a.offset, 724);
    const bool rewritten =
        std::find(written.begin(), written.end(), a.offset) != written.end();
    const std::string expected =
        rewritten ? WithDescription(suite.records, a.offset, a.description)
                        .substr(a.offset, 724)
                  : old;
    EXPECT_TRUE(SameBytes(now, expected)) << at << ", area " << a.tag;
  }
}

// Whether `op` is the sweep's read of every record at once.
bool IsSweepRead(const std::string& op) {
  return op.rfind("read", 0) == 0 && op != "read 724";
}

void FailEachOperationInTurn(Layout layout) {
  const Outcome clean = RunWith(layout, 0, false);
  ASSERT_EQ(clean.code, ExitCode::kSuccess);
  const std::vector<std::string>& reference = clean.platform.operations;
  const std::vector<Area> areas = Areas(layout);
  if (layout == Layout::kTogether) {
    // The sweep (seek, read), a seek per area and a seek and a write when
    // found, then the close.
    ASSERT_EQ(reference.size(), 2 + 6u + 4u * 2 + 1);
    ASSERT_TRUE(IsSweepRead(reference[1]));
  } else {
    // seek, read (and seek, write when found) per area, then the close.
    ASSERT_EQ(reference.size(), 6u * 2 + 4u * 2 + 1);
  }

  const std::string seekError = "\r\nError in fseek Af\r\n";
  const std::string writeError = "\r\nError writing S\\AREAFILE.KX\r\n";
  for (const bool onward : {false, true}) {
    for (int n = 1;; ++n) {
      const Outcome run = RunWith(layout, n, onward);
      const std::string at =
          std::string(onward ? "failing from" : "failing only") + " operation " +
          std::to_string(n);
      if (n > static_cast<int>(reference.size())) {
        EXPECT_EQ(run.code, ExitCode::kSuccess) << at;
        break;
      }
      const std::string& op = reference[n - 1];
      const bool last = n == static_cast<int>(reference.size());
      const std::string next = last ? "" : reference[n];
      const std::vector<std::string> done(reference.begin(),
                                          reference.begin() + (n - 1));
      std::string error;
      ExitCode code = ExitCode::kFailure;
      std::vector<std::string> written = done;
      const bool sweep = IsSweepRead(op) || IsSweepRead(next);
      if (sweep) {
        // The records are then read one by one: alone, the failure changes
        // nothing; onward, the first area's positioning fails.
        if (onward) {
          error = seekError;
        } else {
          code = ExitCode::kSuccess;
          written = reference;
        }
      } else if (op.rfind("seek", 0) == 0 && next.rfind("write", 0) != 0) {
        error = seekError;  // positioning before a record is read
      } else if (op.rfind("read", 0) == 0) {
        const std::int32_t offset = SeekOffset(reference[n - 2]);
        error = "\r\n! Cannot read the record of area " +
                TagAt(layout, offset) + " at offset " +
                std::to_string(offset) + "\r\n";
        if (onward) {
          // What follows fails too: the next area's positioning, or after
          // the last area the close.
          error += offset == areas.back().offset ? writeError : seekError;
        } else {
          code = ExitCode::kSuccess;
          // The run goes on; only this area's write is missing.
          written = reference;
          if (next.rfind("seek", 0) == 0 && SeekOffset(next) == offset) {
            written.erase(written.begin() + n, written.begin() + n + 2);
          }
        }
      } else {
        error = writeError;  // positioning before a write, a write, the close
      }
      EXPECT_EQ(run.code, code) << at;
      EXPECT_EQ(run.platform.standardError, error) << at;
      EXPECT_EQ(run.platform.standardOutput.find("found and changed") !=
                    std::string::npos,
                code == ExitCode::kSuccess)
          << at;
      CheckRecords(layout, run.platform.files.at(kFile), written, at);
    }
  }
}

TEST(FaultInjection, EveryOperationFailsInTurnWithRecordsReadInOneSweep) {
  FailEachOperationInTurn(Layout::kTogether);
}

TEST(FaultInjection, EveryOperationFailsInTurnWithRecordsReadOneByOne) {
  FailEachOperationInTurn(Layout::kFar);
}

}  // namespace
}  // namespace kx::test
