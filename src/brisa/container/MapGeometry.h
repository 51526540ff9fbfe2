#pragma once
// The sizes of the free-space map pages, derived from the page data size and
// the extent page count (B = page data bits, E = pages per extent):
//   PFS bits per page = B - B mod E; PFSBytesPerPage = that / 8;
//   PFSExtentsPerPage = (that, down to a multiple of 8) / E;
//   GAM bits per page = B - B mod PFSExtentsPerPage; GAMBytesPerPage = that / 8;
//   GAMExtentsPerPage = that, down to a multiple of 8.
// PFS page k is the first page of extent k x PFSExtentsPerPage; GAM page k and
// its SGAM page are the second and third pages of extent k x GAMExtentsPerPage.

#include <cstdint>
#include <optional>

namespace quillo {

struct TMapGeometry {
  int32_t ExtentPageCount;
  int32_t PFSBytesPerPage;
  int32_t PFSExtentsPerPage;
  int32_t GAMBytesPerPage;
  int32_t GAMExtentsPerPage;

  // Nothing when the extent size does not suit the page: a PFS page must hold
  // the bits of whole extents and reach at least one, and a GAM page's reach
  // must end where a PFS page's does, so that map pages land where the layout
  // puts them. The three page sizes with 2, 8 and 16 pages per extent suit.
  static std::optional<TMapGeometry> For(int32_t pageDataSize, int32_t extentPageCount) {
    if (pageDataSize < 1 || extentPageCount < 1) return std::nullopt;
    const int64_t bits = int64_t{pageDataSize} * 8;
    const int64_t pfsBits = bits - bits % extentPageCount;
    const int64_t pfsExtents = (pfsBits - pfsBits % 8) / extentPageCount;
    if (pfsExtents < 1 || pfsExtents * extentPageCount != pfsBits / 8 * 8) return std::nullopt;
    const int64_t gamBits = bits - bits % pfsExtents;
    const int64_t gamExtents = gamBits - gamBits % 8;
    if (gamExtents < 1 || gamExtents % pfsExtents != 0) return std::nullopt;
    return TMapGeometry{extentPageCount, static_cast<int32_t>(pfsBits / 8),
                        static_cast<int32_t>(pfsExtents), static_cast<int32_t>(gamBits / 8),
                        static_cast<int32_t>(gamExtents)};
  }

  // Pages from one PFS (GAM) page to the next.
  int64_t PFSStride() const { return int64_t{PFSExtentsPerPage} * ExtentPageCount; }
  int64_t GAMStride() const { return int64_t{GAMExtentsPerPage} * ExtentPageCount; }
};

}  // namespace quillo
