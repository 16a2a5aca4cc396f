/*
 * Keeps two small record files: the stored booking texts, listed and looked up by text, and the
 * booking templates, listed by name and changed by id. Each operation opens its file through
 * SlotOpen for its own span, because an update or delete relies on the position that the preceding
 * read left. Texts and names are converted to CP1252 and cut to the key field's width before
 * lookups. ApplyTemplate fills a draft from a template, lets the caller choose a personal account
 * for a placeholder, and then proposes the tax.
 */
#include "posting/booking_texts.h"

#include <cstring>

#include "core/cp1252.h"
#include "core/layouts/buscha.h"
#include "core/layouts/butext.h"
#include "core/message_numbers.h"
#include "core/record_store.h"

namespace talvera {
namespace {

namespace butext = layouts::butext;
namespace buscha = layouts::buscha;

// A file id pairs a slot with a key number: texts use key 0, and templates use key 0 for the id
// and key 1 for the name.
constexpr FileId kTextsByText = MakeFileId(kSlotButext, 0);
constexpr FileId kTemplatesById = MakeFileId(kSlotBuscha, 0);
constexpr FileId kTemplatesByName = MakeFileId(kSlotBuscha, 1);

// Keeps a file open for the calls of one operation (an update or delete
// needs the position the read left), closed afterwards unless it was open.
class SlotOpen {
 public:
  // Notes whether the slot was already open before opening it, so that a file open before the
  // operation stays open after it.
  explicit SlotOpen(int slot) : slot_(slot), wasOpen_(IsSlotOpen(slot)), ok_(OpenSlot(slot)) {}
  ~SlotOpen() {
    if (!wasOpen_) CloseSlot(slot_);
  }
  SlotOpen(const SlotOpen&) = delete;
  SlotOpen& operator=(const SlotOpen&) = delete;
  bool ok() const { return ok_; }

 private:
  int slot_;
  bool wasOpen_, ok_;
};

// Every record of a file in the order of a key.
template <typename Visit>
bool ForEach(int slot, FileId id, int length, Visit visit) {
  // Visits records from first to last in key order. An empty file visits nothing and succeeds;
  // false comes only from opening or a read.
  SlotOpen open(slot);
  if (!open.ok()) return false;
  std::vector<char> r(static_cast<std::size_t>(length));
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, id);
  while (ok && found) {
    visit(r.data());
    ok = GetNextFound(r.data(), found, id);
  }
  return ok;
}

KeyValue TextKey(const std::string& utf8, const layouts::Field& field) {
  std::string cp = Utf8ToCp1252(utf8);
  // The key is at most width - 1 bytes after conversion, so a field 36 wide keys on at most 35
  // bytes.
  if (cp.size() > static_cast<std::size_t>(field.width - 1)) cp.resize(field.width - 1);
  return KeyValue(cp.data(), static_cast<int>(cp.size()));
}

BookingTemplate FromRecord(const void* r) {
  BookingTemplate t;
  t.id = layouts::GetNumber(r, buscha::kId);
  t.name = layouts::GetText(r, buscha::kName);
  t.documentNumber = layouts::GetText(r, buscha::kVoucherNo);
  t.debit = layouts::GetText(r, buscha::kDebitAccount);
  t.credit = layouts::GetText(r, buscha::kCreditAccount);
  t.costCentre1 = layouts::GetText(r, buscha::kCostCentre1);
  t.costCentre2 = layouts::GetText(r, buscha::kCostCentre2);
  t.text = layouts::GetText(r, buscha::kText);
  t.keepDocumentNumber = layouts::GetNumber(r, buscha::kKeepVoucherNo) != 0;
  return t;
}

void ToRecord(const BookingTemplate& t, void* r) {
  // The record is initialised first, so every field not set below starts from the layout's initial
  // state.
  layouts::InitRecord(buscha::kLayout, r);
  layouts::SetNumber(r, buscha::kId, t.id);
  layouts::SetText(r, buscha::kName, t.name);
  layouts::SetText(r, buscha::kVoucherNo, t.documentNumber);
  layouts::SetText(r, buscha::kDebitAccount, t.debit);
  layouts::SetText(r, buscha::kCreditAccount, t.credit);
  layouts::SetText(r, buscha::kCostCentre1, t.costCentre1);
  layouts::SetText(r, buscha::kCostCentre2, t.costCentre2);
  layouts::SetText(r, buscha::kText, t.text);
  layouts::SetNumber(r, buscha::kKeepVoucherNo, t.keepDocumentNumber ? 1 : 0);
}

// Only the id field is set before the lookup, and the key handed over is the record's first 4
// bytes.
bool ReadTemplateById(long id, std::vector<char>& r, bool& found) {
  r.assign(buscha::kLayout.recordLength, 0);
  layouts::SetNumber(r.data(), buscha::kId, id);
  return GetEqual(r.data(), KeyValue(r.data(), 4), found, kTemplatesById);
}

// A template's account: short codes as numbers, placeholders chosen.
std::string TemplateAccount(const std::string& typed, const PersonalAccountChooser& choose) {
  // A placeholder needs a chooser. With none, or when the chooser returns false, the account field
  // is left empty.
  AccountKind placeholder = PlaceholderKind(typed);
  if (placeholder != kNoAccount) {
    std::string chosen;
    if (!choose || !choose(placeholder, chosen)) return {};
    return chosen;
  }
  AccountRef a;
  // A resolved account is written as its number without leading spaces; anything unresolved stays
  // as typed.
  if (ResolveAccountText(typed, a) && a.found()) {
    std::string number = a.number;
    return number.substr(number.find_first_not_of(' '));
  }
  return typed;
}

}  // namespace

