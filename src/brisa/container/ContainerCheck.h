#pragma once
// A consistency check of an open container: every page of the directory
// chain and of every file's map chain and data is read and its checksum
// verified; every page is accounted for once; the pages' free bits agree with
// what is in use and the extents' bits hold what every writer keeps; file
// lengths agree with their page lists. One line per
// problem found, none for a sound container.

#include <string>
#include <vector>

#include "brisa/container/ContainerFileSystem.h"

namespace quillo {

std::vector<std::string> CheckContainer(ContainerFileSystem& fs);

}  // namespace quillo
