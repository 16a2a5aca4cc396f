/*
 * Draws dunning letters on A4 pages in millimetre coordinates through a small painter wrapper,
 * onto a printer or into a PDF built in memory. DrawDunningLetters sets A4 with no margins, begins
 * one QPainter and gives each letter a fresh page. DrawLetter draws the head, subject and text,
 * then an item table that continues on further pages with its column heads repeated, then the
 * totals and the foot. WriteDunningLettersPdf renders into a buffer and writes the file only once
 * the whole document has been drawn.
 */
#include "openitems/dunning_letter_print.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "core/safe_file.h"
#include "openitems/item_text.h"

namespace talvera {
namespace {

using openitems::DunningLetter;
using openitems::LetterSender;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Draws in millimetres on an A4 page; fonts keep their point sizes.
class LetterPainter {
 public:
  LetterPainter(QPainter& p, QPagedPaintDevice& device)
      : p_(p), device_(device), k_(device.logicalDpiX() / 25.4) {}
  void Font(double points, bool bold = false) {
    QFont f("DejaVu Sans");
    f.setPointSizeF(points);
    f.setBold(bold);
    p_.setFont(f);
    // The line height in mm is the point size times 0.3528 mm per point plus 35 % spacing, so 10
    // pt gives about 4.76 mm.
    lineHeight_ = points * 0.3528 * 1.35;
  }
  void Text(double x, double y, const std::string& text) { p_.drawText(QPointF(x * k_, y * k_), Q(text)); }
  void Right(double right, double y, const std::string& text) {
    // Right-aligns the text in an 80 mm box that ends at `right`, with its bottom just below y, so
    // it sits on the same line as text drawn by Text().
    QRectF box((right - 80) * k_, (y - lineHeight_) * k_, 80 * k_, lineHeight_ * 1.2 * k_);
    p_.drawText(box, Qt::AlignRight | Qt::AlignBottom, Q(text));
  }
  // Wrapped text from `y` in a column `width` wide; returns the y below it.
  double Paragraph(double x, double y, double width, const std::string& text) {
    // The 1000 mm tall area keeps a paragraph from being clipped; the bounding rect gives the
    // height it actually used.
    QRectF area(x * k_, y * k_, width * k_, 1000 * k_);
    QRectF bounds = p_.boundingRect(area, Qt::TextWordWrap, Q(text));
    p_.drawText(area, Qt::TextWordWrap, Q(text));
    return y + bounds.height() / k_;
  }
  void Rule(double x1, double x2, double y) { p_.drawLine(QPointF(x1 * k_, y * k_), QPointF(x2 * k_, y * k_)); }
  double LineHeight() const { return lineHeight_; }
  // False when the device cannot start a page; the callers then stop drawing.
  bool NewPage() { return device_.newPage(); }

