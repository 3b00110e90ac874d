/*
 * Makes the index, records and list of a synthetic suite in memory, with one seeded generator
 * behind each random choice. Because the draws share its state, adding, dropping or moving one
 * changes what is drawn after it. The index and records are laid out first, then the lines naming
 * the suite's areas are gathered, and one pass over the list merges them with filler.
 */
#include "generated_suite.h"

#include <algorithm>
#include <random>
#include <vector>

#include "fixture.h"

namespace kx::test {
namespace {

constexpr std::size_t kEntrySize = 26;

const char* const kWords[] = {
    "Files", "for",   "the",     "system", "utilities", "and",  "tools",
    "games", "music", "drivers", "network", "programs",  "texts", "sources",
    "disk",  "new",   "old",     "archive", "packages",  "help", "graphics",
};

std::string Description(std::mt19937& random, int words) {
  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
  }
  return text;
}

std::string SuiteTag(int area) { return "AREA" + std::to_string(area); }

std::string MixedCase(std::string tag) {
  // Only even positions are lowered, so "AREA12" becomes "aReA12"; digits are outside the range
  // and stay.
  for (std::size_t i = 0; i < tag.size(); i += 2) {
    if (tag[i] >= 'A' && tag[i] <= 'Z') tag[i] = static_cast<char>(tag[i] + 32);
  }
  return tag;
}

std::string AreaLine(std::mt19937& random, const std::string& tag) {
  return "AREA " + tag + " " + std::to_string(1 + random() % 3) + " XF " +
         Description(random, 4 + static_cast<int>(random() % 5)) + "\r\n";
}

}  // namespace

GeneratedSuite MakeGeneratedSuite(int areas, int lines, std::uint32_t seed) {
  std::mt19937 random(seed);
  GeneratedSuite suite;

  std::vector<int> slots(static_cast<std::size_t>(areas));
  for (int i = 0; i < areas; ++i) slots[i] = i;
  std::shuffle(slots.begin(), slots.end(), random);
  suite.records.assign(static_cast<std::size_t>(areas) * kRecord, '\0');
  for (int i = 0; i < areas; ++i) {
    const std::string tag = SuiteTag(i);
    std::string entry(kEntrySize, '\0');
    // A length byte, the tag from byte 1, and the record offset in bytes 21 to 24, low byte first:
    // 724 is stored as D4 02 00 00.
    entry[0] = static_cast<char>(tag.size());
    entry.replace(1, tag.size(), tag);
    const auto offset = static_cast<std::uint32_t>(slots[i] * kRecord);
    for (int b = 0; b < 4; ++b) {
      entry[21 + b] = static_cast<char>((offset >> (8 * b)) & 0xFF);
    }
    suite.index += entry;
    const std::string old = "Old description " + std::to_string(i);
    suite.records[offset + 24] = static_cast<char>(old.size());
    suite.records.replace(offset + 25, old.size(), old);
  }

  // The lines that name the suite's areas, in a shuffled order.
  std::vector<std::string> named;
  for (int i = 0; i < areas; ++i) {
    if (random() % 10 >= 8) continue;
    ++suite.namedAreas;
    named.push_back(AreaLine(random, SuiteTag(i)));
    if (random() % 10 == 0) named.push_back(AreaLine(random, MixedCase(SuiteTag(i))));
  }
  std::shuffle(named.begin(), named.end(), random);
  if (named.size() > static_cast<std::size_t>(lines)) named.resize(lines);

  // Where they go: random lines of the last third, or the end of the list.
  const int last = lines - static_cast<int>(named.size());
  // The minimum leaves at least one place per named line, so the resize below only shrinks. With
  // 300 lines and 50 named, places start at 200; with 150 named, they start at 150 and all are
  // used.
  const int from = std::min(last, lines - lines / 3);
  std::vector<int> places;
  for (int i = from; i < lines; ++i) places.push_back(i);
  std::shuffle(places.begin(), places.end(), random);
  places.resize(named.size());
  // The loop below compares only the next place with a rising line number, so the places must
  // ascend or named lines would be passed over.
  std::sort(places.begin(), places.end());

  std::size_t next = 0;
  for (int i = 0; i < lines; ++i) {
    if (next < places.size() && places[next] == i) {
      suite.list += named[next++];
      continue;
    }
    const unsigned kind = random() % 100;
    if (kind < 2) {
      suite.list += "% " + Description(random, 6) + "\r\n";
    } else if (kind < 3) {
      suite.list += "\r\n";
    } else if (kind < 4) {
      suite.list += "AREA SHORT" + std::to_string(i) + " 1 X\r\n";
    } else {
      suite.list += AreaLine(random, "OTHER" + std::to_string(i));
    }
  }
  return suite;
}

}  // namespace kx::test
