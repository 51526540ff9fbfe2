#include "desktop/FontCatalog.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/Exception.h"
#include "base/StrUtils.h"
#include "base/TextCase.h"

namespace quillo {

namespace {

// Tried in this order for an empty or unknown name: the Windows interface
// font, then the ones nearly every system has.
constexpr std::string_view kStandIns[] = {"Segoe UI", "Arial", "Tahoma", "DejaVu Sans"};

bool IsFontFile(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos &&
         SameTextAny(name.substr(dot), {".ttf", ".otf", ".ttc", ".otc"});
}

// The style a face has as a member of family, by its own family name or by
// its typographic one; nothing when it is of another family.
std::optional<std::string_view> StyleIn(const FontFace& face, std::string_view family) {
  if (SameTextAscii(face.family, family)) return face.style;
  if (!face.typographicFamily.empty() && SameTextAscii(face.typographicFamily, family))
    return face.typographicStyle;
  return std::nullopt;
}

// The upright style of normal weight goes by several names.
bool IsRegular(std::string_view style) {
  return SameTextAny(style, {"Regular", "Normal", "Book", "Roman"});
}

// A Windows path from the environment as an Env path, with "/" separators.
std::string EnvPath(std::string path) {
  std::ranges::replace(path, '\\', '/');
  return StripTrailingSlash(path);
}

}  // namespace

FontCatalog::FontCatalog(Env& env, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    OsStatus status;
    std::vector<DirectoryEntry> files = env.List(folder, &status);
    std::ranges::sort(files, {}, &DirectoryEntry::name);
    for (const DirectoryEntry& file : files) {
      if (file.kind != PathKind::File || !IsFontFile(file.name)) continue;
      const std::string path = folder + "/" + file.name;
      for (FontFace& face : ReadFontFaces(env, path)) entries_.push_back({path, std::move(face)});
    }
  }
}

const FontCatalog::Entry* FontCatalog::Best(std::string_view family) const {
  const Entry* best = nullptr;
  for (const Entry& entry : entries_) {
    const auto style = family.empty() ? std::optional<std::string_view>(entry.face.style)
                                      : StyleIn(entry.face, family);
    if (!style) continue;
    if (IsRegular(*style)) return &entry;
    if (!best) best = &entry;
  }
  return best;
}

FontFile FontCatalog::Find(const std::string& family) const {
  const Entry* found = family.empty() ? nullptr : Best(family);
  for (std::string_view standIn : kStandIns)
    if (!found) found = Best(standIn);
  if (!found) found = Best("");
  if (!found) throw Exception("No font found for \"" + family + "\"");
  return {found->path, found->face.index};
}

bool FontCatalog::Has(const std::string& family) const {
  return !family.empty() && std::ranges::any_of(entries_, [&](const Entry& entry) {
    return StyleIn(entry.face, family).has_value();
  });
}

std::vector<std::string> WindowsFontFolders(Env& env) {
  const std::optional<std::string> windows = env.Variable("WINDIR");
  std::vector<std::string> folders{
      (windows && !windows->empty() ? EnvPath(*windows) : "C:/Windows") + "/Fonts"};
  const std::optional<std::string> local = env.Variable("LOCALAPPDATA");
  if (local && !local->empty()) folders.push_back(EnvPath(*local) + "/Microsoft/Windows/Fonts");
  return folders;
}

}  // namespace quillo
