/*
 * Writes and restores a whole Mandant as one zstd-compressed tar archive. Writing snapshots both
 * open years and the company master record into a staging directory and describes each file in a
 * manifest. The manifest and then each listed file go into a temporary file, which is moved into
 * place only when every step succeeded. Restoring unpacks the manifest and only the entries it
 * names into a fresh staging directory, recording each entry's size and checksum as it is written.
 * It compares these with the manifest, checks the master record and the file names, and then
 * replaces every year and the master entry in one transaction. Both paths remove their staging
 * directory on every return through a local guard.
 */
#include "backup/mandant_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "backup/backup_manifest.h"
#include "backup/saved_books.h"
#include "core/layouts/create_file.h"
#include "core/layouts/fista.h"
#include "core/mandant/file_roles.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant/mandant_lock.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/safe_file.h"
#include "core/target_directory.h"
#include "core/today.h"
#include "recman/file_ops.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace fs = std::filesystem;
namespace F = layouts::fista;

// The master record lies at the archive's top level, with no directory, so YearsOf passes over it.
constexpr char kMasterEntryName[] = "mandant.rec";
// Every zstd frame begins so: an archive of ours may be replaced by a new
// one of the same day.
constexpr char kZstdMagic[] = "\x28\xB5\x2F\xFD";

using ArchivePtr = std::unique_ptr<struct archive, int (*)(struct archive*)>;

// Checked after close, so a failed flush also counts as a failure.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// Returns nullopt only when the file cannot be opened; a read error is not told apart from a short
// file.
std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size is taken before the header is written because the tar header carries it; a short write
// from archive_write_data or a read error fails the entry.
bool AddEntry(struct archive* a, const std::string& path, const std::string& name) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return false;
  std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(),
                                                                                archive_entry_free);
  archive_entry_set_pathname(entry.get(), name.c_str());
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0600);
  if (archive_write_header(a, entry.get()) != ARCHIVE_OK) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) return false;
  // One MiB per read.
  std::vector<char> buffer(1 << 20);
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0)
    if (archive_write_data(a, buffer.data(), n) != static_cast<la_ssize_t>(n)) return false;
  return !std::ferror(in.get());
}

// The snapshot of the open Mandant into `staging`, with the master entry.
bool StageMandant(const std::string& staging, Manifest& manifest) {
  const MandantValues& m = CurrentMandant();
  std::vector<SnapshotFile> files;
  // Previous year first, then current; a Mandant without a previous year has an empty
  // previousYear, which is skipped.
  for (const std::string& year : {std::string(m.previousYear), std::string(m.currentYear)}) {
    if (year.empty()) continue;
    std::string missing;
    // Only for the current year are the year-independent files added, and each is saved under its
    // year's directory.
    for (const std::string& f : FilesToSave(year, year == m.currentYear, missing))
      files.push_back({YearDirectory(year) + "/" + f + ".btr", year + "/" + SavedName(f)});
    // The first required file that is missing stops the backup and is named in the message.
    if (!missing.empty()) {
      ShowMessage(msg::kFileNotOpened, 0, missing);
      return false;
    }
  }
  if (int status = SaveSnapshot(files, staging, manifest.files)) {
    ReportDatabaseStatus(status);
    return false;
  }
  // When the root holds no company master entry for this Mandant, `found` stays false and staging
  // fails.
  std::vector<char> master(F::kLayout.recordLength);
  bool found = false;
  if (!ReadMandantRecord(m.number, master.data(), found) || !found ||
      !WriteText(staging + "/" + kMasterEntryName, std::string(master.data(), master.size())))
    return false;
  // The master entry is described last, so it is the last file the manifest lists.
  std::optional<ManifestFile> d = DescribeFile(staging + "/" + kMasterEntryName, kMasterEntryName);
  if (!d) return false;
  manifest.files.push_back(*d);
  return true;
}

