// An Env that hands every call to another one, and an opened file that hands
// every call to another opened file: a test derives from them and changes
// only the calls it is about (a slow write, a write that waits at a gate).

#ifndef QUILVARDEN_TEST_SUPPORT_FORWARDING_ENV_H_
#define QUILVARDEN_TEST_SUPPORT_FORWARDING_ENV_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/env.h"

namespace quilvarden {

// Owns the wrapped file and passes arguments, results and statuses through unchanged. An override
// in a derived class catches only calls made on the wrapper: calls the inner file makes to its own
// methods do not come back here. So a test about writes has to override both WriteAt and
// WriteCopiesAt, since a call to WriteCopiesAt goes straight to the inner file and reaches no
// WriteAt override.
class ForwardingOverwriteFile : public OverwriteFile {
 public:
  // Takes ownership of `inner`, which must not be null, because the methods use it unchecked.
  explicit ForwardingOverwriteFile(std::unique_ptr<OverwriteFile> inner)
      : inner_(std::move(inner)) {}

  uint64_t size() const override { return inner_->size(); }
  HoldCheck hold_check() const override { return inner_->hold_check(); }
  // The reference comes from the inner file, so it must not be used once this wrapper, and the
  // inner file with it, is destroyed.
  const std::string& name() const override { return inner_->name(); }
  FsStatus CurrentSize(uint64_t* size) override {
    return inner_->CurrentSize(size);
  }
  FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                   size_t count) override {
    return inner_->WriteAt(offset, data, count);
  }
  FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                         size_t block_size, size_t copies) override {
    return inner_->WriteCopiesAt(offset, block, block_size, copies);
  }
  FsStatus Sync() override { return inner_->Sync(); }
  FsStatus ReadLayout(FileLayout* layout) override {
    return inner_->ReadLayout(layout);
  }
  bool Contended() override { return inner_->Contended(); }
  FsStatus BeginDeviceRead() override { return inner_->BeginDeviceRead(); }
  FsStatus ReadDeviceAt(uint64_t physical, uint8_t* data,
                        size_t count) override {
    return inner_->ReadDeviceAt(physical, data, count);
  }
  FsStatus BeginReadBack() override { return inner_->BeginReadBack(); }
  FsStatus ReadBackAt(uint64_t offset, uint8_t* data, size_t count) override {
    return inner_->ReadBackAt(offset, data, count);
  }
  // Closing leaves the inner object in place until the wrapper is destroyed, so later calls such
  // as name() or removed() still reach it.
  FsStatus Close() override { return inner_->Close(); }
  FsStatus RenameNoReplace(const std::string& new_name) override {
    return inner_->RenameNoReplace(new_name);
  }
  // Forwarded apart from RenameNoReplace, so a test that counts or fails renames has to override
  // both. The same holds for Remove and RemoveUnsynced.
  FsStatus RenameNoReplaceUnsynced(const std::string& new_name) override {
    return inner_->RenameNoReplaceUnsynced(new_name);
  }
  FsStatus SyncFolder() override { return inner_->SyncFolder(); }
  FsStatus Remove() override { return inner_->Remove(); }
  bool removed() const override { return inner_->removed(); }
  bool CanSyncFileSystem() const override {
    return inner_->CanSyncFileSystem();
  }
  FsStatus SyncFileSystem() override { return inner_->SyncFileSystem(); }
  FsStatus RemoveUnsynced() override { return inner_->RemoveUnsynced(); }

 private:
  // Private, so a derived override goes on to the real call through the base method, as in
  // ForwardingOverwriteFile::WriteAt(offset, data, count).
  std::unique_ptr<OverwriteFile> inner_;
};

class ForwardingFolderTree : public FolderTree {
 public:
  explicit ForwardingFolderTree(std::unique_ptr<FolderTree> inner)
      : inner_(std::move(inner)) {}

  FileId id() const override { return inner_->id(); }
  FsStatus List(const std::string& below, const FileId& expected,
                std::vector<FolderEntry>* entries) override {
    return inner_->List(below, expected, entries);
  }
  // The child is handed out as the inner tree made it, not wrapped. A derived class that changes
  // List has to override this too and wrap `*child`, or its change covers only the folder the tree
  // was opened on.
  FsStatus OpenChild(const std::string& name, const FileId& expected,
                     std::unique_ptr<FolderTree>* child) override {
    return inner_->OpenChild(name, expected, child);
  }

