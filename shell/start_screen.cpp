/*
 * Builds the start screen, or, with `about` set, the info box with the version, the licence text
 * and an OK button. Both show the available memory taken from /proc/meminfo, and only when a
 * figure could be formatted. ShowFor shows the window centred and runs a local event loop for the
 * given time, so the window paints and events keep flowing. It then hides the window again.
 */
#include "shell/start_screen.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>
#include <string>

#include "core/readable_size.h"
#include "widgets/dialog_look.h"

namespace talvera {
namespace {

// Available memory in KB, as the start screen reports it.
long long AvailableKilobytes() {
  // Reads the file as name, number and unit triples, as in "MemAvailable: 123456 kB". It returns
  // the number of the MemAvailable entry, or 0 when no such entry is read, including when the file
  // cannot be opened.
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  long long value;
  std::string unit;
  while (meminfo >> name >> value >> unit)
    if (name == "MemAvailable:") return value;
  return 0;
}

}  // namespace

StartScreen::StartScreen(QWidget* parent, bool about) : QDialog(parent) {
  setObjectName(about ? "TQABOUT" : "TQSTART");
  setWindowTitle(about ? "Info über TALVERA" : "TALVERA");
  // Only the start screen becomes a frameless splash; the about box keeps its frame and its title.
  if (!about) setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel("TALVERA", this);
  QFont big = name->font();
  // The product name is shown at three times the default point size.
  big.setPointSize(big.pointSize() * 3);
  big.setBold(true);
  name->setFont(big);
  name->setAlignment(Qt::AlignCenter);
  layout->addWidget(name);
  auto* what = new QLabel("Finanzbuchhaltung für Mandanten in Deutschland und Österreich", this);
  what->setAlignment(Qt::AlignCenter);
  layout->addWidget(what);
  if (about) {
    auto* licence = new QLabel(QString("Version %1\nLizenz: GNU General Public License, Version 3 oder neuer\n"
                                       "(GPL-3.0-or-later, siehe Datei LICENSE)")
                                   .arg(TALVERA_VERSION),
                               this);
    licence->setObjectName("licence");
    licence->setAlignment(Qt::AlignCenter);
    layout->addWidget(licence);
  }
  // Without a figure the line says nothing and is left out.
  std::string available = ReadableKilobytes(AvailableKilobytes());
  auto* memory = new QLabel(QString("Freier Speicherplatz: %1").arg(QString::fromStdString(available)), this);
  memory->setObjectName("id1041");
  memory->setAlignment(Qt::AlignCenter);
  memory->setVisible(!available.empty());
  layout->addWidget(memory);
  if (about) {
    auto* buttons = new QDialogButtonBox(this);
    AddStandardButton(buttons, QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
  }
  setMinimumSize(420, 200);
}

void StartScreen::ShowFor(double seconds) {
  show();
  // Places the window's centre on the centre of its screen's geometry; without a screen it stays
  // where show() put it.
  if (QScreen* screen = this->screen())
    move(screen->geometry().center() - rect().center());
  QEventLoop loop;
  // Seconds become milliseconds, so 2.2 gives a 2200 ms timer. The timer quits the loop, and until
  // then exec() keeps processing events.
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  hide();
}

}  // namespace talvera
