// SaveFile/LoadFile: one record file as a standalone backup file.
//
//  off  width  meaning
//   0    8     magic "TLVRREC1"
//   8    4     size S of the definition (FilePart + key definitions)
//  12    8     number of records N
//  20    S     definition
//  20+S  N*L   records in insertion order (L = record length), which keeps
//              the order of duplicates on reloading
//  end   4     CRC-32 of everything before
// All integers little-endian.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "durable_files.h"
#include "file_ops.h"
#include "open_files.h"
#include "savepoint.h"
#include "server.h"
#include "server_files.h"

namespace recman {
namespace {

constexpr char kMagic[8] = {'T', 'L', 'V', 'R', 'R', 'E', 'C', '1'};
constexpr size_t kHeaderSize = 20;

// zlib's CRC-32 (the same polynomial and bit order as before), table-driven
// instead of bit by bit: every save and load checks the whole file.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    uInt n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

template <typename T>
void Append(std::vector<uint8_t>* out, T value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out->insert(out->end(), bytes, bytes + sizeof value);
}

int ReadAllRecords(FileState* file, std::vector<uint8_t>* out, uint64_t* count) {
  sqlite3_stmt* query = nullptr;
  std::string sql = "SELECT data FROM " + file->qualified + " ORDER BY id";
  int rc = sqlite3_prepare_v2(Database::Instance().Handle(), sql.c_str(), -1, &query, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(query)) == SQLITE_ROW) {
    if (sqlite3_column_bytes(query, 0) != file->layout.recordLength) {
      rc = SQLITE_CORRUPT;
      break;
    }
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(query, 0));
    out->insert(out->end(), data, data + file->layout.recordLength);
    ++*count;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(query);
  return rc == SQLITE_DONE ? kOk : StatusOf(rc, false);
}

int ReadStandalone(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kFileNotFound;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes->size() < kHeaderSize + 4 || memcmp(bytes->data(), kMagic, 8) != 0) return kNotAFile;
  uint32_t crc;
  memcpy(&crc, bytes->data() + bytes->size() - 4, 4);
  if (Crc32(bytes->data(), bytes->size() - 4) != crc) return kNotAFile;
  return kOk;
}

int ParseStandalone(const std::vector<uint8_t>& bytes, WholeFile* out) {
  uint32_t definitionSize;
  memcpy(&definitionSize, bytes.data() + 8, 4);
  memcpy(&out->count, bytes.data() + 12, 8);
  size_t body = bytes.size() - kHeaderSize - 4;
  if (definitionSize > body) return kNotAFile;
  out->definition.assign(bytes.data() + kHeaderSize, bytes.data() + kHeaderSize + definitionSize);
  if (ParseLayout(out->definition.data(), out->definition.size(), &out->layout)) return kNotAFile;
  if (out->count != (body - definitionSize) / out->layout.recordLength ||
      (body - definitionSize) % out->layout.recordLength)
    return kNotAFile;
  const uint8_t* records = bytes.data() + kHeaderSize + definitionSize;
  out->records.assign(records, records + out->count * out->layout.recordLength);
  return kOk;
}

int InsertAll(const std::string& path, const WholeFile& saved) {
  std::string directory, name;
  if (int status = SplitPath(path, &directory, &name)) return status;
  Database& db = Database::Instance();
  Directory* dir = nullptr;
  if (int status = db.Use(directory, true, &dir)) return status;
  if (OpenFiles::Instance().IsOpen(directory, name)) return kFileInUse;
  Savepoint savepoint({dir});
  if (savepoint.status()) return savepoint.status();
  if (int status = CreateFile(path, saved.definition.data(), saved.definition.size(), true)) return status;
  FileState* file = nullptr;
  if (int status = db.File(dir, name, &file)) return status;
  std::vector<uint8_t> record(saved.layout.recordLength);
  Position inserted;
  for (uint64_t i = 0; i < saved.count; ++i) {
    memcpy(record.data(), saved.records.data() + i * record.size(), record.size());
    if (int status = InsertRow(db.Handle(), file, 0, record.data(), false, &inserted))
      return status;
  }
  return savepoint.Release();
}

}  // namespace

