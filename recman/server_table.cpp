#include "server_table.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace recman {
namespace {

std::string Column(int key) { return "k" + std::to_string(key); }

std::string Order(const ServerFile& f, int key, bool descending) {
  std::string k = Column(key), dir = descending ? " DESC" : "";
  return f.layout.keys[size_t(key)].unique ? k + dir : k + dir + ", id" + dir;
}

std::string Select(const ServerFile& f, int key) {
  return "SELECT id, ver, data, " + Column(key) + " FROM " + f.qualified;
}

std::string SeekSql(const ServerFile& f, int key, Seek seek, const std::string& limit) {
  std::string k = Column(key), head = Select(f, key);
  std::string up = " ORDER BY " + Order(f, key, false) + " LIMIT " + limit;
  std::string down = " ORDER BY " + Order(f, key, true) + " LIMIT " + limit;
  switch (seek) {
    case Seek::kEqual: return head + " WHERE " + k + "=$1" + up;
    case Seek::kGreaterOrEqual: return head + " WHERE " + k + ">=$1" + up;
    case Seek::kGreater:
    case Seek::kNext: return head + " WHERE " + k + ">$1" + up;
    case Seek::kLessOrEqual: return head + " WHERE " + k + "<=$1" + down;
    case Seek::kLess:
    case Seek::kPrevious: return head + " WHERE " + k + "<$1" + down;
    case Seek::kFirst: return head + up;
    case Seek::kLast: return head + down;
  }
  return head;
}

std::string RunSql(const ServerFile& f, int key, Seek seek) {
  std::string k = Column(key);
  return seek == Seek::kNext
             ? Select(f, key) + " WHERE " + k + "=$1 AND id>$2 ORDER BY id LIMIT $3"
             : Select(f, key) + " WHERE " + k + "=$1 AND id<$2 ORDER BY id DESC LIMIT $3";
}

int TakeRow(const ServerFile& f, const PgResult& r, int row, uint8_t* buffer, Position* found) {
  if (r.Length(row, 2) != f.layout.recordLength) return kIoError;  // not a row we wrote
  memcpy(buffer, r.Data(row, 2), f.layout.recordLength);
  found->id = r.Int(row, 0);
  found->version = r.Int(row, 1);
  found->keyBlob = r.Bytes(row, 3);
  return kOk;
}

// ---- Free key values ---------------------------------------------------------
//
// A read under the writer lock that finds the next row (or none) also tells
// that no row holds a value between where it began and what it found. Such
// ranges prove a unique key free for an insert sent without waiting, and
// answer later reads. Every blob of a key has the key's length, so ranges
// are closed: [first, last].

bool Descending(const Key& key) { return key.segments[0].descending; }

bool SameBytes(const Key& a, const Key& b) {
  if (a.segments.size() != b.segments.size()) return false;
  for (size_t i = 0; i < a.segments.size(); ++i) {
    const Segment &x = a.segments[i], &y = b.segments[i];
    if (x.offset != y.offset || x.length != y.length || x.type != y.type) return false;
  }
  return true;
}

void GroupKeys(ServerFile* f) {
  const std::vector<Key>& keys = f->layout.keys;
  f->gapGroup.assign(keys.size(), -1);
  f->gaps.clear();
  for (size_t k = 0; k < keys.size(); ++k) {
    bool oneWay = !keys[k].segments.empty();
    for (const Segment& segment : keys[k].segments)
      oneWay = oneWay && segment.descending == Descending(keys[k]);
    if (!oneWay) continue;
    for (size_t other = 0; other < k && f->gapGroup[k] < 0; ++other)
      if (f->gapGroup[other] >= 0 && SameBytes(keys[other], keys[k])) f->gapGroup[k] = f->gapGroup[other];
    if (f->gapGroup[k] < 0) {
      f->gapGroup[k] = int(f->gaps.size());
      f->gaps.emplace_back();
    }
  }
}

// Whether ranges of this key's values can be kept: one of its length.
bool Ranged(const ServerFile& f, int key, const std::string& value) {
  return f.gapGroup[size_t(key)] >= 0 && value.size() == f.layout.keys[size_t(key)].length;
}

std::string Inverted(std::string value) {
  for (char& c : value) c = char(~c);
  return value;
}

// The value of the same length next above (up) or below in byte order;
// false past the end.
bool Step(std::string* value, bool up) {
  for (size_t i = value->size(); i-- > 0;) {
    auto c = static_cast<unsigned char>((*value)[i]);
    if (up ? c != 0xff : c != 0) {
      (*value)[i] = char(up ? c + 1 : c - 1);
      return true;
    }
    (*value)[i] = char(up ? 0 : 0xff);
  }
  return false;
}

std::string Lowest(const Key& key) { return std::string(key.length, '\0'); }
std::string Highest(const Key& key) { return std::string(key.length, '\xff'); }

// No row holds a value of the key from low to high (its own order).
void NoteFree(ServerFile* f, int key, std::string low, std::string high) {
  if (!Ranged(*f, key, low) || !Ranged(*f, key, high) || high < low) return;
  if (Descending(f->layout.keys[size_t(key)])) {
    std::swap(low, high);
    low = Inverted(low);
    high = Inverted(high);
  }
  // Ranges that overlap become one.
  auto& gaps = f->gaps[size_t(f->gapGroup[size_t(key)])];
  for (auto next = gaps.upper_bound(high); next != gaps.begin();) {
    auto range = std::prev(next);
    if (range->second < low) break;
    low = std::min(low, range->first);
    high = std::max(high, range->second);
    next = gaps.erase(range);
  }
  gaps[low] = high;
}

// The free range holding a value, in the key's own order; false when none
// is known.
bool FreeAround(const ServerFile& f, int key, const std::string& value, std::string* low,
                std::string* high) {
  if (!Ranged(f, key, value)) return false;
  bool down = Descending(f.layout.keys[size_t(key)]);
  std::string ascending = down ? Inverted(value) : value;
  const auto& gaps = f.gaps[size_t(f.gapGroup[size_t(key)])];
  auto next = gaps.upper_bound(ascending);
  if (next == gaps.begin()) return false;
  auto range = std::prev(next);
  if (range->second < ascending) return false;
  *low = down ? Inverted(range->second) : range->first;
  *high = down ? Inverted(range->first) : range->second;
  return true;
}

// This transaction gave a row these key values: they are free no more.
void Taken(ServerFile* f, const std::vector<std::string>& blobs) {
  std::vector<bool> done(f->gaps.size());
  for (size_t k = 0; k < blobs.size(); ++k) {
    if (!Ranged(*f, int(k), blobs[k]) || done[size_t(f->gapGroup[k])]) continue;
    done[size_t(f->gapGroup[k])] = true;
    auto& gaps = f->gaps[size_t(f->gapGroup[k])];
    std::string value = Descending(f->layout.keys[k]) ? Inverted(blobs[k]) : blobs[k];
    auto next = gaps.upper_bound(value);
    if (next == gaps.begin() || std::prev(next)->second < value) continue;
    auto range = std::prev(next);
    std::string low = range->first, high = range->second, below = value, above = value;
    gaps.erase(range);
    if (Step(&below, false) && low <= below) gaps[low] = below;
    if (Step(&above, true) && above <= high) gaps[above] = high;
  }
}

// Whether no row can hold the record's value of this unique key.
bool KnownFree(const ServerFile& f, int key, const std::string& value) {
  std::string low, high;
  return FreeAround(f, key, value, &low, &high);
}

// What a read of the key from `start` on (start included) finds, going up
// or down in key order: the row known to come first there, kEndOfFile, or
// -1 when only the server knows. Down a key with duplicates the row found
// is the last of its value, which is not kept: the server answers.
int KnownFrom(const ServerFile& f, int key, std::string start, bool up, int64_t* id) {
  if (!up && !f.layout.keys[size_t(key)].unique) return -1;
  const auto& first = f.first[size_t(key)];
  // Free ranges may lie side by side: each is passed over in turn.
  for (size_t passed = 0;; ++passed) {
    if (auto hit = first.find(start); hit != first.end()) {
      if (!f.rows.count(hit->second)) return -1;
      *id = hit->second;
      return kOk;
    }
    std::string low, high;
    if (!FreeAround(f, key, start, &low, &high) ||
        passed > f.gaps[size_t(f.gapGroup[size_t(key)])].size())
      return -1;
    start = up ? high : low;
    if (!Step(&start, up)) return kEndOfFile;
  }
}

// What a read that began at `start` and found `found` (nullptr: nothing)
// tells of the values between.
void LearnGap(ServerFile* f, int key, const std::string& start, bool up, const std::string* found) {
  const Key& definition = f->layout.keys[size_t(key)];
  std::string end = found ? *found : up ? Highest(definition) : Lowest(definition);
  if (found && (up ? *found <= start : *found >= start)) return;
  if (found && !Step(&end, !up)) return;
  if (up) NoteFree(f, key, start, end);
  else NoteFree(f, key, end, start);
}

// The file as known in this transaction, or nullptr while its writer lock
// is not held (then every read asks the server).
ServerFile* Knowing(ServerFile* f) {
  Server& server = Server::Instance();
  if (!server.InTransaction() || !server.Locked(f->schema) || server.TransactionLost()) return nullptr;
  if (f->epoch != server.Epoch() || f->first.size() != f->layout.keys.size()) {
    f->epoch = server.Epoch();
    GroupKeys(f);
    f->rows.clear();
    f->first.assign(f->layout.keys.size(), {});
    f->head.assign(f->layout.keys.size(), -1);
    f->autoMax.assign(f->layout.keys.size(), -1);
    // Ids given already (the file looked up anew within the transaction).
    int64_t last = server.LastIdGiven(f->qualified);
    f->nextId = last >= 0 ? last + 1 : -1;
  }
  return f;
}

// A row that changes or goes: no key value finds it first any more. A row
// that takes a value of a key with duplicates may now come first there.
void ForgetRow(ServerFile* f, int64_t id, const std::vector<std::string>* newKeys) {
  auto old = f->rows.find(id);
  for (size_t k = 0; k < f->layout.keys.size(); ++k) {
    // A value kept stays where it was in key order, and first there.
    if (newKeys && old != f->rows.end() && old->second.keys[k] == (*newKeys)[k]) continue;
    auto& first = f->first[k];
    bool unique = f->layout.keys[k].unique;
    bool moves = newKeys && (old == f->rows.end() || old->second.keys[k] != (*newKeys)[k]);
    if (moves || f->head[k] == id) f->head[k] = -1;
    if (old != f->rows.end()) {
      auto hit = first.find(old->second.keys[k]);
      if (hit != first.end() && hit->second == id) first.erase(hit);
      if (!unique && newKeys) first.erase((*newKeys)[k]);
    } else if (!unique && newKeys) {
      first.clear();
    } else {
      for (auto it = first.begin(); it != first.end();) it = it->second == id ? first.erase(it) : std::next(it);
    }
  }
  if (old != f->rows.end()) f->rows.erase(old);
}

// keyRead: the key whose value the server was just asked for and answered
// with this row, its first.
void LearnRow(ServerFile* f, int64_t id, KnownRow row, int keyRead = -1) {
  // A new row before the first in key order comes first now (after it when
  // equal: its id is larger).
  for (size_t k = 0; k < f->layout.keys.size(); ++k) {
    auto head = f->head[k] < 0 || f->head[k] == id ? f->rows.end() : f->rows.find(f->head[k]);
    if (head != f->rows.end() && row.keys[k] < head->second.keys[k]) f->head[k] = id;
  }
  for (size_t k = 0; k < f->layout.keys.size(); ++k)
    if (f->layout.keys[k].unique || int(k) == keyRead) f->first[k][row.keys[k]] = id;
  f->rows[id] = std::move(row);
}

int64_t NewVersion() {
  static std::mt19937_64 random{std::random_device{}()};
  // Random start: a stale read never matches a row made anew.
  return int64_t(random() & 0x3fffffffffffffffULL);
}

std::vector<std::string> KeyBlobs(const ServerFile& f, const uint8_t* record) {
  std::vector<std::string> blobs(f.layout.keys.size());
  for (size_t k = 0; k < blobs.size(); ++k) EncodeFromRecord(f.layout.keys[k], record, &blobs[k]);
  return blobs;
}

int FillAutoValues(ServerFile* f, uint8_t* record) {
  Server& server = Server::Instance();
  for (size_t k = 0; k < f->layout.keys.size(); ++k) {
    const Key& key = f->layout.keys[k];
    if (!key.autoIncrement || ReadAutoValue(key, record) != 0) continue;
    ServerFile* known = Knowing(f);
    int64_t max = known ? known->autoMax[k] : -1;
    if (max < 0) {
      bool descending = key.segments[0].descending;
      PgResult r = server.Run("SELECT " + Column(int(k)) + " FROM " + f->qualified + " ORDER BY " +
                              Column(int(k)) + (descending ? "" : " DESC") + " LIMIT 1");
      if (!r.ok()) return r.Status();
      max = r.rows() ? DecodeAutoBlob(key, r.Bytes(0, 0)) : 0;
    }
    int64_t limit = key.length == 2 ? INT16_MAX : INT32_MAX;
    if (max >= limit) return kDuplicateKey;  // the counter is exhausted
    WriteAutoValue(key, (max > 0 ? max : 0) + 1, record);
    // The new value counts once its insert is made: until then it is above
    // the largest, which lets the insert go out without waiting.
    if (known) known->autoMax[k] = max > 0 ? max : 0;
  }
  return kOk;
}

bool HasZeroAutoValue(const ServerFile& f, const uint8_t* record) {
  for (const Key& key : f.layout.keys)
    if (key.autoIncrement && ReadAutoValue(key, record) == 0) return true;
  return false;
}

// Whether no row can hold a value of the record's unique keys: each is an
// auto-increment key above the largest value known, or in a free range.
bool SurelyNew(const ServerFile& f, const uint8_t* record, const std::vector<std::string>& blobs) {
  for (size_t k = 0; k < f.layout.keys.size(); ++k) {
    const Key& key = f.layout.keys[k];
    if (!key.unique) continue;
    if (key.autoIncrement && f.autoMax[k] >= 0 && ReadAutoValue(key, record) > f.autoMax[k]) continue;
    if (!KnownFree(f, int(k), blobs[k])) return false;
  }
  return true;
}

// A key already taken makes the insert add nothing (never an error, which
// would end the running transaction). Under the writer lock the ids come
// from here after the first insert, so that a record sure to be new is
// sent without waiting for its id.
int RunInsert(ServerFile* f, int key, const uint8_t* record, Position* inserted) {
  Server& server = Server::Instance();
  ServerFile* known = Knowing(f);
  bool givenId = known && known->nextId > 0;
  int64_t version = NewVersion();
  std::string columns = "ver, data", values = "$1, $2";
  std::vector<Param> params{Param::Int(version), Param::Blob(record, f->layout.recordLength)};
  std::vector<std::string> blobs = KeyBlobs(*f, record);
  for (size_t k = 0; k < blobs.size(); ++k) {
    columns += ", " + Column(int(k));
    values += ", $" + std::to_string(k + 3);
    params.push_back(Param{blobs[k]});
  }
  if (givenId) {
    columns += ", id";
    values += ", $" + std::to_string(params.size() + 1);
    params.push_back(Param::Int(known->nextId));
  }
  std::string sql = "INSERT INTO " + f->qualified + "(" + columns + ") VALUES(" + values + ")";
  if (givenId && SurelyNew(*known, record, blobs)) {
    server.HoldInsert(*f, known->nextId, version,
                      std::string(reinterpret_cast<const char*>(record), f->layout.recordLength), blobs);
    inserted->id = known->nextId;
    inserted->version = version;
  } else {
    PgResult r = server.Run(sql + " ON CONFLICT DO NOTHING RETURNING id, ver", params);
    if (!r.ok()) return r.Status();
    if (r.rows() == 0) return kDuplicateKey;
    inserted->id = r.Int(0, 0);
    inserted->version = r.Int(0, 1);
  }
  inserted->keyBlob = blobs[size_t(key)];
  if (known) {
    if (givenId) server.GaveIds(f->qualified, f->qualified + "_id_seq", inserted->id);
    known->nextId = inserted->id + 1;
    for (size_t k = 0; k < f->layout.keys.size(); ++k)
      if (f->layout.keys[k].autoIncrement && known->autoMax[k] >= 0)
        known->autoMax[k] = std::max(known->autoMax[k], ReadAutoValue(f->layout.keys[k], record));
    Taken(known, blobs);
    LearnRow(known, inserted->id,
             {inserted->version, std::string(reinterpret_cast<const char*>(record), f->layout.recordLength),
              std::move(blobs)});
  }
  return kOk;
}

// Why an update changed nothing: the row is gone or changed (80), a key
// that may not change was changed (10), or the new key is taken (5).
int WhyUnchanged(ServerFile* f, const Position& current, const std::vector<std::string>& blobs) {
  PgResult r = Server::Instance().Run("SELECT * FROM " + f->qualified + " WHERE id=$1",
                                      {Param::Int(current.id)});
  if (!r.ok()) return r.Status();
  if (r.rows() == 0 || r.Int(0, 1) != current.version) return kConflict;
  for (size_t k = 0; k < blobs.size(); ++k)
    if (!f->layout.keys[k].modifiable && r.Bytes(0, int(k) + 3) != blobs[k])
      return kModifiableKeyChanged;
  return kDuplicateKey;
}

}  // namespace

