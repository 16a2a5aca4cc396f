/*
 * Keeps each record file as a server table named r<tbl> in the schema that stands for its
 * directory, and records it in that schema's catalogue table as a name, a definition and a table
 * number. Each entry point resolves its path with Locate into a directory, a name and a schema.
 * Operations that change things first refuse files that are open, then take a ServerUnit on the
 * schemas involved. They return unit.Release() only after every step has succeeded. After
 * catalogue changes, Forget or ForgetAll drops the Server's cached file state, so that the next
 * File lookup reads the catalogue again.
 */
#include "server_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "file_ops.h"
#include "open_files.h"
#include "server_table.h"

namespace recman {
namespace {

// Each schema has a table with this name, holding one row (tbl, name, definition) per file.
constexpr const char* kServerCatalogue = "recman_catalogue";
// Rows per INSERT when a whole file is written: few round trips, and far
// below the server's limit of parameters per statement.
constexpr size_t kRowsPerInsert = 200;

// Where a path lands: directory and name come from SplitPath, and schema comes from UseSchema.
struct Place {
  std::string directory;
  std::string name;
  std::string schema;
};

// A failed split returns before UseSchema runs. When create is false, a missing schema shows up
// only as UseSchema's status; ServerRemoveDirectory reads kFileNotFound from it as "no schema".
int Locate(const std::string& path, bool create, Place* out) {
  if (int status = SplitPath(path, &out->directory, &out->name)) return status;
  return Server::Instance().UseSchema(out->directory, create, &out->schema);
}

// Only the schema is quoted, for example "s" + ".recman_catalogue".
std::string Catalogue(const std::string& schema) {
  return QuoteIdentifier(schema) + "." + kServerCatalogue;
}

// Shorthand for a result's status, with fileLevel true unless it is given.
int Checked(const PgResult& result, bool fileLevel = true) { return result.Status(fileLevel); }

// The table is dropped before its catalogue row, so a failed drop leaves the entry in place.
// Forget then discards any cached state for the name.
int DropTable(const Place& place, int64_t table) {
  Server& server = Server::Instance();
  if (int status = Checked(server.Exec("DROP TABLE " + QuoteIdentifier(place.schema) + ".r" +
                                       std::to_string(table))))
    return status;
  if (int status = Checked(server.Run("DELETE FROM " + Catalogue(place.schema) + " WHERE tbl=$1",
                                      {Param::Int(table)})))
    return status;
  server.Forget(place.schema, place.name);
  return kOk;
}

// The catalogue id of a file, 0 when there is none.
int FindTable(const Place& place, int64_t* table) {
  ServerFile* file = nullptr;
  // kFileNotFound is turned into kOk with *table 0, so callers tell "absent" from "error" by the
  // table number. Other errors also leave *table at 0.
  int status = Server::Instance().File(place.schema, place.name, &file);
  *table = status == kOk ? file->table : 0;
  return status == kFileNotFound ? kOk : status;
}

// Catalogue entry and empty table; indexes only when asked, so that a
// whole file is written before its indexes are built.
int AddTable(const Place& place, const Layout& layout, bool indexes, ServerFile* state) {
  Server& server = Server::Instance();
  // The catalogue keeps the definition bytes built from the parsed layout, not the caller's bytes.
  std::vector<uint8_t> definition = DefinitionBytes(layout, 0);
  PgResult added = server.Run("INSERT INTO " + Catalogue(place.schema) +
                                  "(name, definition) VALUES($1, $2) RETURNING tbl",
                              {Param::Text(place.name), Param::Blob(definition.data(), definition.size())});
  if (!added.ok()) return added.Status(true);
  state->schema = place.schema;
  state->name = place.name;
  // The number from RETURNING names the table: tbl 7 in schema s gives "s".r7, and
  // ServerCreateIndexSql names its indexes r7_k0, r7_k1 and so on.
  state->table = added.Int(0, 0);
  state->qualified = QuoteIdentifier(place.schema) + ".r" + std::to_string(state->table);
  state->layout = layout;
  if (int status = Checked(server.Exec(ServerCreateTableSql(*state)))) return status;
  for (size_t k = 0; indexes && k < layout.keys.size(); ++k)
    if (int status = Checked(server.Exec(ServerCreateIndexSql(*state, int(k))))) return status;
  return kOk;
}

// Returns kFileExists when the name is taken and overwrite is false. Otherwise any old table is
// dropped before the new one is added.
int ReplaceTable(const Place& place, const Layout& layout, bool overwrite, bool indexes,
                 ServerFile* state) {
  int64_t existing = 0;
  if (int status = FindTable(place, &existing)) return status;
  if (existing && !overwrite) return kFileExists;
  if (existing)
    if (int status = DropTable(place, existing)) return status;
  int status = AddTable(place, layout, indexes, state);
  // Runs even when AddTable failed, so no half-built state for the name stays cached.
  Server::Instance().Forget(place.schema, place.name);
  return status;
}

// Rows in batches, each one INSERT; the ids follow the order given.
int InsertRecords(const ServerFile& file, const WholeFile& whole) {
  // Parameters are numbered across the whole statement. With two keys, row one uses $1..$4 and row
  // two starts at $5.
  size_t length = whole.layout.recordLength, keys = whole.layout.keys.size();
  std::string head = "INSERT INTO " + file.qualified + "(ver, data";
  for (size_t k = 0; k < keys; ++k) head += ", k" + std::to_string(k);
  head += ") VALUES";
  // Versions from a random start: a stale read never matches a row made anew.
  std::random_device random;
  // Two random draws are joined and masked to bits 32 to 61. The low 32 bits are zero, so base + i
  // stays nonnegative and carries into no other bit for any i below 2^32.
  int64_t base = int64_t(((uint64_t(random()) << 32) | random()) & 0x3fffffff00000000ULL);
  // With 450 records the batches are [0,200), [200,400) and [400,450).
  for (uint64_t first = 0; first < whole.count; first += kRowsPerInsert) {
    uint64_t end = std::min<uint64_t>(whole.count, first + kRowsPerInsert);
    std::vector<std::string> values;
    std::string sql = head;
    for (uint64_t i = first; i < end; ++i) {
      // Record i starts at byte i × recordLength of the packed buffer.
      const uint8_t* record = whole.records.data() + i * length;
      sql += i == first ? " (" : ", (";
      values.push_back(Param::Int(base + int64_t(i)).bytes);
      values.emplace_back(reinterpret_cast<const char*>(record), length);
      // The version travels as a plain string among the others, so the cast gives it its type.
      // Data follows as the next parameter.
      sql += "$" + std::to_string(values.size() - 1) + "::bigint, $" + std::to_string(values.size());
      for (size_t k = 0; k < keys; ++k) {
        std::string blob;
        // Each key column holds the blob encoded from the record, the same encoding that reads and
        // checks compare against.
        EncodeFromRecord(whole.layout.keys[k], record, &blob);
        values.push_back(std::move(blob));
        sql += ", $" + std::to_string(values.size());
      }
      sql += ")";
    }
    // Each batch is a statement text of its own: not worth preparing.
    if (int status = Checked(Server::Instance().RunOnce(sql, values))) return status;
  }
  return kOk;
}

}  // namespace

bool OnServer(const std::string& path) {
  Server& server = Server::Instance();
  // An inactive server means every path belongs to the other engine.
  if (!server.Active()) return false;
  std::string directory, name;
  return SplitPath(path, &directory, &name) == kOk && server.Covers(directory);
}

// Appending "/x" makes SplitPath yield the directory itself. The name "x" is never used.
bool DirectoryOnServer(const std::string& directory) { return OnServer(directory + "/x"); }

int ServerUseDirectory(const std::string& directory, bool create) {
  Place place;
  return Locate(directory + "/x", create, &place);
}

int ServerCreateFile(const std::string& path, const uint8_t* definition, size_t size,
                     bool overwrite) {
  Layout layout;
  // The definition is parsed before the server is touched, so a bad definition creates no schema.
  if (int status = ParseLayout(definition, size, &layout)) return status;
  Place place;
  // With create true, the directory's schema is made if it is missing.
  if (int status = Locate(path, true, &place)) return status;
  if (OpenFiles::Instance().IsOpen(place.directory, place.name)) return kFileInUse;
  ServerUnit unit({place.schema});
  if (unit.status()) return unit.status();
  ServerFile state;
  // The table starts empty, so its indexes are built at once.
  if (int status = ReplaceTable(place, layout, overwrite, true, &state)) return status;
  return unit.Release();
}

int CreateAnyFile(const std::string& path, const uint8_t* definition, size_t size, bool overwrite) {
  // The choice of engine rests only on OnServer.
  if (OnServer(path)) return ServerCreateFile(path, definition, size, overwrite);
  return CreateFile(path, definition, size, overwrite);
}

bool ServerFileExists(const std::string& path) {
  Place place;
  // A Locate failure, including a missing schema, reads as "does not exist", as does any FindTable
  // error.
  if (Locate(path, false, &place)) return false;
  int64_t table = 0;
  return FindTable(place, &table) == kOk && table != 0;
}

int ServerDeleteFile(const std::string& path) {
  Place place;
  if (int status = Locate(path, false, &place)) return status;
  int64_t table = 0;
  if (int status = FindTable(place, &table)) return status;
  // An absent file is reported before the open-file check.
  if (!table) return kFileNotFound;
  if (OpenFiles::Instance().IsOpen(place.directory, place.name)) return kFileInUse;
  ServerUnit unit({place.schema});
  if (unit.status()) return unit.status();
  if (int status = DropTable(place, table)) return status;
  return unit.Release();
}

int ServerRenameFile(const std::string& from, const std::string& to) {
  Place source, target;
  if (int status = Locate(from, false, &source)) return status;
  if (int status = Locate(to, true, &target)) return status;
  // A rename onto itself returns kOk without checking that the file exists.
  if (source.schema == target.schema && source.name == target.name) return kOk;
  OpenFiles& open = OpenFiles::Instance();
  // Both the source and the target name must be closed.
  if (open.IsOpen(source.directory, source.name) || open.IsOpen(target.directory, target.name))
    return kFileInUse;
  int64_t existing = 0, table = 0;
  if (int status = FindTable(target, &existing)) return status;
  if (existing) return kFileExists;
  if (int status = FindTable(source, &table)) return status;
  if (!table) return kFileNotFound;
  Server& server = Server::Instance();
  // One unit covers both schemas; when they are the same, it is listed twice.
  ServerUnit unit({source.schema, target.schema});
  if (unit.status()) return unit.status();
  // Within one schema only the catalogue name changes, and the table r<tbl> keeps its rows and
  // ids.
  if (source.schema == target.schema) {
    if (int status = Checked(server.Run("UPDATE " + Catalogue(source.schema) +
                                            " SET name=$1 WHERE tbl=$2",
                                        {Param::Text(target.name), Param::Int(table)})))
      return status;
    server.Forget(source.schema, source.name);
    server.Forget(target.schema, target.name);
  } else {
    // Another directory: written there whole, then dropped here.
    WholeFile whole;
    // The target was checked to be absent above, so ServerWriteWhole's overwrite replaces nothing.
    // Rows keep their order but get new ids and versions.
    if (int status = ServerReadWhole(from, &whole)) return status;
    if (int status = ServerWriteWhole(to, whole)) return status;
    if (int status = DropTable(source, table)) return status;
  }
  return unit.Release();
}

std::vector<std::string> ServerListFiles(const std::string& directory) {
  std::vector<std::string> names;
  Place place;
  // A failed Locate, or a failed query below, gives an empty list rather than an error.
  if (Locate(directory + "/x", false, &place)) return names;
  PgResult listed = Server::Instance().Run("SELECT name FROM " + Catalogue(place.schema) +
                                           " ORDER BY name");
  for (int row = 0; listed.ok() && row < listed.rows(); ++row) names.push_back(listed.Bytes(row, 0));
  return names;
}

int ServerRemoveDirectory(const std::string& directory) {
  std::string path, name;
  if (int status = SplitPath(directory + "/x", &path, &name)) return status;
  std::error_code ec;
  // The directory must exist on the local filesystem, even when its schema exists.
  if (!std::filesystem::is_directory(path, ec)) return kFileNotFound;
  Server& server = Server::Instance();
  // Dropping a schema is refused inside a running transaction.
  if (server.InTransaction()) return kTransactionActive;
  if (OpenFiles::Instance().AnyOpen(&path)) return kFileInUse;
  std::string schema;
  int status = server.UseSchema(path, false, &schema);
  if (status == kOk) {
    PgResult files = server.Run("SELECT count(*) FROM " + Catalogue(schema));
    if (!files.ok()) return files.Status(true);
    // Only a schema whose catalogue is empty is dropped; any file left gives kAccessDenied.
    if (files.Int(0, 0) != 0) return kAccessDenied;
    ServerUnit unit({schema});
    if (unit.status()) return unit.status();
    if (int dropped = Checked(server.Exec("DROP SCHEMA " + QuoteIdentifier(schema) + " CASCADE")))
      return dropped;
    if (int released = unit.Release()) return released;
    // Cached states may refer to the dropped schema, so all are discarded.
    server.ForgetAll();
  } else if (status != kFileNotFound) {
    return status;
  }
  // Plain files only: a subdirectory is not ours to throw away.
  for (const auto& entry : std::filesystem::directory_iterator(path, ec))
    if (!entry.is_directory(ec)) std::filesystem::remove(entry.path(), ec);
  // remove fails on a directory that still has entries, for example a subdirectory, and that gives
  // kIoError.
  return std::filesystem::remove(path, ec) ? kOk : kIoError;
}

int ServerReadWhole(const std::string& path, WholeFile* out) {
  Place place;
  if (int status = Locate(path, false, &place)) return status;
  ServerFile* file = nullptr;
  Server& server = Server::Instance();
  if (int status = server.File(place.schema, place.name, &file)) return status;
  out->layout = file->layout;
  out->definition = DefinitionBytes(file->layout, 0);
  // Ordering by id gives insertion order, because ids are assigned as rows are inserted.
  PgResult rows = server.Run("SELECT data FROM " + file->qualified + " ORDER BY id");
  if (!rows.ok()) return rows.Status();
  size_t length = file->layout.recordLength;
  out->records.clear();
  out->records.reserve(size_t(rows.rows()) * length);
  for (int row = 0; row < rows.rows(); ++row) {
    // A row of the wrong length aborts with kIoError, leaving out->records partly filled and count
    // unchanged.
    if (size_t(rows.Length(row, 0)) != length) return kIoError;
    out->records.insert(out->records.end(), rows.Data(row, 0), rows.Data(row, 0) + length);
  }
  out->count = uint64_t(rows.rows());
  return kOk;
}

int ServerWriteWhole(const std::string& path, const WholeFile& whole) {
  Place place;
  if (int status = Locate(path, true, &place)) return status;
  if (OpenFiles::Instance().IsOpen(place.directory, place.name)) return kFileInUse;
  ServerUnit unit({place.schema});
  if (unit.status()) return unit.status();
  ServerFile state;
  // The file is always overwritten. Indexes are left out so that the rows go in first.
  if (int status = ReplaceTable(place, whole.layout, true, false, &state)) return status;
  if (int status = InsertRecords(state, whole)) return status;
  // Indexes are built after the rows. A unique key with duplicate values among the records fails
  // here, and the unit is not released.
  for (size_t k = 0; k < whole.layout.keys.size(); ++k)
    if (int status = Checked(Server::Instance().Exec(ServerCreateIndexSql(state, int(k)))))
      return status;
  return unit.Release();
}

int ServerAddSupplementalKey(ServerFile* file, const uint8_t* keyDefinitions, size_t size) {
  // Work is done on a copy, so *file keeps its old layout whatever happens.
  ServerFile extended = *file;
  if (int status = AppendKey(keyDefinitions, size, &extended.layout)) return status;
  int column = int(extended.layout.keys.size()) - 1;
  // The new key's column number must be at most 118, that is, columns k0 to k118.
  if (column > 118) return kInvalidKeyNumber;
  Server& server = Server::Instance();
  ServerUnit unit({file->schema});
  if (unit.status()) return unit.status();
  std::string k = "k" + std::to_string(column);
  // The empty default lets existing rows satisfy NOT NULL until each is filled below.
  if (int status = Checked(server.Exec("ALTER TABLE " + extended.qualified + " ADD COLUMN " + k +
                                       " bytea NOT NULL DEFAULT ''::bytea")))
    return status;
  PgResult rows = server.Run("SELECT id, data FROM " + extended.qualified);
  if (!rows.ok()) return rows.Status(true);
  for (int row = 0; row < rows.rows(); ++row) {
    // A row whose data is not recordLength long stops the work with kIoError.
    if (rows.Length(row, 1) != extended.layout.recordLength) return kIoError;
    std::string blob;
    // Each row gets the new key's blob computed from its own data, one UPDATE per row.
    EncodeFromRecord(extended.layout.keys[size_t(column)], rows.Data(row, 1), &blob);
    if (int status = Checked(server.Run("UPDATE " + extended.qualified + " SET " + k +
                                            "=$1 WHERE id=$2",
                                        {Param{blob}, Param::Int(rows.Int(row, 0))})))
      return status;
  }
  // The index is built only after every row is filled, so a unique index sees the real values.
  if (int status = Checked(server.Exec(ServerCreateIndexSql(extended, column)))) return status;
  std::vector<uint8_t> definition = DefinitionBytes(extended.layout, 0);
  // The stored definition now includes the new key. *file is not updated; after Forget, the next
  // lookup reads the extended layout.
  if (int status = Checked(server.Run("UPDATE " + Catalogue(file->schema) +
                                          " SET definition=$1 WHERE tbl=$2",
                                      {Param::Blob(definition.data(), definition.size()),
                                       Param::Int(file->table)})))
    return status;
  std::string schema = file->schema, name = file->name;
  if (int status = unit.Release()) return status;
  server.Forget(schema, name);
  return kOk;
}

// The file's keys each with its index (unique where the key is), and every
// stored key equal to the key computed from its record.
int ServerCheckFile(const std::string& path, std::vector<std::string>* problems) {
  Place place;
  if (int status = Locate(path, false, &place)) return status;
  Server& server = Server::Instance();
  ServerFile* file = nullptr;
  if (int status = server.File(place.schema, place.name, &file)) return status;
  std::string table = "r" + std::to_string(file->table);
  // Lists the table's indexes from the PostgreSQL system catalogs, leaving out the primary key
  // index on id.
  PgResult indexes = server.Run(
      "SELECT c.relname, i.indisunique FROM pg_index i JOIN pg_class c ON c.oid=i.indexrelid"
      " JOIN pg_class t ON t.oid=i.indrelid JOIN pg_namespace n ON n.oid=t.relnamespace"
      " WHERE n.nspname=$1 AND t.relname=$2 AND NOT i.indisprimary",
      {Param::Text(place.schema), Param::Text(table)});
  if (!indexes.ok()) return indexes.Status(true);
  std::map<std::string, bool> unique;
  for (int row = 0; row < indexes.rows(); ++row)
    unique[indexes.Bytes(row, 0)] = indexes.Data(row, 1)[0] != 0;
  const Layout layout = file->layout;
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    std::string key = "Schlüssel " + std::to_string(k);
    // The expected name follows ServerCreateIndexSql: table 7, key 2 gives r7_k2.
    auto found = unique.find(table + "_k" + std::to_string(k));
    if (found == unique.end())
      problems->push_back(key + ": der Index fehlt");
    else if (layout.keys[k].unique && !found->second)
      problems->push_back(key + ": der Index ist nicht eindeutig, der Schlüssel aber schon");
  }
  std::string columns = "id, data";
  for (size_t k = 0; k < layout.keys.size(); ++k) columns += ", k" + std::to_string(k);
  PgResult rows = server.Run("SELECT " + columns + " FROM " + file->qualified + " ORDER BY id");
  // An unreadable table is reported in problems, and the status stays kOk. Only lookup and
  // index-query failures return an error.
  if (!rows.ok()) {
    problems->push_back("Tabelle " + table + ": nicht lesbar (Spalte eines Schlüssels fehlt?)");
    return kOk;
  }
  std::string computed;
  for (int row = 0; row < rows.rows(); ++row) {
    std::string where = "Satz an Position " + std::to_string(rows.Int(row, 0));
    if (rows.Length(row, 1) != layout.recordLength) {
      problems->push_back(where + ": Länge " + std::to_string(rows.Length(row, 1)) + " statt " +
                          std::to_string(layout.recordLength));
      // A row of the wrong length is not decoded for key comparison.
      continue;
    }
    for (size_t k = 0; k < layout.keys.size(); ++k) {
      EncodeFromRecord(layout.keys[k], rows.Data(row, 1), &computed);
      // Key columns start at result column 2, after id and data.
      if (rows.Bytes(row, int(k) + 2) != computed)
        problems->push_back(where + ": Schlüssel " + std::to_string(k) +
                            " gespeichert anders als aus dem Satz berechnet");
    }
  }
  return kOk;
}

int DropServerData() {
  // Held for the whole drop, so that no other call under the same mutex runs meanwhile.
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    Server& server = Server::Instance();
    if (!server.Active()) return kInvalidOperation;
    if (server.InTransaction()) return kTransactionActive;
    // The open-file list is cleared before any schema goes.
    OpenFiles::Instance().Clear();
    std::vector<std::string> schemas;
    if (int status = server.Schemas(&schemas)) return status;
    // Stops at the first failed drop, leaving the later schemas in place.
    for (const std::string& schema : schemas)
      if (int status = Checked(server.Exec("DROP SCHEMA IF EXISTS " + QuoteIdentifier(schema) +
                                           " CASCADE")))
        return status;
    server.ForgetAll();
    return kOk;
  } catch (...) {
    // Any exception becomes kIoError, and the lock is released by the guard.
    return kIoError;
  }
}

}  // namespace recman
