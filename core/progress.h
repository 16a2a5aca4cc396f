// Follows a long run (an import, an export, the year change, a backup, a
// reorganisation): what it is doing, how far it is, and whether the user
// asked it to stop. The progress window is one observer, a test another;
// a run without one passes nullptr and the free functions do nothing.
#pragma once

#include <string>
#include <string_view>

namespace talvera {

class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  // The run goes over `total` steps; 0 when that is not known beforehand.
  virtual void Started(long total) = 0;
  // The line that says which step is under way ("Die Kostenrechnungs - Konten").
  virtual void ShowStep(std::string_view text) = 0;
  // Counter `index` (0 or 1, in the order the window lists them) shows
  // `value`: a record number, a count of faulty lines, an account number.
  virtual void ShowCounter(int index, std::string_view value) = 0;
  // `done` steps are done. False when the user stopped the run: the run
  // ends after the step it is in, leaving everything before it done.
  virtual bool Advanced(long done) = 0;
};

inline void ProgressStarted(ProgressObserver* o, long total) {
  if (o) o->Started(total);
}
inline void ProgressStep(ProgressObserver* o, std::string_view text) {
  if (o) o->ShowStep(text);
}
inline void ProgressCounter(ProgressObserver* o, int index, long long value) {
  if (o) o->ShowCounter(index, std::to_string(value));
}
inline void ProgressCounter(ProgressObserver* o, int index, std::string_view value) {
  if (o) o->ShowCounter(index, value);
}
// True while the run may go on.
inline bool ProgressAdvanced(ProgressObserver* o, long done) { return !o || o->Advanced(done); }

}  // namespace talvera