namespace {

bool Upward(Seek seek) {
  return seek == Seek::kEqual || seek == Seek::kGreaterOrEqual || seek == Seek::kGreater ||
         seek == Seek::kNext || seek == Seek::kFirst;
}

// Where a read begins in key order (itself included); false when nothing
// lies beyond.
bool ReadStart(const ServerFile& f, int key, Seek seek, const std::string& from, std::string* start) {
  const Key& definition = f.layout.keys[size_t(key)];
  switch (seek) {
    case Seek::kFirst: *start = Lowest(definition); return true;
    case Seek::kLast: *start = Highest(definition); return true;
    case Seek::kGreater:
    case Seek::kNext: *start = from; return Step(start, true);
    case Seek::kLess:
    case Seek::kPrevious: *start = from; return Step(start, false);
    default: *start = from; return true;
  }
}

// The row a read finds as this transaction knows it: kOk with the row,
// kEndOfFile, or -1 when the server must be asked.
int KnownRead(ServerFile* known, int key, Seek seek, const std::string& from, const KnownRow** row,
              int64_t* id) {
  if (seek == Seek::kFirst && known->head[size_t(key)] >= 0) {
    *id = known->head[size_t(key)];
  } else if (seek == Seek::kEqual) {
    auto hit = known->first[size_t(key)].find(from);
    if (hit == known->first[size_t(key)].end()) return KnownFree(*known, key, from) ? kEndOfFile : -1;
    *id = hit->second;
  } else {
    std::string start;
    if (seek != Seek::kFirst && seek != Seek::kLast && !Ranged(*known, key, from)) return -1;
    if (!ReadStart(*known, key, seek, from, &start)) return kEndOfFile;
    int status = KnownFrom(*known, key, start, Upward(seek), id);
    if (status != kOk) return status;
  }
  auto hit = known->rows.find(*id);
  if (hit == known->rows.end()) return -1;
  *row = &hit->second;
  return kOk;
}

// What the server's answer to a read tells beyond the row: the values it
// passed over hold no row.
void LearnRead(ServerFile* known, int key, Seek seek, const std::string& from, const std::string* found) {
  std::string start;
  if (seek != Seek::kFirst && seek != Seek::kLast && !Ranged(*known, key, from)) return;
  if (!ReadStart(*known, key, seek, from, &start)) return;
  if (seek == Seek::kEqual) {
    if (!found) NoteFree(known, key, start, start);
    return;
  }
  LearnGap(known, key, start, Upward(seek), found);
}

// The nearest row on the other side of where a ranged read begins, asked in
// the same statement under the lock: the read then tells the free values on
// both sides (a journal numbered day after day probes above its last record
// each time, where the read alone learns nothing).
std::string BesideSql(const ServerFile& f, int key, Seek seek) {
  std::string k = Column(key), other;
  switch (seek) {
    case Seek::kGreaterOrEqual: other = "<"; break;
    case Seek::kGreater: other = "<="; break;
    case Seek::kLessOrEqual: other = ">"; break;
    case Seek::kLess: other = ">="; break;
    default: return "";
  }
  return Select(f, key) + " WHERE " + k + other + "$1 ORDER BY " + Order(f, key, Upward(seek)) +
         " LIMIT 1";
}

}  // namespace

