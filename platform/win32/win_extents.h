// Where a file's bytes lie on its volume, as Windows tells it
// (FSCTL_GET_RETRIEVAL_POINTERS on the opened handle).

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_EXTENTS_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_EXTENTS_H_

#include <cstdint>
#include <vector>

#include "core/env.h"
#include "platform/win32/windows_api.h"

namespace quilvarden {

// One run of clusters as FSCTL_GET_RETRIEVAL_POINTERS gives it: the file's
// clusters from the previous run's `next_vcn` (0 for the first) up to
// `next_vcn` lie from cluster `lcn` on; `lcn` -1 is a run without clusters
// (a hole, or what compression saved).
struct ClusterRun {
  int64_t next_vcn = 0;
  int64_t lcn = -1;
};

// The layout of runs of `cluster_bytes` bytes. An encoded file
// (compressed or encrypted: `encoded`) has kExtentNoAddress on every
// extent; runs without clusters are left out.
FileLayout LayoutOfRuns(const std::vector<ClusterRun>& runs,
                        uint64_t cluster_bytes, bool encoded);

// The layout of the file open as `file` (opened for writing), after
// FlushFileBuffers. A file whose data lives inside its record in the
// volume's table (the system answers ERROR_HANDLE_EOF: no clusters) is
// resident. kIoError when the volume cannot tell (the control is not
// supported, or the cluster size cannot be found from the file's
// allocation).
FsStatus ReadRetrievalPointers(HANDLE file, FileLayout* layout);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_EXTENTS_H_
