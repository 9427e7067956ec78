#include "platform/dos/wipe.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

// Every byte the text's buffer can hold is zero afterwards, a short text's
// buffer inside the object as much as a long one's on the heap; the text
// keeps its buffer (so the zeros can be looked at) and is empty.
TEST(Wipe, AWipedTextLeavesZerosToItsCapacity) {
  for (const std::string& secret : {std::string("OPENUP"), std::string(200, 'S')}) {
    std::string text = secret;
    const char* buffer = text.data();
    const std::size_t capacity = text.capacity();
    wipe_text(text);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(text.data(), buffer);
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], '\0') << i;
  }
  std::string empty;
  wipe_text(empty);
  EXPECT_TRUE(empty.empty());

  char bytes[8] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
  wipe_bytes(bytes, 5);
  EXPECT_EQ(std::string(bytes, 8), std::string(5, '\0') + "ord");
  wipe_bytes(nullptr, 0);
}

}  // namespace
}  // namespace dos