int ReadWhole(const std::string& path, WholeFile* out) {
  if (OnServer(path)) return ServerReadWhole(path, out);
  std::string directory, name;
  if (int status = SplitPath(path, &directory, &name)) return status;
  FileState* file = nullptr;
  if (int status = Database::Instance().ExistingFile(directory, name, &file)) return status;
  out->layout = file->layout;
  out->definition = DefinitionBytes(file->layout, 0);
  out->records.clear();
  out->count = 0;
  return ReadAllRecords(file, &out->records, &out->count);
}

int WriteWhole(const std::string& path, const WholeFile& whole) {
  if (OnServer(path)) return ServerWriteWhole(path, whole);
  return InsertAll(path, whole);
}

// One file written while the caller holds the lock; reads inside a running
// transaction see its snapshot.
static int SaveLocked(const std::string& path, const std::string& standalonePath) {
  WholeFile whole;
  if (int status = ReadWhole(path, &whole)) return status;
  std::vector<uint8_t> bytes(kMagic, kMagic + 8);
  Append(&bytes, uint32_t(whole.definition.size()));
  Append(&bytes, whole.count);
  bytes.insert(bytes.end(), whole.definition.begin(), whole.definition.end());
  bytes.insert(bytes.end(), whole.records.begin(), whole.records.end());
  Append(&bytes, Crc32(bytes.data(), bytes.size()));
  return WriteDurably(standalonePath, bytes);
}

int SaveFile(const std::string& path, const std::string& standalonePath) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    return SaveLocked(path, standalonePath);
  } catch (...) {
    return kIoError;
  }
}

namespace {

// On the server: every directory's writer lock taken at the begin, so no
// other workstation commits to any of them until the last file is read.
int SaveServerFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  Server& server = Server::Instance();
  if (server.InTransaction()) return kTransactionActive;
  std::vector<std::string> directories;
  for (const auto& [path, standalone] : files) {
    std::string directory, name;
    if (int status = SplitPath(path, &directory, &name)) return status;
    if (!DirectoryOnServer(directory)) return kIoError;  // one engine per backup
    if (std::find(directories.begin(), directories.end(), directory) == directories.end())
      directories.push_back(directory);
  }
  if (int status = server.Begin(directories)) return status;
  int status = kOk;
  for (std::size_t i = 0; status == kOk && i < files.size(); ++i)
    status = SaveLocked(files[i].first, files[i].second);
  int ended = server.Rollback();
  return status ? status : ended;
}

}  // namespace

int SaveFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  if (!files.empty() && OnServer(files.front().first)) {
    try {
      return SaveServerFiles(files);
    } catch (...) {
      if (Server::Instance().InTransaction()) Server::Instance().Rollback();
      return kIoError;
    }
  }
  Database& db = Database::Instance();
  if (db.InTransaction()) return kTransactionActive;
  try {
    // Every directory is attached before the transaction begins: the
    // snapshot covers them all, so the files agree with each other.
    std::vector<Directory*> dirs;
    for (const auto& [path, standalone] : files) {
      std::string directory, name;
      if (int status = SplitPath(path, &directory, &name)) return status;
      Directory* dir = nullptr;
      if (int status = db.Use(directory, false, &dir)) return status;
      dirs.push_back(dir);
    }
    if (int status = db.BeginSnapshot(dirs)) return status;
    int status = kOk;
    for (std::size_t i = 0; status == kOk && i < files.size(); ++i)
      status = SaveLocked(files[i].first, files[i].second);
    int ended = db.Rollback();
    return status ? status : ended;
  } catch (...) {
    if (db.InTransaction()) db.Rollback();
    return kIoError;
  }
}

int LoadFile(const std::string& path, const std::string& standalonePath) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    std::vector<uint8_t> bytes;
    if (int status = ReadStandalone(standalonePath, &bytes)) return status;
    WholeFile saved;
    if (int status = ParseStandalone(bytes, &saved)) return status;
    return WriteWhole(path, saved);
  } catch (...) {
    return kIoError;
  }
}

}  // namespace recman
