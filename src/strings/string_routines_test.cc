/*
 * Checks that case folding stops exactly at a and z, for bytes beside the letters and from 0x80
 * on.
 */
#include "strings/string_routines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture.h"
#include "reference_strings.h"

namespace kx {
namespace {

using test::Dots;

TEST(EqualIgnoringCase, FoldsOnlyTheLettersAToZ) {
  EXPECT_TRUE(EqualIgnoringCase("KeStRiX", "KESTRIX"));
  EXPECT_TRUE(EqualIgnoringCase("", ""));
  EXPECT_FALSE(EqualIgnoringCase("KESTRI", "KESTRIX"));
  // Each pair differs by 0x20, as a letter's two cases do; clearing that bit blindly would match
  // them.
  EXPECT_FALSE(EqualIgnoringCase("a{|}~", "A[\\]^"));
  EXPECT_FALSE(EqualIgnoringCase("\xE9", "\xC9"));
}

TEST(UpperCased, ChangesOnlyTheLettersAToZ) {
  // The size 22 keeps the zero byte and the x behind it.
  EXPECT_EQ(UpperCased(std::string("az AZ 09 @[`{ \xE9\xFF tag\0x", 22)),
            std::string("AZ AZ 09 @[`{ \xE9\xFF TAG\0X", 22));
  EXPECT_EQ(UpperCaseChar('`'), '`');
  EXPECT_EQ(UpperCaseChar('{'), '{');
}

}  // namespace
}  // namespace kx
