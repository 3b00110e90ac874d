// The report of kx_areas, a dry run and a run must agree, since they are one
// walk of the index: on random suites and lists, whose entries often share a
// record or name overlapping ones, every row of the report says what the run
// finds at that entry (the description stored there as the run reaches it,
// after the records rewritten before), the "change" and "same" rows are
// exactly the records the run rewrites, in order, with the descriptions it
// writes; nothing else changes; and the dry run's lines are those rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/kx_areas.h"
#include "app/kx_desc.h"
#include "fixture.h"
#include "memory_platform.h"

namespace kx::test {
namespace {

// The description a record holds where the file is `records`, as the report
// shows it: its length byte's worth of characters, at most 50.
std::string StoredAt(const std::string& records, std::int32_t offset) {
  const std::size_t at = static_cast<std::size_t>(offset) + 24;
  const std::size_t length =
      std::min<std::size_t>(static_cast<unsigned char>(records[at]), 50);
  return records.substr(at + 1, length);
}

struct ReportRow {
  std::string entry, tag, offset, status, description, newDescription;
};

std::string Unescape(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char c = field[++i];
    if (c == 't') {
      text += '\t';
    } else if (c == 'n') {
      text += '\n';
    } else if (c == 'x') {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += c;
    }
  }
  return text;
}

std::vector<ReportRow> ParseTsv(const std::string& tsv) {
  std::vector<ReportRow> rows;
  std::istringstream lines(tsv);
  std::string line;
  std::getline(lines, line);  // the header
  EXPECT_EQ(line, "entry\ttag\toffset\tstatus\tdescription\tnew");
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
         start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    EXPECT_EQ(fields.size(), 6u) << line;
    if (fields.size() != 6) continue;
    rows.push_back({fields[0], Unescape(fields[1]), fields[2], fields[3],
                    Unescape(fields[4]), Unescape(fields[5])});
  }
  return rows;
}

class RandomSuite {
 public:
  explicit RandomSuite(std::uint32_t seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::string Tag() {
    static const char* const kTags[] = {"TOOLS", "games", "Games", "TEXTS",
                                        "ABCDEFGHIJKLMNOPQRST", "A", "sound"};
    std::string tag = kTags[Below(7)];
    if (Below(4) == 0) {  // another case
      for (char& c : tag) {
        if (Below(2) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      }
    }
    if (Below(10) == 0) tag += "LONGERTAG@X";  // cleaned from the 17th on
    return tag;
  }

  std::string Description() {
    static const std::string kCharacters = "abcdefgh  ~@XYZ-!.";
    std::string text;
    const int length = Below(4) == 0 ? 48 + Below(16) : 2 + Below(30);
    for (int i = 0; i < length; ++i) text += kCharacters[Below(18)];
    return "D" + text + "E";
  }

  std::mt19937 random_;
};

TEST(ReportAgreement, TheReportIsWhatADryRunAndARunDo) {
  int compared = 0;
  int sharing = 0;  // suites where an entry finds an earlier entry's rewrite
  for (std::uint32_t seed = 1; seed <= 250; ++seed) {
    RandomSuite r(seed);
    const int records = 1 + r.Below(8);
    std::vector<Area> areas;
    const int entries = 1 + r.Below(12);
    for (int i = 0; i < entries; ++i) {
      std::int32_t offset = kRecord * r.Below(records + 2);  // some past the end
      if (r.Below(4) == 0) offset = r.Below(kRecord * records);  // overlapping
      if (r.Below(60) == 0) offset = -kRecord;
      areas.emplace_back(r.Tag(), r.Description(), offset,
                         r.Below(30) == 0 ? 21 : -1);
    }
    const Suite suite = BuildSuite(areas, kRecord * static_cast<std::size_t>(records));
    std::string list;
    for (int i = 0, n = r.Below(3 * entries); i < n; ++i) {
      list += "AREA " + r.Tag() + " 1 X " + r.Description() + "\n";
    }
    if (r.Below(5) == 0) list += "AREA JUNK 1 X For the junk tag\n";
    const std::string at = "seed " + std::to_string(seed);

    MemoryPlatform report;
    report.files = {{"AREAFILE.KXX", suite.index},
                    {"AREAFILE.KX", suite.records},
                    {"NET.NA", list}};
    ASSERT_EQ(RunKxAreas({"--tsv", "NET.NA"}, report), ExitCode::kSuccess) << at;
    // The system's own line ends, CR LF where it has them.
    const std::vector<ReportRow> rows =
        ParseTsv(Conventions().crLfLines ? FromCrLfLines(report.standardOutput)
                                         : report.standardOutput);

    MemoryPlatform dry;
    dry.files = report.files;
    const ExitCode dryCode = RunKxDesc({"-n", "NET.NA"}, dry);
    MemoryPlatform run;
    run.files = report.files;
    run.watched = "AREAFILE.KX";
    const ExitCode runCode = RunKxDesc({"NET.NA"}, run);

    // The report's rows, applied by hand in index order, give the file the
    // run leaves; each row's stored description is what the file holds at
    // that point; the dry run names the same areas.
    std::string expected = suite.records;
    std::vector<std::int32_t> rewritten;
    std::string dryLines;
    bool stops = false;
    bool seesEarlierRewrite = false;
    for (const ReportRow& row : rows) {
      if (row.status == "bad offset") stops = true;
      if (row.status == "missing" || row.status == "bad offset" ||
          row.status == "not reached" || row.status == "no record") {
        continue;
      }
      const std::int32_t offset = std::stoi(row.offset);
      EXPECT_EQ(row.description, StoredAt(expected, offset))
          << at << ", entry " << row.entry;
      seesEarlierRewrite |= StoredAt(expected, offset) != StoredAt(suite.records, offset);
      if (row.status == "unlisted") continue;
      EXPECT_EQ(row.status == "same",
                row.description == row.newDescription &&
                    static_cast<unsigned char>(expected[offset + 24]) ==
                        row.newDescription.size())
          << at << ", entry " << row.entry;
      expected = WithDescription(expected, offset, row.newDescription);
      rewritten.push_back(offset);
      dryLines += row.tag + ": \"" + row.description + "\" -> \"" +
                  row.newDescription + "\"\r\n";
    }
    const ExitCode expectedCode = stops ? ExitCode::kFailure : ExitCode::kSuccess;
    EXPECT_EQ(runCode, expectedCode) << at;
    EXPECT_EQ(dryCode, expectedCode) << at;
    EXPECT_TRUE(SameBytes(run.files["AREAFILE.KX"], expected)) << at;
    std::vector<std::int32_t> written;
    for (const std::string& op : run.operations) {
      if (op.rfind("write", 0) == 0) {
        written.push_back(std::stoi(op.substr(op.find(" at ") + 4)));
      }
    }
    EXPECT_EQ(written, rewritten) << at;
    EXPECT_EQ(dry.files["AREAFILE.KX"], suite.records) << at;
    const std::string& dryOut = dry.standardOutput;
    const std::size_t from = dryOut.find("Updating area descriptions\r\n");
    ASSERT_NE(from, std::string::npos) << at;
    const std::size_t start = from + 28;
    const std::size_t end = dryOut.find("\r\n\xFE ", start);
    EXPECT_EQ(dryOut.substr(start, (end == std::string::npos ? dryOut.size() : end) - start),
              dryLines)
        << at;
    compared += !rewritten.empty();
    sharing += seesEarlierRewrite;
  }
  // Most random suites have areas to rewrite.
  EXPECT_GT(compared, 150);
  EXPECT_GT(sharing, 50);
}

}  // namespace
}  // namespace kx::test
