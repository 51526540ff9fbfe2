#pragma once
// Opening a container for the commands that look inside it, and the text
// conversions at the command line's edge (paths are Windows-1252 inside).

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "brisa/container/ContainerFileSystem.h"

namespace quillo::brisa {

// The container a command works on: its file, and the password of an encrypted one.
struct ContainerArguments {
  std::string database;
  std::string password;
};
// Adds the DB argument and the --password option to a command.
void AddContainerArguments(CLI::App& command, ContainerArguments& arguments);

// A container's password is missing or wrong.
class PasswordRefused : public Exception {
 public:
  using Exception::Exception;
};

// Opens for reading, checking the password as it opens; raises
// PasswordRefused with a plain message when the password is missing or
// wrong, and Exception when the container cannot be opened.
std::unique_ptr<ContainerFileSystem> OpenContainerForReading(const std::string& database,
                                                             const std::string& password);
// Raises when text is not UTF-8 or holds a character Windows-1252 lacks.
std::string Utf8ToWindows1252(std::string_view text);
// The path of item n from the root with "/" separators, in Windows-1252;
// raises when its folders do not lead to the root.
std::string ItemPath(const DirectoryArray& items, int32_t n);

}  // namespace quillo::brisa
