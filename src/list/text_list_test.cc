#include "list/text_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace kx {
namespace {

class TextListTest : public ::testing::Test {
 protected:
  std::string Get(std::int32_t n) { return list_.Text(n); }

  TextList list_;
};

TEST_F(TextListTest, NewListIsEmptyAtEveryPosition) {
  EXPECT_EQ(list_.size(), 0);
  EXPECT_EQ(Get(1), "");
  EXPECT_EQ(Get(7), "");
}

TEST_F(TextListTest, KeepsEntriesInAppendOrder) {
  list_.Append("ONE first");
  list_.Append("TWO second");
  list_.Append("ONE first");  // equal texts are separate entries
  EXPECT_EQ(list_.size(), 3);
  // Out of order and repeated fetches all see the same entries.
  EXPECT_EQ(Get(3), "ONE first");
  EXPECT_EQ(Get(1), "ONE first");
  EXPECT_EQ(Get(2), "TWO second");
  EXPECT_EQ(Get(2), "TWO second");
  EXPECT_EQ(Get(4), "");
  EXPECT_EQ(Get(100), "");
  EXPECT_EQ(Get(0), "");
  EXPECT_EQ(Get(-5), "");
}

TEST_F(TextListTest, EmptyTextIsAnEntry) {
  list_.Append("");
  list_.Append("B");
  // The count is what tells an empty entry from none, as Get(1) gives "" either way.
  EXPECT_EQ(list_.size(), 2);
  EXPECT_EQ(Get(1), "");
  EXPECT_EQ(Get(2), "B");
}

TEST_F(TextListTest, StoresACopyAndBoundsItsLength) {
  char text[128];
  const std::string full(kListTextMax, 'F');
  std::strcpy(text, full.c_str());
  list_.Append(text);
  std::strcpy(text, "overwritten by the caller");
  const std::string longer(kListTextMax + 10, 'L');
  list_.Append(longer.c_str());
  EXPECT_EQ(Get(1), full);
  EXPECT_EQ(Get(2), std::string(kListTextMax, 'L'));
}

TEST_F(TextListTest, AppendingAfterAFetchPastTheEndContinues) {
  list_.Append("A");
  EXPECT_EQ(Get(9), "");
  list_.Append("B");
  EXPECT_EQ(list_.size(), 2);
  EXPECT_EQ(Get(1), "A");
  EXPECT_EQ(Get(2), "B");
}

// Enough entries to fill several storage blocks, each of them different.
TEST_F(TextListTest, KeepsEveryEntryOfALongList) {
  // The longest text has 69 characters (5 + 59 + 5), so none is cut at 75. Together the entries
  // take about 4 MB, more than three blocks of 1 MiB.
  const int count = 100000;
  // The number stands at both ends, so a wrong start or a lost tail shows: 61 gives "61x61".
  auto text = [](int i) {
    std::string t = std::to_string(i);
    return t + std::string(static_cast<std::size_t>(i % 60), 'x') + t;
  };
  for (int i = 1; i <= count; ++i) list_.Append(text(i).c_str());
  EXPECT_EQ(list_.size(), count);
  // The last position sampled is 99701, so the final entry is checked on its own below.
  for (int i = 1; i <= count; i += 997) EXPECT_EQ(Get(i), text(i)) << i;
  EXPECT_EQ(Get(count), text(count));
  EXPECT_EQ(std::string(list_.Text(count)), text(count));
  EXPECT_EQ(Get(count + 1), "");
}


// A list is a value: a list moved from keeps nothing, and two lists never
// share their entries.
TEST(TextList, ListsAreIndependentValues) {
  TextList first;
  first.Append("ONE");
  TextList second;
  second.Append("TWO");
  second.Append("THREE");
  EXPECT_EQ(first.size(), 1);
  EXPECT_STREQ(first.Text(1), "ONE");
  EXPECT_STREQ(second.Text(1), "TWO");
  const TextList moved = std::move(second);
  EXPECT_EQ(moved.size(), 2);
  EXPECT_STREQ(moved.Text(2), "THREE");
  // The list moved from starts again, in blocks of its own.
  // NOLINTNEXTLINE(bugprone-use-after-move): a moved list is empty
  EXPECT_EQ(second.size(), 0);
  second.Append("FOUR");
  EXPECT_STREQ(second.Text(1), "FOUR");
  EXPECT_STREQ(moved.Text(1), "TWO");
  EXPECT_STREQ(moved.Text(2), "THREE");
}

}  // namespace
}  // namespace kx
