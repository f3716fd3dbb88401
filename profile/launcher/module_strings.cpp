/*
 * Serves a fixed table of numbered texts as string resources and maps the program names among them
 * to this host's file names.
 */
#include "profile/launcher/module_strings.h"

#include <string_view>

namespace launcher {
namespace {

struct StringResource {
  UINT id;
  std::string_view text;
};

// Searched by exact id; a number absent here yields nothing.
constexpr StringResource kStrings[] = {
    {1248, "K - Standard Resin"},
    {1249, "K - Premium Resin"},
    {1250, "Colored Resin"},
    {1251, "Metallic Resin"},
    {1252, "KO - Premium Resin/Overlay"},
    {1253, "BO - Dye-Sub Black/Overlay"},
    {1328, "None"},
    {1329, "Algebraic"},
    {1330, "Monitor"},
    {1344, "Optimized for Graphics"},
    {1345, "Optimized for Photos"},
    {kToolboxProgramString, "OvqTbo.exe"},
    {kStatusMonitorProgramString, "OvqMon.exe"},
    {1690, "The ribbon selection has been successfully updated."},
    {1691, "The current ribbon selection is correct."},
    {4009,
     "The ribbon information is unavailable at this time.  View the troubleshooting section of "
     "the User's Guide for more information on how to resolve this issue."},
};

}  // namespace

std::optional<std::string> LoadModuleString(UINT id, std::size_t max_chars) {
  // Without room for even the terminator, nothing is returned.
  if (max_chars == 0) return std::nullopt;
  for (const auto& s : kStrings)
    if (s.id == id) return std::string(s.text.substr(0, max_chars - 1));
  return std::nullopt;
}

std::string HostProgramFile(const std::string& name) {
  constexpr std::string_view kExe = ".exe";
  // Case matters and something must precede the suffix: "OvqMon.exe" becomes "OvqMon", while
  // ".exe" alone stays.
  if (name.size() > kExe.size() && name.ends_with(kExe))
    return name.substr(0, name.size() - kExe.size());
  return name;
}

}  // namespace launcher
