/*
 * Implements record-file operations on top of SQLite. Each directory has a schema with a catalogue
 * table that maps file names to a table id and a definition blob. Each file's records live in a
 * table r<id> with columns id, ver, data and one indexed key column k<n> per key. Most public
 * functions take RecmanMutex and send paths that OnServer recognises to the server functions.
 * Otherwise they resolve the directory with Locate, check OpenFiles, and make their catalogue and
 * table changes inside a Savepoint over every directory touched, ending with Release.
 * Database::Forget is called for a name once its catalogue rows changed.
 */
#include "file_ops.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "open_files.h"
#include "record_table.h"
#include "savepoint.h"
#include "server_files.h"

namespace recman {
namespace {

sqlite3* Db() { return Database::Instance().Handle(); }

// Turns an SQLite result into a record-manager status: SQLITE_OK becomes kOk and anything else
// goes through StatusOf, so callers can treat any nonzero result as an error.
int Run(const std::string& sql) {
  int rc = Database::Instance().Exec(sql);
  return rc == SQLITE_OK ? kOk : StatusOf(rc, true);
}

// A path split into its directory and file name, with the directory attached through
// Database::Use; dir stays null until Locate succeeds.
struct Located {
  std::string directory;
  std::string name;
  Directory* dir = nullptr;
};

// SplitPath runs first, so a malformed path fails before any directory is touched. create is
// passed on to Use, and only callers that may write a new file set it.
int Locate(const std::string& path, bool create, Located* out) {
  if (int status = SplitPath(path, &out->directory, &out->name)) return status;
  return Database::Instance().Use(out->directory, create, &out->dir);
}

// The catalogue id of a file, or 0 when the directory has no such file.
int FindTable(Directory* dir, const std::string& name, int64_t* table) {
  FileState* file = nullptr;
  // kFileNotFound becomes kOk with *table 0, so callers tell an absent file from a real error by
  // the id. A missing name gives status kOk and table 0, and any other failure returns its status.
  int status = Database::Instance().File(dir, name, &file);
  *table = status == kOk ? file->table : 0;
  return status == kFileNotFound ? kOk : status;
}

// Drops the records table r<id> first and then its catalogue row, both in the directory's schema;
// Forget runs only after both statements succeeded.
int DropTable(Directory* dir, const std::string& name, int64_t table) {
  std::string schema = Quote(dir->schema);
  if (int status = Run("DROP TABLE " + schema + ".r" + std::to_string(table))) return status;
  if (int status = Run("DELETE FROM " + schema + "." + kCatalogue + " WHERE tbl=" +
                       std::to_string(table)))
    return status;
  Database::Instance().Forget(dir, name);
  return kOk;
}

// Adds the catalogue entry and the empty table; indexes only when asked, so
// that a bulk copy can fill the table first.
int AddTable(Directory* dir, const std::string& name, const Layout& layout, bool indexes,
             FileState* state) {
  sqlite3_stmt* insert = nullptr;
  std::string sql = "INSERT INTO " + Quote(dir->schema) + "." + kCatalogue +
                    "(name, definition) VALUES(?1, ?2)";
  int rc = sqlite3_prepare_v2(Db(), sql.c_str(), -1, &insert, nullptr);
  if (rc == SQLITE_OK) {
    // The definition is bound with SQLITE_TRANSIENT, so SQLite copies it and the local vector may
    // end after the bind.
    std::vector<uint8_t> definition = DefinitionBytes(layout, 0);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, definition.data(), int(definition.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(insert);
  }
  // Finalize runs on every path, including a failed prepare, where the statement is still null.
  sqlite3_finalize(insert);
  if (rc != SQLITE_DONE) return StatusOf(rc, true);
  // The new catalogue row's rowid becomes the table id. It is read right after the step, before
  // any other statement runs on the connection.
  state->table = sqlite3_last_insert_rowid(Db());
  state->name = name;
  state->schemaName = dir->schema;
  state->schema = Quote(dir->schema);
  // With table id 7 the qualified name is the quoted schema followed by .r7.
  state->qualified = state->schema + ".r" + std::to_string(state->table);
  state->layout = layout;
  if (int status = Run(CreateTableSql(*state))) return status;
  // When indexes is false the loop ends at once; CopyInside passes false and builds the indexes
  // itself after the rows are in.
  for (size_t k = 0; indexes && k < layout.keys.size(); ++k)
    if (int status = Run(CreateIndexSql(*state, int(k)))) return status;
  return kOk;
}

// Creates the file in a savepoint the caller holds.
int CreateInside(Directory* dir, const std::string& name, const Layout& layout, bool overwrite,
                 FileState* state) {
  int64_t existing = 0;
  if (int status = FindTable(dir, name, &existing)) return status;
  // Without overwrite, an existing name is refused before anything changes. With it, the old table
  // and catalogue row are dropped first, so the new entry gets a fresh id.
  if (existing && !overwrite) return kFileExists;
  if (existing)
    if (int status = DropTable(dir, name, existing)) return status;
  int status = AddTable(dir, name, layout, true, state);
  // Forget runs whether or not AddTable succeeded, so no cached state for the name outlives the
  // change.
  Database::Instance().Forget(dir, name);
  return status;
}

int CopyRows(const FileState& from, const FileState& to) {
  std::string columns = "id, ver, data";
  // Key columns are copied as stored rather than recomputed; with two keys the list is id, ver,
  // data, k0, k1. Copying id with ORDER BY id keeps the source's insertion order in the target.
  for (size_t k = 0; k < from.layout.keys.size(); ++k) columns += ", k" + std::to_string(k);
  return Run("INSERT INTO " + to.qualified + "(" + columns + ") SELECT " + columns + " FROM " +
             from.qualified + " ORDER BY id");
}

// Copies inside a savepoint the caller holds.
int CopyInside(const Located& from, const Located& to) {
  FileState* source = nullptr;
  if (int status = Database::Instance().File(from.dir, from.name, &source)) return status;
  // The layout is copied by value because the source pointer may not survive the drop below.
  Layout layout = source->layout;
  int64_t existing = 0;
  if (int status = FindTable(to.dir, to.name, &existing)) return status;
  if (existing)
    if (int status = DropTable(to.dir, to.name, existing)) return status;
  // The drop may have reloaded file states: look the source up again.
  if (int status = Database::Instance().File(from.dir, from.name, &source)) return status;
  FileState target;
  // The table is created without indexes; they are built after CopyRows has filled it.
  if (int status = AddTable(to.dir, to.name, layout, false, &target)) return status;
  if (int status = CopyRows(*source, target)) return status;
  for (size_t k = 0; k < layout.keys.size(); ++k)
    if (int status = Run(CreateIndexSql(target, int(k)))) return status;
  Database::Instance().Forget(to.dir, to.name);
  return kOk;
}

// Sameness is decided on the split directory and name strings alone.
bool Same(const Located& a, const Located& b) {
  return a.directory == b.directory && a.name == b.name;
}

// Key blobs of the new key for every row, computed before the column is written.
int ComputeKeyColumn(const FileState& file, const Key& key, int column) {
  // All key blobs are collected in memory, and the SELECT is finalized before the UPDATE is
  // prepared, so no read and write statements are open on the table at the same time.
  std::vector<std::pair<int64_t, std::string>> rows;
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(Db(), ("SELECT id, data FROM " + file.qualified).c_str(), -1,
                              &select, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(select)) == SQLITE_ROW) {
    // A data blob whose length differs from the layout's record length stops the scan as
    // SQLITE_CORRUPT, and StatusOf turns that into the returned status.
    if (sqlite3_column_bytes(select, 1) != file.layout.recordLength) {
      rc = SQLITE_CORRUPT;
      break;
    }
    std::string blob;
    EncodeFromRecord(key, static_cast<const uint8_t*>(sqlite3_column_blob(select, 1)), &blob);
    rows.emplace_back(sqlite3_column_int64(select, 0), std::move(blob));
    // Reset to SQLITE_OK so the loop keeps stepping; only the final SQLITE_DONE counts as success
    // after the loop.
    rc = SQLITE_OK;
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return StatusOf(rc, true);
  sqlite3_stmt* update = nullptr;
  std::string sql = "UPDATE " + file.qualified + " SET k" + std::to_string(column) +
                    "=?1 WHERE id=?2";
  rc = sqlite3_prepare_v2(Db(), sql.c_str(), -1, &update, nullptr);
  for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
    // SQLITE_STATIC suffices because rows[i] stays alive until after the step and reset.
    sqlite3_bind_blob(update, 1, rows[i].second.data(), int(rows[i].second.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(update, 2, rows[i].first);
    rc = sqlite3_step(update);
    // The reset lets one prepared statement serve every row, and DONE is mapped back to OK so the
    // loop continues. An empty table leaves rc at the prepare result.
    sqlite3_reset(update);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(update);
  return rc == SQLITE_OK ? kOk : StatusOf(rc, true);
}

// Rewrites the definition blob of the catalogue row whose tbl is file.table, so the stored
// definition matches a layout that gained a key.
int UpdateDefinition(const FileState& file, const Directory* dir) {
  sqlite3_stmt* update = nullptr;
  std::string sql = "UPDATE " + Quote(dir->schema) + "." + kCatalogue + " SET definition=?1 WHERE tbl=?2";
  int rc = sqlite3_prepare_v2(Db(), sql.c_str(), -1, &update, nullptr);
  if (rc == SQLITE_OK) {
    std::vector<uint8_t> definition = DefinitionBytes(file.layout, 0);
    sqlite3_bind_blob(update, 1, definition.data(), int(definition.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, 2, file.table);
    rc = sqlite3_step(update);
  }
  sqlite3_finalize(update);
  return rc == SQLITE_DONE ? kOk : StatusOf(rc, true);
}

// Expects the caller to hold RecmanMutex. A missing file gives kFileNotFound before an open file
// gives kFileInUse, and only then is the savepoint opened.
int DeleteUnlocked(const std::string& path) {
  Located file;
  if (int status = Locate(path, false, &file)) return status;
  int64_t table = 0;
  if (int status = FindTable(file.dir, file.name, &table)) return status;
  if (!table) return kFileNotFound;
  if (OpenFiles::Instance().IsOpen(file.directory, file.name)) return kFileInUse;
  Savepoint savepoint({file.dir});
  if (savepoint.status()) return savepoint.status();
  if (int status = DropTable(file.dir, file.name, table)) return status;
  return savepoint.Release();
}

// Any failure to locate the directory or look up the file reads as false, and a directory without
// the file gives false through table 0.
bool FileExistsUnlocked(const std::string& path) {
  if (OnServer(path)) return ServerFileExists(path);
  Located file;
  if (Locate(path, false, &file)) return false;
  int64_t table = 0;
  return FindTable(file.dir, file.name, &table) == kOk && table != 0;
}

// A copy that involves the server reads the file whole and writes it whole.
int CopyWhole(const std::string& from, const std::string& to) {
  // The paths are split only to compare them and to check that the target is not open; the source
  // may stay open, since it is only read.
  std::string fromDir, fromName, toDir, toName;
  if (int status = SplitPath(from, &fromDir, &fromName)) return status;
  if (int status = SplitPath(to, &toDir, &toName)) return status;
  if (fromDir == toDir && fromName == toName) return kInvalidFileName;  // would overwrite itself
  if (OpenFiles::Instance().IsOpen(toDir, toName)) return kFileInUse;
  WholeFile whole;
  // ReadWhole and WriteWhole work out themselves which engine each side lives on.
  if (int status = ReadWhole(from, &whole)) return status;
  return WriteWhole(to, whole);
}

}  // namespace

int CreateFile(const std::string& path, const uint8_t* definition, size_t size, bool overwrite) {
  Layout layout;
  // The definition is parsed before Locate, which is called with create set, so an unparsable
  // definition fails without touching the directory.
  if (int status = ParseLayout(definition, size, &layout)) return status;
  Located file;
  if (int status = Locate(path, true, &file)) return status;
  if (OpenFiles::Instance().IsOpen(file.directory, file.name)) return kFileInUse;
  Savepoint savepoint({file.dir});
  if (savepoint.status()) return savepoint.status();
  FileState state;
  if (int status = CreateInside(file.dir, file.name, layout, overwrite, &state)) return status;
  return savepoint.Release();
}

int AddSupplementalKey(const std::string& directory, const std::string& name,
                       const uint8_t* keyDefinitions, size_t size) {
  Database& db = Database::Instance();
  Directory* dir = nullptr;
  FileState* file = nullptr;
  if (int status = db.Use(directory, false, &dir)) return status;
  if (int status = db.File(dir, name, &file)) return status;
  // A working copy of the file state carries the extended layout, and the cached state is left
  // alone until Forget.
  FileState extended;
  extended.table = file->table;
  extended.schema = file->schema;
  extended.qualified = file->qualified;
  extended.layout = file->layout;
  if (int status = AppendKey(keyDefinitions, size, &extended.layout)) return status;
  // The new key is the last one, so its column number is the new key count minus one. A file with
  // three keys gets key 3 and column k3. A column number above 118 is refused before any change.
  int column = int(extended.layout.keys.size()) - 1;
  if (column > 118) return kInvalidKeyNumber;
  Savepoint savepoint({dir});
  if (savepoint.status()) return savepoint.status();
  // The column is added NOT NULL with an empty-blob default, so existing rows are valid at once.
  // ComputeKeyColumn then fills in the real values, and the index is built only after that.
  if (int status = Run("ALTER TABLE " + extended.qualified + " ADD COLUMN k" +
                       std::to_string(column) + " BLOB NOT NULL DEFAULT x''"))
    return status;
  if (int status = ComputeKeyColumn(extended, extended.layout.keys[size_t(column)], column))
    return status;
  if (int status = Run(CreateIndexSql(extended, column))) return status;
  // The catalogue definition is updated last, once the table already holds the new column and its
  // index.
  if (int status = UpdateDefinition(extended, dir)) return status;
  db.Forget(dir, name);
  return savepoint.Release();
}

int PrepareDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    if (DirectoryOnServer(directory)) return ServerUseDirectory(directory, true);
    Located file;
    // Locate splits off the trailing name x and attaches the directory with create set; only its
    // status is returned.
    return Locate(directory + "/x", true, &file);
  } catch (...) {
    return kIoError;
  }
}

bool FileExists(const std::string& path) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    return FileExistsUnlocked(path);
  } catch (...) {
    return false;
  }
}

int CopyFile(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    // A copy with a server side goes whole through CopyWhole, which does its own same-name and
    // open checks.
    if (OnServer(from) || OnServer(to)) return CopyWhole(from, to);
    Located source, target;
    if (int status = Locate(from, false, &source)) return status;
    if (int status = Locate(to, true, &target)) return status;
    // The target directory's attach may have detached the source's: look again.
    if (int status = Locate(from, false, &source)) return status;
    if (Same(source, target)) return kInvalidFileName;  // would overwrite itself
    if (OpenFiles::Instance().IsOpen(target.directory, target.name)) return kFileInUse;
    // One savepoint spans both directories' schemas, since CopyInside reads the source table and
    // writes the target's catalogue and table.
    Savepoint savepoint({source.dir, target.dir});
    if (savepoint.status()) return savepoint.status();
    if (int status = CopyInside(source, target)) return status;
    return savepoint.Release();
  } catch (...) {
    return kIoError;
  }
}

