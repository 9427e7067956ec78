/*
 * Checks Result and Outcome through two small functions that return a plain value or a Failure and
 * leave the conversion to the types.
 */
#include "platform/dos/result.h"

#include <gtest/gtest.h>

#include <string>

namespace {

dos::Result<int> half(int n) {
  // Compared with 0, not 1, since a negative odd n leaves -1.
  if (n % 2 != 0) return dos::Failure{std::to_string(n) + " is odd"};
  return n / 2;
}

dos::Outcome even(int n) {
  if (n % 2 != 0) return dos::Failure{"odd"};
  return {};
}

TEST(Result, GivesTheValueOrTheReason) {
  const dos::Result<int> four = half(8);
  ASSERT_TRUE(four.ok());
  EXPECT_EQ(*four, 4);
  EXPECT_EQ(four.reason(), "");
  const dos::Result<int> none = half(7);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.reason(), "7 is odd");
}

TEST(Result, HoldsAValueThatIsNotCopied) {
  dos::Result<std::string> text = std::string("value");
  ASSERT_TRUE(text);
  // Changes the held string in place; appending to a copy would leave "value" below.
  text->append("s");
  EXPECT_EQ(text.value(), "values");
}

TEST(Outcome, IsASuccessUnlessGivenAReason) {
  EXPECT_TRUE(even(2));
  EXPECT_EQ(even(2).reason(), "");
  EXPECT_FALSE(even(3).ok());
  EXPECT_EQ(even(3).reason(), "odd");
}

}  // namespace
