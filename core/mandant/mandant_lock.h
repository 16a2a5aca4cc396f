// Who uses a Mandant. Every process that has a Mandant open (the program,
// talvi-cli) holds its lock shared; work that must have the Mandant alone
// (the year change, a restore, a reorganisation) holds it exclusively, and
// while it does, no other process opens the Mandant.
//
// The lock is an advisory lock on a small file of the data root
// (".mandant<N>.lck"), taken without waiting: a Mandant in use is refused
// at once with a message, never waited for. The system lets the lock go
// when the process ends, however it ends, so a killed process never leaves
// a Mandant locked.
#pragma once

namespace talvera {

// Holds Mandant `number` shared; the Mandant held before is let go once
// this one is had (when it is refused, the one held before stays held).
// False, with message 793, while another process has it alone.
bool UseMandant(int number);
// Lets go of the Mandant held (end of the program, another data root).
void LeaveMandant();
// The Mandant held, 0 for none.
int MandantInUse();

// Mandant `number` alone for the life of the object: a shared hold of this
// process becomes exclusive, and shared again afterwards (a Mandant not held
// before is let go again). Refused, with message 791, while another process
// has the Mandant open.
class MandantAlone {
 public:
  explicit MandantAlone(int number);
  ~MandantAlone();
  MandantAlone(const MandantAlone&) = delete;
  MandantAlone& operator=(const MandantAlone&) = delete;
  bool ok() const { return ok_; }

 private:
  int number_;
  bool heldBefore_ = false;
  bool ok_ = false;
};

}  // namespace talvera
