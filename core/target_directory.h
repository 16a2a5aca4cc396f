// Where exports and backups go. A diskette drive of the old program is a
// directory here; "insert the next disk" asks for the next directory. The
// pieces: the remembered path, making the directory ready, its free space,
// the disk label DISK.DAT, and a series of media that a backup fills one
// after another, splitting a file that does not fit.
//
// Nothing here shows a message box except OpenTargetDirectory; the series
// reports a status and the caller says what it means to the user.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvera {

// ---- The chosen directory ------------------------------------------------------

// The path remembered under `key` in TALVI.INI ("Sicherungspfad" with the
// Mandant suffix, "DATEVExpPfad", ...), `fallback` when there is none.
std::string RememberedTarget(std::string_view key, std::string_view fallback = "");
// Writes the key, and the value CurrentSettings() holds for it.
void RememberTarget(std::string_view key, std::string_view path);

enum class TargetState {
  kReady,         // an existing, writable directory
  kMissingPath,   // nothing given
  kInvalidPath,   // not an absolute path, or a part of it is a file
  kCannotCreate,  // the directory cannot be made, or not written to
};

// Makes `path` a directory that can be written to, creating every missing
// directory on the way. Nothing is deleted or changed when it exists.
TargetState PrepareTargetDirectory(const std::string& path);

// The messages a dialog shows for the states; an export that says
// "Unzulässige Laufwerksangabe!" for both failures passes 44 twice.
struct TargetMessages {
  int missingPath = 2;
  int invalidPath = 44;   // "Unzulässige Laufwerksangabe!"
  int cannotCreate = 72;  // "Das Verzeichnis kann nicht eingestellt werden. ..."
};

// PrepareTargetDirectory with the message of a failure (focusing
// `controlId`, the path field). True when the directory is ready.
bool OpenTargetDirectory(const std::string& path, const TargetMessages& messages = {}, int controlId = 0);

// Bytes this user may still write in the file system of `path`; 0 when
// that cannot be found out.
std::uintmax_t FreeSpace(const std::string& path);

// Deletes from `directory` the files named in `names` and nothing else;
// never a subdirectory, never a file the program did not write itself.
// False when one of them exists and cannot be deleted.
bool RemoveOwnFiles(const std::string& directory, const std::vector<std::string>& names);

// ---- The disk label -------------------------------------------------------------

inline constexpr char kDiskLabelName[] = "DISK.DAT";
inline constexpr int kBackupDataVersion = 330;

// Six little-endian 16-bit numbers in this order.
struct DiskLabel {
  int disk = 1;  // 1 for the first medium of a backup
  int mandant = 0;
  int year = 0;  // the saved fiscal year, four digits
  int version = kBackupDataVersion;
  int reserved = 0;
  int firstMonth = 1;  // first month of the fiscal year
  bool operator==(const DiskLabel&) const = default;
};

std::array<unsigned char, 12> EncodeDiskLabel(const DiskLabel& label);
// Nothing when `bytes` is not twelve bytes long.
std::optional<DiskLabel> DecodeDiskLabel(std::string_view bytes);
bool WriteDiskLabel(const std::string& directory, const DiskLabel& label);
std::optional<DiskLabel> ReadDiskLabel(const std::string& directory);

// ---- A series of media ----------------------------------------------------------

// Files are copied in chunks of this size; a part that continues on the
// next medium ends with the byte kPartContinues, which is not file data.
inline constexpr std::size_t kChunkSize = 4095;
inline constexpr unsigned char kPartContinues = 0x7F;
// Kept free on every medium: the part list, and what the file system adds
// by rounding files up to whole blocks, so that a medium is changed before
// a write fails for want of space.
inline constexpr std::uintmax_t kMediumReserve = 8192;

// The list of the parts on a medium, written beside DISK.DAT. A file whose
// last data byte happens to be 0x7F cannot be told from a continued part by
// the marker alone; the list says which parts continue and how long each
// file is, so such a file is restored whole.
inline constexpr char kPartListName[] = "TEILE.LST";

