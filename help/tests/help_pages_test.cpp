// Every file of the help folder reaches the built help folder, byte
// for byte: the pages are listed one by one in help/CMakeLists.txt, and a
// page left off the list would be missing where the programs look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpPages, EveryPageInTheFolderIsBuilt) {
  const fs::path source = HELP_SOURCE_DIR, built = HELP_BUILT_DIR;
  int pages = 0;
  for (auto item = fs::recursive_directory_iterator(source);
       item != fs::recursive_directory_iterator(); ++item) {
    // Everything but the build's own files is part of the help.
    if (item->path() == source / "tests") item.disable_recursion_pending();
    if (!item->is_regular_file() || item->path() == source / "CMakeLists.txt") continue;
    ++pages;
    const fs::path relative = item->path().lexically_relative(source);
    const fs::path copy = built / relative;
    ASSERT_TRUE(fs::exists(copy)) << relative.string()
                                  << " is not in the list of help/CMakeLists.txt";
    EXPECT_EQ(Contents(copy), Contents(item->path())) << relative.string();
  }
  EXPECT_GT(pages, 20);
}

}  // namespace
