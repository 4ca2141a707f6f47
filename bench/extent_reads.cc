// bench_extent_reads: what the two reads of a file's layout (before the
// first pass and after the last one's sync) cost beside the rest of a kill
// step, side by side in one run: one pass over one large file, and the
// whole step (open, one pass, rename, delete) of many small files. Each
// file is written and synced before its clock starts.
//
//   bench_extent_reads [-s MIB] [-n FILES] [-k KIB] [-r ROUNDS] FOLDER
//
// Defaults: a 1024 MiB file; 10000 files of 4 KiB; 3 rounds. Prints one
// line per round and figure: the step's time, the layout reads' time and
// their share of it; and, for the large file verified, the read of the
// device at its blocks beside `dd iflag=direct` reading the same file.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/overwrite_passes.h"
#include "platform/posix/posix_env.h"
#include "test_support/forwarding_env.h"

namespace quilvarden {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// An opened file that hands every call on and times its layout reads and
// its reads of the device.
class TimedLayout final : public ForwardingOverwriteFile {
 public:
  TimedLayout(std::unique_ptr<OverwriteFile> inner, Clock::duration* spent,
              Clock::duration* device)
      : ForwardingOverwriteFile(std::move(inner)),
        spent_(spent),
        device_(device) {}
  FsStatus ReadLayout(FileLayout* layout) override {
    const Clock::time_point start = Clock::now();
    const FsStatus status = ForwardingOverwriteFile::ReadLayout(layout);
    *spent_ += Clock::now() - start;
    return status;
  }
  FsStatus BeginDeviceRead() override {
    const Clock::time_point start = Clock::now();
    const FsStatus status = ForwardingOverwriteFile::BeginDeviceRead();
    *device_ += Clock::now() - start;
    return status;
  }
  FsStatus ReadDeviceAt(uint64_t physical, uint8_t* data,
                        size_t count) override {
    const Clock::time_point start = Clock::now();
    const FsStatus status =
        ForwardingOverwriteFile::ReadDeviceAt(physical, data, count);
    *device_ += Clock::now() - start;
    return status;
  }

 private:
  Clock::duration* spent_;
  Clock::duration* device_;
};

bool WriteSynced(const std::string& path, uint64_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::vector<char> chunk(std::min<uint64_t>(size, 8 << 20), 'q');
  bool ok = true;
  for (uint64_t done = 0; ok && done < size;) {
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
    ok = pwrite(fd, chunk.data(), n, static_cast<off_t>(done)) ==
         static_cast<ssize_t>(n);
    done += n;
  }
  ok = ok && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

FileLocation Listed(Env& env, const std::string& folder,
                    const std::string& name) {
  FileLocation where;
  where.root = folder + "/";
  where.below = name;
  FileInfo info;
  if (env.GetInfo(folder + "/" + name, &info) == FsStatus::kOk) {
    where.id = info.id;
  }
  return where;
}

// One kill step of `name`: open, one pass, and with `remove` the rename and
// delete; the layout reads' time is added to `*layout`. False on failure.
bool Step(Env& env, FillPool& fill, const std::string& folder,
          const std::string& name, bool remove, Clock::duration* layout,
          bool verify = false, Clock::duration* device = nullptr,
          DeviceRead* read = nullptr) {
  Clock::duration unused{};
  std::unique_ptr<OverwriteFile> opened;
  if (env.OpenForOverwrite(Listed(env, folder, name), &opened) !=
      FsStatus::kOk) {
    return false;
  }
  TimedLayout file(std::move(opened), layout,
                   device != nullptr ? device : &unused);
  const OverwriteResult result = OverwritePasses(
      file, fill, 1, std::string_view(), PassProgress(), KeepGoing(), verify);
  if (read != nullptr) *read = result.device.device_read;
  if (result.stage != OverwriteStage::kDone) return false;
  if (!remove) return true;
  return file.RenameNoReplaceUnsynced(name + ".k") == FsStatus::kOk &&
         file.Remove() == FsStatus::kOk;
}

int Main(int argc, char** argv) {
  uint64_t mib = 1024, files = 10000, kib = 4;
  int rounds = 3;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    const uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "-s") == 0)
      mib = value;
    else if (std::strcmp(argv[i], "-n") == 0)
      files = value;
    else if (std::strcmp(argv[i], "-k") == 0)
      kib = value;
    else if (std::strcmp(argv[i], "-r") == 0)
      rounds = static_cast<int>(value);
  }
  if (i != argc - 1) {
    std::fprintf(stderr,
                 "usage: bench_extent_reads [-s MIB] [-n FILES] [-k KIB] "
                 "[-r ROUNDS] FOLDER\n");
    return 2;
  }
  const std::string folder = argv[i];
  PosixEnv env{PosixEnvOptions()};
  FillPool fill(env);
  fill.BuildFillPool();
  for (int round = 1; round <= rounds; ++round) {
    // One pass over one large file, kept.
    if (!WriteSynced(folder + "/big", mib << 20)) return 1;
    Clock::duration layout{};
    Clock::time_point start = Clock::now();
    if (!Step(env, fill, folder, "big", false, &layout)) return 1;
    const double big = Seconds(Clock::now() - start);
    // The same file verified: the read of the device at its blocks, beside
    // dd reading the same bytes past the cache, once before it and once
    // after (a loop device's image may be cached by the first reader).
    const std::string dd = "dd if='" + folder +
                           "/big' of=/dev/null bs=4M iflag=direct "
                           "status=none";
    start = Clock::now();
    if (std::system(dd.c_str()) != 0) return 1;
    const double direct_before = Seconds(Clock::now() - start);
    Clock::duration device{};
    DeviceRead read = DeviceRead::kNotAsked;
    if (!Step(env, fill, folder, "big", false, &layout, true, &device, &read)) {
      return 1;
    }
    start = Clock::now();
    if (std::system(dd.c_str()) != 0) return 1;
    const double direct =
        std::min(direct_before, Seconds(Clock::now() - start));
    if (read == DeviceRead::kMatched) {
      std::printf(
          "round %d: device read-back of %llu MiB: %.3f s, dd iflag=direct "
          "(the faster of before and after) %.3f s (%.2fx)\n",
          round, static_cast<unsigned long long>(mib), Seconds(device), direct,
          Seconds(device) / direct);
    } else {
      std::printf(
          "round %d: the device could not be read (not root, or no "
          "single device under the file system)\n",
          round);
    }
    unlink((folder + "/big").c_str());
    std::printf(
        "round %d: one pass over %llu MiB: %.3f s, layout reads %.2f ms "
        "(%.3f %%)\n",
        round, static_cast<unsigned long long>(mib), big, Seconds(layout) * 1e3,
        100.0 * Seconds(layout) / big);
    // Many small files, each stepped whole.
    for (uint64_t f = 0; f < files; ++f) {
      if (!WriteSynced(folder + "/s" + std::to_string(f), kib << 10)) return 1;
    }
    layout = Clock::duration{};
    start = Clock::now();
    for (uint64_t f = 0; f < files; ++f) {
      if (!Step(env, fill, folder, "s" + std::to_string(f), true, &layout)) {
        return 1;
      }
    }
    const double small = Seconds(Clock::now() - start);
    std::printf(
        "round %d: %llu files of %llu KiB: %.1f us per file, layout reads "
        "%.1f us per file (%.2f %%)\n",
        round, static_cast<unsigned long long>(files),
        static_cast<unsigned long long>(kib), small / files * 1e6,
        Seconds(layout) / files * 1e6, 100.0 * Seconds(layout) / small);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) { return quilvarden::Main(argc, argv); }
