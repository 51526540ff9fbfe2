// brisa info DB [--password P]: the container's part files, where it starts,
// its header fields and the sizes derived from them, as one JSON object.

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "OpenContainer.h"
#include "StandardStreams.h"
#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/Windows1252.h"
#include "brisa/container/MapGeometry.h"
#include "brisa/container/PageFile.h"
#include "brisa/container/PartHeader.h"
#include "brisa/container/PasswordRecord.h"

namespace quillo::brisa {
namespace {

using InfoOptions = ContainerArguments;

// The part after the last '/'. With no '/', rfind gives npos and npos + 1 wraps to 0, so
// "db/a.bin" gives "a.bin" and "a.bin" stays whole.
std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Two lowercase digits per byte, in order: {0x0a, 0xff} gives "0aff". digits holds the two digits
// and the NUL that snprintf ends them with.
std::string Hex(const uint8_t* bytes, size_t count) {
  std::string text;
  char digits[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

// The stored question in plain text, or null when the record has none.
nlohmann::json Question(const TPasswordRecord& record) {
  // Works on a copy, so decrypting in place leaves the header's record as it is. strnlen ends the
  // text at the first NUL, or at the array's end when it has none.
  std::array<uint8_t, kMaxQuestionLength> bytes = record.EncryptedQuestion;
  if (bytes == decltype(bytes){}) return nullptr;
  DecryptWithKeyString(kQuestionKey, bytes.data(), bytes.size());
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  return Windows1252ToUtf8(std::string(text, strnlen(text, bytes.size())));
}

// Checks the password before using the header. A missing or wrong password raises, with a message
// chosen by whether --password was empty, and nothing is printed.
void ShowInfo(const InfoOptions& options) {
  TPageFileManager pageFile(options.database, {.password = options.password});
  if (!pageFile.PasswordAccepted())
    throw Exception(options.password.empty()
                        ? options.database + " is encrypted: give its --password"
                        : "the password does not open " + options.database);
  const PartChain& file = pageFile.File();
  const TContainerHeader& h = pageFile.Header();
  const TMapGeometry geometry = *TMapGeometry::For(pageFile.PageDataSize(), h.ExtentPageCount);

  nlohmann::json partFiles = nlohmann::json::array();
  for (const auto& part : file.Parts()) partFiles.push_back(NameOf(part->FileName()));
  uint8_t version[4];
  // The float's four bytes in little-endian order on any host, printed as hex so the exact stored
  // bits show rather than a rounded number.
  StoreLE<float>(version, h.Version);
  // nlohmann::json keeps object keys sorted, so dump prints them alphabetically, not in this
  // order. extent_count counts whole extents from the first extent page: PageCount 100,
  // FirstExtentPage 4 and ExtentPageCount 8 give 96 / 8 = 12.
  const nlohmann::json info = {
      {"part_files", partFiles},
      {"part_count", file.Parts().size()},
      {"part_size", file.PartSize()},
      {"part_data_size", file.PartDataSize()},
      {"base_offset", file.BaseOffset()},
      {"stream_start_in_first_part", file.BaseOffset() + kPartHeaderSize},
      {"stream_size", file.Size()},
      {"version_hex", Hex(version, sizeof version)},
      {"header_checksum", h.HeaderChecksum},
      {"page_size", h.PageSize},
      {"page_data_size", pageFile.PageDataSize()},
      {"extent_page_count", h.ExtentPageCount},
      {"first_extent_page", h.FirstExtentPage},
      {"gam_page_count", h.GAMPageCount},
      {"pfs_page_count", h.PFSPageCount},
      {"dir_page_count", h.DirPageCount},
      {"first_dir_page", h.FirstDirPage},
      {"dir_item_count", h.DirItemCount},
      {"page_count", h.PageCount},
      {"extent_count", (h.PageCount - h.FirstExtentPage) / h.ExtentPageCount},
      {"pfs_extents_per_page", geometry.PFSExtentsPerPage},
      {"gam_extents_per_page", geometry.GAMExtentsPerPage},
      {"encryption_type", h.EncryptionType},
      {"encrypted", h.EncryptionType != 0},
      {"password_question", Question(h.PasswordRecord)},
  };
  WriteStandardOutput(info.dump(2) + "\n");
}

}  // namespace

void AddInfoCommand(CLI::App& tool) {
  CLI::App* info = tool.add_subcommand(
      "info", "Show a container's part files, header fields and derived sizes as JSON");
  // Shared so the options outlive this function: CLI11 writes the parsed values into them, and the
  // callback reads them after parsing.
  auto options = std::make_shared<InfoOptions>();
  AddContainerArguments(*info, *options);
  info->callback([options] { ShowInfo(*options); });
}

}  // namespace quillo::brisa
