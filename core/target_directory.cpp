#include "core/target_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "core/message.h"
#include "core/settings.h"
#include "recman/durable_files.h"

namespace talvera {
namespace {

namespace fs = std::filesystem;

constexpr char kListEnd[] = "ENDE";
constexpr std::size_t kLargeChunk = std::size_t(1) << 20;
// Room for one more line of the part list.
constexpr std::uintmax_t kListRoomPerPart = 64;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Flushed to the medium before the next one is asked for: a medium taken
// out must hold everything it was given.
bool CloseSynced(File& file) {
  std::FILE* f = file.release();
  bool ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
  return std::fclose(f) == 0 && ok;
}

bool WriteBytes(std::FILE* f, const void* data, std::size_t n) { return std::fwrite(data, 1, n, f) == n; }

std::string PathIn(const std::string& directory, std::string_view name) {
  return (fs::path(directory) / std::string(name)).string();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  if (!WriteBytes(f.get(), bytes.data(), bytes.size())) return false;
  return CloseSynced(f);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A part on a medium, read piece by piece: a part may be as large as the
// whole year's database.
struct PartOnMedium {
  File file;
  std::uintmax_t bytes = 0;
  int last = -1;  // the last byte, -1 for an empty part
};

std::optional<PartOnMedium> OpenPart(const std::string& path) {
  PartOnMedium part{File(std::fopen(path.c_str(), "rb"))};
  if (!part.file) return std::nullopt;
  std::error_code ec;
  part.bytes = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  if (part.bytes > 0) {
    if (std::fseek(part.file.get(), -1, SEEK_END) != 0) return std::nullopt;
    part.last = std::fgetc(part.file.get());
    if (part.last == EOF || std::fseek(part.file.get(), 0, SEEK_SET) != 0) return std::nullopt;
  }
  return part;
}

// Copies `bytes` bytes from `in` to `out`, showing each piece to `seen`.
SeriesStatus CopyBytes(std::FILE* in, std::FILE* out, std::uintmax_t bytes, const BytesSeen& seen) {
  std::vector<char> buffer(1 << 20);
  while (bytes > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(bytes, buffer.size()));
    if (std::fread(buffer.data(), 1, n, in) != n) return SeriesStatus::kDamaged;
    if (!WriteBytes(out, buffer.data(), n)) return SeriesStatus::kWriteFailed;
    if (seen) seen(buffer.data(), n);
    bytes -= n;
  }
  return SeriesStatus::kDone;
}

// Copies the whole of `in` (`bytes` long) to `out` inside the kernel, the
// way a plain copy does, without passing the data through this process.
// Nothing when the file systems cannot do that: nothing was copied then.
std::optional<SeriesStatus> CopyInKernel(std::FILE* in, std::FILE* out, std::uintmax_t bytes) {
  const int from = fileno(in), to = fileno(out);
  std::uintmax_t done = 0;
  while (done < bytes) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(bytes - done, std::size_t(1) << 30));
    ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
      return std::nullopt;
    if (n < 0) return SeriesStatus::kWriteFailed;
    if (n == 0) return SeriesStatus::kSourceFailed;  // shorter than its size said
    done += static_cast<std::uintmax_t>(n);
  }
  return SeriesStatus::kDone;
}

// The part list of a medium: one line per part, "name;bytes;continues;total",
// and "ENDE" on the last medium of the series.
struct ListedPart {
  std::string name;
  std::uintmax_t bytes = 0;
  bool continues = false;
  std::uintmax_t total = 0;
};

struct PartList {
  std::vector<ListedPart> parts;
  bool last = false;
};

std::optional<PartList> ReadPartList(const std::string& directory) {
  std::optional<std::string> text = ReadWholeFile(PathIn(directory, kPartListName));
  if (!text) return std::nullopt;
  PartList list;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == kListEnd) {
      list.last = true;
      continue;
    }
    ListedPart p;
    std::istringstream fields(line);
    std::string bytes, continues, total;
    if (!std::getline(fields, p.name, ';') || !std::getline(fields, bytes, ';') ||
        !std::getline(fields, continues, ';') || !std::getline(fields, total))
      return std::nullopt;  // not a list this program wrote
    try {
      p.bytes = std::stoull(bytes);
      p.total = std::stoull(total);
    } catch (...) {
      return std::nullopt;
    }
    p.continues = continues == "1";
    list.parts.push_back(std::move(p));
  }
  return list;
}

