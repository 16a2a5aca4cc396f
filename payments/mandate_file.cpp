/*
 * Keeps one mandate record per Debitor account in the mandat file, keyed by the account as the
 * dialog right-aligns it. The file is created on the first save; until then, reads and removals
 * count as "no mandate". SaveMandate checks the typed mandate, then reads and stores it within one
 * transaction. The state is written as the enum's number, which ReadMandate maps back.
 */
#include "payments/mandate_file.h"

#include "core/layouts/create_file.h"
#include "core/layouts/mandat.h"
#include "core/layouts/personal.h"
#include "core/record_store.h"
#include "payments/sepa_text.h"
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
  // The file is created in the directory of the slot's path, under the name "mandat".
  return layouts::CreateFile(M::kLayout, path.substr(0, path.rfind('/')), "mandat");
}

bool ReadMandate(const std::string& account, Mandate& out, bool& found) {
  found = false;
  // A missing file is no error: found stays false.
  if (!FileThere()) return true;
  char r[M::kLayout.recordLength];
  if (!GetEqual(r, KeyValue(account.c_str(), 8), found, kByAccount)) return false;
  if (!found) return true;
  out.id = layouts::GetText(r, M::kReference);
  out.signedOn = layouts::GetText(r, M::kSignedOn);
  out.scheme = layouts::GetNumber(r, M::kScheme) == 1 ? DebitScheme::kB2b : DebitScheme::kCore;
  out.recurrent = layouts::GetNumber(r, M::kRecurrent) != 0;
  const long state = layouts::GetNumber(r, M::kState);
  // 2 and 1 map to kEnded and kUsed, matching the enum values StoreMandate writes; any other
  // number reads as unused.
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
  // This read only decides between update and insert.
  if (!GetEqual(old, KeyValue(account.c_str(), 8), found, kByAccount)) return false;
  return found ? Update(r, kByAccount) : Insert(r, kByAccount);
}

bool SaveMandate(const std::string& account, Mandate typed, std::string* why) {
  // SepaId must leave the reference as typed, so any character it would change turns the reference
  // down.
  if (typed.id.empty() || typed.id.size() > 35 || SepaId(typed.id) != typed.id) {
    *why = "Die Mandatsreferenz hat 1 bis 35 Zeichen: Buchstaben ohne Umlaute, Ziffern und / - ? : ( ) . , ' +.";
    return false;
  }
  if (typed.signedOn.size() != 10) {
    *why = "Geben Sie das Datum der Unterschrift an.";
    return false;
  }
  char debitor[layouts::personal::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(debitor, KeyValue(account.c_str(), 8), found, MakeFileId(kSlotDebi, 0))) return false;
  if (!found) {
    std::string shown = account;
    shown.erase(0, shown.find_first_not_of(' '));
    *why = "Der Debitor " + shown + " ist nicht vorhanden.";
    return false;
  }
  if (!EnsureMandateFile()) return false;
  // Kept open: replacing a mandate updates the record its read positioned on.
  SlotKeptOpen keep(kSlotMandat);
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  Mandate old;
  if (!ReadMandate(account, old, found)) return false;
  // A new or changed reference starts unused. Only the same reference keeps the stored state and
  // last collection: retyping "M-1" after a collection keeps it used, while "M-2" starts over.
  typed.state = MandateState::kUnused;
  typed.lastCollection.clear();
  if (found && old.id == typed.id) {
    typed.state = old.state;
    typed.lastCollection = old.lastCollection;
  }
  return StoreMandate(account, typed) && transaction.Commit();
}

std::string MandateStateText(const Mandate& m) {
  switch (m.state) {
    case MandateState::kUnused: return "unbenutzt";
    case MandateState::kEnded: return "beendet";
    case MandateState::kUsed: break;
  }
  const std::string& d = m.lastCollection;
  if (d.size() != 10) return "benutzt";
  // "2026-05-17" shows as "benutzt, zuletzt am 17.05.2026"; a date of any other length shows just
  // "benutzt".
  return "benutzt, zuletzt am " + d.substr(8, 2) + "." + d.substr(5, 2) + "." + d.substr(0, 4);
}

bool RemoveMandate(const std::string& account) {
  if (!FileThere()) return true;
  SlotKeptOpen keep(kSlotMandat);  // the delete takes the record the read found
  char r[M::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(r, KeyValue(account.c_str(), 8), found, kByAccount)) return false;
  // A missing record also counts as success, so removing twice does no harm.
  return !found || Delete(kSlotMandat);
}

}  // namespace talvera::payments
