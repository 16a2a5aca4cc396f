/*
 * Computes SHA-256 through OpenSSL's EVP digest interface, and feeds it from a stream buffer so
 * that a file is hashed exactly as it is read. ContentHash keeps one digest context that is ready
 * again after each HexDigest. HashingFileBuffer hashes every block that underflow reads, and
 * Finish drains the rest of the file before taking the digest.
 */
#include "core/content_hash.h"

#include <openssl/evp.h>

namespace talvera {

struct ContentHash::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(context); }
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
  // The context is initialised here, so Add may be called right after construction.
  EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr);
}

ContentHash::~ContentHash() = default;

void ContentHash::Add(const void* data, std::size_t size) {
  if (size) EVP_DigestUpdate(state_->context, data, size);
}

std::string ContentHash::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context, digest, &length);
  // Re-initialising right after finalising lets the same object hash a new content without being
  // rebuilt.
  EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

HashingFileBuffer::~HashingFileBuffer() {
  if (file_) std::fclose(file_);
}

bool HashingFileBuffer::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

HashingFileBuffer::int_type HashingFileBuffer::underflow() {
  // Bytes still in the get area are handed out again and are not read or hashed a second time.
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!file_) return traits_type::eof();
  std::size_t n = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (n == 0) {
    // A read that returns nothing is end of file or an error; only ferror marks the buffer as
    // failed, and the flag stays set once it is.
    failed_ = failed_ || std::ferror(file_);
    return traits_type::eof();
  }
  hash_.Add(buffer_, n);
  read_ += static_cast<long long>(n);
  setg(buffer_, buffer_, buffer_ + n);
  return traits_type::to_int_type(*gptr());
}

bool HashingFileBuffer::Finish(std::string& hexDigest) {
  while (underflow() != traits_type::eof()) setg(buffer_, egptr(), egptr());
  // A buffer that was never opened, or hit a read error, gives no digest.
  if (!file_ || failed_) return false;
  hexDigest = hash_.HexDigest();
  return true;
}

bool HashOfFile(const std::string& path, std::string& hexDigest) {
  HashingFileBuffer buffer;
  return buffer.Open(path) && buffer.Finish(hexDigest);
}

}  // namespace talvera
