// Runs of the books in a child process that may be killed at any point: the
// parent closes the books before the fork (the child must not share its open
// connections) and opens them again afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "core/record_store.h"
#include "posting/crash_vfs.h"
#include "recman/recman.h"

namespace talvera::testing {

// `child` runs in the child process, which ends with its result as exit
// status. Returns that status, or minus the signal that killed the child.
inline int RunInChild(const std::function<int()>& child) {
  CloseAll();
  recman::Shutdown();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(OpenMainFiles());
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// `work` runs in the child on the books opened through a file layer that
// kills it before its crashLimit-th file change (0: never); 100 when the
// books do not open.
inline int RunCrashingChild(long crashLimit, const std::function<int()>& work) {
  return RunInChild([&] {
    CrashVfs::Install(crashLimit);
    if (!OpenMainFiles()) return 100;
    int status = work();
    CloseAll();
    recman::Shutdown();
    return status;
  });
}

}  // namespace talvera::testing
