// The mapped archive gives the file's bytes however it is placed: a listing
// maps an archive of 2 MiB or more off the page cache's large blocks.

#include "platform/archivers/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace archivers {
namespace {

TEST(MappedFile, SmallPagesGiveTheSameBytes) {
  char path[] = "/tmp/arks-mapped-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{5000}, std::size_t{2} << 20, (std::size_t{3} << 20) + 12345}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 4096);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    for (const bool small_pages : {false, true}) {
      MappedFile file;
      ASSERT_TRUE(file.open(path, small_pages)) << size;
      const Bytes b = file.bytes();
      ASSERT_EQ(b.size, size);
      EXPECT_TRUE(size == 0 || std::memcmp(b.data, bytes.data(), size) == 0) << size;
      file.release_pages();
      EXPECT_TRUE(size == 0 || std::memcmp(b.data, bytes.data(), size) == 0) << size;
    }
  }
  ::unlink(path);
}

}  // namespace
}  // namespace archivers