 private:
  QPainter& p_;
  QPagedPaintDevice& device_;
  double k_;  // device dots per millimetre
  double lineHeight_ = 5;
};

// Page geometry in mm: the text column runs from 25 to 190, no item row starts below 255, and the
// foot begins at 272.
constexpr double kLeft = 25, kRight = 190, kFootTop = 272, kItemsBottom = 255;

void Foot(LetterPainter& lp, const LetterSender& sender) {
  lp.Font(7.5);
  lp.Rule(kLeft, kRight, kFootTop);
  // The first sender line stands for the company; with no sender lines the foot's first line is
  // empty.
  std::string company = sender.lines.empty() ? std::string() : sender.lines.front();
  lp.Text(kLeft, kFootTop + 4, company);
  if (!sender.iban.empty())
    lp.Text(kLeft, kFootTop + 8,
            "Bankverbindung: " + sender.bankName + "  IBAN " + sender.iban + (sender.bic.empty() ? "" : "  BIC " + sender.bic));
}

void Head(LetterPainter& lp, const DunningLetter& letter, const LetterSender& sender, const std::string& today) {
  // Sender line above the window (the return address zone of form B).
  std::string back;
  // Joins the sender lines with a middle dot into one line, so three lines A, B and C give "A · B
  // · C".
  for (const std::string& l : sender.lines) back += (back.empty() ? "" : " · ") + l;
  lp.Font(7);
  // 5 mm inside the window, which begins 20 mm from the left and 45 mm from the top.
  lp.Text(20 + 5, 45 + 4, back);
  lp.Font(11);
  // The recipient lines start 17.7 mm into the window, below the return-address line.
  double y = 45 + 17.7;
  for (const std::string& l : letter.recipient) {
    lp.Text(20 + 5, y, l);
    y += lp.LineHeight();
  }
  lp.Font(10);
  // Date and customer number stand at 125 mm, to the right of the window.
  lp.Text(125, 55, "Datum: " + today);
  lp.Text(125, 55 + lp.LineHeight(), "Kundennummer: " + openitems::TrimmedText(letter.account));
}

double ItemHeads(LetterPainter& lp, double y) {
  lp.Font(9, true);
  lp.Text(kLeft, y, "Beleg");
  lp.Text(kLeft + 30, y, "Datum");
  lp.Right(kLeft + 95, y, "Betrag");
  lp.Right(kLeft + 130, y, "offen");
  lp.Right(kRight, y, "Tage überfällig");
  lp.Rule(kLeft, kRight, y + 1.5);
  lp.Font(9);
  // Item rows start one line plus 1 mm below the heads.
  return y + lp.LineHeight() + 1;
}

bool DrawLetter(LetterPainter& lp, const DunningLetter& letter, const LetterSender& sender, const std::string& today) {
  Head(lp, letter, sender, today);
  lp.Font(11, true);
  static const char* kSubjects[3] = {"Zahlungserinnerung", "2. Mahnung", "3. Mahnung"};
  // letter.level must be 1..3 to index the subjects.
  lp.Text(kLeft, 104, kSubjects[letter.level - 1]);
  lp.Font(10);
  double y = lp.Paragraph(kLeft, 112, kRight - kLeft, letter.text) + 6;
  y = ItemHeads(lp, y);
  for (const openitems::LetterItem& i : letter.items) {
    // A row that would start below 255 mm goes to a new page. The foot is drawn on the full page
    // first, then the table heads are repeated 30 mm from the top.
    if (y > kItemsBottom) {
      Foot(lp, sender);
      if (!lp.NewPage()) return false;
      y = ItemHeads(lp, 30);
    }
    lp.Text(kLeft, y, i.voucher);
    lp.Text(kLeft + 30, y, i.date);
    lp.Right(kLeft + 95, y, openitems::ShownMoney(i.amount));
    lp.Right(kLeft + 130, y, openitems::ShownMoney(i.outstanding));
    lp.Right(kRight, y, std::to_string(i.daysOverdue));
    y += lp.LineHeight();
  }
  // y has already moved one line past the last row, so the rule is drawn just under that row's
  // baseline.
  lp.Rule(kLeft, kRight, y - lp.LineHeight() + 1.5);
  y += 1.5;
  if (!letter.fee.IsZero()) {
    lp.Text(kLeft, y, "Mahngebühr");
    lp.Right(kLeft + 130, y, openitems::ShownMoney(letter.fee));
    y += lp.LineHeight();
  }
  lp.Font(10, true);
  lp.Text(kLeft, y, "Zu zahlender Betrag");
  // The amount due is the items' outstanding total plus the level's fee.
  lp.Right(kLeft + 130, y, openitems::ShownMoney(letter.total + letter.fee));
  lp.Font(10);
  y += lp.LineHeight() * 2;
  if (!sender.iban.empty()) y = lp.Paragraph(kLeft, y, kRight - kLeft, "Bitte überweisen Sie auf unser Konto IBAN " + sender.iban + ".") + 4;
  lp.Text(kLeft, y + 4, "Mit freundlichen Grüßen");
  if (!sender.lines.empty()) lp.Text(kLeft, y + 4 + lp.LineHeight(), sender.lines.front());
  Foot(lp, sender);
  return true;
}

}  // namespace

bool DrawDunningLetters(QPagedPaintDevice& device, const std::vector<DunningLetter>& letters,
                        const LetterSender& sender, const std::string& today) {
  // A4 with zero margins puts the painter's origin at the paper's corner, which all the millimetre
  // positions assume.
  device.setPageSize(QPageSize(QPageSize::A4));
  device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  LetterPainter lp(painter, device);
  for (std::size_t n = 0; n < letters.size(); ++n) {
    // Every letter after the first starts on a new page.
    if (n > 0 && !lp.NewPage()) return false;
    if (!DrawLetter(lp, letters[n], sender, today)) return false;
  }
  // end() reports whether painting finished.
  return painter.end();
}

bool WriteDunningLettersPdf(const std::string& path, const std::vector<DunningLetter>& letters,
                            const LetterSender& sender, const std::string& today) {
  // The PDF is rendered into memory, so a failed draw leaves no file behind.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setTitle("Mahnungen");
    writer.setCreator("TALVERA");
    // 300 dpi makes k_ about 11.81 dots per mm.
    writer.setResolution(300);
    if (!DrawDunningLetters(writer, letters, sender, today)) return false;
  }
  const QByteArray& bytes = buffer.data();
  // The finished bytes go to `path` through WriteFileSafely, with the "%PDF" mark as the rule for
  // a file already at that path.
  return WriteFileSafely(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                         OwnFileRule::Marked("%PDF"));
}

}  // namespace talvera
