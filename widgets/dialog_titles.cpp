// The captions of the dialogs in normal German case, by resource name. A new
// dialog adds its line here (the resource name stays its object name).
#include <QHash>
#include <QString>

#include "widgets/dialog_kit.h"

namespace talvera {
namespace {

// Pairs a resource name with its caption as UTF-8 text.
struct TitleEntry {
  const char* resource;
  const char* title;
};

// Each resource name appears once. If a name were repeated, the later line would replace the
// earlier one in the hash. Two resource names may share one caption, as the two "Stapelbuchen"
// entries do.
const TitleEntry kTitles[] = {
    {"MANDANT", "Mandantenverwaltung"},
    {"MANDANLEGEN", "Mandant anlegen"},
    {"TQKR", "Kontenrahmen ändern"},
    {"STAMMDAT", "Firmenstammdaten ändern"},
    {"DATENUEBERNAHME", "Datenübernahme"},
    {"BENUTZERLOGIN", "Benutzer-Login"},
    {"BENUTZERVERW", "Benutzerverwaltung"},
    {"BENUTZERKOPIEREN", "Benutzerrechte kopieren"},
    {"BENUTZERPASSAEN", "Benutzerpasswort ändern"},
    {"PASSAEN", "Passwort ändern"},
    {"PASSTEST", "Passwort angeben"},
    {"STAPELWAHL", "Stapel auswählen"},
    {"EINST", "Einstellungen: Bedienung"},
    {"EINSTBUCH", "Einstellungen: Buchen"},
    {"BSSCHRIFT", "Bildschirmschriftart"},
    {"STEANL", "Steuersatzverwaltung"},
    {"EUST", "Einfuhrumsatzsteuer-Konto festlegen"},
    {"DRUEIN", "Drucker einrichten"},
    {"SCHRIFT", "Schriftart"},
    {"FORMULAREINST", "Formulareinstellungen"},
    {"TQABOUT", "Info über TALVERA"},
    {"BUCSTORNO", "Buchungen stornieren"},
    {"BUCEROMSG", "Eröffnungsbuchungen"},
    {"BUCERO", "Eröffnungsbuchungen"},
    {"SAKTONEU", "Neues Sachkonto"},
    {"SAKTOAEN", "Sachkonto ändern"},
    {"DEBINEU", "Neuer Debitor"},
    {"DEBIAEN", "Debitor ändern"},
    {"KREDNEU", "Neuer Kreditor"},
    {"KREDAEN", "Kreditor ändern"},
    {"KOSTNEU", "Neue Kostenstelle"},
    {"KOSTAEN", "Kostenstelle ändern"},
    {"KTONEU", "Neues Konto"},
    {"KTOLOE", "Konten löschen"},
    {"SOLLWERTE", "Sollwerte"},
    {"SW_ENTWICKLUNG", "Sollwertentwicklung"},
    {"BUCBAT", "Stapelbuchen"},
    {"BUCBATKG", "Stapelbuchen"},
    {"ABORTUEBER", "Stapelbuchungen übernehmen"},
    {"IMPINFO", "Datenimport"},
    {"EXPINFO", "Überweisungen exportieren"},
    {"DATEVINFO", "DATEV-Export"},
    {"MAKINGJW", "Jahreswechsel"},
    {"REORGINFO", "Salden reorganisieren"},
    {"SKIMPINFO", "Import aus Version 2.0"},
    {"TQCOPY", "Daten kopieren"},
    {"DATIMP", "Daten importieren"},
    {"DATEXP", "Daten exportieren"},
    {"KOSTEXPORT", "Kostenrechnungs-Export"},
};

}  // namespace

// Looks up the caption by exact, case-sensitive resource name. An unknown name gives an empty
// QString, and the TalviDialog constructor then keeps the caption it was given.
QString DialogTitle(const QString& resourceName) {
  // The hash is built once, on the first call; C++ guarantees that the initialisation of the
  // static is thread-safe.
  static const QHash<QString, QString> titles = [] {
    QHash<QString, QString> map;
    // Titles are decoded as UTF-8 so that umlauts survive; the resource names are converted as
    // plain strings.
    for (const TitleEntry& e : kTitles) map.insert(e.resource, QString::fromUtf8(e.title));
    return map;
  }();
  // QHash::value returns a default-constructed (empty) QString for a missing key.
  return titles.value(resourceName);
}

}  // namespace talvera