int ServerSeekRow(ServerFile* file, int key, Seek seek, const Position& from, uint8_t* buffer,
                  Position* found) {
  if (seek == Seek::kNext || seek == Seek::kPrevious) {
    AheadRows one;
    if (int status = ServerSeekBatch(file, key, seek, from, 1, false, &one)) return status;
    if (one.count == 0) return kEndOfFile;
    memcpy(buffer, one.Record(0), file->layout.recordLength);
    *found = one.positions[0];
    return kOk;
  }
  ServerFile* known = Knowing(file);
  if (known) {
    const KnownRow* row = nullptr;
    int64_t id = 0;
    int status = KnownRead(known, key, seek, from.keyBlob, &row, &id);
    if (status == kEndOfFile) return kEndOfFile;
    if (status == kOk) {
      memcpy(buffer, row->data.data(), file->layout.recordLength);
      *found = Position{id, row->version, row->keys[size_t(key)]};
      return kOk;
    }
  }
  std::vector<Param> params;
  if (seek != Seek::kFirst && seek != Seek::kLast) params.push_back(Param{from.keyBlob});
  std::string sql = SeekSql(*file, key, seek, "1"), start;
  bool up = Upward(seek);
  bool beside = known && !BesideSql(*file, key, seek).empty() && Ranged(*known, key, from.keyBlob) &&
                ReadStart(*known, key, seek, from.keyBlob, &start);
  if (beside) sql = "(" + sql + ") UNION ALL (" + BesideSql(*file, key, seek) + ")";
  PgResult r = Server::Instance().Run(sql, params);
  if (!r.ok()) return r.Status();
  // Which row answers the read and which lies beside: by its side of start.
  int answer = -1;
  std::string besideKey;
  bool besideFound = false;
  for (int row = 0; row < r.rows(); ++row) {
    std::string value = r.Bytes(row, 3);
    if (!beside || (up ? value >= start : value <= start)) {
      answer = row;
    } else {
      besideKey = std::move(value);
      besideFound = true;
    }
  }
  if (beside) {
    std::string next = start;
    if (Step(&next, !up)) LearnGap(known, key, next, !up, besideFound ? &besideKey : nullptr);
  }
  if (answer < 0) {
    if (known) LearnRead(known, key, seek, from.keyBlob, nullptr);
    return kEndOfFile;
  }
  int status = TakeRow(*file, r, answer, buffer, found);
  if (!status && known) {
    LearnRead(known, key, seek, from.keyBlob, &found->keyBlob);
    // Down a key with duplicates the row is the last of its value.
    bool firstOfValue = Upward(seek) || known->layout.keys[size_t(key)].unique;
    ForgetRow(known, found->id, nullptr);
    LearnRow(known, found->id, {found->version, r.Bytes(answer, 2), KeyBlobs(*file, buffer)},
             firstOfValue ? key : -1);
    if (seek == Seek::kFirst) known->head[size_t(key)] = found->id;
  }
  return status;
}