int RenameFile(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    bool fromServer = OnServer(from), toServer = OnServer(to);
    if (fromServer && toServer) return ServerRenameFile(from, to);
    if (fromServer || toServer) {
      // Between the engines: a copy, then the source goes.
      if (FileExistsUnlocked(to)) return kFileExists;
      if (int status = CopyWhole(from, to)) return status;
      return fromServer ? ServerDeleteFile(from) : DeleteUnlocked(from);
    }
    Located source, target;
    if (int status = Locate(from, false, &source)) return status;
    if (int status = Locate(to, true, &target)) return status;
    if (int status = Locate(from, false, &source)) return status;
    // Renaming a file to itself succeeds without any change.
    if (Same(source, target)) return kOk;
    OpenFiles& open = OpenFiles::Instance();
    if (open.IsOpen(source.directory, source.name) || open.IsOpen(target.directory, target.name))
      return kFileInUse;
    int64_t existing = 0, table = 0;
    if (int status = FindTable(target.dir, target.name, &existing)) return status;
    // Unlike CopyFile, a rename never replaces: an existing target gives kFileExists before the
    // source is even looked up.
    if (existing) return kFileExists;
    if (int status = FindTable(source.dir, source.name, &table)) return status;
    if (!table) return kFileNotFound;
    Savepoint savepoint({source.dir, target.dir});
    if (savepoint.status()) return savepoint.status();
    // Within one directory only the catalogue row's name changes, and table r<id> with its records
    // stays as it is. Across directories the file is copied under the new name and the source
    // dropped, both in the same savepoint.
    if (source.directory == target.directory) {
      sqlite3_stmt* update = nullptr;
      std::string sql = "UPDATE " + Quote(source.dir->schema) + "." + kCatalogue +
                        " SET name=?1 WHERE tbl=?2";
      int rc = sqlite3_prepare_v2(Db(), sql.c_str(), -1, &update, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_bind_text(update, 1, target.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, table);
        rc = sqlite3_step(update);
      }
      sqlite3_finalize(update);
      if (rc != SQLITE_DONE) return StatusOf(rc, true);
      Database::Instance().Forget(source.dir, source.name);
    } else {
      if (int status = CopyInside(source, target)) return status;
      if (int status = DropTable(source.dir, source.name, table)) return status;
    }
    return savepoint.Release();
  } catch (...) {
    return kIoError;
  }
}

int DeleteFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    if (OnServer(path)) return ServerDeleteFile(path);
    return DeleteUnlocked(path);
  } catch (...) {
    return kIoError;
  }
}

int RemoveDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    if (DirectoryOnServer(directory)) return ServerRemoveDirectory(directory);
    std::string dirPath, name;
    // Splitting directory plus the name x yields the directory part as SplitPath forms it, and
    // that form is used for every later check.
    if (int status = SplitPath(directory + "/x", &dirPath, &name)) return status;
    std::error_code ec;
    if (!std::filesystem::is_directory(dirPath, ec)) return kFileNotFound;
    Located file;
    int status = Locate(dirPath + "/x", false, &file);
    // A catalogue with any row refuses removal with kAccessDenied, and a failed count gives -1 and
    // the SQLite status. kFileNotFound from Locate is accepted, so removal still goes ahead.
    if (status == kOk && file.dir->hasCatalogue) {
      sqlite3_stmt* query = nullptr;
      std::string sql = "SELECT count(*) FROM " + Quote(file.dir->schema) + "." + kCatalogue;
      int rc = sqlite3_prepare_v2(Db(), sql.c_str(), -1, &query, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(query);
      int64_t files = rc == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
      sqlite3_finalize(query);
      if (files != 0) return files < 0 ? StatusOf(rc, true) : kAccessDenied;
    } else if (status != kOk && status != kFileNotFound) {
      return status;
    }
    const OpenFiles& open = OpenFiles::Instance();
    // Any open file under dirPath refuses with kFileInUse, and Database::Release must succeed
    // before any file is deleted.
    if (open.AnyOpen(&dirPath)) return kFileInUse;
    if (int released = Database::Instance().Release(dirPath, open.AnyOpen())) return released;
    // Plain files only: a subdirectory is not ours to throw away.
    for (const auto& entry : std::filesystem::directory_iterator(dirPath, ec))
      if (!entry.is_directory(ec)) std::filesystem::remove(entry.path(), ec);
    // remove only deletes an empty directory, so a subdirectory left in place makes this return
    // kIoError.
    return std::filesystem::remove(dirPath, ec) ? kOk : kIoError;
  } catch (...) {
    return kIoError;
  }
}

std::vector<std::string> ListFiles(const std::string& directory) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  std::vector<std::string> names;
  try {
    if (DirectoryOnServer(directory)) return ServerListFiles(directory);
    Located file;
    // A failed lookup or a directory without a catalogue gives an empty list, and so does an
    // exception, which clears names already read. Names come back sorted by the query.
    if (Locate(directory + "/x", false, &file) || !file.dir->hasCatalogue) return names;
    sqlite3_stmt* query = nullptr;
    std::string sql = "SELECT name FROM " + Quote(file.dir->schema) + "." + kCatalogue +
                      " ORDER BY name";
    int rc = sqlite3_prepare_v2(Db(), sql.c_str(), -1, &query, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
  } catch (...) {
    names.clear();
  }
  return names;
}

}  // namespace recman