bool ListBookingTexts(std::vector<std::string>& out) {
  out.clear();
  return ForEach(kSlotButext, kTextsByText, butext::kLayout.recordLength,
                 [&](const void* r) { out.push_back(layouts::GetText(r, butext::kText)); });
}

CheckResult AddBookingText(const std::string& text, bool& added) {
  added = false;
  // Blank text is refused with the marked-field-empty message. A store failure refuses with 0 as
  // both message and control.
  if (text.find_first_not_of(' ') == std::string::npos) return CheckResult::Refuse(msg::kMarkedFieldEmpty, 0);
  SlotOpen open(kSlotButext);
  if (!open.ok()) return CheckResult::Refuse(0, 0);
  std::vector<char> r(butext::kLayout.recordLength);
  bool found = false;
  bool ok = GetEqual(r.data(), TextKey(text, butext::kText), found, kTextsByText);
  // A text already stored is not inserted again; the call passes with added false.
  if (ok && !found) {
    layouts::InitRecord(butext::kLayout, r.data());
    layouts::SetText(r.data(), butext::kText, text);
    ok = Insert(r.data(), kTextsByText);
    added = ok;
  }
  return ok ? CheckResult::Pass() : CheckResult::Refuse(0, 0);
}

bool DeleteBookingText(const std::string& text, bool& found) {
  SlotOpen open(kSlotButext);
  if (!open.ok()) return false;
  std::vector<char> r(butext::kLayout.recordLength);
  found = false;
  bool ok = GetEqual(r.data(), TextKey(text, butext::kText), found, kTextsByText);
  // Delete uses the position GetEqual left, which is why the slot stays open across both calls.
  if (ok && found) ok = Delete(kSlotButext);
  return ok;
}

bool ListTemplates(std::vector<BookingTemplate>& out) {
  out.clear();
  return ForEach(kSlotBuscha, kTemplatesByName, buscha::kLayout.recordLength,
                 [&](const void* r) { out.push_back(FromRecord(r)); });
}

bool FindTemplate(const std::string& name, BookingTemplate& out, bool& found) {
  SlotOpen open(kSlotBuscha);
  if (!open.ok()) return false;
  std::vector<char> r(buscha::kLayout.recordLength);
  bool ok = GetEqual(r.data(), TextKey(name, buscha::kName), found, kTemplatesByName);
  if (ok && found) out = FromRecord(r.data());
  return ok;
}

bool InsertTemplate(BookingTemplate& t) {
  SlotOpen open(kSlotBuscha);
  if (!open.ok()) return false;
  std::vector<char> r(buscha::kLayout.recordLength);
  // Insert works on a copy whose id is 0, and the id read back from the record after Insert is
  // given to the caller's template.
  BookingTemplate fresh = t;
  fresh.id = 0;
  ToRecord(fresh, r.data());
  bool ok = Insert(r.data(), kTemplatesById);
  if (ok) t.id = layouts::GetNumber(r.data(), buscha::kId);
  return ok;
}

bool UpdateTemplate(const BookingTemplate& t) {
  SlotOpen open(kSlotBuscha);
  if (!open.ok()) return false;
  std::vector<char> r;
  bool found = false;
  // An id that is not found makes the update fail without writing.
  bool ok = ReadTemplateById(t.id, r, found) && found;
  if (ok) {
    // The whole record is rebuilt from the template over what was read; the read supplies the
    // position that Update needs.
    ToRecord(t, r.data());
    ok = Update(r.data(), kTemplatesById);
  }
  return ok;
}

bool DeleteTemplate(long id) {
  SlotOpen open(kSlotBuscha);
  if (!open.ok()) return false;
  std::vector<char> r;
  bool found = false;
  // The delete runs only after the read has found the record, at the position that read left.
  bool ok = ReadTemplateById(id, r, found) && found && Delete(kSlotBuscha);
  return ok;
}

bool ApplyTemplate(const BookingTemplate& t, BookingDraft& draft, const PersonalAccountChooser& choose,
                   AccountRef& debitOut, AccountRef& creditOut) {
  // An empty template number leaves the draft's number alone. The other fields are overwritten,
  // even with empty values.
  if (!t.documentNumber.empty()) draft.documentNumber = t.documentNumber;
  draft.keepDocumentNumber = t.keepDocumentNumber;
  draft.debit = TemplateAccount(t.debit, choose);
  draft.credit = TemplateAccount(t.credit, choose);
  draft.text = t.text;
  draft.costCentre1 = t.costCentre1;
  draft.costCentre2 = t.costCentre2;
  // The tax is proposed for the accounts just filled in, and their references are returned through
  // debitOut and creditOut.
  return ProposeDraftTax(draft, debitOut, creditOut);
}

}  // namespace talvera
