// The look every dialog shares: the same OK, Abbrechen and Hilfe buttons
// everywhere, and lists as wide as their lines.
#pragma once

#include <QDialogButtonBox>

class QListWidget;
class QPushButton;

namespace talvera {

// OK, Abbrechen and Hilfe look the same in every dialog: the button box's
// standard button (its text, and the style's icon where the style shows
// icons on dialog buttons), in the role the dialog gives it. An OK that
// books and keeps its dialog open stands among the other actions
// (ActionRole). `mnemonic` keeps the Alt key of dialogs that have always
// had one ("&OK").
QPushButton* AddStandardButton(QDialogButtonBox* box, QDialogButtonBox::StandardButton which,
                               QDialogButtonBox::ButtonRole role = QDialogButtonBox::InvalidRole,
                               bool mnemonic = false);

// Widens `list` to its longest line (tabs and all) and room for the
// vertical scroll bar, so that no line hides behind a horizontal one; at
// most half the screen wide, never narrower than it is. Called after each
// filling.
void FitListToEntries(QListWidget* list);

}  // namespace talvera
