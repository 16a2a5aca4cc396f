// talvi-vorlagen RECORD_DIR TARGET_DIR
//
// Saves the chart templates of a record directory (what talvi-charts
// builds) as files of their own, one per template, as the package and the
// installation disks carry them.
#include <cstdio>

#include "installer/first_start.h"
#include "recman/recman.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Aufruf: talvi-vorlagen DATENVERZEICHNIS ZIELVERZEICHNIS\n");
    return 2;
  }
  bool ok = talvera::installer::SaveTemplateFiles(argv[1], argv[2]);
  recman::Shutdown();
  if (!ok) std::fprintf(stderr, "Die Vorlagen aus %s können nicht gesichert werden.\n", argv[1]);
  return ok ? 0 : 1;
}