namespace {

int AddRows(ServerFile* file, const std::string& sql, const std::vector<Param>& params,
            AheadRows* rows) {
  PgResult r = Server::Instance().Run(sql, params);
  if (!r.ok()) return r.Status();
  size_t length = size_t(file->layout.recordLength);
  for (int row = 0; row < r.rows(); ++row) {
    if (rows->positions.size() <= rows->count) rows->positions.resize(rows->count + 1);
    if (rows->records.size() < (rows->count + 1) * length)
      rows->records.resize((rows->count + 1) * length);
    if (int status = TakeRow(*file, r, row, &rows->records[rows->count * length],
                             &rows->positions[rows->count]))
      return status;
    ++rows->count;
  }
  return kOk;
}

void AddKnownRow(const ServerFile& file, int key, int64_t id, const KnownRow& row, AheadRows* rows) {
  rows->positions.assign(1, Position{id, row.version, row.keys[size_t(key)]});
  rows->records.assign(row.data.begin(), row.data.end());
  rows->count = 1;
  rows->length = size_t(file.layout.recordLength);
}

// The free ranges between the rows of a batch read along a unique key, and
// after the last when the batch ended before its limit.
void LearnBatch(ServerFile* known, int key, Seek seek, const Position& from, int limit,
                const AheadRows& rows) {
  std::string start;
  if (!Ranged(*known, key, from.keyBlob) || !ReadStart(*known, key, seek, from.keyBlob, &start)) return;
  bool up = Upward(seek);
  for (size_t i = 0; i < rows.count; ++i) {
    const std::string& found = rows.positions[i].keyBlob;
    LearnGap(known, key, start, up, &found);
    start = found;
    if (!Ranged(*known, key, start) || !Step(&start, up)) return;
  }
  if (int(rows.count) < limit) LearnGap(known, key, start, up, nullptr);
}

}  // namespace

