#pragma once
// The sub-commands of the brisa tool. Each lives in its own file and adds
// itself, its options and its action to the tool; a new sub-command is one
// more file and one more entry in kCommands.
//
// An action reports failure by throwing; the tool prints the message to
// standard error and exits with status 1.

#include <CLI/CLI.hpp>

namespace quillo::brisa {

using AddCommand = void (*)(CLI::App& tool);

void AddCodecCommand(CLI::App& tool);
void AddInfoCommand(CLI::App& tool);
void AddLsCommand(CLI::App& tool);
void AddCatCommand(CLI::App& tool);
void AddCreateCommand(CLI::App& tool);
void AddCheckCommand(CLI::App& tool);
void AddTablesCommand(CLI::App& tool);
void AddDumpCommand(CLI::App& tool);
void AddBlobCommand(CLI::App& tool);

inline constexpr AddCommand kCommands[] = {AddCodecCommand,  AddInfoCommand,   AddLsCommand,
                                           AddCatCommand,    AddCreateCommand, AddCheckCommand,
                                           AddTablesCommand, AddDumpCommand,   AddBlobCommand};

}  // namespace quillo::brisa