bool SameDirectory(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

// ---- The chosen directory ------------------------------------------------------

std::string RememberedTarget(std::string_view key, std::string_view fallback) {
  return ReadSetting(key, fallback);
}

void RememberTarget(std::string_view key, std::string_view path) {
  WriteSetting(key, path);
  // The keys read at start-up stay in step with the file.
  static const std::pair<const char*, std::string Settings::*> kHeld[] = {
      {"Sicherungspfad", &Settings::sicherungspfad}, {"ImpExpPfad", &Settings::impExpPfad},
      {"DATEVExpPfad", &Settings::datevExpPfad},     {"DATEVKsalPfad", &Settings::datevKsalPfad},
      {"UebExpPfad", &Settings::uebExpPfad},         {"KostExport", &Settings::kostExport},
      {"QIFPfad", &Settings::qifPfad},
  };
  for (const auto& [name, field] : kHeld)
    if (key == name) CurrentSettings().*field = std::string(path);
}

TargetState PrepareTargetDirectory(const std::string& path) {
  if (path.empty()) return TargetState::kMissingPath;
  fs::path p(path);
  // A relative path would depend on where the program was started.
  if (!p.is_absolute() || path.find('\0') != std::string::npos) return TargetState::kInvalidPath;
  std::error_code ec;
  // A file where a directory must be: no directory can ever be made there.
  for (fs::path part = p; !part.empty() && part != part.root_path(); part = part.parent_path()) {
    fs::file_status st = fs::status(part, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) return TargetState::kInvalidPath;
      break;
    }
  }
  if (!fs::is_directory(p, ec)) {
    fs::create_directories(p, ec);
    if (ec || !fs::is_directory(p, ec)) return TargetState::kCannotCreate;
  }
  if (::access(path.c_str(), W_OK | X_OK) != 0) return TargetState::kCannotCreate;
  return TargetState::kReady;
}

bool OpenTargetDirectory(const std::string& path, const TargetMessages& messages, int controlId) {
  switch (PrepareTargetDirectory(path)) {
    case TargetState::kReady: return true;
    case TargetState::kMissingPath: ShowMessage(messages.missingPath, controlId); break;
    case TargetState::kInvalidPath: ShowMessage(messages.invalidPath, controlId); break;
    case TargetState::kCannotCreate: ShowMessage(messages.cannotCreate, controlId); break;
  }
  return false;
}

std::uintmax_t FreeSpace(const std::string& path) {
  std::error_code ec;
  fs::space_info info = fs::space(path, ec);
  if (ec || info.available == static_cast<std::uintmax_t>(-1)) return 0;
  return info.available;
}

bool RemoveOwnFiles(const std::string& directory, const std::vector<std::string>& names) {
  bool ok = true;
  for (const std::string& name : names) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
    fs::path p = fs::path(directory) / name;
    std::error_code ec;
    fs::file_status st = fs::symlink_status(p, ec);
    if (!fs::exists(st)) continue;
    if (!fs::is_regular_file(st)) {
      ok = false;  // a directory or link of that name is not ours
      continue;
    }
    if (!fs::remove(p, ec)) ok = false;
  }
  return ok;
}

// ---- The disk label -------------------------------------------------------------