int ServerSeekBatch(ServerFile* file, int key, Seek seek, const Position& from, int limit,
                    bool stopAtRunEnd, AheadRows* rows) {
  rows->count = 0;
  rows->length = size_t(file->layout.recordLength);
  std::string beyond = SeekSql(*file, key, seek, "$2");
  if (file->layout.keys[size_t(key)].unique) {
    // Along a unique key the transaction may know the next row or that
    // there is none; a batch of one row serves as well as a longer one.
    ServerFile* known = Knowing(file);
    if (known) {
      const KnownRow* row = nullptr;
      int64_t id = 0;
      int status = KnownRead(known, key, seek, from.keyBlob, &row, &id);
      if (status == kEndOfFile) return kOk;
      if (status == kOk) {
        AddKnownRow(*file, key, id, *row, rows);
        return kOk;
      }
    }
    int status = AddRows(file, beyond, {Param{from.keyBlob}, Param::Int(limit)}, rows);
    if (!status && known) LearnBatch(known, key, seek, from, limit, *rows);
    return status;
  }
  if (int status = AddRows(file, RunSql(*file, key, seek),
                           {Param{from.keyBlob}, Param::Int(from.id), Param::Int(limit)}, rows))
    return status;
  if (int(rows->count) >= limit || (stopAtRunEnd && rows->count > 0)) return kOk;
  if (stopAtRunEnd) limit = 1;
  return AddRows(file, beyond, {Param{from.keyBlob}, Param::Int(limit - int(rows->count))}, rows);
}

