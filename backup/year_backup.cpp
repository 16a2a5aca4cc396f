#include "backup/year_backup.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "backup/backup_manifest.h"
#include "backup/saved_books.h"
#include "core/mandant/file_roles.h"
#include "core/mandant/mandant_lock.h"
#include "core/mandant/open_mandant.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "posting/invariants.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace fs = std::filesystem;

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  fs::path pa = fs::weakly_canonical(a, ea), pb = fs::weakly_canonical(b, eb);
  return !ea && !eb && pa == pb;
}

std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// Says what went wrong with a medium while saving.
BackupOutcome SavingFailed(SeriesStatus status, const std::string& name) {
  switch (status) {
    case SeriesStatus::kDone: return BackupOutcome::kDone;
    case SeriesStatus::kCancelled: return BackupOutcome::kCancelled;
    case SeriesStatus::kTargetFailed: ShowMessage(msg::kCannotSetBackupDirectory); break;
    case SeriesStatus::kSourceFailed: ShowMessage(msg::kFileNotOpened, 0, name); break;
    default: ShowMessage(msg::kBackupDiskError); break;
  }
  return BackupOutcome::kFailed;
}

// The media of a directory target never fill: a file is never split there.
std::uintmax_t Unlimited(const std::string&) { return std::numeric_limits<std::uintmax_t>::max() / 2; }

std::optional<std::string> NoFurtherMedium(int) { return std::nullopt; }

// Whether the year's database is written from its snapshot straight onto
// the first medium, instead of into the staging directory and copied from
// there, which read and wrote it twice. Only where the medium holds it
// whole, and only on the disk of the data itself: the snapshot keeps other
// workstations from posting while it is read, and a stick or a network
// share would keep them waiting for as long as it takes to write there.
bool ImageGoesStraightOnto(const MediumWriter& writer, const std::string& year) {
  struct stat data {}, medium {};
  std::string database = YearDirectory(year) + "/" + recman::kDirectoryDatabase;
  if (::stat(database.c_str(), &data) != 0 || ::stat(writer.directory().c_str(), &medium) != 0) return false;
  // Room for the database as it may have grown by the time it is read.
  auto bytes = static_cast<std::uintmax_t>(data.st_size);
  return data.st_dev == medium.st_dev && writer.HoldsWhole(bytes + bytes / 8 + (1 << 20));
}

// Whether the backup holds the year's database whole (the only file then).
bool HoldsYearImage(const Manifest& manifest) {
  return manifest.files.size() == 1 && manifest.files.front().name == kYearImageName;
}

// The saved files of the manifest, as record-file names of the year; false
// when one is not a file such a backup may hold.
bool RecordFilesOf(const Manifest& manifest, std::vector<std::string>& files) {
  if (HoldsYearImage(manifest)) return true;
  std::vector<const MandantFile*> allowed = FilesOfYear(manifest.withYearIndependent);
  for (const ManifestFile& f : manifest.files) {
    std::string name = FileOfSavedName(f.name);
    bool known = false;
    for (const MandantFile* a : allowed) known = known || name == a->name;
    if (!known) return false;
    files.push_back(name);
  }
  return !files.empty();
}

// Backups of earlier program versions hold the record files themselves
// (BUBE.DAT with its index files beside it) and no manifest; their file
// format is not ours to read, so they are told apart from foreign
// directories only to say so.
bool HoldsOldFormatBackup(const std::string& directory) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(directory, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "bube.dat") return true;
  }
  return false;
}

// The refusal of what is not a backup of this version.
RestoreOutcome NotReadable(RestoreOutcome out, const std::string& directory) {
  ShowMessage(HoldsOldFormatBackup(directory) ? msg::kOldFormatBackup : msg::kNotOurBackup, 0, directory);
  out.status = BackupOutcome::kRefused;
  return out;
}

RestoreOutcome Refused(RestoreOutcome out, BackupOutcome status = BackupOutcome::kRefused) {
  out.status = status;
  return out;
}

}  // namespace

bool TargetHoldsFiles(const std::string& directory) {
  std::error_code ec;
  return fs::is_directory(directory, ec) && !fs::is_empty(directory, ec);
}

bool RemoveEarlierBackup(const std::string& directory) {
  std::vector<std::string> names = {kDiskLabelName, kPartListName, kManifestName, kYearImageName};
  for (const MandantFile& f : MandantFiles()) names.push_back(SavedName(f.name));
  return RemoveOwnFiles(directory, names);
}

