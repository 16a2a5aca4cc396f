/*
 * Turns a computed VAT return into the upload data set, writes that set as indented XML text in
 * ISO-8859-15, and reads such a file back. MakeUstvaUpload fills an UstvaUpload from the return
 * and the company master. WriteUstvaUploadXml builds the whole text in UTF-8 with XmlOut and
 * converts it to Latin-9 only at the end. ReadUstvaUploadXml goes the other way: it converts the
 * bytes to UTF-8, parses them into an XmlNode tree with a small recursive reader, and then checks
 * the root, namespace, version and elements. SaveUstvaUploadFile writes the bytes to a temporary
 * path that StagedFiles hands out.
 */
#include "tax/ustva_upload_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/code_pages.h"
#include "core/staged_files.h"
#include "tax/federal_tax_number.h"

namespace talvera {
namespace {

// The form year's digits are appended to this prefix when writing. On reading, everything after
// the prefix is taken as the form year, and the version attribute must name the same year.
constexpr const char* kNamespacePrefix = "http://finkonsens.de/elster/elsteranmeldung/ustva/v";
constexpr const char* kEncoding = "ISO-8859-15";
// Period code of the first quarter; the later quarters follow in order, so the third quarter is
// written as "43".
constexpr int kFirstQuarterCode = 41;

// ---- ISO-8859-15 ------------------------------------------------------------------------
// Latin-1 but for eight places, among them the euro sign.
const std::pair<unsigned char, char32_t> kLatin9Differs[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// A byte found in the table stands for its replacement character; any other byte keeps its Latin-1
// code point.
char32_t Latin9ToCode(unsigned char c) {
  for (const auto& [byte, code] : kLatin9Differs)
    if (byte == c) return code;
  return c;
}

// '?' for what the character set cannot hold.
char CodeToLatin9(char32_t code) {
  // One pass checks both roles of each entry. A code point that is an entry's replacement gives
  // back that entry's byte. A code point equal to an entry's byte gives '?', because that byte now
  // stands for another character.
  for (const auto& [byte, c] : kLatin9Differs) {
    if (c == code) return static_cast<char>(byte);
    if (byte == code) return '?';  // the Latin-1 character that byte no longer is
  }
  // Only reached when the code point matches no entry in either role. Below 0x100 such a character
  // is the same byte in both sets; anything higher cannot be held.
  return code < 0x100 ? static_cast<char>(code) : '?';
}

// A byte that is no UTF-8 becomes '?' like a character Latin-9 cannot hold.
std::string Utf8ToLatin9(std::string_view s) {
  std::string out;
  // The loop has no increment of its own and advances only through DecodeUtf8At's handling of i.
  for (std::size_t i = 0; i < s.size();) {
    char32_t code = 0;
    out += DecodeUtf8At(s, i, &code) ? CodeToLatin9(code) : '?';
  }
  return out;
}

std::string Latin9ToUtf8(std::string_view s) {
  // Each input byte yields exactly one character, so this direction has no failure case.
  std::string out;
  for (char c : s) AppendUtf8(out, Latin9ToCode(static_cast<unsigned char>(c)));
  return out;
}

// ---- Writing ------------------------------------------------------------------------------
std::string Escaped(std::string_view s) {
  // Used only for element text. It replaces every character that the reader below treats as
  // markup, and that reader undoes each of these replacements. Tabs and line breaks also become
  // blanks, so a multi-line value reads back as one line.
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters are not allowed in XML text.
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  return out;
}

// Builds the document as text, indented two blanks per open element. Open raises depth_ and Close
// lowers it, so each Open needs a Close with the same name, in reverse order, for both the nesting
// and the indentation to come out right. Attributes given to Open are inserted raw and must begin
// with a blank.
class XmlOut {
 public:
  void Open(const std::string& name, const std::string& attributes = "") {
    Indent();
    text_ += "<" + name + attributes + ">\n";
    ++depth_;
  }
  void Close(const std::string& name) {
    --depth_;
    Indent();
    text_ += "</" + name + ">\n";
  }
  void Leaf(const std::string& name, const std::string& utf8) {
    Indent();
    text_ += "<" + name + ">" + Escaped(utf8) + "</" + name + ">\n";
  }
  // An empty value drops the element, while Leaf writes even an empty one. On reading back, a
  // missing element and an empty one both give "".
  void Optional(const std::string& name, const std::string& utf8) {
    if (!utf8.empty()) Leaf(name, utf8);
  }
  const std::string& Text() const { return text_; }

 private:
  void Indent() { text_.append(static_cast<std::size_t>(depth_) * 2, ' '); }
  std::string text_;
  int depth_ = 0;
};

// Removes whitespace at both ends as isspace sees it; blanks inside the text stay.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// The postcode is the run of digits at the start of the trimmed text. It counts only if a blank
// follows it or the text ends there. So "12a Ort" has no postcode and becomes the name as a whole,
// while "80331" alone gives postcode "80331" and an empty name.
void SplitUstvaTown(const std::string& town, std::string& postcode, std::string& name) {
  std::string t = Trimmed(town);
  std::size_t digits = 0;
  while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
  // Either there are no leading digits, or the digits run straight into another character.
  if (digits == 0 || (digits < t.size() && t[digits] != ' ')) {
    postcode.clear();
    name = t;
    return;
  }
  postcode = t.substr(0, digits);
  name = Trimmed(std::string_view(t).substr(digits));
}

namespace {

// Integer division drops the cents toward zero: 950099 gives "9500", and -150 gives "-1".
std::string Euros(long long cents) { return std::to_string(cents / 100); }

// The sign is printed apart from the magnitude. Otherwise amounts under one euro would lose it: -5
// cents gives magnitude 5, 5/100 = 0 and 5%100 = 5, which prints as "-0.05".
std::string Decimal(long long cents) {
  long long magnitude = cents < 0 ? -cents : cents;
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
  return text;
}

// Takes the Kennzahl of the first result row. A form without a result row gives 0, and then
// MakeUstvaUpload writes no result element.
int ResultKz(const UstvaForm& form) {
  for (const UstvaRow& row : form.rows)
    if (row.kind == UstvaRow::kResult) return row.resultKz;
  return 0;
}

// ---- Reading ------------------------------------------------------------------------------
struct XmlNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<std::unique_ptr<XmlNode>> children;

  const XmlNode* Child(std::string_view n) const {
    for (const auto& c : children)
      if (c->name == n) return c.get();
    return nullptr;
  }
  // A missing attribute and an empty one both read as "".
  std::string Attribute(std::string_view n) const {
    for (const auto& [k, v] : attributes)
      if (k == n) return v;
    return "";
  }
};

// A recursive-descent reader over a view that the caller must keep alive while it reads. i_ is the
// single cursor shared by every helper. A '<' that no name character follows makes the element
// fail, and that includes comments.
class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : s_(text) {}

  // The declaration is optional. Only its encoding value is taken, read from after encoding=" up
  // to the next quote, and encoding stays untouched when the declaration has none. The input must
  // be exactly one element with surrounding whitespace; anything after that element gives false.
  bool Document(XmlNode& root, std::string& encoding) {
    Blanks();
    if (Starts("<?xml")) {
      std::size_t end = s_.find("?>", i_);
      if (end == std::string_view::npos) return false;
      std::string_view decl = s_.substr(i_, end - i_);
      std::size_t at = decl.find("encoding=\"");
      if (at != std::string_view::npos) {
        std::size_t close = decl.find('"', at + 10);
        encoding = std::string(decl.substr(at + 10, close - at - 10));
      }
      i_ = end + 2;
    }
    Blanks();
    if (!Element(root, 0)) return false;
    Blanks();
    return i_ == s_.size();
  }

 private:
  // substr stops at the end of the text, so near the end the comparison sees a shorter piece and
  // fails.
  bool Starts(std::string_view p) const { return s_.substr(i_, p.size()) == p; }
  void Blanks() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Letters, digits, ':', '_', '-' and '.' are accepted in any position, including the first. The
  // result is empty when the cursor is not on such a character, and every caller treats an empty
  // name as failure.
  std::string Name() {
    std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == ':' ||
                              s_[i_] == '_' || s_[i_] == '-' || s_[i_] == '.'))
      ++i_;
    return std::string(s_.substr(start, i_ - start));
  }
  // Appends to out rather than replacing it. Element relies on this to gather the text pieces
  // between child elements into one node.text. A '&' without a following ';', or an unknown entity
  // name, fails the read. A number after '#' is read as hexadecimal when 'x' follows the '#', and
  // as decimal otherwise.
  bool Unescape(std::string_view raw, std::string& out) {
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] != '&') {
        out += raw[k];
        continue;
      }
      std::size_t semi = raw.find(';', k);
      if (semi == std::string_view::npos) return false;
      std::string_view e = raw.substr(k + 1, semi - k - 1);
      if (e == "amp") out += '&';
      else if (e == "lt") out += '<';
      else if (e == "gt") out += '>';
      else if (e == "quot") out += '"';
      else if (e == "apos") out += '\'';
      else if (e.size() > 1 && e[0] == '#') {
        char32_t code = static_cast<char32_t>(
            std::strtoul(std::string(e.substr(e[1] == 'x' ? 2 : 1)).c_str(), nullptr, e[1] == 'x' ? 16 : 10));
        AppendUtf8(out, code);
      } else {
        return false;
      }
      // The loop's own increment then steps past the ';'.
      k = semi;
    }
    return true;
  }
  // Nesting deeper than 16 levels below the root fails rather than recursing further. The
  // attributes are read up to '>' or '/>'; a self-closing element returns with no text or
  // children. After '>', text pieces and child elements alternate until the matching end tag.
  bool Element(XmlNode& node, int depth) {
    if (depth > 16 || !Starts("<")) return false;
    ++i_;
    node.name = Name();
    if (node.name.empty()) return false;
    while (true) {
      Blanks();
      if (Starts("/>")) {
        i_ += 2;
        return true;
      }
      if (Starts(">")) {
        ++i_;
        break;
      }
      std::string key = Name();
      Blanks();
      if (key.empty() || !Starts("=")) return false;
      ++i_;
      Blanks();
      if (!Starts("\"")) return false;
      // A value ends at the next double quote, so single-quoted values fail at the check above.
      std::size_t close = s_.find('"', i_ + 1);
      if (close == std::string_view::npos) return false;
      std::string value;
      if (!Unescape(s_.substr(i_ + 1, close - i_ - 1), value)) return false;
      node.attributes.emplace_back(key, value);
      i_ = close + 1;
    }
    while (true) {
      // Without a further '<' the element can never close.
      std::size_t lt = s_.find('<', i_);
      if (lt == std::string_view::npos) return false;
      if (!Unescape(s_.substr(i_, lt - i_), node.text)) return false;
      i_ = lt;
      if (Starts("</")) {
        i_ += 2;
        // The end tag must name this element, so wrongly nested input fails.
        if (Name() != node.name) return false;
        Blanks();
        if (!Starts(">")) return false;
        ++i_;
        // The text is trimmed only after all its pieces are in, which drops the indentation the
        // writer puts around children.
        node.text = Trimmed(node.text);
        return true;
      }
      auto child = std::make_unique<XmlNode>();
      if (!Element(*child, depth + 1)) return false;
      node.children.push_back(std::move(child));
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// Always returns false, so a caller can return its result directly. The text after the fixed
// lead-in says what was wrong.
bool Fail(std::string& error, const std::string& what) {
  error = "Die Datei ist keine Umsatzsteuer-Voranmeldung zum Hochladen: " + what;
  return false;
}

}  // namespace

bool MakeUstvaUpload(const UstvaReturn& ret, const CompanyMaster& master, const std::string& created,
                     UstvaUpload& out, std::string& error) {
  // Resetting out first means nothing of an earlier call survives into this one.
  out = UstvaUpload{};
  const UstvaForm* form = ret.form;
  // Only today's German form (its numbers begin with 81) is taken for upload.
  if (!form || form->country != "DE" || !form->Line(81)) {
    error = "Für diesen Zeitraum gibt es keine Datei zum Hochladen: das Portal nimmt nur "
            "Voranmeldungen mit den heutigen Kennzahlen an.";
    return false;
  }
  const UstvaPeriod& p = ret.period;
  char period[8];
  // Choices 1 to 12 are months and become "01".."12". Choices from kUstvaFirstQuarter up to, but
  // not including, kUstvaYear are quarters counted from code 41, so the second quarter gives 41 +
  // 1 = "42". Everything else is refused.
  if (p.choice >= 1 && p.choice <= 12) {
    std::snprintf(period, sizeof period, "%02d", p.choice);
  } else if (p.choice >= kUstvaFirstQuarter && p.choice < kUstvaYear) {
    std::snprintf(period, sizeof period, "%02d", kFirstQuarterCode + p.choice - kUstvaFirstQuarter);
  } else {
    error = "Für das Gesamtjahr gibt es keine Voranmeldung zum Hochladen; wählen Sie bitte einen "
            "Monat oder ein Quartal. Die Jahreserklärung ist eine eigene Erklärung.";
    return false;
  }
  // Converts the master's tax number according to its federal state; on failure the error text
  // depends on the kind of fault.
  FederalTaxNumberError fault = FederalTaxNumber(master.federalState, master.taxNumber, out.taxNumber);
  if (fault != FederalTaxNumberError::kNone) {
    error = FederalTaxNumberErrorText(fault, master.federalState);
    return false;
  }
  // The form year and the year both come from the year in which the period ends.
  out.formYear = p.endYear;
  out.year = p.endYear;
  out.period = period;
  out.created = created;
  out.sender.name = Trimmed(master.name);
  out.sender.street = Trimmed(master.street);
  SplitUstvaTown(master.town, out.sender.postcode, out.sender.town);
  out.sender.phone = Trimmed(master.phone);

  const int resultKz = ResultKz(*form);
  // The corrected flag is written as "1" under the form's correction Kennzahl, and only when the
  // form has one.
  if (ret.corrected && form->correctedKz) out.fields.emplace_back(form->correctedKz, "1");
  for (const UstvaLine& line : form->lines) {
    // Skips mark lines and lines that begin after the period's year. The result line is skipped
    // too, because it is added below and must appear even when it is zero.
    if (line.kind == UstvaKind::kMark || line.sinceYear > p.endYear || line.kz == resultKz) continue;
    auto it = ret.amounts.find(line.kz);
    if (it == ret.amounts.end() || it->second == 0) continue;
    // Amounts that are missing or zero were skipped above. Bases are written in whole euros and
    // taxes with two decimals.
    out.fields.emplace_back(line.kz, line.IsBase() ? Euros(it->second) : Decimal(it->second));
  }
  if (resultKz) out.fields.emplace_back(resultKz, Decimal(ret.result));
  // Sorting by Kennzahl also places the correction flag and the result in numeric order among the
  // other fields.
  std::sort(out.fields.begin(), out.fields.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

// Elements are assembled in UTF-8 and converted in one step after the declaration is prepended.
// Characters that Latin-9 cannot hold come out as '?'. The sender's Name is written even when it
// is empty.
std::string WriteUstvaUploadXml(const UstvaUpload& u) {
  XmlOut x;
  const std::string year = std::to_string(u.formYear);
  x.Open("Anmeldungssteuern", " xmlns=\"" + std::string(kNamespacePrefix) + year + "\" version=\"" + year + "\"");
  x.Open("DatenLieferant");
  x.Leaf("Name", u.sender.name);
  x.Optional("Strasse", u.sender.street);
  x.Optional("PLZ", u.sender.postcode);
  x.Optional("Ort", u.sender.town);
  x.Optional("Telefon", u.sender.phone);
  x.Optional("Email", u.sender.email);
  x.Close("DatenLieferant");
  x.Leaf("Erstellungsdatum", u.created);
  x.Open("Steuerfall");
  x.Open("Umsatzsteuervoranmeldung");
  x.Leaf("Jahr", std::to_string(u.year));
  x.Leaf("Zeitraum", u.period);
  x.Leaf("Steuernummer", u.taxNumber);
  for (const auto& [kz, value] : u.fields) {
    char name[16];
    // Numbers below 10 are padded, so 9 becomes "Kz09"; the reader's atoi turns "Kz09" back into
    // 9.
    std::snprintf(name, sizeof name, "Kz%02d", kz);
    x.Leaf(name, value);
  }
  x.Close("Umsatzsteuervoranmeldung");
  x.Close("Steuerfall");
  x.Close("Anmeldungssteuern");
  return "<?xml version=\"1.0\" encoding=\"" + std::string(kEncoding) + "\"?>\n" + Utf8ToLatin9(x.Text());
}

bool ReadUstvaUploadXml(std::string_view bytes, UstvaUpload& out, std::string& error) {
  out = UstvaUpload{};
  // The bytes are decoded as Latin-9 before the declaration is seen. The declared encoding is
  // compared after parsing, and it must match kEncoding exactly, in the same spelling and case.
  std::string text = Latin9ToUtf8(bytes);
  XmlNode root;
  std::string encoding;
  if (!XmlReader(text).Document(root, encoding)) return Fail(error, "kein wohlgeformtes XML.");
  if (encoding != kEncoding) return Fail(error, "Zeichensatz " + encoding + " statt " + kEncoding + ".");
  const std::string ns = root.Attribute("xmlns");
  const std::string prefix = kNamespacePrefix;
  if (root.name != "Anmeldungssteuern" || ns.compare(0, prefix.size(), prefix) != 0)
    return Fail(error, "Wurzel oder Namensraum unbekannt.");
  // atoi stops at the first non-digit, and the version check below rejects any year that the
  // version attribute does not repeat.
  out.formYear = std::atoi(ns.substr(prefix.size()).c_str());
  if (root.Attribute("version") != std::to_string(out.formYear))
    return Fail(error, "Version und Namensraum nennen verschiedene Jahre.");
  const XmlNode* sender = root.Child("DatenLieferant");
  const XmlNode* created = root.Child("Erstellungsdatum");
  const XmlNode* fall = root.Child("Steuerfall");
  const XmlNode* ustva = fall ? fall->Child("Umsatzsteuervoranmeldung") : nullptr;
  // Only the first element of each of these names is looked at.
  if (!sender || !created || !ustva) return Fail(error, "Angaben fehlen.");
  out.created = created->text;
  auto text_of = [](const XmlNode* parent, std::string_view name) {
    const XmlNode* n = parent->Child(name);
    return n ? n->text : std::string();
  };
  // Fills the members in their declared order (name, street, postcode, town, phone, email); a
  // missing element gives "".
  out.sender = {text_of(sender, "Name"),    text_of(sender, "Strasse"), text_of(sender, "PLZ"),
                text_of(sender, "Ort"),     text_of(sender, "Telefon"), text_of(sender, "Email")};
  // Every child must be Jahr, Zeitraum, Steuernummer, or "Kz" followed only by digits; anything
  // else fails the read. Fields keep their order in the file.
  for (const auto& child : ustva->children) {
    const std::string& n = child->name;
    if (n == "Jahr") {
      out.year = std::atoi(child->text.c_str());
    } else if (n == "Zeitraum") {
      out.period = child->text;
    } else if (n == "Steuernummer") {
      out.taxNumber = child->text;
    } else if (n.size() > 2 && n.compare(0, 2, "Kz") == 0 &&
               std::all_of(n.begin() + 2, n.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      out.fields.emplace_back(std::atoi(n.c_str() + 2), child->text);
    } else {
      return Fail(error, "unbekanntes Element " + n + ".");
    }
  }
  // Year 0 also results when Jahr holds no number.
  if (out.year == 0 || out.period.empty() || out.taxNumber.empty())
    return Fail(error, "Jahr, Zeitraum oder Steuernummer fehlt.");
  return true;
}

bool SaveUstvaUploadFile(const std::string& path, const UstvaUpload& upload, std::string& error) {
  StagedFiles files;
  // An empty temporary path returns false with error as Add left it.
  std::string temporary = files.Add(path, error);
  if (temporary.empty()) return false;
  if (!WriteFileBytes(temporary, WriteUstvaUploadXml(upload))) {
    error = "Die Datei " + path + " kann nicht geschrieben werden.";
    return false;
  }
  // The written bytes reach path only through PlaceThen, and its result is returned.
  return PlaceThen(files, nullptr, error);
}

}  // namespace talvera
