#pragma once
// The case-insensitive order of directory names. The container sits below
// the engine's collation, so the engine installs its CompareText here at
// start-up; until then names compare by their Windows-1252 upper case.

#include <string_view>

namespace quillo {

using TNameComparison = int (*)(std::string_view, std::string_view);

// Install before any container is opened: a directory's name index is sorted with it.
void SetDirectoryNameComparison(TNameComparison comparison);
int CompareDirectoryNames(std::string_view a, std::string_view b);

}  // namespace quillo
