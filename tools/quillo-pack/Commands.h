#pragma once
// The sub-commands of quillo-pack. Each lives in its own file and adds
// itself, its options and its action to the tool. An action reports failure
// by throwing; the tool prints the message as one line on standard error and
// exits with status 1.

#include <CLI/CLI.hpp>

#include "ShowReader.h"

namespace quillo::pack {

using AddCommand = void (*)(CLI::App& tool);

void AddMakeCommand(CLI::App& tool);
void AddListCommand(CLI::App& tool);
void AddExtractCommand(CLI::App& tool);

inline constexpr AddCommand kCommands[] = {AddMakeCommand, AddListCommand, AddExtractCommand};

// --password and --table-password of a command.
void AddPasswordOptions(CLI::App& command, ShowPasswords& passwords);

}  // namespace quillo::pack
