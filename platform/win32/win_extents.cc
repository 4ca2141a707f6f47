/*
 * Builds a file's extent map in two stages. ReadRetrievalPointers flushes the file, collects its
 * cluster runs from the volume over as many calls as needed, and derives the cluster size from the
 * file's allocation. LayoutOfRuns then turns those runs into byte extents without touching the
 * system. The output layout is reset first and filled only on success, so a failure leaves it
 * empty.
 */
#include "platform/win32/win_extents.h"

#include <winioctl.h>

#include <algorithm>
#include <cstddef>

namespace quilvarden {

FileLayout LayoutOfRuns(const std::vector<ClusterRun>& runs,
                        uint64_t cluster_bytes, bool encoded) {
  FileLayout layout;
  int64_t vcn = 0;
  for (const ClusterRun& run : runs) {
    // A run that does not advance would give a zero or, once cast to unsigned, a huge length.
    if (run.next_vcn <= vcn) continue;
    if (run.lcn >= 0) {
      FileExtent extent;
      extent.logical = static_cast<uint64_t>(vcn) * cluster_bytes;
      extent.physical = static_cast<uint64_t>(run.lcn) * cluster_bytes;
      extent.length = static_cast<uint64_t>(run.next_vcn - vcn) * cluster_bytes;
      if (encoded) extent.flags |= kExtentNoAddress;
      layout.extents.push_back(extent);
    }
    // Holes advance the position too. With 4096-byte clusters, runs {4, 100}, {6, -1}, {10, 7} put
    // the second extent at logical 24576, not 16384.
    vcn = run.next_vcn;
  }
  return layout;
}

FsStatus ReadRetrievalPointers(HANDLE file, FileLayout* layout) {
  *layout = FileLayout();
  if (!FlushFileBuffers(file)) return FsStatus::kIoError;
  std::vector<ClusterRun> runs;
  STARTING_VCN_INPUT_BUFFER from = {};
  from.StartingVcn.QuadPart = 0;
  // Room for 64 runs per call; a longer map arrives in several rounds of the loop below.
  std::vector<uint8_t> buffer(
      offsetof(RETRIEVAL_POINTERS_BUFFER, Extents) +
      64 * sizeof(RETRIEVAL_POINTERS_BUFFER::Extents[0]));
  for (;;) {
    DWORD got = 0;
    const BOOL ok = DeviceIoControl(
        file, FSCTL_GET_RETRIEVAL_POINTERS, &from, sizeof from, buffer.data(),
        static_cast<DWORD>(buffer.size()), &got, nullptr);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // Only the first request can mean "no clusters"; the same error after runs were collected
    // falls through to kIoError.
    if (!ok && error == ERROR_HANDLE_EOF && runs.empty() &&
        from.StartingVcn.QuadPart == 0) {
      // No clusters at all: the data (if any) lives in the file's record.
      layout->resident = true;
      return FsStatus::kOk;
    }
    if (!ok && error != ERROR_MORE_DATA) return FsStatus::kIoError;
    const auto* answer =
        reinterpret_cast<const RETRIEVAL_POINTERS_BUFFER*>(buffer.data());
    if (got < offsetof(RETRIEVAL_POINTERS_BUFFER, Extents) ||
        answer->StartingVcn.QuadPart != from.StartingVcn.QuadPart) {
      return FsStatus::kIoError;
    }
    // Runs follow one another: an answer whose runs do not is no map of
    // the file (Wine answers one run ending at cluster 0, begun at 1).
    int64_t vcn = from.StartingVcn.QuadPart;
    for (DWORD i = 0; i < answer->ExtentCount; ++i) {
      const int64_t next = answer->Extents[i].NextVcn.QuadPart;
      if (next <= vcn) return FsStatus::kIoError;
      runs.push_back(ClusterRun{next, answer->Extents[i].Lcn.QuadPart});
      vcn = next;
    }
    // ERROR_MORE_DATA with no runs also stops here, since the next line would index before the
    // first extent.
    if (ok || answer->ExtentCount == 0) break;
    from.StartingVcn = answer->Extents[answer->ExtentCount - 1].NextVcn;
  }
  // The cluster size, from what the file has allocated: its clusters, in
  // bytes, over their count.
  FILE_STANDARD_INFO standard = {};
  FILE_BASIC_INFO basic = {};
  if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard,
                                    sizeof standard) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic,
                                    sizeof basic)) {
    return FsStatus::kIoError;
  }
  int64_t clusters = 0, vcn = 0;
  for (const ClusterRun& run : runs) {
    // Holes are not counted, as they take no allocation: 8 clusters in 32768 allocated bytes give
    // 4096 each.
    if (run.next_vcn > vcn && run.lcn >= 0) clusters += run.next_vcn - vcn;
    vcn = std::max(vcn, run.next_vcn);
  }
  const int64_t allocated = standard.AllocationSize.QuadPart;
  // Also guards the division: a file made only of holes has zero clusters and ends here.
  if (clusters <= 0 || allocated <= 0 || allocated % clusters != 0) {
    return FsStatus::kIoError;
  }
  const bool encoded = (basic.FileAttributes & (FILE_ATTRIBUTE_COMPRESSED |
                                                FILE_ATTRIBUTE_ENCRYPTED)) != 0;
  *layout =
      LayoutOfRuns(runs, static_cast<uint64_t>(allocated / clusters), encoded);
  return FsStatus::kOk;
}

}  // namespace quilvarden