// Reads the entries of an archive that its manifest names into `staging`;
// the manifest comes first. Nothing is written outside `staging`. The size
// and checksum of each entry are taken as it is written (`unpacked`):
// reading the files once more to compare them with the manifest cost as
// much again as unpacking them.
std::optional<Manifest> Unpack(const std::string& file, const std::string& staging,
                               std::map<std::string, ManifestFile>& unpacked) {
  ArchivePtr a(archive_read_new(), archive_read_free);
  archive_read_support_filter_all(a.get());
  archive_read_support_format_tar(a.get());
  archive_read_support_format_zip(a.get());
  if (archive_read_open_filename(a.get(), file.c_str(), 1 << 16) != ARCHIVE_OK) return std::nullopt;
  std::optional<Manifest> manifest;
  struct archive_entry* entry = nullptr;
  while (archive_read_next_header(a.get(), &entry) == ARCHIVE_OK) {
    std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    bool listed = false;
    if (manifest)
      for (const ManifestFile& f : manifest->files) listed = listed || f.name == name;
    // The manifest must be the first entry, or the whole file is refused.
    if (!manifest && name != kManifestName) return std::nullopt;
    if (manifest && !listed) continue;  // not ours to read
    std::string target = staging + "/" + name;
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    const void* block;
    size_t size;
    la_int64_t offset;
    int rc;
    FileChecksum sum;
    while ((rc = archive_read_data_block(a.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      out.write(static_cast<const char*>(block), static_cast<std::streamsize>(size));
      sum.Add(static_cast<const char*>(block), size);
    }
    out.close();
    if (!out) return std::nullopt;
    // Once the manifest is read the file is ours: a stream that breaks
    // after it is damaged, and the manifest names the file it broke in.
    if (rc != ARCHIVE_EOF) {
      // The entry that broke is not in `unpacked`, so the comparison in RestoreMandantArchive
      // reports it as damaged instead of refusing the file.
      if (manifest) break;
      return std::nullopt;
    }
    unpacked[name] = sum.Of(name);
    // The manifest is decoded from the copy just written into staging.
    if (!manifest) {
      std::optional<std::string> text = ReadText(target);
      if (text) manifest = DecodeManifest(*text);
      if (!manifest) return std::nullopt;
    }
  }
  return manifest;
}

// The years of an archive: the directory of every saved file.
std::vector<YearToReplace> YearsOf(const Manifest& manifest, const std::string& staging, const std::string& current) {
  std::vector<YearToReplace> years;
  for (const ManifestFile& f : manifest.files) {
    std::size_t slash = f.name.find('/');
    if (slash == std::string::npos) continue;
    std::string year = f.name.substr(0, slash);
    std::string file = FileOfSavedName(f.name.substr(slash + 1));
    if (years.empty() || years.back().year != year)
      years.push_back({year, staging + "/" + year, {}, year == current});
    years.back().files.push_back(file);
  }
  return years;
}

// Every saved name must be in the file-role table for its kind of year; an empty list is refused
// too, so an archive without year files is not restored.
bool KnownFiles(const std::vector<YearToReplace>& years) {
  for (const YearToReplace& y : years) {
    std::vector<const MandantFile*> allowed = FilesOfYear(y.currentYear);
    for (const std::string& name : y.files) {
      bool known = false;
      for (const MandantFile* a : allowed) known = known || name == a->name;
      if (!known) return false;
    }
  }
  return !years.empty();
}

// The master entry, inserted or replaced, inside the restore's transaction.
bool PutMasterRecord(int number, const std::string& record) {
  // The company master file is created when the data root has none yet.
  std::string path = DataRoot() + "/fista.btr";
  if (!recman::FileExists(path) && !layouts::CreateFile(DataRoot(), "fista")) return false;
  std::vector<char> r(record.begin(), record.end()), old(r.size());
  bool found = false;
  if (!ReadMandantRecord(number, old.data(), found)) return false;
  // An existing entry is overwritten whole; the caller has already checked that the record has the
  // layout's length.
  if (found) return ChangeMandantRecord(number, [&](void* rec) {
      std::memcpy(rec, r.data(), r.size());
      return true;
    });
  bool ok = Insert(r.data(), MakeFileId(kSlotFista, 0));
  CloseSlot(kSlotFista);
  return ok;
}

}  // namespace

// The date is zero-padded to four, two and two digits (ten characters plus the terminator), so two
// archives of one day share a name and the later one replaces the earlier.
std::string MandantArchiveName() {
  const Today& t = DayToday();
  char date[11];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.y, t.m, t.d);
  return "TALVERA-" + std::to_string(CurrentMandant().number) + "-" + date + ".tar.zst";
}

std::string WriteMandantArchive(const std::string& directory, ProgressObserver* progress) {
  if (PrepareTargetDirectory(directory) != TargetState::kReady) {
    ShowMessage(msg::kCannotSetBackupDirectory);
    return "";
  }
  const MandantValues& m = CurrentMandant();
  std::string staging = FreshStaging("archiv");
  if (staging.empty()) return "";
  // Removes the staging directory on every return below, including failures.
  struct StagingGone {
    std::string path;
    ~StagingGone() { RemoveStaging(path); }
  } gone{staging};
  ProgressStarted(progress, 0);
  ProgressStep(progress, "Die Daten werden gelesen");
  // Year 0 marks a whole-Mandant archive; RestoreMandantArchive refuses any manifest with another
  // year.
  Manifest manifest{m.number, 0, kBackupDataVersion, m.fiscalStartMonth, true, {}};
  if (!StageMandant(staging, manifest) || !WriteText(staging + "/" + kManifestName, EncodeManifest(manifest))) {
    ShowMessage(msg::kBackupDiskError);
    return "";
  }

  std::string path = (fs::path(directory) / MandantArchiveName()).string();
  OwnFileRule rule = OwnFileRule::Marked(kZstdMagic);
  std::string temporary = StartWrittenFile(path, rule);
  if (temporary.empty()) {
    ShowMessage(msg::kBackupDiskError);
    return "";
  }
  ProgressStep(progress, "Die Sicherungsdatei wird geschrieben");
  bool ok;
  {
    ArchivePtr a(archive_write_new(), archive_write_free);
    // The manifest is added first because Unpack refuses an archive that does not begin with it.
    ok = archive_write_add_filter_zstd(a.get()) == ARCHIVE_OK &&
         archive_write_set_format_pax_restricted(a.get()) == ARCHIVE_OK &&
         archive_write_open_filename(a.get(), temporary.c_str()) == ARCHIVE_OK &&
         AddEntry(a.get(), staging + "/" + kManifestName, kManifestName);
    for (const ManifestFile& f : manifest.files) ok = ok && AddEntry(a.get(), staging + "/" + f.name, f.name);
    // Close runs even after a failed entry, and its result counts, because it writes the end of
    // the stream.
    ok = archive_write_close(a.get()) == ARCHIVE_OK && ok;
  }
  if (!ok) {
    std::error_code ec;
    // Only the temporary file is removed; an archive already at `path` is left as it was.
    fs::remove(temporary, ec);
    ShowMessage(msg::kBackupDiskError);
    return "";
  }
  if (!PlaceWrittenFile(temporary, path, rule)) {
    ShowMessage(msg::kBackupDiskError);
    return "";
  }
  return path;
}