BackupOutcome BackupYear(const YearBackupRequest& request, ProgressObserver* progress) {
  const MandantValues& m = CurrentMandant();
  const bool current = request.year == m.currentYear;
  if (!current && request.year != m.previousYear) return BackupOutcome::kRefused;
  if (!request.target.empty() && SamePath(request.target, YearDirectory(request.year))) {
    ShowMessage(msg::kBackupPathIsDataPath);
    return BackupOutcome::kRefused;
  }
  if (!OpenTargetDirectory(request.target)) return BackupOutcome::kRefused;
  std::string missing;
  std::vector<std::string> files = FilesToSave(request.year, current, missing);
  if (!missing.empty()) {
    ShowMessage(msg::kFileNotOpened, 0, missing);
    return BackupOutcome::kFailed;
  }
  std::string staging = FreshStaging("sichern");
  if (staging.empty()) return SavingFailed(SeriesStatus::kWriteFailed, "");

  DiskLabel label{1, m.number, std::atoi(request.year.c_str()), kBackupDataVersion, 0, m.fiscalStartMonth};
  bool split = static_cast<bool>(request.nextMedium);
  MediumWriter writer(request.target, label, split ? request.nextMedium : MediumQuestion(NoFurtherMedium),
                      split ? request.space : MediumSpace(Unlimited));
  // In SQLite the year's database is saved whole, indexes and all, so that
  // the restore copies it back instead of inserting every record again; the
  // server's records are saved file by file.
  const bool fileByFile = recman::ServerInUse();
  const bool straight = !fileByFile && ImageGoesStraightOnto(writer, request.year);
  ProgressStarted(progress, (fileByFile ? static_cast<long>(files.size()) : 1) + 1);
  ProgressStep(progress, "Die Daten werden gelesen");
  Manifest manifest{m.number, label.year, kBackupDataVersion, m.fiscalStartMonth, current, {}};
  SeriesStatus status = writer.Begin();
  if (status != SeriesStatus::kDone) {
    RemoveStaging(staging);
    return SavingFailed(status, "");
  }
  int saved = recman::kOk;
  if (fileByFile) {
    std::vector<SnapshotFile> snapshot;
    for (const std::string& f : files)
      snapshot.push_back({YearDirectory(request.year) + "/" + f + ".btr", SavedName(f)});
    saved = SaveSnapshot(snapshot, staging, manifest.files);
  } else {
    saved = SaveYearImage(request.year, straight ? writer.directory() : staging, manifest.files);
  }
  if (saved != recman::kOk) {
    RemoveStaging(staging);
    ReportDatabaseStatus(saved);
    return BackupOutcome::kFailed;
  }
  if (!WriteText(staging + "/" + kManifestName, EncodeManifest(manifest))) {
    RemoveStaging(staging);
    return SavingFailed(SeriesStatus::kWriteFailed, "");
  }

  // The manifest goes first, so that a restore knows from the first medium
  // what it has to find on all of them.
  status = writer.Copy(staging + "/" + kManifestName, kManifestName);
  std::string name = kManifestName;
  long done = 0;
  for (const ManifestFile& f : manifest.files) {
    if (status != SeriesStatus::kDone) break;
    name = f.name;
    ProgressStep(progress, "Die Datei " + f.name + " wird gesichert");
    status = straight ? writer.Adopt(f.name) : writer.Copy(staging + "/" + f.name, f.name);
    if (!ProgressAdvanced(progress, ++done)) status = SeriesStatus::kCancelled;
  }
  if (status == SeriesStatus::kDone) status = writer.Finish();
  RemoveStaging(staging);
  return SavingFailed(status, name);
}

