#pragma once
// A manifest that makes a show again: the show-wide records and each
// slide's own records as manifest keys, beside the files extract writes;
// and the same keys as one line, for listing.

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

// The manifest keys of the records in use, as "key=value" joined by blanks
// (texts quoted as in JSON when they hold a blank or are empty), e.g.
// delay=5 background=#202040 font="DejaVu Sans"; empty when none is in use.
std::string DisplayWords(const OptionRecords& records);

}  // namespace quillo::pack