RestoreOutcome RestoreMandantArchive(const std::string& file, ProgressObserver* progress,
                                     const std::function<bool(int mandant)>& mayReplace) {
  RestoreOutcome out;
  // Every return before the verification ends stays refused; damage found later turns it into
  // failed.
  out.status = BackupOutcome::kRefused;
  std::string staging = FreshStaging("archiv-holen");
  if (staging.empty()) return out;
  struct StagingGone {
    std::string path;
    ~StagingGone() { RemoveStaging(path); }
  } gone{staging};
  ProgressStarted(progress, 0);
  ProgressStep(progress, "Die Sicherungsdatei wird gelesen");
  std::map<std::string, ManifestFile> unpacked;
  std::optional<Manifest> manifest = Unpack(file, staging, unpacked);
  // A year backup carries a year other than 0 and is not accepted here.
  if (!manifest || manifest->year != 0 || manifest->mandant < 1) {
    ShowMessage(msg::kNotOurBackup, 0, file);
    return out;
  }
  for (const ManifestFile& f : manifest->files)
    if (auto it = unpacked.find(f.name); it == unpacked.end() || it->second != f) {
      ShowMessage(msg::kBackupDamaged, 0, f.name);
      out.status = BackupOutcome::kFailed;
      return out;
    }
  std::optional<std::string> master = ReadText(staging + "/" + kMasterEntryName);
  // The master entry must have exactly the layout's length and carry the manifest's Mandant
  // number.
  if (!master || master->size() != static_cast<std::size_t>(F::kLayout.recordLength) ||
      layouts::GetNumber(master->data(), F::kMandantNo) != manifest->mandant) {
    ShowMessage(msg::kNotOurBackup, 0, file);
    return out;
  }
  const int number = manifest->mandant;
  std::vector<YearToReplace> years =
      YearsOf(*manifest, staging, layouts::GetText(master->data(), F::kCurrentYear));
  if (!KnownFiles(years)) {
    ShowMessage(msg::kNotOurBackup, 0, file);
    return out;
  }

  // An empty callback lets the restore go on.
  if (mayReplace && !mayReplace(number)) return out;

  ProgressStep(progress, "Die Daten werden ersetzt und geprüft");
  MandantAlone alone(number);
  if (!alone.ok()) return out;
  // Zero when no Mandant was open, in which case nothing is reloaded after a failure.
  const int openBefore = MandantInUse() ? CurrentMandant().number : 0;
  CloseAll();
  // From here the archive's master values are the ones in memory, which the replacement of the
  // years works with.
  TakeMandantValues(number, master->data());
  recman::PrepareDirectory(DataRoot());  // the company master may be the root's first file
  bool replaced =
      ReplaceYears(years, out.damage, out.disagreements, [&] { return PutMasterRecord(number, *master); });
  out.year = CurrentMandant().currentYear;
  if (!replaced) {
    // Damage found by the checks gets its own message; any other failure is reported as an
    // incomplete restore.
    if (!out.damage.empty()) ShowMessage(msg::kRestoredBooksInconsistent, 0, out.year);
    else ShowMessage(msg::kRestoreIncomplete);
    out.status = BackupOutcome::kFailed;
    // The values in memory are those of the Mandant that was open.
    if (openBefore && LoadMandant(openBefore)) OpenMainFiles();
    return out;
  }
  // The restored Mandant is loaded from the master entry just written in the transaction.
  if (!LoadMandant(number) || !OpenMainFiles()) {
    out.status = BackupOutcome::kFailed;
    return out;
  }
  // Totals that disagree with the journal do not fail the restore; they only mark the balances for
  // reorganisation.
  out.balancesStale = !out.disagreements.empty();
  out.status = BackupOutcome::kDone;
  return out;
}

}  // namespace talvera
