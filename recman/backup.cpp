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
#include <functional>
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
uLong MoreCrc32(uLong crc, const uint8_t* data, size_t size) {
  while (size > 0) {
    uInt n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return crc;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(MoreCrc32(crc32(0L, Z_NULL, 0), data, size));
}

template <typename T>
void Append(std::vector<uint8_t>* out, T value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out->insert(out->end(), bytes, bytes + sizeof value);
}

// Each record in insertion order, straight from SQLite's buffer; `take`
// returning false stops with kIoError.
int ForEachRecord(FileState* file, const std::function<bool(const uint8_t*)>& take) {
  sqlite3_stmt* query = nullptr;
  std::string sql = "SELECT data FROM " + file->qualified + " ORDER BY id";
  int rc = sqlite3_prepare_v2(Database::Instance().Handle(), sql.c_str(), -1, &query, nullptr);
  bool taken = true;
  while (rc == SQLITE_OK && (rc = sqlite3_step(query)) == SQLITE_ROW) {
    if (sqlite3_column_bytes(query, 0) != file->layout.recordLength) {
      rc = SQLITE_CORRUPT;
      break;
    }
    if (!(taken = take(static_cast<const uint8_t*>(sqlite3_column_blob(query, 0))))) break;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(query);
  if (!taken) return kIoError;
  return rc == SQLITE_DONE ? kOk : StatusOf(rc, false);
}

int ReadAllRecords(FileState* file, std::vector<uint8_t>* out, uint64_t* count) {
  return ForEachRecord(file, [&](const uint8_t* data) {
    out->insert(out->end(), data, data + file->layout.recordLength);
    ++*count;
    return true;
  });
}

// A standalone file written as its records come, so that a file of
// millions of records is never held in memory: the record count in the
// header and the CRC are put in at the end.
class StandaloneWriter {
 public:
  explicit StandaloneWriter(const std::string& path) : file_(path) {}

  bool Begin(const std::vector<uint8_t>& definition) {
    header_.assign(kMagic, kMagic + 8);
    Append(&header_, uint32_t(definition.size()));
    Append(&header_, uint64_t{0});
    return file_.Open() && file_.Write(header_.data(), header_.size()) && Add(definition.data(), definition.size());
  }
  bool Add(const uint8_t* data, size_t n) {
    crc_ = MoreCrc32(crc_, data, n);
    bytes_ += n;
    return file_.Write(data, n);
  }
  int Finish(uint64_t count) {
    std::memcpy(header_.data() + 12, &count, sizeof count);
    uint32_t crc = static_cast<uint32_t>(crc32_combine64(Crc32(header_.data(), header_.size()), crc_, bytes_));
    if (!file_.WriteAt(12, &count, sizeof count) || !file_.Write(&crc, sizeof crc)) return kIoError;
    return file_.Commit();
  }

 private:
  DurableFile file_;
  std::vector<uint8_t> header_;
  uLong crc_ = crc32(0L, Z_NULL, 0);
  z_off64_t bytes_ = 0;
};

// A standalone file read back: checked whole (magic, CRC, sizes) before a
// record is handed out, then its records read a piece at a time.
class StandaloneReader {
 public:
  int Open(const std::string& path) {
    in_.open(path, std::ios::binary);
    if (!in_) return kFileNotFound;
    in_.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in_.tellg());
    in_.seekg(0);
    uint8_t header[kHeaderSize] = {};
    if (size < kHeaderSize + 4 || !in_.read(reinterpret_cast<char*>(header), kHeaderSize) ||
        memcmp(header, kMagic, 8) != 0)
      return kNotAFile;
    if (!CrcHolds(size)) return kNotAFile;
    uint32_t definitionSize;
    memcpy(&definitionSize, header + 8, 4);
    memcpy(&count_, header + 12, 8);
    uint64_t body = size - kHeaderSize - 4;
    if (definitionSize > body) return kNotAFile;
    definition_.resize(definitionSize);
    in_.seekg(kHeaderSize);
    if (!in_.read(reinterpret_cast<char*>(definition_.data()), definitionSize)) return kNotAFile;
    if (ParseLayout(definition_.data(), definition_.size(), &layout_)) return kNotAFile;
    if (count_ != (body - definitionSize) / layout_.recordLength || (body - definitionSize) % layout_.recordLength)
      return kNotAFile;
    return kOk;
  }
  const std::vector<uint8_t>& definition() const { return definition_; }
  const Layout& layout() const { return layout_; }
  uint64_t count() const { return count_; }
  // The next record, in the order they were saved.
  bool Next(uint8_t* record) {
    return static_cast<bool>(in_.read(reinterpret_cast<char*>(record), layout_.recordLength));
  }

 private:
  bool CrcHolds(uint64_t size) {
    std::vector<uint8_t> piece(1 << 20);
    uLong crc = crc32(0L, Z_NULL, 0);
    in_.seekg(0);
    for (uint64_t left = size - 4; left > 0;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
      if (!in_.read(reinterpret_cast<char*>(piece.data()), n)) return false;
      crc = MoreCrc32(crc, piece.data(), n);
      left -= n;
    }
    uint32_t stored;
    return in_.read(reinterpret_cast<char*>(&stored), 4) && stored == static_cast<uint32_t>(crc);
  }

  std::ifstream in_;
  std::vector<uint8_t> definition_;
  Layout layout_;
  uint64_t count_ = 0;
};

// Makes the file anew from its definition and its records, handed out by
// `next` one at a time, in one savepoint.
int InsertAll(const std::string& path, const std::vector<uint8_t>& definition, const Layout& layout, uint64_t count,
              const std::function<bool(uint8_t* record)>& next) {
  std::string directory, name;
  if (int status = SplitPath(path, &directory, &name)) return status;
  Database& db = Database::Instance();
  Directory* dir = nullptr;
  if (int status = db.Use(directory, true, &dir)) return status;
  if (OpenFiles::Instance().IsOpen(directory, name)) return kFileInUse;
  Savepoint savepoint({dir});
  if (savepoint.status()) return savepoint.status();
  if (int status = CreateFile(path, definition.data(), definition.size(), true)) return status;
  FileState* file = nullptr;
  if (int status = db.File(dir, name, &file)) return status;
  std::vector<uint8_t> record(layout.recordLength);
  Position inserted;
  for (uint64_t i = 0; i < count; ++i) {
    if (!next(record.data())) return kIoError;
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
  const size_t length = whole.layout.recordLength;
  uint64_t i = 0;
  return InsertAll(path, whole.definition, whole.layout, whole.count, [&](uint8_t* record) {
    memcpy(record, whole.records.data() + i++ * length, length);
    return true;
  });
}

// One file written while the caller holds the lock; reads inside a running
// transaction see its snapshot. A file of SQLite goes to the standalone
// file record by record.
static int SaveLocked(const std::string& path, const std::string& standalonePath) {
  StandaloneWriter out(standalonePath);
  if (OnServer(path)) {
    WholeFile whole;
    if (int status = ReadWhole(path, &whole)) return status;
    if (!out.Begin(whole.definition) || !out.Add(whole.records.data(), whole.records.size())) return kIoError;
    return out.Finish(whole.count);
  }
  std::string directory, name;
  if (int status = SplitPath(path, &directory, &name)) return status;
  FileState* file = nullptr;
  if (int status = Database::Instance().ExistingFile(directory, name, &file)) return status;
  if (!out.Begin(DefinitionBytes(file->layout, 0))) return kIoError;
  uint64_t count = 0;
  const size_t length = file->layout.recordLength;
  if (int status = ForEachRecord(file, [&](const uint8_t* record) { return ++count, out.Add(record, length); }))
    return status;
  return out.Finish(count);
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
    StandaloneReader saved;
    if (int status = saved.Open(standalonePath)) return status;
    if (OnServer(path)) {
      WholeFile whole;
      whole.definition = saved.definition();
      whole.layout = saved.layout();
      whole.count = saved.count();
      whole.records.resize(whole.count * whole.layout.recordLength);
      for (uint64_t i = 0; i < whole.count; ++i)
        if (!saved.Next(whole.records.data() + i * whole.layout.recordLength)) return kIoError;
      return ServerWriteWhole(path, whole);
    }
    return InsertAll(path, saved.definition(), saved.layout(), saved.count(),
                     [&saved](uint8_t* record) { return saved.Next(record); });
  } catch (...) {
    return kIoError;
  }
}

}  // namespace recman
