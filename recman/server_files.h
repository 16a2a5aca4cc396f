// The file-level operations (create, exists, copy, rename, delete, list,
// whole-file read and write, index check, added keys) for record files kept
// on the server, and the choice of engine for a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "key_layout.h"
#include "server.h"

namespace recman {

// Whether the record file at path (or the directory) lives on the server.
bool OnServer(const std::string& path);
bool DirectoryOnServer(const std::string& directory);

// A record file whole: its definition and its records in insertion order.
struct WholeFile {
  std::vector<uint8_t> definition;
  Layout layout;
  std::vector<uint8_t> records;
  uint64_t count = 0;
};
// Either engine, by the path.
int ReadWhole(const std::string& path, WholeFile* out);
int WriteWhole(const std::string& path, const WholeFile& whole);

// Creates on the engine the path belongs to.
int CreateAnyFile(const std::string& path, const uint8_t* definition, size_t size, bool overwrite);

int ServerCreateFile(const std::string& path, const uint8_t* definition, size_t size,
                     bool overwrite);
bool ServerFileExists(const std::string& path);
int ServerDeleteFile(const std::string& path);
int ServerRenameFile(const std::string& from, const std::string& to);  // both on the server
std::vector<std::string> ServerListFiles(const std::string& directory);
int ServerRemoveDirectory(const std::string& directory);
int ServerUseDirectory(const std::string& directory, bool create);
int ServerReadWhole(const std::string& path, WholeFile* out);
int ServerWriteWhole(const std::string& path, const WholeFile& whole);
int ServerAddSupplementalKey(ServerFile* file, const uint8_t* keyDefinitions, size_t size);
int ServerCheckFile(const std::string& path, std::vector<std::string>* problems);

}  // namespace recman