 private:
  std::unique_ptr<FolderTree> inner_;
};

// Forwards to `real`, except that this process never finds another
// instance, every file opened for overwriting is passed through Wrap, and
// every tree opened through WrapTree.
class ForwardingEnv : public Env {
 public:
  // Keeps a reference and owns nothing, so `real` must outlive this object.
  explicit ForwardingEnv(Env& real) : real_(real) {}

  bool ReadOptions(size_t capacity, std::vector<uint8_t>* value) override {
    return real_.ReadOptions(capacity, value);
  }
  bool WriteOptions(const uint8_t* data, size_t size) override {
    return real_.WriteOptions(data, size);
  }
  bool ReadExtraOptions(size_t capacity, std::vector<uint8_t>* value) override {
    return real_.ReadExtraOptions(capacity, value);
  }
  bool WriteExtraOptions(const uint8_t* data, size_t size) override {
    return real_.WriteExtraOptions(data, size);
  }
  uint8_t StorageAt(const FileLocation& where) override {
    return real_.StorageAt(where);
  }
  bool FindHolders(const FileLocation& where, HolderReport* report) override {
    return real_.FindHolders(where, report);
  }
  // Passed on as one batch, so an override of FindHolders is not called for the single files.
  void FindHoldersOfEach(const std::vector<FileLocation>& files,
                         std::vector<HolderAnswer>* answers) override {
    real_.FindHoldersOfEach(files, answers);
  }
  // Answers without asking `real_`, so no marker is made there and the result does not depend on
  // other running programs.
  bool CreateInstanceMarker() override { return false; }
  // No mark is made through this Env.
  std::string InstanceFolder() const override { return std::string(); }
  uint32_t TickCount() override { return real_.TickCount(); }
  WallTime Now() override { return real_.Now(); }
  std::string HostName() override { return real_.HostName(); }
  std::string UserName() override { return real_.UserName(); }
  FsStatus ReplaceFileWith(const std::string& path,
                           const std::string& bytes) override {
    return real_.ReplaceFileWith(path, bytes);
  }
  uint16_t SystemDefaultLangId() override {
    return real_.SystemDefaultLangId();
  }
  uint16_t UserDefaultLangId() override { return real_.UserDefaultLangId(); }
  PathStyle path_style() const override { return real_.path_style(); }
  FsStatus GetInfo(const std::string& path, FileInfo* info) override {
    return real_.GetInfo(path, info);
  }
  FsStatus ListFolder(const std::string& folder,
                      std::vector<FolderEntry>* entries) override {
    return real_.ListFolder(folder, entries);
  }
  FsStatus OpenTree(const std::string& folder,
                    std::unique_ptr<FolderTree>* tree) override {
    // Cleared first, so that a failed open leaves the caller with no tree instead of an earlier
    // one.
    tree->reset();
    std::unique_ptr<FolderTree> inner;
    const FsStatus status = real_.OpenTree(folder, &inner);
    if (status == FsStatus::kOk) *tree = WrapTree(std::move(inner));
    return status;
  }
  FsStatus GetInfoAt(const FileLocation& where, FileInfo* info) override {
    return real_.GetInfoAt(where, info);
  }
  FsStatus ClearReadOnly(const FileLocation& where) override {
    return real_.ClearReadOnly(where);
  }
  FsStatus OpenForOverwrite(const FileLocation& where,
                            std::unique_ptr<OverwriteFile>* file) override {
    std::unique_ptr<OverwriteFile> inner;
    const FsStatus status = real_.OpenForOverwrite(where, &inner);
    // The caller goes on to work with what Wrap returns, so a wrapper sees each call the caller
    // makes on the file. A failed open skips Wrap.
    if (status == FsStatus::kOk) *file = Wrap(std::move(inner));
    return status;
  }

 protected:
  // The file the core gets in place of `opened`; by default `opened`.
  virtual std::unique_ptr<OverwriteFile> Wrap(
      std::unique_ptr<OverwriteFile> opened) {
    // A by-value parameter is moved on return, so ownership passes on without std::move. An
    // override can give `opened` to a class derived from ForwardingOverwriteFile and return that.
    return opened;
  }
  // The tree the core gets in place of `opened`; by default `opened`.
  virtual std::unique_ptr<FolderTree> WrapTree(
      std::unique_ptr<FolderTree> opened) {
    return opened;
  }

 private:
  Env& real_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_FORWARDING_ENV_H_
