// The engine a test's record files live on: SQLite, or, when
// TALVERA_TEST_ENGINE=postgresql, the PostgreSQL server libpq's environment
// names (PGHOST, PGPORT, PGUSER, PGDATABASE; scripts/test.sh starts one).
// Every temporary data root gets schemas of its own on the server, dropped
// at its end, so tests running side by side never meet.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "recman.h"

namespace talvera::testing {

inline bool ServerEngineChosen() {
  const char* engine = std::getenv("TALVERA_TEST_ENGINE");
  return engine && std::string(engine) == "postgresql";
}

// Child processes of a test find the data root here.
constexpr const char* kServerRootVariable = "TALVERA_TEST_SERVER_ROOT";

// Puts the records of `root` on the server when the tests run against it.
// Without a reachable server the test fails, never passes on SQLite.
inline void UseTestEngine(const std::string& root) {
  if (!ServerEngineChosen()) return;
  std::string prefix = std::filesystem::path(root).filename().string() + "/";
  int status = recman::UseServer("", root, prefix);
  ::setenv(kServerRootVariable, root.c_str(), 1);
  if (status != recman::kOk)
    ADD_FAILURE() << "Kein PostgreSQL-Server erreichbar (Status " << status
                  << "). Die Tests mit TALVERA_TEST_ENGINE=postgresql brauchen einen: "
                     "scripts/test.sh startet einen eigenen, oder von Hand "
                     "`pg_virtualenv ctest --test-dir build -R pg\\.`, oder PGHOST, PGPORT, "
                     "PGUSER und PGDATABASE auf einen laufenden Server setzen.";
}

// In a child process: the data root its parent chose.
inline void UseParentsTestEngine() {
  const char* root = std::getenv(kServerRootVariable);
  if (ServerEngineChosen() && root && *root) UseTestEngine(root);
}

// Drops the data root's schemas (before the directory itself goes).
inline void LeaveTestEngine() {
  if (!ServerEngineChosen()) return;
  recman::Shutdown();
  recman::DropServerData();
  recman::Shutdown();
}

}  // namespace talvera::testing
