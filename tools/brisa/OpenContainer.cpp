/*
 * Helpers for the commands that read a container. They open one and turn a password failure into
 * PasswordRefused, and map UTF-8 back to Windows-1252 through an inverse table. They build an
 * item's path by walking parent links to the root, and add the DB and --password arguments.
 */
#include "OpenContainer.h"

#include <cstdint>
#include <map>

#include "base/Exception.h"
#include "base/Windows1252.h"

namespace quillo::brisa {

std::unique_ptr<ContainerFileSystem> OpenContainerForReading(const std::string& database,
                                                             const std::string& password) {
  try {
    return std::make_unique<ContainerFileSystem>(database, ContainerOptions{.password = password});
  } catch (const EContainerPassword&) {
    throw PasswordRefused(password.empty() ? database + " is encrypted: give its --password"
                                           : "the password does not open " + database);
  }
}

std::string Utf8ToWindows1252(std::string_view text) {
  // The UTF-8 form of every byte, to look characters up in.
  static const std::map<std::string, char> bytesByUtf8 = [] {
    // Built once: each of the 256 bytes keyed by its UTF-8 form. If two bytes share a form,
    // emplace keeps the first.
    std::map<std::string, char> table;
    for (int b = 0; b < 256; ++b)
      table.emplace(Windows1252ToUtf8(std::string(1, static_cast<char>(b))), static_cast<char>(b));
    return table;
  }();
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // Length comes from the lead byte: 0xC3 (>>5 is 6) takes 2 bytes, 0xE2 (>>4 is 14) takes 3. A
    // sequence not in the table, including one cut short at the end, raises.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
    const auto found = bytesByUtf8.find(std::string(text.substr(i, length)));
    if (found == bytesByUtf8.end())
      throw Exception("the path is not UTF-8 text of Windows-1252 characters");
    out += found->second;
    i += length;
  }
  return out;
}

std::string ItemPath(const DirectoryArray& items, int32_t n) {
  std::string path;
  // A chain longer than the item count must loop: damaged folders.
  for (int32_t steps = 0; n != kRootItem; ++steps) {
    if (n < 0 || n >= items.Count() || steps > items.Count() || items.Item(n).Deleted)
      throw Exception("damaged directory: a folder chain does not reach the root");
    // Prepending walks toward the root: item "b" whose parent "a" sits under the root gives
    // "/a/b"; the root itself gives an empty path.
    path = "/" + items.Item(n).FileName + path;
    n = items.Item(n).ParentID;
  }
  return path;
}

void AddContainerArguments(CLI::App& command, ContainerArguments& arguments) {
  command
      .add_option(
          "DB", arguments.database,
          "The container file, or a host file holding one (a directory for the table commands)")
      ->required();
  command.add_option("--password", arguments.password, "The password of an encrypted container");
}

}  // namespace quillo::brisa
