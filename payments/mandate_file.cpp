#include "payments/mandate_file.h"

#include "core/layouts/create_file.h"
#include "core/layouts/mandat.h"
#include "core/record_store.h"
#include "recman/recman.h"

namespace talvera::payments {
namespace {

namespace M = layouts::mandat;

constexpr FileId kByAccount = MakeFileId(kSlotMandat, 0);

bool FileThere() { return recman::FileExists(SlotPath(kSlotMandat)); }

}  // namespace

bool EnsureMandateFile() {
  if (FileThere()) return true;
  const std::string path = SlotPath(kSlotMandat);
  return layouts::CreateFile(M::kLayout, path.substr(0, path.rfind('/')), "mandat");
}

bool ReadMandate(const std::string& account, Mandate& out, bool& found) {
  found = false;
  if (!FileThere()) return true;
  char r[M::kLayout.recordLength];
  if (!GetEqual(r, KeyValue(account.c_str(), 8), found, kByAccount)) return false;
  if (!found) return true;
  out.id = layouts::GetText(r, M::kReference);
  out.signedOn = layouts::GetText(r, M::kSignedOn);
  out.scheme = layouts::GetNumber(r, M::kScheme) == 1 ? DebitScheme::kB2b : DebitScheme::kCore;
  out.recurrent = layouts::GetNumber(r, M::kRecurrent) != 0;
  const long state = layouts::GetNumber(r, M::kState);
  out.state = state == 2 ? MandateState::kEnded : state == 1 ? MandateState::kUsed : MandateState::kUnused;
  out.lastCollection = layouts::GetText(r, M::kLastCollection);
  return true;
}

bool StoreMandate(const std::string& account, const Mandate& m) {
  char r[M::kLayout.recordLength];
  layouts::InitRecord(M::kLayout, r);
  layouts::SetRawText(r, M::kAccountNo, account);
  layouts::SetText(r, M::kReference, m.id);
  layouts::SetText(r, M::kSignedOn, m.signedOn);
  layouts::SetNumber(r, M::kScheme, m.scheme == DebitScheme::kB2b ? 1 : 0);
  layouts::SetNumber(r, M::kRecurrent, m.recurrent ? 1 : 0);
  layouts::SetNumber(r, M::kState, static_cast<long>(m.state));
  layouts::SetText(r, M::kLastCollection, m.lastCollection);
  char old[M::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(old, KeyValue(account.c_str(), 8), found, kByAccount)) return false;
  return found ? Update(r, kByAccount) : Insert(r, kByAccount);
}

bool RemoveMandate(const std::string& account) {
  if (!FileThere()) return true;
  char r[M::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(r, KeyValue(account.c_str(), 8), found, kByAccount)) return false;
  return !found || Delete(kSlotMandat);
}

}  // namespace talvera::payments
