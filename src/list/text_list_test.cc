#include "list/text_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kx {
namespace {

class TextListTest : public ::testing::Test {
 protected:
  void SetUp() override { ListCreate(); }
  void TearDown() override { ListFree(); }

  std::string Get(std::int32_t n) {
    char buffer[kListTextMax + 1];
    std::memset(buffer, 'z', sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    EXPECT_EQ(ListGet(buffer, n), buffer);
    return buffer;
  }
};

TEST_F(TextListTest, NewListIsEmptyAtEveryPosition) {
  EXPECT_EQ(ListCount(), 0);
  EXPECT_EQ(Get(1), "");
  EXPECT_EQ(Get(7), "");
}

TEST_F(TextListTest, KeepsEntriesInAppendOrder) {
  ListAppend("ONE first");
  ListAppend("TWO second");
  ListAppend("ONE first");  // equal texts are separate entries
  EXPECT_EQ(ListCount(), 3);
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
  ListAppend("");
  ListAppend("B");
  EXPECT_EQ(ListCount(), 2);
  EXPECT_EQ(Get(1), "");
  EXPECT_EQ(Get(2), "B");
}

TEST_F(TextListTest, StoresACopyAndBoundsItsLength) {
  char text[128];
  const std::string full(kListTextMax, 'F');
  std::strcpy(text, full.c_str());
  ListAppend(text);
  std::strcpy(text, "overwritten by the caller");
  const std::string longer(kListTextMax + 10, 'L');
  ListAppend(longer.c_str());
  EXPECT_EQ(Get(1), full);
  EXPECT_EQ(Get(2), std::string(kListTextMax, 'L'));
}

TEST_F(TextListTest, AppendingAfterAFetchPastTheEndContinues) {
  ListAppend("A");
  EXPECT_EQ(Get(9), "");
  ListAppend("B");
  EXPECT_EQ(ListCount(), 2);
  EXPECT_EQ(Get(1), "A");
  EXPECT_EQ(Get(2), "B");
}

// Enough entries to fill several storage blocks, each of them different.
TEST_F(TextListTest, KeepsEveryEntryOfALongList) {
  const int count = 100000;
  auto text = [](int i) {
    std::string t = std::to_string(i);
    return t + std::string(static_cast<std::size_t>(i % 60), 'x') + t;
  };
  for (int i = 1; i <= count; ++i) ListAppend(text(i).c_str());
  EXPECT_EQ(ListCount(), count);
  for (int i = 1; i <= count; i += 997) EXPECT_EQ(Get(i), text(i)) << i;
  EXPECT_EQ(Get(count), text(count));
  EXPECT_EQ(std::string(ListText(count)), text(count));
  EXPECT_EQ(Get(count + 1), "");
}

TEST_F(TextListTest, FreeThenCreateStartsEmpty) {
  ListAppend("A");
  ListFree();
  EXPECT_EQ(ListCount(), 0);
  EXPECT_EQ(Get(1), "");
  ListCreate();
  EXPECT_EQ(ListCount(), 0);
  ListAppend("C");
  EXPECT_EQ(Get(1), "C");
}

}  // namespace
}  // namespace kx
