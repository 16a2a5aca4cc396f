/*
 * Builds the shared dialog buttons and widens lists to fit their content. AddStandardButton adds a
 * standard button, optionally moves it to another role, and relabels it. FitListToEntries derives
 * a minimum width from the list's first column and the screen.
 */
#include "widgets/dialog_look.h"

#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include "widgets/dialog_kit.h"

namespace talvera {

QPushButton* AddStandardButton(QDialogButtonBox* box, QDialogButtonBox::StandardButton which,
                               QDialogButtonBox::ButtonRole role, bool mnemonic) {
  QString text;
  switch (which) {
    case QDialogButtonBox::Ok: text = mnemonic ? "&OK" : "OK"; break;
    case QDialogButtonBox::Cancel: text = mnemonic ? "&Abbrechen" : "Abbrechen"; break;
    case QDialogButtonBox::Help: text = mnemonic ? "&Hilfe" : "Hilfe"; break;
    default: break;
  }
  // The box gives a standard button its icon; taken out and put back, the
  // button keeps it in the role asked for.
  QPushButton* button = box->addButton(which);
  // Removing the button and adding it again under the requested role keeps the button object and
  // its icon.
  if (role != QDialogButtonBox::InvalidRole && role != box->buttonRole(button)) {
    box->removeButton(button);
    box->addButton(button, role);
  }
  // For other standard buttons the text stays empty, and the box's own label stays.
  if (!text.isEmpty()) button->setText(text);
  return button;
}

void FitListToEntries(QListWidget* list) {
  // Returns early when sizeHintForColumn(0) is zero or less, which leaves the width unchanged.
  int lines = list->sizeHintForColumn(0);
  if (lines <= 0) return;
  int width = lines + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() +
              list->fontMetrics().averageCharWidth();
  QRect screen = AvailableScreenArea(list, list->mapToGlobal(QPoint()));
  // The width is capped at half the screen. The max below never narrows the list.
  if (!screen.isEmpty()) width = std::min(width, screen.width() / 2);
  list->setMinimumWidth(std::max(list->minimumWidth(), width));
}

}  // namespace talvera
