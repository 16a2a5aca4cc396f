// SHA-256 of a file's content, as it is read: files taken into the books
// are recognised by what they hold, whatever their name or date.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <streambuf>
#include <string>

namespace talvera {

class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  void Add(const void* data, std::size_t size);
  // 64 lower-case hex digits of what was added so far; the hash starts anew.
  std::string HexDigest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A read-only stream buffer over a file that hashes every byte it hands
// out, so that the content read and the content hashed are one and the same
// even when the file changes on the disk meanwhile.
class HashingFileBuffer : public std::streambuf {
 public:
  HashingFileBuffer() = default;
  ~HashingFileBuffer() override;
  HashingFileBuffer(const HashingFileBuffer&) = delete;
  HashingFileBuffer& operator=(const HashingFileBuffer&) = delete;

  bool Open(const std::string& path);
  // Reads the rest of the file (so that the hash covers all of it) and
  // returns the hash; false when reading failed.
  bool Finish(std::string& hexDigest);
  // The bytes handed to the reader so far.
  long long Consumed() const { return read_ - (egptr() - gptr()); }

 protected:
  int_type underflow() override;

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  long long read_ = 0;
  ContentHash hash_;
  char buffer_[1 << 16];
};

// The hash of a whole file; false when it cannot be read.
bool HashOfFile(const std::string& path, std::string& hexDigest);

}  // namespace talvera
