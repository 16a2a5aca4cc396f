#include "core/mandant/mandant_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"

namespace talvera {
namespace {


// The lock file held and how. Open-file-description locks: two holds of
// one process conflict like those of two processes, and a fork shares the
// hold instead of copying it.
struct Hold {
  int number = 0;
  int fd = -1;
  bool exclusive = false;
};
Hold g_hold;

std::string LockPath(int number) { return DataRoot() + "/.mandant" + std::to_string(number) + ".lck"; }

bool SetLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Opens the lock file and takes the lock; -1 when another process holds it
// against us. A data root where the file cannot be made (read-only) has no
// other users to keep out: the hold goes without the lock then.
int Take(int number, short type, bool& refused) {
  refused = false;
  int fd = ::open(LockPath(number).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (SetLock(fd, type)) return fd;
  refused = true;
  ::close(fd);
  return -1;
}

void Release() {
  if (g_hold.fd >= 0) ::close(g_hold.fd);
  g_hold = Hold{};
}

}  // namespace

bool UseMandant(int number) {
  if (g_hold.number == number) return true;
  bool refused = false;
  int fd = Take(number, F_RDLCK, refused);
  if (refused) {
    ShowMessage(msg::kMandantBeingChanged);
    return false;
  }
  Release();
  g_hold.number = number;
  g_hold.fd = fd;
  return true;
}

void LeaveMandant() { Release(); }

int MandantInUse() { return g_hold.number; }

MandantAlone::MandantAlone(int number) : number_(number) {
  heldBefore_ = g_hold.number == number;
  if (heldBefore_ && g_hold.fd >= 0) {
    // The shared hold becomes exclusive in one step: refused, it stays shared.
    ok_ = SetLock(g_hold.fd, F_WRLCK);
  } else if (!heldBefore_) {
    bool refused = false;
    int fd = Take(number, F_WRLCK, refused);
    ok_ = !refused;
    if (ok_) {
      Release();
      g_hold.number = number;
      g_hold.fd = fd;
    }
  } else {
    ok_ = true;  // held without a lock file
  }
  if (ok_) g_hold.exclusive = true;
  else ShowMessage(msg::kMandantInUse);
}

MandantAlone::~MandantAlone() {
  if (!ok_ || g_hold.number != number_) return;
  g_hold.exclusive = false;
  if (!heldBefore_) Release();
  else if (g_hold.fd >= 0) SetLock(g_hold.fd, F_RDLCK);
}

}  // namespace talvera
