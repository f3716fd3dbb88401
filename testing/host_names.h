// The layer checks' scan for the host's types: host types belong to the
// entry layers, the adapters at the boundaries and platform/; inner code
// uses the project's own types. Comments are left out of the scan.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The host's integer, character and handle types with their pointer forms,
// and its spooler and drawing records.
inline const std::regex& HostTypeName() {
  static const std::regex name(
      R"(\b(HANDLE|DWORD|BYTE|WORD|WCHAR|BOOL|SHORT|USHORT|LONG|ULONG|INT|UINT)"
      R"(|LP(BYTE|DWORD|WSTR|CWSTR|STR|CSTR|VOID|HANDLE)|P(BYTE|DWORD|HANDLE))"
      R"(|DEVMODE[AW]?|POINTL|RECTL|SIZEL|PRINTER_DEFAULTS[AW]?|[A-Z]+_INFO_[0-9][AW]?)\b)");
  return name;
}

// "file: line" for each line of the file whose code names a host type.
inline std::vector<std::string> LinesNamingHostTypes(const std::filesystem::path& file) {
  std::vector<std::string> found;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string code = line.substr(0, line.find("//"));
    if (std::regex_search(code, HostTypeName())) found.push_back(file.string() + ": " + line);
  }
  return found;
}

// The same for every file directly in the folder but those named in except;
// *files counts the files scanned, so a check can tell it saw the folder.
inline std::vector<std::string> FolderLinesNamingHostTypes(
    const std::filesystem::path& folder, int* files,
    std::initializer_list<std::string_view> except = {}) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    bool skipped = false;
    for (std::string_view name : except) skipped |= item.path().filename() == name;
    if (skipped) continue;
    ++*files;
    const auto lines = LinesNamingHostTypes(item.path());
    found.insert(found.end(), lines.begin(), lines.end());
  }
  return found;
}

// Fails the test for each line of the folders below root that names a host
// type (files in except left out), and for a folder with no files, so a
// moved folder is noticed. Returns the number of files scanned.
inline int ExpectNoHostTypes(const std::filesystem::path& root,
                             std::initializer_list<std::string_view> folders,
                             std::initializer_list<std::string_view> except = {}) {
  int total = 0;
  for (std::string_view folder : folders) {
    int files = 0;
    for (const std::string& line : FolderLinesNamingHostTypes(root / folder, &files, except))
      ADD_FAILURE() << line;
    EXPECT_GT(files, 0) << (root / folder).string();
    total += files;
  }
  return total;
}

// Expects the file or folder (a boundary) to name host types, so a check is
// seen to find them.
inline void ExpectHostTypesIn(const std::filesystem::path& path) {
  int files = 0;
  const auto lines = std::filesystem::is_directory(path) ? FolderLinesNamingHostTypes(path, &files)
                                                         : LinesNamingHostTypes(path);
  EXPECT_FALSE(lines.empty()) << path.string();
}

}  // namespace testing_support
