/*
 * Checks font face and size choices in combo boxes, shows a sample, and lists font families. On
 * the first failing rule, CheckFontChoice shows a message tied to the control's id and returns
 * false.
 */
#include "widgets/font_choice.h"

#include <QFontDatabase>

#include <QComboBox>
#include <QLabel>

#include "core/message.h"
#include "core/message_numbers.h"

namespace talvera {

bool CheckFontChoice(const QComboBox* face, int faceId, const QComboBox* size, int sizeId,
                     SizeRule rule) {
  // A face must be non-blank and match a listed entry; MatchFixedString compares without regard to
  // case.
  if (face->currentText().trimmed().isEmpty()) return ShowMessage(msg::kChooseFirst, faceId), false;
  if (face->findText(face->currentText(), Qt::MatchFixedString) < 0)
    return ShowMessage(msg::kBadFontFace, faceId), false;
  bool listed = size->findText(size->currentText()) >= 0;
  if (rule == SizeRule::kListedWhenChoice) {
    if (size->currentText().trimmed().isEmpty()) return ShowMessage(msg::kChooseFirst, sizeId), false;
    // Under kListedWhenChoice, a size must be non-blank, and it must be listed only when the combo
    // offers more than one entry. Under any other rule it must always be listed.
    if (size->count() > 1 && !listed) return ShowMessage(msg::kBadFontSize, sizeId), false;
  } else if (!listed) {
    return ShowMessage(msg::kBadFontSize, sizeId), false;
  }
  return true;
}

void ShowFontSample(QLabel* sample, const QComboBox* face, const QComboBox* size) {
  QFont font(face->currentText());
  // Text that is not a number gives 0, which leaves the font's default size.
  int points = size->currentText().toInt();
  if (points > 0) font.setPointSize(points);
  sample->setFont(font);
}

QStringList FontFamilies() {
  QStringList families;
  for (QString family : QFontDatabase::families()) {
    int foundry = family.indexOf(QLatin1String(" ["));
    // A family name followed by " [foundry]" loses that suffix. A duplicate is added once, in the
    // order first seen.
    if (foundry > 0) family.truncate(foundry);
    if (!families.contains(family)) families << family;
  }
  return families;
}

}  // namespace talvera