RestoreOutcome RestoreYear(const YearRestoreRequest& request, ProgressObserver* progress) {
  RestoreOutcome out;
  const MandantValues& m = CurrentMandant();
  MediumReader reader(request.source, request.ask ? request.ask : MediumQuestion(NoFurtherMedium));
  std::optional<DiskLabel> label = reader.Begin();
  if (!label) {
    if (request.ask && !HoldsOldFormatBackup(request.source)) return Refused(out, BackupOutcome::kCancelled);
    return NotReadable(out, request.source);
  }
  // Earlier versions labelled their disks alike, but wrote no manifest.
  std::error_code ec;
  if (!fs::exists(request.source + "/" + kManifestName, ec) && HoldsOldFormatBackup(request.source))
    return NotReadable(out, request.source);
  std::string staging = FreshStaging("holen");
  if (staging.empty()) return out;
  struct StagingGone {
    std::string path;
    ~StagingGone() { RemoveStaging(path); }
  } gone{staging};

  std::optional<Manifest> manifest;
  SeriesStatus status = reader.Restore(kManifestName, staging + "/" + kManifestName);
  if (status == SeriesStatus::kCancelled) return Refused(out, BackupOutcome::kCancelled);
  if (status == SeriesStatus::kDone)
    if (std::optional<std::string> text = ReadText(staging + "/" + kManifestName)) manifest = DecodeManifest(*text);
  std::vector<std::string> files;
  if (!manifest || manifest->year != label->year || manifest->mandant != label->mandant ||
      manifest->firstMonth != label->firstMonth || !RecordFilesOf(*manifest, files))
    return NotReadable(out, request.source);
  if (label->mandant != m.number && !ShowMessage(msg::kBackupOfOtherMandant)) return Refused(out, BackupOutcome::kCancelled);
  if (label->firstMonth != m.fiscalStartMonth) {
    ShowMessage(msg::kOtherFiscalYearStart);
    return Refused(out);
  }
  out.year = std::to_string(label->year);
  if (manifest->withYearIndependent && out.year != m.currentYear) {
    ShowMessage(msg::kBackupBeforeYearChange, 0, out.year);
    return Refused(out);
  }
  const bool image = HoldsYearImage(*manifest);
  if (image && recman::ServerInUse()) {
    ShowMessage(msg::kYearImageNotOnServer, 0, out.year);
    return Refused(out);
  }
  if (!ShowMessage(msg::kAskReplaceYear, 0, out.year)) return Refused(out, BackupOutcome::kCancelled);

  ProgressStarted(progress, static_cast<long>(manifest->files.size()) + 1);
  long done = 0;
  for (const ManifestFile& f : manifest->files) {
    ProgressStep(progress, "Die Datei " + f.name + " wird geholt");
    // The checksum is taken from the bytes as they are fetched: reading
    // the joined file once more would cost as much as the fetch.
    FileChecksum fetched;
    status = reader.Restore(f.name, staging + "/" + f.name,
                            [&](const char* data, std::size_t n) { fetched.Add(data, n); });
    if (status == SeriesStatus::kCancelled) return Refused(out, BackupOutcome::kCancelled);
    if (status == SeriesStatus::kWriteFailed) {
      ShowMessage(msg::kRestoreDiskFull);
      return out;
    }
    if (status != SeriesStatus::kDone || fetched.Of(f.name) != f) {
      ShowMessage(msg::kBackupDamaged, 0, f.name);
      return out;
    }
    ProgressAdvanced(progress, ++done);
  }

  ProgressStep(progress, "Die Daten des Jahres " + out.year + " werden ersetzt und geprüft");
  {
    std::optional<MandantAlone> alone;
    if (int number = MandantInUse()) {
      alone.emplace(number);
      if (!alone->ok()) return Refused(out);
    }
    bool replaced =
        image ? ReplaceYearByImage(out.year, staging, out.damage, out.disagreements)
              : ReplaceYears({{out.year, staging, files, manifest->withYearIndependent}}, out.damage, out.disagreements);
    OpenMainFiles();
    if (!replaced) {
      if (!out.damage.empty()) ShowMessage(msg::kRestoredBooksInconsistent, 0, out.year);
      else ShowMessage(msg::kRestoreIncomplete);
      return out;
    }
  }
  ProgressAdvanced(progress, ++done);
  // The restored chart may lack an account the Mandant posts to by itself.
  CheckCollectiveAccounts();
  // The other open year was not restored: its carried figures (or those
  // it takes from the restored year) may no longer agree.
  if (m.previousYear[0] != '\0' && (out.year == m.currentYear || out.year == m.previousYear)) {
    std::string working = WorkingYear();
    std::vector<std::string> problems;
    if (SwitchWorkingYear(m.currentYear)) out.balancesStale = !CheckCarryForward(problems) || !problems.empty();
    SwitchWorkingYear(working);
  }
  out.balancesStale = out.balancesStale || !out.disagreements.empty();
  out.status = BackupOutcome::kDone;
  return out;
}

}  // namespace talvera