enum class SeriesStatus {
  kDone,
  kCancelled,      // the question for the next medium was cancelled
  kTargetFailed,   // a medium's directory cannot be made or written (72)
  kSourceFailed,   // a file to copy cannot be read, or the target file written (723)
  kWriteFailed,    // writing to the medium failed, or a new medium took nothing (65)
  kWrongMedium,    // restoring: a medium of another backup or out of order
  kDamaged,        // restoring: a part is shorter or longer than its list says
};

// Asks for the directory of medium `number` (2, 3, ... while writing; any
// number while reading); nothing when the user cancels. The question
// ("Die Sicherungsdiskette ist voll...", "Legen Sie bitte die
// Sicherungsdiskette Nummer %s ein.") is the caller's.
using MediumQuestion = std::function<std::optional<std::string>(int number)>;
// Sees the data of a file piece by piece, in order, as it is joined from its
// parts (the part markers not included): the restore takes the checksum on
// the way instead of reading the joined file once more.
using BytesSeen = std::function<void(const char* data, std::size_t n)>;
// Free bytes of a medium; tests stand in a small one.
using MediumSpace = std::function<std::uintmax_t(const std::string& directory)>;

// Writes a backup onto media: the first medium is `firstDirectory`; when it
// is full, the question gives the next. Every medium gets DISK.DAT with its
// number and the part list.
class MediumWriter {
 public:
  MediumWriter(std::string firstDirectory, DiskLabel label, MediumQuestion next, MediumSpace space = FreeSpace);

  // Makes the first directory ready and writes its label.
  SeriesStatus Begin();
  // Copies `source` onto the media as `name`. A chunk that no longer fits
  // ends the part with the marker and continues on the next medium; a file
  // of which nothing fit is removed from the full medium and written whole
  // on the next.
  SeriesStatus Copy(const std::string& source, const std::string& name);
  // Whether the current medium has room for a file of `bytes` bytes whole.
  bool HoldsWhole(std::uintmax_t bytes) const { return Room(bytes + 1); }
  // Takes `name`, which the caller wrote whole into the current medium's
  // directory itself, into the series: synced, and in the part list.
  SeriesStatus Adopt(const std::string& name);
  // Writes the part list of the last medium.
  SeriesStatus Finish();

  int medium() const { return label_.disk; }
  const std::string& directory() const { return directory_; }

 private:
  struct Part {
    std::string name;
    std::uintmax_t bytes = 0;  // data bytes, the marker not counted
    bool continues = false;
    std::uintmax_t total = 0;  // size of the whole file
  };
  SeriesStatus NextMedium();
  SeriesStatus StartMedium();
  bool WritePartList();
  bool Room(std::uintmax_t bytes) const;

  std::string directory_;
  DiskLabel label_;
  MediumQuestion next_;
  MediumSpace space_;
  std::vector<Part> parts_;  // the parts on the current medium
};

// Reads a backup back from its media, asking for each medium in turn and
// again while the directory given holds the wrong disk.
class MediumReader {
 public:
  MediumReader(std::string firstDirectory, MediumQuestion ask);

  // The label of disk 1 (asked for until it is found); nothing when the
  // question was cancelled.
  std::optional<DiskLabel> Begin();
  // Joins the parts of `name`, from the current medium on, into `target`.
  // Files are restored in the order they were copied. `seen` (may be
  // empty) sees every byte written to `target`.
  SeriesStatus Restore(const std::string& name, const std::string& target, const BytesSeen& seen = {});

  int medium() const { return label_.disk; }

 private:
  bool Accepts(const std::string& directory, int number) const;
  bool SwitchTo(int number);
  std::optional<bool> ListedContinues(const std::string& name, std::uintmax_t* bytes) const;

  std::string directory_;
  MediumQuestion ask_;
  DiskLabel label_;
  bool started_ = false;
};

}  // namespace talvera