int ServerReadDirect(ServerFile* file, int key, int64_t id, uint8_t* buffer, Position* found) {
  PgResult r = Server::Instance().Run(Select(*file, key) + " WHERE id=$1", {Param::Int(id)});
  if (!r.ok()) return r.Status();
  if (r.rows() == 0) return kInvalidRecordAddress;
  return TakeRow(*file, r, 0, buffer, found);
}

int ServerInsertRow(ServerFile* file, int key, uint8_t* record, Position* inserted) {
  if (!HasZeroAutoValue(*file, record)) return RunInsert(file, key, record, inserted);
  // max + 1 and the insert under the schema's writer lock: a transaction
  // that holds it needs nothing more.
  if (ServerFile* known = Knowing(file)) {
    int status = FillAutoValues(file, record);
    if (!status) status = RunInsert(file, key, record, inserted);
    if (status) known->autoMax.assign(file->layout.keys.size(), -1);
    return status;
  }
  ServerUnit unit({file->schema});
  if (unit.status()) return unit.status();
  if (int status = FillAutoValues(file, record)) return status;
  if (int status = RunInsert(file, key, record, inserted)) return status;
  return unit.Release();
}

namespace {

// The row as this transaction knows it, when still as it was read at
// `current` (then nobody else can have changed it: the lock is held).
const KnownRow* KnownAsRead(ServerFile* known, const Position& current) {
  if (!known) return nullptr;
  auto row = known->rows.find(current.id);
  return row != known->rows.end() && row->second.version == current.version ? &row->second : nullptr;
}

// An update whose outcome is sure: the row known as read, no unique or
// unchangeable key given another value (those may be refused).
bool UpdateSure(const ServerFile& f, const KnownRow* row, const std::vector<std::string>& blobs) {
  if (!row) return false;
  for (size_t k = 0; k < blobs.size(); ++k) {
    const Key& key = f.layout.keys[k];
    if ((key.unique || !key.modifiable) && row->keys[k] != blobs[k]) return false;
  }
  return true;
}


int RunUpdate(ServerFile* file, const Position& current, const uint8_t* record,
              const std::vector<std::string>& blobs) {
  std::string sets = "ver=ver+1, data=$3", where = " WHERE id=$1 AND ver=$2";
  std::vector<Param> params{Param::Int(current.id), Param::Int(current.version),
                            Param::Blob(record, file->layout.recordLength)};
  for (size_t k = 0; k < blobs.size(); ++k) {
    std::string column = Column(int(k)), value = "$" + std::to_string(k + 4);
    params.push_back(Param{blobs[k]});
    const Key& definition = file->layout.keys[k];
    if (!definition.modifiable) {
      where += " AND " + column + "=" + value;
      continue;
    }
    sets += ", " + column + "=" + value;
    // A value another record has would end the transaction with an error.
    if (definition.unique)
      where += " AND NOT EXISTS (SELECT 1 FROM " + file->qualified + " o WHERE o." + column + "=" +
               value + " AND o.id<>$1)";
  }
  PgResult r = Server::Instance().Run("UPDATE " + file->qualified + " SET " + sets + where, params);
  if (!r.ok()) return r.Status();
  if (r.Changed() == 0) return WhyUnchanged(file, current, blobs);
  return kOk;
}

}  // namespace

