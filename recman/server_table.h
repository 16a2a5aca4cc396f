// The SQL behind each record operation on a record file kept on the server,
// with the same meanings as record_table.h gives them for SQLite. Tables:
// "r<id>"(id bigserial, ver, data, k0, k1, ...); a unique key's index is on
// (k), a key with duplicates has its index on (k, id), so duplicates keep
// their insertion order.
#pragma once

#include <cstdint>
#include <string>

#include "record_table.h"
#include "server.h"

namespace recman {

int ServerSeekRow(ServerFile* file, int key, Seek seek, const Position& from, uint8_t* buffer,
                  Position* found);
int ServerSeekBatch(ServerFile* file, int key, Seek seek, const Position& from, int limit,
                    bool stopAtRunEnd, AheadRows* rows);
int ServerReadDirect(ServerFile* file, int key, int64_t id, uint8_t* buffer, Position* found);
// Fills zero auto-increment fields (max + 1, under the schema's writer lock)
// and inserts; kDuplicateKey leaves the running transaction intact.
int ServerInsertRow(ServerFile* file, int key, uint8_t* record, Position* inserted);
int ServerUpdateRow(ServerFile* file, int key, const Position& current, const uint8_t* record,
                    Position* updated);
int ServerDeleteRow(ServerFile* file, const Position& current);
int ServerCountRows(ServerFile* file, int64_t* count);
// The schema's writer lock inside a transaction that does not hold it yet.
int ServerLockForWrite(ServerFile* file);

// DDL of a record file's table and of one key's index.
std::string ServerCreateTableSql(const ServerFile& file);
std::string ServerCreateIndexSql(const ServerFile& file, int key);

}  // namespace recman
