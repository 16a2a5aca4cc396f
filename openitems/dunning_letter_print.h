// Dunning letters on paper or in one PDF file: a DIN A4 page per letter
// (more when its items need them), the sender line and the customer's
// address in the window of DIN 5008 form B (20 mm from the left, 45 mm
// from the top, 85 x 45 mm), date, subject, the level's text, the items
// with their days overdue, the fee and the total, and the company's bank
// with its IBAN at the foot.
#pragma once

#include <string>
#include <vector>

#include "openitems/dunning_letters.h"

class QPagedPaintDevice;

namespace talvera {

// Draws the letters onto `device` (a PDF writer or a printer); false when
// it cannot be painted on.
bool DrawDunningLetters(QPagedPaintDevice& device, const std::vector<openitems::DunningLetter>& letters,
                        const openitems::LetterSender& sender, const std::string& today);

// Writes the letters into one PDF file, whole or not at all (temporary
// name, renamed when complete); an existing PDF of that name is replaced.
bool WriteDunningLettersPdf(const std::string& path, const std::vector<openitems::DunningLetter>& letters,
                            const openitems::LetterSender& sender, const std::string& today);

}  // namespace talvera