int ServerUpdateRow(ServerFile* file, int key, const Position& current, const uint8_t* record,
                    Position* updated) {
  std::vector<std::string> blobs = KeyBlobs(*file, record);
  ServerFile* known = Knowing(file);
  const KnownRow* row = KnownAsRead(known, current);
  bool autoChanged = !row;
  for (size_t k = 0; row && k < blobs.size(); ++k)
    autoChanged |= file->layout.keys[k].autoIncrement && row->keys[k] != blobs[k];
  std::string image(reinterpret_cast<const char*>(record), file->layout.recordLength);
  if (UpdateSure(*file, row, blobs)) {
    Server::Instance().HoldUpdate(*file, current.id, current.version, image, blobs);
  } else if (int status = RunUpdate(file, current, record, blobs)) {
    return status;
  }
  updated->id = current.id;
  updated->version = current.version + 1;
  updated->keyBlob = blobs[size_t(key)];
  if (known) {
    if (autoChanged) known->autoMax.assign(file->layout.keys.size(), -1);
    ForgetRow(known, current.id, &blobs);
    Taken(known, blobs);
    LearnRow(known, updated->id, {updated->version, std::move(image), std::move(blobs)});
  }
  return kOk;
}

int ServerDeleteRow(ServerFile* file, const Position& current) {
  ServerFile* known = Knowing(file);
  if (KnownAsRead(known, current)) {
    Server::Instance().HoldDelete(*file, current.id, current.version);
  } else {
    PgResult r = Server::Instance().Run("DELETE FROM " + file->qualified + " WHERE id=$1 AND ver=$2",
                                        {Param::Int(current.id), Param::Int(current.version)});
    if (!r.ok()) return r.Status();
    if (r.Changed() == 0) return kConflict;
  }
  if (known) {
    ForgetRow(known, current.id, nullptr);
    known->autoMax.assign(file->layout.keys.size(), -1);  // the largest may be gone
  }
  return kOk;
}

int ServerCountRows(ServerFile* file, int64_t* count) {
  PgResult r = Server::Instance().Run("SELECT count(*) FROM " + file->qualified);
  if (!r.ok()) return r.Status(true);
  *count = r.Int(0, 0);
  return kOk;
}

int ServerLockForWrite(ServerFile* file) { return Server::Instance().Lock(file->schema, true); }

std::string ServerCreateTableSql(const ServerFile& file) {
  std::string columns = "id bigserial PRIMARY KEY, ver bigint NOT NULL, data bytea NOT NULL";
  for (size_t k = 0; k < file.layout.keys.size(); ++k)
    columns += ", " + Column(int(k)) + " bytea NOT NULL";
  return "CREATE TABLE " + file.qualified + "(" + columns + ")";
}

std::string ServerCreateIndexSql(const ServerFile& file, int key) {
  std::string name = "r" + std::to_string(file.table) + "_" + Column(key);
  bool unique = file.layout.keys[size_t(key)].unique;
  return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + QuoteIdentifier(name) +
         " ON " + file.qualified + "(" + Column(key) + (unique ? "" : ", id") + ")";
}

}  // namespace recman
