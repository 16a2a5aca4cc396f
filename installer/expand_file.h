// Reading a file from the installation media: a file in the SZDD format
// (what the compress tools of old and `mscompress` write) is expanded through
// libmspack, any other file passes through unchanged.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace talvera::installer {

enum class ExpandStatus {
  kOk,
  kCannotOpen,  // the source cannot be read
  kDamaged,     // an SZDD file that does not expand (cut or corrupted)
  kStopped,     // the sink refused a block
};

// Hands the expanded content to `sink` block by block (at most 8192 bytes
// each); a sink that returns false stops the expansion.
using ExpandSink = std::function<bool(const char* bytes, std::size_t size)>;
ExpandStatus ExpandFile(const std::string& source, const ExpandSink& sink);

// Whether the file begins with the SZDD signature.
bool IsCompressedFile(const std::string& path);

}  // namespace talvera::installer
