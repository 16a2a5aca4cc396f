// Runs of the books in a child process that may be killed at any point: the
// parent closes the books before the fork (the child must not share its open
// connections) and opens them again afterwards.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/record_store.h"
#include "posting/crash_vfs.h"
#include "recman/recman.h"

namespace talvera::testing {

// True when a rollback journal (or the super-journal of a commit over
// several directories) lies under `root`: the store left a transaction
// unfinished, and the next open takes it back.
inline bool LeftJournalUnder(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find("-journal") != std::string::npos || name.find("-mj") != std::string::npos) return true;
  }
  return false;
}

// How a child run ended: its exit status or minus the signal that ended it,
// and whether it left a transaction unfinished behind.
struct ChildEnd {
  int status = 0;
  bool leftJournal = false;
  bool killed() const { return status == -SIGKILL; }
};

// `child` runs in the child process, which ends with its result as exit
// status; with `killAfter`, the parent kills it after that time. The
// journals are looked for before the parent opens the books again.
inline ChildEnd RunChild(const std::function<int()>& child,
                         std::optional<std::chrono::microseconds> killAfter = std::nullopt) {
  CloseAll();
  recman::Shutdown();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  if (killAfter) {
    std::this_thread::sleep_for(*killAfter);
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildEnd end{WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status), LeftJournalUnder(DataRoot())};
  EXPECT_TRUE(OpenMainFiles());
  return end;
}

inline int RunInChild(const std::function<int()>& child) { return RunChild(child).status; }

// `work` runs in the child on the books opened through a file layer that
// kills it before its crashLimit-th file change (0: never); 100 when the
// books do not open.
inline std::function<int()> CrashingWork(long crashLimit, const std::function<int()>& work) {
  return [crashLimit, work] {
    CrashVfs::Install(crashLimit);
    if (!OpenMainFiles()) return 100;
    int status = work();
    CloseAll();
    recman::Shutdown();
    return status;
  };
}

inline int RunCrashingChild(long crashLimit, const std::function<int()>& work) {
  return RunInChild(CrashingWork(crashLimit, work));
}

}  // namespace talvera::testing
