#include "interchange/import_protocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/content_hash.h"
#include "core/layouts/create_file.h"
#include "core/layouts/impstand.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/safe_file.h"
#include "core/today.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace P = layouts::impstand;

constexpr FileId kProgress = MakeFileId(kSlotScratch, 0);
constexpr int kMaxTemporaryNames = 100;

// The names of one import: <dir>/<stem>.<ext> and its companions.
struct ImportNames {
  std::string dir, stem, ext;  // ext with its dot, or empty
  std::string In(const std::string& name) const { return dir + "/" + name; }
  std::string Numbered(int n, const std::string& extension) const {
    return stem + (n == 0 ? "" : "." + std::to_string(n)) + extension;
  }
};

ImportNames NamesOf(const std::string& path) {
  std::filesystem::path p(path);
  ImportNames n;
  n.dir = p.parent_path().empty() ? "." : p.parent_path().string();
  n.stem = p.stem().string();
  n.ext = p.extension().string();
  return n;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

long SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The first free name of <stem>[.n]<extension>.
std::string FreeName(const ImportNames& names, const std::string& extension) {
  for (int n = 0; n < kMaxTemporaryNames; ++n) {
    std::string name = names.Numbered(n, extension);
    if (!Exists(names.In(name))) return name;
  }
  return {};
}

std::string PathKey(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
  ContentHash hash;
  std::string text = ec ? path : absolute.string();
  hash.Add(text.data(), text.size());
  return hash.HexDigest().substr(0, P::kPathKey.width - 1);
}

// ---- The progress record -----------------------------------------------------

struct Progress {
  char record[P::kLayout.recordLength];
  bool stored = false;  // the file holds it already
  long Number(const layouts::Field& f) const { return layouts::GetNumber(record, f); }
  // File names are kept as the file system's bytes, not as record text.
  std::string Name(const layouts::Field& f) const {
    const char* bytes = layouts::FieldBytes(record, f);
    return std::string(bytes, strnlen(bytes, f.width));
  }
};

bool EnsureProgressFile() {
  std::string path = ImportProgressPath();
  if (recman::FileExists(path)) return true;
  std::string dir = path.substr(0, path.rfind('/'));
  return layouts::CreateFile(P::kLayout, dir, P::kFiles[0]);
}

bool ReadProgress(const std::string& key, Progress& p) {
  if (!OpenPath(ImportProgressPath(), kSlotScratch)) return false;
  bool ok = GetEqual(p.record, KeyValue(key.c_str(), P::kPathKey.width), p.stored, kProgress);
  CloseSlot(kSlotScratch);
  if (ok && !p.stored) {
    layouts::InitRecord(P::kLayout, p.record);
    layouts::SetRawText(p.record, P::kPathKey, key);
  }
  return ok;
}

// Inside the caller's transaction, or as a transaction of its own.
bool WriteProgress(Progress& p) {
  if (!OpenPath(ImportProgressPath(), kSlotScratch)) return false;
  char current[P::kLayout.recordLength];
  bool found = false;
  bool ok = GetEqual(current, KeyValue(layouts::FieldBytes(p.record, P::kPathKey), P::kPathKey.width),
                     found, kProgress) &&
            (found ? Update(p.record, kProgress) : Insert(p.record, kProgress));
  CloseSlot(kSlotScratch);
  if (ok) p.stored = true;
  return ok;
}

bool CommitProgress(Progress& p) {
  bool ok;
  {
    StoreTransaction transaction;
    ok = transaction.began() && WriteProgress(p) && transaction.Commit();
  }
  CloseSlot(kSlotScratch);
  return ok;
}

// ---- Reading the temporary file ---------------------------------------------

// Lines as read, without "\n" and a "\r" before it; `ended` tells whether
// the line had its "\n".
class LineSource {
 public:
  explicit LineSource(const std::string& path) : in_(path, std::ios::binary) {}
  bool ok() const { return static_cast<bool>(in_); }
  bool Next(std::string& line, bool& ended) {
    if (!std::getline(in_, line)) return false;
    ended = !in_.eof();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  bool failed() const { return in_.bad(); }

 private:
  std::ifstream in_;
};

// ---- The run -------------------------------------------------------------------

class ImportRun {
 public:
  ImportRun(const std::string& path, const UnitWork& work, const ImportOptions& options)
      : path_(path), names_(NamesOf(path)), work_(work), options_(options) {}
  ~ImportRun() {
    if (errorFd_ >= 0) ::close(errorFd_);
  }

  ImportOutcome Run();

 private:
  bool Begin();
  bool Resume();
  ImportOutcome Work();
  std::optional<ImportOutcome> WorkUnit(const std::vector<ImportLine>& unit);
  std::optional<ImportOutcome> WorkUnitInBatch(const std::vector<ImportLine>& unit);
  bool CommitBatch();
  void DropBatch();
  ImportOutcome Stop(long line, int message);
  bool WriteRest();
  bool AppendError(std::string_view text, std::string_view line);
  bool SyncErrorFile();
  ImportOutcome Ended(ImportOutcome::End end, int message);

  std::string path_;
  ImportNames names_;
  const UnitWork& work_;
  const ImportOptions& options_;
  Progress p_;
  std::string tmpPath_, errorPath_;
  int errorFd_ = -1;
  bool errorDirty_ = false;
  long errorSize_ = 0, rejected_ = 0, stored_ = 0, lines_ = 0;
  bool resumed_ = false;
  // The transaction of the units since the last commit, the first line of
  // its first unit, and the counts as that commit left them.
  std::optional<StoreTransaction> batch_;
  int unitsInBatch_ = 0;
  long batchFirst_ = 0;
  long committedStored_ = 0, committedRejected_ = 0, committedErrorSize_ = 0;
};

ImportOutcome ImportRun::Ended(ImportOutcome::End end, int message) {
  ImportOutcome o;
  o.end = end;
  o.message = message;
  o.resumed = resumed_;
  o.lines = lines_;
  o.stored = stored_;
  o.rejected = rejected_;
  o.temporaryPath = tmpPath_;
  o.errorPath = errorPath_;
  return o;
}

// A new run: the progress first, then the rename. A kill in between leaves
// the file under its name and a record whose temporary file is missing,
// which the next run begins afresh.
bool ImportRun::Begin() {
  long size = SizeOf(path_);
  std::string hash;
  if (size < 0 || !HashOfFile(path_, hash)) return false;
  std::string tmpName = FreeName(names_, ".TMP");
  if (tmpName.empty() || tmpName.size() >= P::kTemporaryName.width) return false;
  errorPath_ = names_.In(names_.stem + ".ERR");
  errorSize_ = errorPath_ == path_ ? 0 : std::max(0L, SizeOf(errorPath_));
  layouts::SetRawText(p_.record, P::kContentHash, hash);
  layouts::SetRawText(p_.record, P::kTemporaryName, tmpName);
  layouts::SetRawText(p_.record, P::kRestName, "");
  layouts::SetNumber(p_.record, P::kState, P::kRunning);
  for (const layouts::Field& f : {P::kLastLine, P::kStored, P::kRejected}) layouts::SetNumber(p_.record, f, 0);
  layouts::SetNumber(p_.record, P::kErrorFileSize, errorSize_);
  layouts::SetRawText(p_.record, P::kStartedOn, DayToday().text);
  layouts::SetText(p_.record, P::kPath, path_);
  if (!CommitProgress(p_)) return false;
  tmpPath_ = names_.In(tmpName);
  return RenameWithoutReplacing(path_, tmpPath_);
}

// A run that was killed while working goes on with the content it read:
// from its temporary file, or from the file under the import's name when
// that holds the same content (killed before the rename, or the temporary
// file was deleted and the file put back). The error file loses what was
// appended after the last recorded line; those lines are worked again.
bool ImportRun::Resume() {
  if (p_.Number(P::kState) != P::kRunning) return false;
  std::string recorded = p_.Name(P::kContentHash), hash;
  std::string tmp = names_.In(p_.Name(P::kTemporaryName));
  if (!(Exists(tmp) && HashOfFile(tmp, hash) && hash == recorded)) {
    if (!(Exists(path_) && HashOfFile(path_, hash) && hash == recorded)) return false;
    std::string tmpName = FreeName(names_, ".TMP");
    if (tmpName.empty() || tmpName.size() >= P::kTemporaryName.width) return false;
    layouts::SetRawText(p_.record, P::kTemporaryName, tmpName);
    tmp = names_.In(tmpName);
    if (!CommitProgress(p_) || !RenameWithoutReplacing(path_, tmp)) return false;
  }
  tmpPath_ = tmp;
  errorPath_ = names_.In(names_.stem + ".ERR");
  errorSize_ = p_.Number(P::kErrorFileSize);
  if (SizeOf(errorPath_) > errorSize_ && ::truncate(errorPath_.c_str(), errorSize_) != 0) return false;
  stored_ = p_.Number(P::kStored);
  rejected_ = p_.Number(P::kRejected);
  resumed_ = true;
  return true;
}

bool ImportRun::AppendError(std::string_view text, std::string_view line) {
  if (errorFd_ < 0) errorFd_ = ::open(errorPath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (errorFd_ < 0) return false;
  std::string entry = ";" + std::string(text) + "\r\n" + std::string(line) + "\r\n";
  if (errorSize_ + static_cast<long>(entry.size()) > INT32_MAX) return false;
  std::string_view rest(entry);
  while (!rest.empty()) {
    ssize_t n = ::write(errorFd_, rest.data(), rest.size());
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  errorSize_ += static_cast<long>(entry.size());
  errorDirty_ = true;
  return true;
}

// The error file is synced before a progress that counts its lines commits.
bool ImportRun::SyncErrorFile() {
  if (!errorDirty_) return true;
  errorDirty_ = false;
  return ::fsync(errorFd_) == 0;
}

// The lines of one unit in one transaction, with the progress recorded in
// it; a value when the import stops there.
std::optional<ImportOutcome> ImportRun::WorkUnit(const std::vector<ImportLine>& unit) {
  const long first = unit.front().number;
  if (options_.stopRequested && options_.stopRequested()) return Stop(first, msg::kImportStopped);
  LineResult result;
  {
    StoreTransaction transaction;
    if (!transaction.began()) return Stop(first, options_.storeFailureMessage);
    result = work_(unit);
    if (result.kind == LineResult::kStored) {
      layouts::SetNumber(p_.record, P::kLastLine, unit.back().number);
      layouts::SetNumber(p_.record, P::kStored, stored_ + static_cast<long>(unit.size()));
      layouts::SetNumber(p_.record, P::kRejected, rejected_);
      layouts::SetNumber(p_.record, P::kErrorFileSize, errorSize_);
      // The work may have ended the transaction by a failure of its own:
      // then nothing of the unit may be recorded.
      bool recorded = TransactionDepth() == 1 && SyncErrorFile() && WriteProgress(p_) &&
                      transaction.Commit();
      if (!recorded) result = LineResult::Failed(options_.storeFailureMessage);
    }
  }
  CloseSlot(kSlotScratch);
  switch (result.kind) {
    case LineResult::kStored: stored_ += static_cast<long>(unit.size()); break;
    case LineResult::kRejected:
      for (std::size_t i = 0; i < unit.size(); ++i) {
        const std::string& text =
            i == result.faultyLine || result.companionText.empty() ? result.errorText : result.companionText;
        if (!AppendError(text, unit[i].text)) return Stop(first, msg::kErrorFileNotOpened);
      }
      rejected_ += static_cast<long>(unit.size());
      break;
    case LineResult::kFailed: return Stop(first, result.failureMessage);
  }
  if (options_.progress) options_.progress(unit.back().number, rejected_);
  return std::nullopt;
}

// The batch's units with their progress go into the books at once; the
// error lines they made are synced first.
bool ImportRun::CommitBatch() {
  if (!batch_) return true;
  bool ok = TransactionDepth() == 1 && SyncErrorFile() && batch_->Commit();
  batch_.reset();
  CloseSlot(kSlotScratch);
  unitsInBatch_ = 0;
  if (ok) {
    committedStored_ = stored_;
    committedRejected_ = rejected_;
    committedErrorSize_ = errorSize_;
  }
  return ok;
}

// Takes the batch back: its units are worked again by the next run, so
// their error lines leave the error file.
void ImportRun::DropBatch() {
  batch_.reset();
  CloseSlot(kSlotScratch);
  unitsInBatch_ = 0;
  stored_ = committedStored_;
  rejected_ = committedRejected_;
  if (errorSize_ > committedErrorSize_ && errorFd_ >= 0 && ::ftruncate(errorFd_, committedErrorSize_) == 0) {
    errorSize_ = committedErrorSize_;
    errorDirty_ = true;
  }
}

std::optional<ImportOutcome> ImportRun::WorkUnitInBatch(const std::vector<ImportLine>& unit) {
  const long first = unit.front().number;
  auto failed = [&](int message) {
    DropBatch();
    return Stop(batchFirst_, message);
  };
  if (options_.stopRequested && options_.stopRequested()) {
    if (!CommitBatch()) return failed(options_.storeFailureMessage);
    return Stop(first, msg::kImportStopped);
  }
  if (!batch_) {
    batch_.emplace();
    batchFirst_ = first;
    if (!batch_->began()) return failed(options_.storeFailureMessage);
  }
  LineResult result = work_(unit);
  if (result.kind == LineResult::kStored) {
    layouts::SetNumber(p_.record, P::kLastLine, unit.back().number);
    layouts::SetNumber(p_.record, P::kStored, stored_ + static_cast<long>(unit.size()));
    layouts::SetNumber(p_.record, P::kRejected, rejected_);
    layouts::SetNumber(p_.record, P::kErrorFileSize, errorSize_);
    // The error lines this progress counts are synced when the batch commits.
    if (TransactionDepth() != 1 || !WriteProgress(p_)) result = LineResult::Failed(options_.storeFailureMessage);
  }
  switch (result.kind) {
    case LineResult::kStored: stored_ += static_cast<long>(unit.size()); break;
    case LineResult::kRejected:
      for (std::size_t i = 0; i < unit.size(); ++i) {
        const std::string& text =
            i == result.faultyLine || result.companionText.empty() ? result.errorText : result.companionText;
        if (!AppendError(text, unit[i].text)) {
          if (!CommitBatch()) return failed(options_.storeFailureMessage);
          return Stop(first, msg::kErrorFileNotOpened);
        }
      }
      rejected_ += static_cast<long>(unit.size());
      break;
    case LineResult::kFailed: return failed(result.failureMessage);
  }
  if (++unitsInBatch_ >= options_.unitsPerCommit && !CommitBatch()) return failed(options_.storeFailureMessage);
  if (options_.progress) options_.progress(unit.back().number, rejected_);
  return std::nullopt;
}

ImportOutcome ImportRun::Work() {
  committedStored_ = stored_;
  committedRejected_ = rejected_;
  committedErrorSize_ = errorSize_;
  LineSource source(tmpPath_);
  if (!source.ok()) return Ended(ImportOutcome::kNotStarted, msg::kImportFileUnusable);
  const long last = p_.Number(P::kLastLine);
  std::vector<ImportLine> unit;
  std::string unitKey, line;
  bool ended = false;
  for (;;) {
    bool got = source.Next(line, ended);
    long n = got ? ++lines_ : 0;
    if (got && (n <= last || (options_.skip && options_.skip(line)))) continue;
    std::string key = got && options_.unitKey ? options_.unitKey(line) : std::string();
    if (got && !unit.empty() && !key.empty() && key == unitKey) {
      unit.push_back({n, line});
      continue;
    }
    if (!unit.empty()) {
      std::optional<ImportOutcome> stopped = options_.unitsPerCommit > 1 ? WorkUnitInBatch(unit) : WorkUnit(unit);
      if (stopped) return *stopped;
      unit.clear();
    }
    if (!got) break;
    unit.push_back({n, line});
    unitKey = key;
  }
  if (!CommitBatch()) {
    DropBatch();
    return Stop(batchFirst_, options_.storeFailureMessage);
  }
  if (source.failed()) return Stop(lines_ + 1, msg::kImportFileUnusable);
  layouts::SetNumber(p_.record, P::kState, P::kComplete);
  layouts::SetNumber(p_.record, P::kLastLine, lines_);
  layouts::SetNumber(p_.record, P::kStored, stored_);
  layouts::SetNumber(p_.record, P::kRejected, rejected_);
  layouts::SetNumber(p_.record, P::kErrorFileSize, errorSize_);
  if (!SyncErrorFile() || !CommitProgress(p_)) return Ended(ImportOutcome::kStopped, options_.storeFailureMessage);
  return Ended(ImportOutcome::kComplete, rejected_ ? msg::kImportIncomplete : msg::kImportComplete);
}

// Lines from `line` on go back under the import's name, or the first free
// numbered name beside it when a new file has arrived there meanwhile. The
// rest's name is recorded before it is written, so a kill in between is
// finished by the next run.
ImportOutcome ImportRun::Stop(long line, int message) {
  ImportOutcome::End end = ImportOutcome::kStopped;
  std::string restName = Exists(path_) ? FreeName(names_, names_.ext) : names_.stem + names_.ext;
  layouts::SetNumber(p_.record, P::kState, P::kStopping);
  layouts::SetNumber(p_.record, P::kLastLine, line - 1);
  layouts::SetNumber(p_.record, P::kStored, stored_);
  layouts::SetNumber(p_.record, P::kRejected, rejected_);
  layouts::SetNumber(p_.record, P::kErrorFileSize, errorSize_);
  if (restName.size() >= P::kRestName.width) restName.clear();
  layouts::SetRawText(p_.record, P::kRestName, restName);
  ImportOutcome o = Ended(end, message);
  o.firstUnprocessed = line;
  if (restName.empty() || !SyncErrorFile() || !CommitProgress(p_) || !WriteRest()) return o;
  o.restPath = names_.In(restName);
  return o;
}

// The rest of a stopped run into its file, then the run is marked stopped.
// A rest file already there was written by the run before a kill.
bool ImportRun::WriteRest() {
  std::string rest = names_.In(p_.Name(P::kRestName));
  if (!Exists(rest)) {
    LineSource source(names_.In(p_.Name(P::kTemporaryName)));
    if (!source.ok()) return false;
    SafeFileWriter writer(rest, OwnFileRule::NewOnly());
    if (!writer.Open()) return false;
    long first = p_.Number(P::kLastLine) + 1, n = 0;
    std::string line;
    bool ended = false, ok = true;
    while (ok && source.Next(line, ended))
      if (++n >= first && !(options_.skip && options_.skip(line))) ok = writer.Write(line + "\r\n");
    if (!ok || source.failed() || !writer.Commit()) return false;
  }
  layouts::SetNumber(p_.record, P::kState, P::kStopped);
  return CommitProgress(p_);
}

ImportOutcome ImportRun::Run() {
  if (TransactionDepth() != 0 || !EnsureProgressFile())
    return Ended(ImportOutcome::kNotStarted, msg::kImportFileUnusable);
  // The progress is written inside each line's transaction: its directory
  // must be part of the connection before that begins.
  std::string progressPath = ImportProgressPath();
  recman::UseDirectory(progressPath.substr(0, progressPath.rfind('/')));
  if (!ReadProgress(PathKey(path_), p_)) return Ended(ImportOutcome::kNotStarted, msg::kImportFileUnusable);
  if (p_.Number(P::kState) == P::kStopping && !WriteRest())
    return Ended(ImportOutcome::kNotStarted, msg::kImportFileUnusable);
  if (!Resume()) {
    long size = SizeOf(path_);
    if (size < 0) return Ended(ImportOutcome::kNotStarted, msg::kImportFileUnusable);
    if (size == 0) return Ended(ImportOutcome::kNotStarted, msg::kFileEmpty);
    if (!Begin()) return Ended(ImportOutcome::kNotStarted, msg::kImportFileUnusable);
  }
  return Work();
}

}  // namespace

bool SkipsImportLine(std::string_view line) { return line.size() < 6 || line.front() == ';'; }

std::string ImportProgressPath() {
  return YearDirectory(CurrentMandant().currentYear) + "/" + P::kFiles[0] + ".btr";
}

ImportOutcome RunImport(const std::string& path, const UnitWork& work, const ImportOptions& options) {
  ImportRun run(path, work, options);
  return run.Run();
}

ImportOutcome RunImport(const std::string& path, const LineWork& work, const ImportOptions& options) {
  UnitWork each = [&work](const std::vector<ImportLine>& lines) {
    return work(lines.front().number, lines.front().text);
  };
  ImportOptions single = options;
  single.unitKey = nullptr;
  return RunImport(path, each, single);
}

}  // namespace talvera