std::array<unsigned char, 12> EncodeDiskLabel(const DiskLabel& l) {
  const int values[6] = {l.disk, l.mandant, l.year, l.version, l.reserved, l.firstMonth};
  std::array<unsigned char, 12> out{};
  for (int i = 0; i < 6; ++i) {
    auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(values[i]));
    out[2 * i] = static_cast<unsigned char>(v & 0xFF);
    out[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
  return out;
}

std::optional<DiskLabel> DecodeDiskLabel(std::string_view bytes) {
  if (bytes.size() != 12) return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    auto lo = static_cast<unsigned char>(bytes[2 * i]);
    auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    v[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  return DiskLabel{v[0], v[1], v[2], v[3], v[4], v[5]};
}

bool WriteDiskLabel(const std::string& directory, const DiskLabel& label) {
  std::array<unsigned char, 12> bytes = EncodeDiskLabel(label);
  return WriteWholeFile(PathIn(directory, kDiskLabelName),
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<DiskLabel> ReadDiskLabel(const std::string& directory) {
  std::optional<std::string> bytes = ReadWholeFile(PathIn(directory, kDiskLabelName));
  if (!bytes) return std::nullopt;
  return DecodeDiskLabel(*bytes);
}

// ---- Writing a series -------------------------------------------------------------

MediumWriter::MediumWriter(std::string firstDirectory, DiskLabel label, MediumQuestion next, MediumSpace space)
    : directory_(std::move(firstDirectory)), label_(label), next_(std::move(next)), space_(std::move(space)) {
  label_.disk = 1;
}

SeriesStatus MediumWriter::Begin() {
  if (PrepareTargetDirectory(directory_) != TargetState::kReady) return SeriesStatus::kTargetFailed;
  return StartMedium();
}

SeriesStatus MediumWriter::StartMedium() {
  parts_.clear();
  return WriteDiskLabel(directory_, label_) ? SeriesStatus::kDone : SeriesStatus::kWriteFailed;
}

bool MediumWriter::Room(std::uintmax_t bytes) const {
  std::uintmax_t reserve = kMediumReserve + kListRoomPerPart * (parts_.size() + 1);
  return space_(directory_) >= bytes + reserve;
}

bool MediumWriter::WritePartList() {
  std::string text;
  for (const Part& p : parts_)
    text += p.name + ";" + std::to_string(p.bytes) + ";" + (p.continues ? "1" : "0") + ";" +
            std::to_string(p.total) + "\n";
  return WriteWholeFile(PathIn(directory_, kPartListName), text);
}

SeriesStatus MediumWriter::NextMedium() {
  // The medium's directory synced too: its files are only there for good
  // once their names are, before the user takes the medium out.
  if (!WritePartList() || !recman::SyncParentDirectory(PathIn(directory_, kPartListName)))
    return SeriesStatus::kWriteFailed;
  std::vector<std::string> used = {directory_};
  for (;;) {
    std::optional<std::string> next = next_(label_.disk + 1);
    if (!next) return SeriesStatus::kCancelled;
    // The directory just filled is no new medium: its parts would be overwritten.
    bool seen = false;
    for (const std::string& u : used) seen = seen || SameDirectory(u, *next);
    if (seen) continue;
    if (PrepareTargetDirectory(*next) != TargetState::kReady) return SeriesStatus::kTargetFailed;
    directory_ = *next;
    break;
  }
  ++label_.disk;
  return StartMedium();
}

SeriesStatus MediumWriter::Copy(const std::string& source, const std::string& name) {
  File in(std::fopen(source.c_str(), "rb"));
  if (!in) return SeriesStatus::kSourceFailed;
  std::error_code ec;
  std::uintmax_t total = fs::file_size(source, ec);
  if (ec) return SeriesStatus::kSourceFailed;

  File out(std::fopen(PathIn(directory_, name).c_str(), "wb"));
  if (!out) return SeriesStatus::kWriteFailed;
  // A file the medium holds whole (on a directory target every file) is
  // copied as a plain copy would: the large year database went through
  // this process twice otherwise, which made the backup several times
  // slower than copying its files.
  if (Room(total + 1)) {
    if (std::optional<SeriesStatus> whole = CopyInKernel(in.get(), out.get(), total)) {
      if (*whole != SeriesStatus::kDone) return *whole;
      if (!CloseSynced(out)) return SeriesStatus::kWriteFailed;
      parts_.push_back({name, total, false, total});
      return SeriesStatus::kDone;
    }
  }
  std::uintmax_t partBytes = 0;
  bool freshMedium = false;  // this medium was started for this file
  std::vector<char> chunk(kLargeChunk);
  for (;;) {
    // Large pieces while the medium has room for them (a directory always
    // has): a flush per small chunk made writing a year's database many
    // times slower than copying it. Near a medium's end the small chunks
    // fill it as far as they go.
    std::size_t want = Room(kLargeChunk + 1) ? kLargeChunk : kChunkSize;
    std::size_t n = std::fread(chunk.data(), 1, want, in.get());
    if (n == 0) {
      if (std::ferror(in.get())) return SeriesStatus::kSourceFailed;
      break;
    }
    // One byte more for the marker, should the next chunk not fit.
    while (!Room(n + 1)) {
      if (partBytes == 0 && freshMedium) return SeriesStatus::kWriteFailed;
      if (partBytes == 0) {
        // Nothing of the file fit: it goes whole onto the next medium.
        out.reset();
        fs::remove(PathIn(directory_, name), ec);
      } else {
        if (!WriteBytes(out.get(), &kPartContinues, 1) || !CloseSynced(out)) return SeriesStatus::kWriteFailed;
        parts_.push_back({name, partBytes, true, total});
      }
      if (SeriesStatus s = NextMedium(); s != SeriesStatus::kDone) return s;
      out.reset(std::fopen(PathIn(directory_, name).c_str(), "wb"));
      if (!out) return SeriesStatus::kWriteFailed;
      partBytes = 0;
      freshMedium = true;
    }
    // Flushed at once: the medium's free space must count this chunk.
    if (!WriteBytes(out.get(), chunk.data(), n) || std::fflush(out.get()) != 0) return SeriesStatus::kWriteFailed;
    partBytes += n;
  }
  if (!CloseSynced(out)) return SeriesStatus::kWriteFailed;
  parts_.push_back({name, partBytes, false, total});
  return SeriesStatus::kDone;
}

SeriesStatus MediumWriter::Adopt(const std::string& name) {
  int fd = ::open(PathIn(directory_, name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SeriesStatus::kSourceFailed;
  struct stat st {};
  bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool synced = read && ::fsync(fd) == 0;
  ::close(fd);
  if (!read) return SeriesStatus::kSourceFailed;
  if (!synced) return SeriesStatus::kWriteFailed;
  auto total = static_cast<std::uintmax_t>(st.st_size);
  parts_.push_back({name, total, false, total});
  return SeriesStatus::kDone;
}

SeriesStatus MediumWriter::Finish() {
  if (!WritePartList()) return SeriesStatus::kWriteFailed;
  // The last medium says so, so that a missing file is not looked for further.
  File f(std::fopen(PathIn(directory_, kPartListName).c_str(), "ab"));
  if (!f || !WriteBytes(f.get(), kListEnd, sizeof kListEnd - 1) || !WriteBytes(f.get(), "\n", 1) || !CloseSynced(f) ||
      !recman::SyncParentDirectory(PathIn(directory_, kPartListName)))
    return SeriesStatus::kWriteFailed;
  return SeriesStatus::kDone;
}

// ---- Reading a series -------------------------------------------------------------

MediumReader::MediumReader(std::string firstDirectory, MediumQuestion ask)
    : directory_(std::move(firstDirectory)), ask_(std::move(ask)) {}

bool MediumReader::Accepts(const std::string& directory, int number) const {
  std::optional<DiskLabel> l = ReadDiskLabel(directory);
  if (!l || l->disk != number) return false;
  // Later media must belong to the same backup as the first.
  return !started_ || (l->mandant == label_.mandant && l->year == label_.year);
}

bool MediumReader::SwitchTo(int number) {
  std::string directory = directory_;
  while (!Accepts(directory, number)) {
    std::optional<std::string> next = ask_(number);
    if (!next) return false;
    directory = *next;
  }
  directory_ = directory;
  label_ = *ReadDiskLabel(directory_);
  return true;
}

std::optional<DiskLabel> MediumReader::Begin() {
  if (!SwitchTo(1)) return std::nullopt;
  started_ = true;
  return label_;
}

SeriesStatus MediumReader::Restore(const std::string& name, const std::string& target, const BytesSeen& seen) {
  if (!started_) return SeriesStatus::kWrongMedium;
  File out(std::fopen(target.c_str(), "wb"));
  if (!out) return SeriesStatus::kSourceFailed;
  std::uintmax_t written = 0;
  auto fail = [&](SeriesStatus s) {
    out.reset();
    std::error_code ec;
    fs::remove(target, ec);
    return s;
  };
  for (;;) {
    std::optional<PartList> list = ReadPartList(directory_);
    const ListedPart* listed = nullptr;
    if (list)
      for (const ListedPart& p : list->parts)
        if (p.name == name) listed = &p;
    std::optional<PartOnMedium> part = OpenPart(PathIn(directory_, name));
    if (!part) {
      // A file of which nothing fit starts on the next medium.
      if (written > 0) return fail(SeriesStatus::kDamaged);  // the rest of a split file is missing
      if (list && list->last) return fail(SeriesStatus::kSourceFailed);
      if (!SwitchTo(label_.disk + 1)) return fail(SeriesStatus::kCancelled);
      continue;
    }
    bool continues;
    if (listed) {
      continues = listed->continues;
      std::uintmax_t expected = listed->bytes + (continues ? 1 : 0);
      if (part->bytes != expected || (continues && part->last != kPartContinues)) return fail(SeriesStatus::kDamaged);
    } else {
      // Media without a part list: the marker alone decides.
      continues = part->bytes > 0 && part->last == kPartContinues;
    }
    std::uintmax_t data = part->bytes - (continues ? 1 : 0);
    if (SeriesStatus s = CopyBytes(part->file.get(), out.get(), data, seen); s != SeriesStatus::kDone) return fail(s);
    written += data;
    if (!continues) {
      if (listed && written != listed->total) return fail(SeriesStatus::kDamaged);
      // Not synced: the file lands in staging, and whoever keeps it syncs it.
      // Its writing to the disk is started now, though, so that it goes on
      // while the restored files are checked and the sync finds it done.
      std::FILE* f = out.release();
      bool flushed = std::fflush(f) == 0;
      if (flushed) ::sync_file_range(fileno(f), 0, 0, SYNC_FILE_RANGE_WRITE);
      return std::fclose(f) == 0 && flushed ? SeriesStatus::kDone : fail(SeriesStatus::kWriteFailed);
    }
    if (!SwitchTo(label_.disk + 1)) return fail(SeriesStatus::kCancelled);
  }
}

}  // namespace talvera
