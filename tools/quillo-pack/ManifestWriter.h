#pragma once
// A manifest that makes a show again: the show-wide records and each
// slide's own records as manifest keys, beside the files extract writes.

#include <string>
#include <vector>

#include "show/ShowPlan.h"

namespace quillo::pack {

struct ExtractedSlide {
  std::string picture;  // file name in the extracted folder
  std::string caption;  // UTF-8; empty: none
  OptionRecords options;
};

// The manifest's JSON text (two-space indented, ending with a line break).
std::string ManifestText(const OptionRecords& show, const std::vector<std::string>& music,
                         const std::vector<ExtractedSlide>& slides);

}  // namespace quillo::pack
