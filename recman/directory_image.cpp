// A directory's records.db copied whole under a read lock and put back
// whole. Copying the file keeps every index as it is: loading the
// records one by one would build all indexes again, which for a year's
// journal costs many times the copy.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "database.h"
#include "durable_files.h"
#include "open_files.h"
#include "recman.h"
#include "server_files.h"

namespace recman {
namespace {

namespace fs = std::filesystem;

// The database file as it lies, while this connection holds its read lock:
// in rollback-journal mode no writer changes the file before the lock goes,
// and a journal a killed writer left was rolled back when the lock was
// taken. The copy is then exactly the snapshot, at the speed of copying a
// file (SQLite's page-by-page backup takes several times as long). The
// file is read through SQLite's own handle: opening and closing another
// descriptor of it would drop the process's locks on it. The copy needs no
// syncs of its own: a half-written image is thrown away, and whoever keeps
// it syncs it.
int CopyDatabaseFile(sqlite3* db, const std::string& schema, const std::string& imagePath,
                     const std::function<void(const char*, std::size_t)>& written) {
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = 0;
  if (sqlite3_file_control(db, schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
    return kIoError;
  std::error_code ec;
  fs::remove(imagePath, ec);
  std::FILE* out = std::fopen(imagePath.c_str(), "wb");
  if (!out) return kIoError;
  std::vector<char> buffer(std::size_t(1) << 20);
  bool ok = true;
  for (sqlite3_int64 at = 0; ok && at < size;) {
    int n = int(std::min<sqlite3_int64>(sqlite3_int64(buffer.size()), size - at));
    ok = file->pMethods->xRead(file, buffer.data(), n, at) == SQLITE_OK &&
         std::fwrite(buffer.data(), 1, std::size_t(n), out) == std::size_t(n);
    if (ok && written) written(buffer.data(), std::size_t(n));
    at += n;
  }
  ok = std::fclose(out) == 0 && ok;
  if (!ok) fs::remove(imagePath, ec);
  return ok ? kOk : kIoError;
}

bool SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Whether the connection still has the database file attached (a detach
// that failed would keep it reading the old file after the swap).
bool StillAttached(sqlite3* db, const std::string& database) {
  if (!db) return false;
  sqlite3_stmt* query = nullptr;
  bool attached = false;
  if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &query, nullptr) != SQLITE_OK) return true;
  while (sqlite3_step(query) == SQLITE_ROW) {
    const char* file = reinterpret_cast<const char*>(sqlite3_column_text(query, 2));
    std::error_code ec;
    attached = attached || (file && *file && fs::equivalent(file, database, ec));
  }
  sqlite3_finalize(query);
  return attached;
}

int CanonicalDirectory(const std::string& directory, std::string* canonical) {
  std::string name;
  return SplitPath(directory + "/x", canonical, &name);
}

}  // namespace

int SaveDirectoryImages(const std::vector<std::pair<std::string, std::string>>& images,
                        const ImageBytesSeen& written) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  Database& db = Database::Instance();
  if (db.InTransaction()) return kTransactionActive;
  try {
    std::vector<Directory*> dirs;
    for (const auto& [directory, image] : images) {
      if (DirectoryOnServer(directory)) return kInvalidOperation;
      std::string canonical;
      if (int status = CanonicalDirectory(directory, &canonical)) return status;
      Directory* dir = nullptr;
      if (int status = db.Use(canonical, false, &dir)) return status;
      dirs.push_back(dir);
    }
    // The read locks of all directories are taken before the first page is
    // copied, as SaveFiles does: the images agree with each other.
    if (int status = db.BeginSnapshot(dirs)) return status;
    int status = kOk;
    for (std::size_t i = 0; status == kOk && i < images.size(); ++i)
      status = CopyDatabaseFile(db.Handle(), dirs[i]->schema, images[i].second, [&](const char* data, std::size_t n) {
        if (written) written(i, data, n);
      });
    int ended = db.Rollback();
    return status ? status : ended;
  } catch (...) {
    if (db.InTransaction()) db.Rollback();
    return kIoError;
  }
}

int PutDirectoryImage(const std::string& directory, const std::string& image) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  Database& db = Database::Instance();
  if (db.InTransaction()) return kTransactionActive;
  try {
    if (DirectoryOnServer(directory)) return kInvalidOperation;
    std::string target, imageDirectory, imageName;
    if (int status = CanonicalDirectory(directory, &target)) return status;
    if (int status = SplitPath(image, &imageDirectory, &imageName)) return status;
    const OpenFiles& open = OpenFiles::Instance();
    if (open.AnyOpen(&target)) return kFileInUse;
    const std::string database = target + "/" + kDatabaseName;
    std::error_code ec;
    if (fs::exists(database, ec)) {
      // A read rolls back what a killed writer left in the journal; a
      // journal still there afterwards belongs to a writer at work.
      Directory* dir = nullptr;
      if (int status = db.Use(target, false, &dir)) return status;
      int rc = db.Exec("SELECT count(*) FROM " + Quote(dir->schema) + ".sqlite_schema");
      if (rc != SQLITE_OK) return StatusOf(rc, true);
      if (fs::exists(database + "-journal", ec)) return kFileInUse;
    }
    if (int status = db.Release(imageDirectory, open.AnyOpen())) return status;
    if (int status = db.Release(target, open.AnyOpen())) return status;
    if (StillAttached(db.Handle(), database) || StillAttached(db.Handle(), image)) return kFileInUse;
    if (!SyncFile(image)) return kIoError;
    // One rename: after a crash the directory holds the old database or the
    // new one, never a mixture.
    if (std::rename(image.c_str(), database.c_str()) != 0) return kIoError;
    if (!SyncDirectory(target)) return kIoError;
    SyncDirectory(imageDirectory);
    return kOk;
  } catch (...) {
    return kIoError;
  }
}

int ReleaseDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    if (DirectoryOnServer(directory)) return kOk;
    std::string canonical;
    if (int status = CanonicalDirectory(directory, &canonical)) return status;
    const OpenFiles& open = OpenFiles::Instance();
    if (open.AnyOpen(&canonical)) return kFileInUse;
    return Database::Instance().Release(canonical, open.AnyOpen());
  } catch (...) {
    return kIoError;
  }
}

}  // namespace recman
