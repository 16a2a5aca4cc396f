/*
 * Keeps the process-wide table of open record-file handles and rebinds each handle to its current
 * SQLite file state or server file. Add stamps the caller's position block with a tag and a serial
 * number, Find reads that serial back to reach the handle, and Remove erases the handle and zeroes
 * the block. The table has no lock of its own; RecmanMutex is the mutex shared across
 * record-manager entry.
 */
#include "open_files.h"

#include <cstring>

namespace recman {
namespace {

// A block without this tag in its first four bytes, such as a zeroed one, makes Find return null.
constexpr char kMagic[4] = {'T', 'R', 'M', 'P'};

}  // namespace

std::mutex& RecmanMutex() {
  static std::mutex mutex;
  return mutex;
}

OpenFiles& OpenFiles::Instance() {
  static OpenFiles instance;
  return instance;
}

void OpenFiles::Add(Handle handle, void* positionBlock) {
  // Serials start at 1 and only grow, so a removed serial is not handed out again and an old block
  // finds nothing.
  uint64_t serial = nextSerial_++;
  handles_[serial] = std::move(handle);
  auto* block = static_cast<uint8_t*>(positionBlock);
  // The block layout is bytes 0–3 for the tag, bytes 4–11 for the serial in host byte order, and
  // zero for the rest.
  memset(block, 0, kPositionBlockSize);
  memcpy(block, kMagic, sizeof kMagic);
  memcpy(block + sizeof kMagic, &serial, sizeof serial);
}

Handle* OpenFiles::Find(const void* positionBlock) {
  const auto* block = static_cast<const uint8_t*>(positionBlock);
  if (!block || memcmp(block, kMagic, sizeof kMagic) != 0) return nullptr;
  uint64_t serial;
  memcpy(&serial, block + sizeof kMagic, sizeof serial);
  auto found = handles_.find(serial);
  return found == handles_.end() ? nullptr : &found->second;
}

void OpenFiles::Remove(void* positionBlock) {
  auto* block = static_cast<uint8_t*>(positionBlock);
  uint64_t serial;
  memcpy(&serial, block + sizeof kMagic, sizeof serial);
  handles_.erase(serial);
  // Once the block is zeroed, a later Find on it returns null.
  memset(block, 0, kPositionBlockSize);
}

bool OpenFiles::IsOpen(const std::string& directory, const std::string& name) const {
  for (const auto& [serial, handle] : handles_)
    if (handle.directory == directory && handle.name == name) return true;
  return false;
}

bool OpenFiles::AnyOpen(const std::string* directory) const {
  for (const auto& [serial, handle] : handles_)
    if (!directory || handle.directory == *directory) return true;
  return false;
}

std::vector<std::string> OpenFiles::Directories() const {
  std::vector<std::string> directories;
  for (const auto& [serial, handle] : handles_) directories.push_back(handle.directory);
  return directories;
}

int OpenFiles::Resolve(Handle* handle) {
  Database& db = Database::Instance();
  // A handle bound to a SQLite file stays so: binding to a server and
  // leaving it both drop every open handle. This check runs at every
  // call, a GetNext of a long scan included.
  if (handle->file && handle->generation == db.Generation()) return kOk;
  Server& server = Server::Instance();
  std::string schema;
  if (server.Covers(handle->directory, &schema)) {
    if (handle->server && handle->generation == server.Generation()) return kOk;
    // Clearing the pointer before the lookup means a failed lookup leaves no pointer from an older
    // generation, and the next Resolve tries again.
    handle->server = nullptr;
    if (int status = server.UseSchema(handle->directory, false, &schema)) return status;
    if (int status = server.File(schema, handle->name, &handle->server)) return status;
    handle->generation = server.Generation();
    return kOk;
  }
  handle->file = nullptr;
  if (int status = db.ExistingFile(handle->directory, handle->name, &handle->file)) return status;
  handle->generation = db.Generation();
  return kOk;
}

}  // namespace recman
