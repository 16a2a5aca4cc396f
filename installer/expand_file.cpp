/*
 * Expands an SZDD file from the installation media into a caller's sink, or passes any other file
 * through unchanged. For SZDD, libmspack is given a table of I/O callbacks: reads and seeks go to
 * real files opened here, while the one write target, named kSinkName, is a File inside the System
 * that forwards bytes to the sink in blocks. The System also carries the expected length, the
 * count written and whether the sink stopped, and ExpandFile reads these after extract to choose
 * the status.
 */
#include "installer/expand_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <mspack.h>

namespace talvera::installer {
namespace {

constexpr std::size_t kBlock = 8192;
// The file name libmspack is given for the output: it names our sink.
constexpr char kSinkName[] = "\x01sink";

// libmspack reads and writes through a table of functions; ours reads real
// files and writes into the caller's sink, so that nothing expanded ever
// lands in a file the caller did not choose.
struct System;
// A source has file set and no owner, while the sink has no file and its owner set; this is how
// Close, Read, Write, Seek and Tell tell them apart.
struct File {
  std::FILE* file = nullptr;  // the source, or none for the sink
  System* owner = nullptr;    // the sink's
};

// base must stay the first member, because the callbacks cast the mspack_system pointer they
// receive back to System.
struct System {
  mspack_system base;
  const ExpandSink* sink;
  File sinkFile;
  bool stopped = false;
  // The header's length: the expansion may yield stray bytes past it (an
  // empty file packed by mscompress expands to one zero byte).
  long long remaining = 0;
  long long written = 0;
};

mspack_file* Open(mspack_system* self, const char* name, int mode) {
  auto* system = reinterpret_cast<System*>(self);
  if (std::strcmp(name, kSinkName) == 0)
    return mode == MSPACK_SYS_OPEN_WRITE ? reinterpret_cast<mspack_file*>(&system->sinkFile) : nullptr;
  if (mode != MSPACK_SYS_OPEN_READ) return nullptr;
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return nullptr;
  // Each source File is allocated here and deleted in Close.
  return reinterpret_cast<mspack_file*>(new File{f});
}

void Close(mspack_file* file) {
  auto* f = reinterpret_cast<File*>(file);
  if (!f->file) return;  // the sink lives in the System
  std::fclose(f->file);
  delete f;
}

int Read(mspack_file* file, void* buffer, int bytes) {
  auto* f = reinterpret_cast<File*>(file);
  if (!f->file || bytes < 0) return -1;
  std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(bytes), f->file);
  return std::ferror(f->file) ? -1 : static_cast<int>(n);
}

int Write(mspack_file* file, void* buffer, int bytes) {
  auto* f = reinterpret_cast<File*>(file);
  System* system = f->owner;
  if (f->file || !system || bytes < 0) return -1;
  const char* p = static_cast<const char*>(buffer);
  // Bytes past the header's length are reported to libmspack as written but not passed on: with
  // length 0 and one stray byte, wanted is 0 and Write still returns 1.
  int wanted = static_cast<int>(std::min<long long>(bytes, system->remaining));
  system->remaining -= wanted;
  system->written += wanted;
  // Split so that no sink call gets more than 8192 bytes.
  for (int done = 0; done < wanted;) {
    int n = std::min<int>(wanted - done, static_cast<int>(kBlock));
    if (!(*system->sink)(p + done, static_cast<std::size_t>(n))) {
      // stopped lets ExpandFile report kStopped rather than damage, whatever error extract then
      // returns.
      system->stopped = true;
      return -1;
    }
    done += n;
  }
  return bytes;
}

int Seek(mspack_file* file, off_t offset, int mode) {
  auto* f = reinterpret_cast<File*>(file);
  if (!f->file) return -1;
  int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
  return fseeko(f->file, offset, whence) == 0 ? 0 : -1;
}

off_t Tell(mspack_file* file) {
  auto* f = reinterpret_cast<File*>(file);
  return f->file ? ftello(f->file) : -1;
}

void Message(mspack_file*, const char*, ...) {}
void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* p) { std::free(p); }
// libmspack's copy callback takes the source first, so the arguments are swapped for memmove.
void Copy(void* from, void* to, size_t bytes) { std::memmove(to, from, bytes); }

ExpandStatus PassThrough(const std::string& source, const ExpandSink& sink) {
  std::FILE* f = std::fopen(source.c_str(), "rb");
  if (!f) return ExpandStatus::kCannotOpen;
  char buffer[kBlock];
  ExpandStatus status = ExpandStatus::kOk;
  for (;;) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    if (n > 0 && !sink(buffer, n)) {
      status = ExpandStatus::kStopped;
      break;
    }
    // A short read ends the loop. An empty file never calls the sink and returns kOk, and a read
    // error reports kCannotOpen.
    if (n < sizeof buffer) {
      if (std::ferror(f)) status = ExpandStatus::kCannotOpen;
      break;
    }
  }
  std::fclose(f);
  return status;
}

}  // namespace

bool IsCompressedFile(const std::string& path) {
  static const unsigned char kSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xf0, 0x27, 0x33};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[8];
  // A file shorter than eight bytes, or one that cannot be opened, counts as not compressed;
  // ExpandFile then hands it to PassThrough, which reports kCannotOpen for the unopenable one.
  bool compressed = std::fread(head, 1, sizeof head, f) == sizeof head &&
                    std::memcmp(head, kSignature, sizeof head) == 0;
  std::fclose(f);
  return compressed;
}

ExpandStatus ExpandFile(const std::string& source, const ExpandSink& sink) {
  if (!IsCompressedFile(source)) return PassThrough(source, sink);
  System system{};
  system.base = {Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};
  system.sink = &sink;
  system.sinkFile.owner = &system;
  msszdd_decompressor* decompressor = mspack_create_szdd_decompressor(&system.base);
  if (!decompressor) return ExpandStatus::kCannotOpen;
  ExpandStatus status = ExpandStatus::kOk;
  msszddd_header* header = decompressor->open(decompressor, source.c_str());
  if (!header) {
    status = decompressor->last_error(decompressor) == MSPACK_ERR_OPEN ? ExpandStatus::kCannotOpen
                                                                        : ExpandStatus::kDamaged;
  } else {
    // remaining must be set before extract, because Write caps the output by it.
    system.remaining = header->length;
    int error = decompressor->extract(decompressor, header, kSinkName);
    if (system.stopped)
      status = ExpandStatus::kStopped;
    else if (error != MSPACK_ERR_OK || system.written != header->length)
      status = ExpandStatus::kDamaged;
    decompressor->close(decompressor, header);
  }
  mspack_destroy_szdd_decompressor(decompressor);
  return status;
}

}  // namespace talvera::installer
