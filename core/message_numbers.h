// The message numbers the code names: one name per number of the message
// table (resources/messages.txt), in the table's order.
//
// Each entry also holds a phrase of its message's text. A test reads the
// built-in table and requires every number to be there with its phrase, so a
// name cannot drift to another message, nor point at a text that was removed.
// The phrase is compared with "ß" read as "ss".
//
// To name a new number, add its line here (in ascending order) and use
// `msg::kName`; declare no message numbers of your own elsewhere.
#pragma once

#include <cstddef>
#include <iterator>

// An X-macro: each X(name, number, phrase) entry is expanded once into a constant and once into a
// NamedMessage record below, so a name, its number and its phrase cannot get out of step. Phrases
// may contain a placeholder such as %s, as the entries for 201 and 723 do, because they quote the
// stored text that Format later fills. A phrase need not be unique (84 and 85 share one); only the
// numbers must be unique. The number alone decides the box style through MessageStyle: for
// example, kDatabaseNotInitialised (513) gets kStopOk, the kAsk entries from 901 to 930 get
// kQuestionYesNo, and kChangedElsewhere (3180) falls back to kExclamationOk.
#define TALVERA_MESSAGE_NUMBERS(X)                                                                         \
  X(kChooseFromList,                  1, "Eintrag aus der markierten Liste")                               \
  X(kMarkedFieldEmpty,                2, "Eingabe in dem markierten Feld")                                 \
  X(kDigitsOnly,                      3, "in das markierte Feld nur Ziffern")                              \
  X(kAccountNumberTaken,              4, "Kontonummer ist bereits vorhanden")                              \
  X(kChooseFirst,                     5, "Auswahl getroffen")                                              \
  X(kBadDay,                          6, "Tagesangabe")                                                    \
  X(kBadMonth,                        7, "Monatsangabe")                                                   \
  X(kBadYear,                         8, "Jahresangabe")                                                   \
  X(kYearChangeIncomplete,           10, "Jahreswechsel kann nicht vollständig")                           \
  X(kDiskTooFull,                    11, "Zu wenig freier Platz")                                          \
  X(kYearChangeNeedsTwoMegabytes,    12, "mindestens zwei MByte")                                          \
  X(kShortCodeTaken,                 13, "Kürzel ist bereits vergeben")                                    \
  X(kDeleteAllWarning,               14, "ALLE LÖSCHEN")                                                   \
  X(kBadPercentage,                  15, "Prozentsatz zwischen 0,00 und 99,99")                            \
  X(kAskDeleteAllAccounts,           16, "alle löschbaren Konten löschen")                                 \
  X(kFinishBookingFirst,             18, "bevor Sie die Kontensalden einsehen")                            \
  X(kPersonalAccountNumber,          19, "bezieht sich auf ein Kreditoren")                                \
  X(kListIncomplete,                 20, "Liste kann nicht vollständig aufgebaut werden")                  \
  X(kAskBackup,                      21, "Datenbankdateien sichern")                                       \
  X(kFieldEmpty,                     22, "Einfügemarke")                                                   \
  X(kAmountFormat,                   23, "Vorkommastellen")                                                \
  X(kBalanceSheetFailed,             25, "aktuelle Bilanz kann nicht erstellt werden")                     \
  X(kOpeningBalanceSheetFailed,      26, "Eröffnungsbilanz kann nicht erstellt werden")                    \
  X(kNoPostingsInPeriod,             27, "keine Buchungen getätigt")                                       \
  X(kDiskBelow100KB,                 28, "weniger als 100 KByte")                                          \
  X(kNoDeletableAccount,             29, "kein löschbares Konto")                                          \
  X(kSameDebitAndCredit,             30, "Soll- und Habenkontonummer müssen verschieden")                  \
  X(kNoSuchDebitAccount,             33, "Sollkonto existiert nicht")                                      \
  X(kNoSuchCreditAccount,            35, "Habenkonto existiert nicht")                                     \
  X(kNoSuchAccount,                  36, "Das angegebene Konto existiert nicht")                           \
  X(kBadFontFace,                    37, "Unzulässige Schriftart")                                         \
  X(kBadFontSize,                    38, "Schriftgröße!")                                                  \
  X(kBatchListIncomplete,            40, "Stapelbuchungen kann nicht vollständig gefüllt werden")          \
  X(kTopBatchNotPosted,              41, "oberste Buchung in der Listbox kann nicht verbucht werden")      \
  X(kOnlyEmptySheets,                43, "nur leere Kontenblätter")                                        \
  X(kRestoreIncomplete,                48, "vollständig geholt")                                         \
  X(kFontTooLarge,                   49, "Schrift ist zu groß")                                            \
  X(kChartFailed,                    50, "Kontenplan kann nicht erstellt werden")                          \
  X(kPeriodProfitAndLossFailed,      51, "Perioden-GuV kann nicht erstellt werden")                        \
  X(kOutOfMemory,                    52, "Zu wenig Speicherplatz")                                         \
  X(kNoPrinter,                      53, "keinen Drucker installiert")                                     \
  X(kStillPrinting,                  54, "noch gedruckt")                                                  \
  X(kTrialBalanceFailed,             55, "Saldenliste kann nicht erstellt werden")                         \
  X(kUstvaFailed,                    56, "Voranmeldung kann nicht erstellt werden")                        \
  X(kAccountSheetFailed,             57, "Kontoblatt kann nicht erstellt werden")                          \
  X(kJournalFailed,                  58, "Buchungsjournal kann nicht erstellt werden")                     \
  X(kNotInstalled,                   60, "nicht vollständig installiert")                                  \
  X(kProfitAndLossFailed,            61, "aktuelle GuV kann nicht erstellt werden")                        \
  X(kBookingNotPosted,               62, "letzte Buchung kann nicht gebucht werden")                       \
  X(kBackupDiskFull,                   64, "Sicherungsdiskette ist voll")                                \
  X(kBackupDiskError,                  65, "Diskettenfehler")                                            \
  X(kRestoreDiskFull,                  66, "Das Holen wird abgebrochen")                                 \
  X(kAskRestore,                     69, "Datenbankdateien können nicht geöffnet werden")                  \
  X(kCannotSetBackupDirectory,         72, "Das Sichern wird abgebrochen")                               \
  X(kDiskBelow1MBWarning,            74, "weniger als 1 MByte Speicherplatz frei")                         \
  X(kDiskBelow1MB,                   75, "weniger als 1 MByte frei")                                       \
  X(kClosingOverviewFailed,          76, "übersicht kann nicht erstellt werden")                           \
  X(kNoArchivedYears,                77, "keine archivierten Jahrgänge")                                   \
  X(kArchiveUnreadable,              78, "Archiv kann nicht geöffnet")                                     \
  X(kMandantNotInitialised,          80, "Mandant kann nicht initialisiert werden")                        \
  X(kTaxRateNotCreated,              81, "Steuersatz kann nicht angelegt werden")                          \
  X(kDateOutsidePostableYears,       83, "außerhalb der bebuchbaren Geschäftsjahre")                       \
  X(kPostingDateOutsideYears,        84, "innerhalb der bebuchbaren Geschäftsjahre")                       \
  X(kYearNotPostable,                85, "innerhalb der bebuchbaren Geschäftsjahre")                       \
  X(kFirstDateAfterSecond,           86, "erste Datum darf nicht größer")                                  \
  X(kDatesNotInOneFiscalYear,        87, "innerhalb eines Geschäftsjahres")                                \
  X(kYearNotOpen,                    88, "Geschäftsjahr ist nicht geöffnet")                               \
  X(kAllBatchesPosted,               89, "konnten alle verbucht werden")                                   \
  X(kChooseBookingForBalances,       90, "zuerst die Buchung auswählen")                                   \
  X(kFinishBatchFirst,               91, "bevor Sie diese übernehmen")                                     \
  X(kTaxAccountUnknown,              92, "Steuerkonto kann nicht ermittelt werden")                        \
  X(kBalancesUnavailable,            93, "Kontensalden können nicht ermittelt werden")                     \
  X(kAskDeleteMandant,               95, "Mandanten wirklich löschen")                                     \
  X(kChooseMandantAndConfirm,        96, "einen Mandanten auswählen")                                      \
  X(kMandantNotAllDeleted,           97, "Mandantendateien können nicht vollständig gelöscht werden")      \
  X(kBatchesWaiting,                 99, "ausstehende Stapelbuchungen")                                    \
  X(kBackupOfOtherMandant,            100, "von einem anderen Mandanten")                                \
  X(kBankCodeDigits,                102, "genau 8 Ziffern")                                                \
  X(kDetailsNotStored,              103, "Die Angaben können nicht abgespeichert werden")                  \
  X(kRecordNotDeleted,              104, "Der Datensatz kann nicht gelöscht werden")                       \
  X(kTransfersWaiting,              106, "ausstehende Überweisungsaufträge")                               \
  X(kClosingOnLastDay,              112, "am letzten Tag des Geschäftsjahres")                             \
  X(kBadImportVatAccount,           114, "EUST-Kontonummer ist nicht korrekt")                             \
  X(kStructureUnreadable,           115, "Aufbaudateien können nicht ausgewertet werden")                  \
  X(kGroupNotCreated,               116, "Gruppe kann nicht angelegt werden")                              \
  X(kGroupNotChanged,               117, "Gruppe kann nicht geändert werden")                              \
  X(kAttributesNotChanged,          118, "Attribute können nicht geändert werden")                         \
  X(kAskDeleteGroup,                119, "Gruppe wirklich löschen")                                        \
  X(kAssignToGroup,                 120, "einer Gruppe in der Liste der zugeordneten Einträge")            \
  X(kAccountNotAssigned,            121, "Konto kann nicht zugeordnet werden")                             \
  X(kOnlyAccountsOut,               122, "nur Konten aushängen")                                           \
  X(kAccountNotTakenOut,            123, "Konto kann nicht ausgehängt werden")                             \
  X(kAccountNotMoved,               124, "Konto kann nicht umgehängt werden")                              \
  X(kGroupNotDeeper,                125, "nicht in eine tiefere Ebene")                                    \
  X(kGroupNotMoved,                 126, "Gruppe kann nicht umgehängt werden")                             \
  X(kWrongPassword,                 127, "Falsches Passwort")                                              \
  X(kPasswordNotStored,             128, "Passwort kann nicht abgespeichert werden")                       \
  X(kInsertInitialisedDisk,         129, "initialisierte Diskette")                                        \
  X(kDiskNotInitialised,            130, "nicht vollständig initialisiert")                                \
  X(kExportFileNotCreated,           131, "Erfassungsdatei kann nicht erstellt")                            \
  X(kDigitsAboveZero,               132, "muss größer als 0 sein")                                         \
  X(kDataExported,                  133, "Die Daten wurden exportiert")                                    \
  X(kNoAccountOfKind,               134, "kein Konto der gewählten Kontoart")                              \
  X(kAskExportDespiteBatches,       135, "Datev-Export trotzdem")                                          \
  X(kAskDiskInitialised,            136, "Schnittstellensoftware initialisiert")                           \
  X(kInsertDatevDisk,               137, "DATEV - Diskette")                                               \
  X(kGroupOnlyOntoGroup,            139, "nur an eine andere Gruppe umgehängt werden")                     \
  X(kAskAlternativeToo,             140, "Ausweichzuordnung")                                              \
  X(kKontrollzahlWrong,             141, "Beraternummer minus der Mandantennummer")                        \
  X(kDatevAccountTooLong,           142, "höchstens 5-stellig")                                            \
  X(kSplitTooManyAccounts,          143, "maximal 10 Konten")                                              \
  X(kSplitSumsDiffer,               144, "Sollsumme")                                                      \
  X(kSplitNeedsDebitAndCredit,      145, "mindestens ein Soll- und ein Habenkonto")                        \
  X(kNoMemoryForCopy,               146, "Kopieren nicht möglich")                                         \
  X(kSplitAccountsEqual,            147, "Konten in einer Splitbuchung müssen verschieden sein")           \
  X(kPeriodBalanceSheetFailed,      149, "Perioden-Bilanz kann nicht erstellt werden")                     \
  X(kOpenItemsNotStored,            150, "OP-Belege können nicht abgespeichert werden")                    \
  X(kAskDeleteOpenItem,              152, "ausgewählten Offenen Posten löschen")                           \
  X(kAlphanumericOnly,              155, "nur alphanumerische Zeichen")                                    \
  X(kDateOutsidePostingMonth,       158, "außerhalb des gewählten Buchungsmonats")                         \
  X(kDunningFileWhere,               163, "Serienbriefdatei für Ihre Mahnungen")                           \
  X(kDunningFileNotCreated,         164, "Serienbriefdatei kann nicht erstellt")                           \
  X(kDunningFileCreated,            165, "Serienbriefdatei ist nun erstellt")                              \
  X(kChooseBankWithConnection,       166, "Bankverbindung in der Bankenverwaltung")                        \
  X(kAskSettlementBatch,             170, "in den Ausgleichsstapel eingestellt")                           \
  X(kInvalidAccountNumber,           171, "Kontonummer ist ungültig")                                      \
  X(kNothingToDun,                  172, "gemahnt werden könnten")                                         \
  X(kDunningLevelTooHigh,            173, "Werte kleiner als 4")                                           \
  X(kAccountUnreadable,             186, "Konto kann nicht gelesen werden")                                \
  X(kOpenItemUnreadable,            190, "Ein offener Posten kann nicht gelesen")                          \
  X(kCompanyMasterNotChanged,       191, "Firmenstammdatei kann nicht geändert werden")                    \
  X(kAccountHasBank,                192, "bereits eine Bankverbindung")                                    \
  X(kTaxWithoutRate,                193, "steuerfreie Buchung mit einem Steuerbetrag")                     \
  X(kAskLeaveCardUnbalanced,         194, "nicht mit der OP-Summe")                                        \
  X(kTaxExceedsGross,               196, "nicht größer als der Bruttobetrag")                              \
  X(kTaxSignDiffers,                197, "gleiche Vorzeichen")                                             \
  X(kReorganisationFailed,          199, "Reorganisation kann nicht durchgeführt werden")                  \
  X(kAskReplaceYear,                  200, "durch die Sicherungsdaten ersetzt")                          \
  X(kYearFilesNotOpened,            201, "Die Dateien des Jahres %s können nicht geöffnet werden")         \
  X(kYearChangeDone,                202, "Jahreswechsel wurde erfolgreich")                                \
  X(kMisplacedAccount,              204, "saldenfalsch")                                                   \
  X(kDatevDebitorRange,             207, "von 10000 bis 69999")                                            \
  X(kDatevKreditorRange,            208, "von 70000 bis 99999")                                            \
  X(kInsertBackupDisk,                209, "Sicherungsdiskette Nummer")                                  \
  X(kAccountNotInChart,             210, "nicht im Kontenrahmen")                                          \
  X(kAskReorganise,                 400, "Sollen die Daten des aktuellen Mandanten reorganisiert werden")  \
  X(kMandantNameExists,             401, "name existiert bereits")                                         \
  X(kAskImportVatAccount,           402, "Einfuhrumsatzsteuerkonto festgelegt")                            \
  X(kImportAccountNotTaken,         404, "Konto kann nicht übernommen werden")                             \
  X(kImportFileUnusable,            405, "Importdatei kann nicht geöffnet werden")                         \
  X(kImportComplete,                406, "Die Daten wurden vollständig importiert")                        \
  X(kReorganised,                   407, "Die Daten wurden reorganisiert")                                 \
  X(kClosePostingDialogFirst,       412, "zuerst den Buchungsdialog")                                      \
  X(kAccountNotDeleted,             413, "Das Konto kann nicht gelöscht werden")                           \
  X(kFileEmpty,                     415, "Die Datei ist leer")                                             \
  X(kBatchFull,                     416, "keine weiteren Stapelbuchungen")                                 \
  X(kImportIncomplete,              417, "fehlerhaften Datenzeilen")                                       \
  X(kErrorFileNotOpened,            418, "Fehlerdatei kann nicht geöffnet werden")                         \
  X(kImportBookingNotPosted,        419, "Buchung kann nicht verbucht werden! Sie befindet sich")          \
  X(kZmFailed,                      422, "Zusammenfassende Meldung kann nicht erstellt")                  \
  X(kChooseCurrency,                423, "eine Währung aus")                                               \
  X(kChooseRate,                    424, "einen Kurs aus")                                                 \
  X(kRateNotDeleted,                425, "Kurs kann nicht gelöscht werden")                                \
  X(kDayHasRate,                    426, "bereits ein Kurs")                                               \
  X(kAskEnterRate,                  427, "noch kein Wechselkurs")                                          \
  X(kAmountNotConverted,            428, "Betrag kann nicht umgerechnet werden")                           \
  X(kCurrencyGainAccountsMissing,   429, "Konten für Währungsverluste und -gewinne")                      \
  X(kUstvaKeyAbove20,               430, "größer als 20")                                                  \
  X(kMonthHasAverageRate,           431, "Durchschnittskurs")                                              \
  X(kRevenueNeedsUstvaKey,          432, "Umsatzerlöskonto")                                               \
  X(kStructureInconsistent,         433, "Konsistenz zwischen den Sachkonten- und Aufbaudateien")          \
  X(kDomesticPersonalNoCurrency,    434, "inländischen Personenkonten")                                    \
  X(kBatchTypeUnknown,              436, "Stapeltyp kann nicht ermittelt werden")                          \
  X(kAccountStillUsed,              480, "noch verwendet")                                                 \
  X(kEnterAccountNumber,            500, "eine Kontonummer eingeben")                                      \
  X(kAccountNumbersEqual,           501, "Kontennummern müssen verschieden sein")                          \
  X(kRecordsNotModified,            502, "nicht vollständig modifiziert")                                  \
  X(kCompanyMasterNotStored,        503, "Firmenstammdaten können nicht abgespeichert werden")             \
  X(kCompanyNameMissing,            504, "Firmennamen")                                                    \
  X(kTaxOfficeMissing,              505, "Ihr Finanzamt an")                                               \
  X(kTaxNumberMissing,              506, "Ihre Steuernummer an")                                           \
  X(kMandantFilesIncomplete,        507, "Datenbankdateien können nicht vollständig angelegt werden")      \
  X(kShortCodesEqual,               508, "Kürzel müssen verschieden sein")                                 \
  X(kEnterShortCode,                509, "ein Kürzel eingeben")                                            \
  X(kMandantInstalled,              510, "Der Mandant wurde installiert")                                  \
  X(kMandantAlreadyInstalled,       511, "bereits installiert")                                            \
  X(kCarryForwardAccountReserved,   512, "Saldovortragskonto reserviert")                                  \
  X(kDatabaseNotInitialised,        513, "Datenbank kann nicht initialisiert werden")                      \
  X(kMandantDirectoryNotCreated,    514, "Mandantenverzeichnis kann nicht angelegt werden")                \
  X(kBackupStarting,                  517, "Die Daten werden nun gesichert")                             \
  X(kAmountZero,                    518, "ungleich 0,00")                                                  \
  X(kNoOtherMandant,                519, "keine anderen Mandanten")                                        \
  X(kDataTakenOver,                 520, "Die Daten wurden übernommen")                                    \
  X(kTakeOverStructureOnly,         521, "ohne die Sachkontendatei")                                       \
  X(kBalancesReorganised,             522, "erfolgreich reorganisiert")                                  \
  X(kListNotPrintableNow,           524, "zu diesem Zeitpunkt nicht ausgedruckt werden")                   \
  X(kTaxReclassificationWarning,    525, "Steuerumbuchung")                                                \
  X(kCostCentresEqual,              526, "zwei verschiedene Kostenstellen")                                \
  X(kNoNewCostPostings,             527, "keine neuen Buchungen getätigt")                                 \
  X(kSettlementNotCreated,          528, "Ausgleichsbuchung für %s kann nicht erstellt")                   \
  X(kEnterBankCode,                 529, "nur aus Ziffern zusammensetzen")                                 \
  X(kUserNameMissing,               533, "Benutzernamen")                                                  \
  X(kUserNameUnknown,               534, "Benutzername unbekannt")                                         \
  X(kNoRightToDeleteMandant,        535, "nicht das Recht, diesen Mandanten zu löschen")                   \
  X(kReconciliationFailed,          537, "Umsatzsteuerverprobung kann nicht erstellt")                    \
  X(kNoItemDifferences,             539, "Ausstand vom Saldo abweicht")                                    \
  X(kNoUsableRecords,               542, "keine nutzbaren Datensätze")                                     \
  X(kBackdatedPeriod,               544, "zurückliegende Periode")                                         \
  X(kNotifierNotStarted,            545, "kann nicht gestartet werden")                                    \
  X(kNotifierNotDelivered,          546, "nicht alle Daten an die abhängigen")                             \
  X(kFileNotCreated,                548, "'%s' kann nicht angelegt werden")                                \
  X(kTempFileExists,                549, "Temporärdatei")                                                  \
  X(kDataNotConverted,              700, "Die Daten können nicht konvertiert werden")                      \
  X(kCompanyMasterNotConverted,     701, "Firmenstammdatei kann nicht konvertiert werden")                 \
  X(kBookingDateNotRaised,          702, "kann nicht erhöht werden")                                       \
  X(kBackupPathIsDataPath,            703, "gleich dem Datenbankpfad")                                   \
  X(kBatchTaxNotPosted,             704, "Steuer der obersten Stapelbuchung")                              \
  X(kTaxNotPosted,                  705, "Steuer Ihrer vorletzten Buchung")                                \
  X(kWrongFibuPassword,             706, "alte Fibu-Passwort")                                             \
  X(kPasswordRepeatDiffers,         707, "Wiederholung unterscheiden sich")                                \
  X(kWrongEvaluationPassword,       708, "alte Auswertungs-Passwort")                                      \
  X(kComparisonPairsEqual,          709, "Vergleichspaare")                                                \
  X(kTakeOverIncomplete,            710, "nicht vollständig übernommen werden")                            \
  X(kSecondDateBeforeFirst,         711, "zweite Datum muss größer")                                       \
  X(kBookingListFull,               712, "nicht alle Buchungsbelege")                                      \
  X(kBookingListFailed,             714, "Buchungsliste kann nicht erstellt werden")                       \
  X(kNoBookingsSelected,            715, "keine Buchungen ausgewählt")                                     \
  X(kStornoFailed,                  716, "nicht storniert werden")                                         \
  X(kListEntryNotAdded,             718, "Der Eintrag konnte nicht")                                       \
  X(kDialogInUse,                   719, "-Dialog wird gerade benutzt")                                    \
  X(kBatchEmpty,                    720, "Der Stapel ist leer")                                            \
  X(kSalesStatisticsFailed,         722, "Die Umsatzstatistik kann nicht erstellt werden")                 \
  X(kFileNotOpened,                 723, "Die Datei %s kann nicht geöffnet werden")                        \
  X(kAccountPostedMeanwhile,        724, "in der Zwischenzeit bebucht")                                    \
  X(kNoAccountMeetsConditions,      725, "die die geforderten Bedingungen")                                \
  X(kEnterGeneralAccount,           726, "ein Sachkonto an")                                               \
  X(kSalesStatisticsTooLarge,       727, "Bitte schränken Sie Ihre Auswahl ein")                           \
  X(kCarryForwardAccountOpen,       728, "Vortragskonto %s")                                               \
  X(kOpenItemChangedMeanwhile,      730, "Der OP kann nicht geändert werden")                              \
  X(kBalancesNotReorganised,          732, "nicht vollständig durchgeführt")                             \
  X(kChooseAccountKind,               733, "Kontenart zum Reorganisieren")                               \
  X(kListEmpty,                     734, "Diese Liste ist leer")                                           \
  X(kListNotPrinted,                735, "Liste konnte nicht ausgedruckt werden")                          \
  X(kCostCentreMissing,             736, "Kostenstelle %s wurde noch nicht angelegt")                      \
  X(kFixedRateUnchangeable,         737, "festem Steuersatz")                                              \
  X(kCostJournalFailed,             738, "Das Kostenjournal kann nicht erstellt werden")                   \
  X(kNoCostCentres,                 739, "keine Kostenstellen vorhanden")                                  \
  X(kCostBalancesFailed,            740, "Kostensaldenliste kann nicht erstellt")                          \
  X(kCostCentreListFailed,          741, "Kostenstellenliste kann nicht erstellt")                         \
  X(kCostExportNotRenamed,          742, "Kostenrechnungsexport-Datei")                                    \
  X(kNoCostTypes,                   743, "keine Kostenarten vorhanden")                                    \
  X(kNoPostedCostCentres,           744, "keine bebuchten Kostenstellen")                                  \
  X(kSumOverflow,                   745, "Überlauf der Summe")                                             \
  X(kDatesInDifferentYears,         746, "im gleichen Buchjahr")                                           \
  X(kCostAllocationFailed,          747, "Kostenaufteilungsliste kann nicht erstellt")                     \
  X(kCostCentreRequired,            750, "zumindest eine Kostenstelle")                                    \
  X(kOtherFiscalYearStart,            751, "anderen Geschäftsjahresbeginn")                              \
  X(kNoCostCentresOnTwoPlAccounts,  752, "zwei GuV-Konten darf keine Kostenstellen")                       \
  X(kImportStopped,                 754, "Import wurde nicht vollständig")                                 \
  X(kNothingMarkedToChange,         756, "kein Eintrag zum Ändern")                                        \
  X(kBadPrintOffset,                757, "Offset zwischen")                                                \
  X(kQifUnreadable,                 758, "Fehler beim Lesen der QIF")                                      \
  X(kQifBadFormat,                  759, "Format der QIF-Datei")                                           \
  X(kQifImportFailed,               760, "Fehler beim QIF-Import")                                         \
  X(kQifBadLine,                    761, "Fehler beim Auswerten der Zeile")                                \
  X(kAccountExistsInPreviousYear,   762, "bereits im Vorjahr")                                             \
  X(kBadSeparatorCode,              766, "ASCII-Code (zwischen 1und 255)")                                 \
  X(kSettlementOnlyCurrentYear,     767, "OP-Ausgleich ins Vorjahr")                                       \
  X(kDeductionAccountsMissing,      768, "nicht alle Abzugskonten")                                        \
  X(kOpenItemWithoutDeduction,      769, "fehlt das Abzugskonto")                                          \
  X(kCollectiveAccountDirect,       770, "nicht direkt bebucht werden")                                    \
  X(kSettlementNotUndone,           771, "OP-Ausgleichsbuchung darf nicht")                                \
  X(kItemsNotReconciled,            772, "können nicht abgeglichen werden")                                \
  X(kDatabaseTooOld,                775, "kleiner als 2.2")                                                \
  X(kSplitPersonalMix,              776, "Kreditoren und Debitoren nicht gleichzeitig")                    \
  X(kImportErrorFileNotCreated,     777, "Import-Fehlerdatei kann nicht angelegt")                          \
  X(kMonthLocked,                   780, "Monat liegt innerhalb des gesperrten")                           \
  X(kOldCompanyMasterNotRenamed,    781, "alte Firmenstammdatei")                                          \
  X(kNewCompanyMasterNotRenamed,    782, "neue Firmenstammdatei")                                          \
  X(kLockedBookingRefused,          785, "Die Buchung %s liegt innerhalb des gesperrten")                  \
  X(kNotOurBackup,                    786, "keine Sicherung von TALVERA")                                \
  X(kBackupBeforeYearChange,          787, "vor dem Jahreswechsel")                                      \
  X(kBackupDamaged,                   788, "stimmt nicht mit ihrer Prüfsumme")                           \
  X(kYearChangeNothingChanged,      789, "Ihre Daten sind unverändert")                                    \
  X(kCarryForwardDayFull,           790, "Saldovortragsbuchung")                                           \
  X(kMandantInUse,                  791, "noch an einem anderen Arbeitsplatz")                             \
  X(kDirectoryHoldsData,            792, "liegen bereits Daten")                                           \
  X(kMandantBeingChanged,           793, "kann jetzt nicht geöffnet werden")                               \
  X(kNoReverseChargeRate,           794, "13b-Steuersatz")                                                 \
  X(kRestoredBooksInconsistent,       795, "ist beschädigt (Indizes oder Schlüssel")   \
  X(kYearImageNotOnServer,          796, "nur in eine Datenablage ohne Datenbankserver")                   \
  X(kWrongUserPassword,             797, "alte Benutzer-Passwort")                                         \
  X(kOnlyAdministrator,             798, "einzige mit dem Recht zur Administration")                       \
  X(kAccountMissingInYear,          799, "in dem bebuchten Jahr nicht vorhanden")                          \
  X(kUstvaLocksPeriod,              804, "Nach dem Ausdruck der Voranmeldung")                             \
  X(kAskConvert,                    901, "müssen konvertiert werden")                                      \
  X(kAskEvaluationPasswordAgain,    902, "Auswertungen ist ungültig")                                      \
  X(kAskDeleteOtherFiles,             905, "weitere Dateien")                                            \
  X(kAskReorganiseAfterRestore,       906, "auch im Vorjahr reorganisiert")                              \
  X(kAskTakePaymentTerms,            907, "Zahlungsbedingungen übernommen")                                \
  X(kAskOwnReceivablesAccount,      909, "normalen Forderungskonto")                                       \
  X(kAskOwnPayablesAccount,         910, "normalen Verbindlichkeitenkonto")                                \
  X(kAskBankWithoutName,            911, "Bankname benötigt")                                              \
  X(kAskTakeOverAgain,              912, "bereits übernommen")                                             \
  X(kAskEndTakeOver,                916, "nicht alle Buchungen übernommen")                                \
  X(kAskSaveRights,                 917, "Rechte des ausgewählten Benutzers")                              \
  X(kAskDeleteUser,                 918, "Benutzer wirklich gelöscht")                                     \
  X(kAskShowImportErrors,           919, "Fehler oder Warnungen aufgetreten")                               \
  X(kAskPostInLockedPeriod,         920, "Buchung trotzdem verbuchen")                                     \
  X(kAskQuitWithoutBackup,          921, "Datensicherung ist in dieser Version")                           \
  X(kAskPostRecoveredBooking,       922, "beim letzten Buchen nicht mehr verbucht")                        \
  X(kAskPendingBeforeYearChange,    930, "noch nicht verbuchte Buchungen")                                 \
  X(kUstvaIncompleteNoRight,        980, "kein Recht, diese Daten zu ergänzen")                            \
  X(kUstvaIncompleteAskComplete,    981, "fehlenden Daten vor dem Erstellen ergänzen")                     \
  X(kDunningLetterHeader,         1824, "Belegdatum")                                                    \
  X(kChangedElsewhere,             3180, "von einem anderen Platz aus geändert")                           \
  X(kCostTypesHeading,             3301, "Kostenart;Bezeichnung")                                          \
  X(kCostJournalHeading,           3302, "Kostenart;Belegdatum")                                           \
  X(kCostTableHeading,             3303, "Kostenart;Zeitraum")                                             \
  X(kIbanCharacters,               4201, "nur aus Buchstaben und Ziffern")                                 \
  X(kIbanCountry,                  4202, "gibt es keine IBAN")                                             \
  X(kIbanLength,                   4203, "vorgeschriebene Länge")                                          \
  X(kIbanCheckDigits,              4204, "Prüfziffern der IBAN")                                           \
  X(kBicFormat,                    4205, "Eine BIC besteht aus 8 oder 11 Zeichen")                         \
  X(kCurrencyCodeFormat,           4206, "ISO 4217")                                                       \
  X(kEntryTooLong,                 4220, "ist zu lang")                                                  \
  X(kImportNoAccountNumber,        5300, "Keine Kontonummer angegeben")                                    \
  X(kImportAccountNotDigits,       5301, "darf nur Ziffern enthalten")                                     \
  X(kImportAccountTooLong,         5302, "Kontonummer hat mehr als 7 Stellen")                             \
  X(kImportNoShortCode,            5303, "Kein Kürzel")                                                    \
  X(kImportNoAccountName,          5304, "Kein Kontoname")                                                 \
  X(kImportNoTaxKey,               5305, "Keine Steuerkennung")                                            \
  X(kImportTaxKeyNotAllowed,       5306, "Unzulässige Steuerkennung")                                      \
  X(kImportBadRate,                5307, "Fehlerhafter Steuersatz")                                        \
  X(kImportNoCostCentreNumber,     5308, "Keine Kostenstellennummer")                                      \
  X(kImportCostCentreTooLong,      5309, "Kostenstellennummer hat mehr als 7")                             \
  X(kImportNumberDoesNotFit,       5310, "Zahl passt nicht in ihr Feld")                                   \
  X(kImportKindNotAllowed,         5320, "Unzulässige Buchungsart")                                        \
  X(kImportBadDocumentDate,        5321, "Unzulässiges Belegdatum")                                        \
  X(kImportNoDebitAccount,         5322, "Kein Sollkonto")                                                 \
  X(kImportDebitAccountUnknown,    5323, "Sollkonto existiert nicht")                                      \
  X(kImportNoCreditAccount,        5324, "Kein Habenkonto")                                                \
  X(kImportCreditAccountUnknown,   5325, "Habenkonto existiert nicht")                                     \
  X(kImportNoGross,                5326, "Kein Bruttobetrag")                                              \
  X(kImportBadGross,               5327, "Fehlerhafter Bruttobetrag")                                      \
  X(kImportBadTax,                 5328, "Fehlerhafter Steuerbetrag")                                      \
  X(kImportNoCashTurnover,         5329, "Kein Ist-Umsatz")                                                \
  X(kImportBadCashTurnover,        5330, "Fehlerhafter Ist-Umsatz")                                        \
  X(kImportNoCashTaxCode,          5331, "Keine Ist-Steuerkennung")                                        \
  X(kImportCashTaxCodeNotAllowed,  5332, "Unzulässige Ist-Steuerkennung")                                  \
  X(kImportCostCentreNotAllowed,   5333, "Unzulässige Kostenstelle")                                       \
  X(kImportNoOwnCurrencyAmount,    5334, "Kein Eigenwährungsbetrag")                                       \
  X(kImportBadOwnCurrencyAmount,   5335, "Unzulässiger Eigenwährungsbetrag")                               \
  X(kImportDocumentNumberTooLong,  5336, "Belegnummer hat mehr als 8 Zeichen")                             \
  X(kImportRateNotDetermined,      5350, "5017")                                                           \
  X(kImportNetNotDetermined,       5351, "5018")                                                           \
  X(kImportRateNotFetched,         5352, "5019")                                                           \
  X(kImportTaxAccountNotFetched,   5353, "5020")                                                           \
  X(kImportLineTooLong,            5390, "länger als 240 Zeichen")                                         \
  X(kImportBookingHasFaultyLine,   5391, "Buchung mit einer fehlerhaften Zeile")                           \
  X(kImportLineUnreadable,         5392, "Zeile kann nicht gelesen werden")                                        \
  X(kNoChartForReport,            5450, "keine Grafik")                                                   \
  X(kFestgeschriebenBookingRefused, 5460, "im festgeschriebenen Zeitraum")                                 \
  X(kFestgeschriebenTotalsRefused,  5461, "ist festgeschrieben")                                           \
  X(kFestschreibungIrrevocable,     5462, "kann nicht zurückgenommen")                                     \
  X(kFestschreibungMonthEnd,        5463, "letzten Tag eines Monats")                                      \
  X(kFestschreibungNotStored,       5464, "Festschreibung bis %s kann nicht")                            \
  X(kOldFormatBackup,               5465, "Sicherung einer früheren Programmversion")

namespace talvera::msg {

// Turns each entry into an inline constexpr int in talvera::msg; inline lets the header be
// included in many translation units without duplicate definitions. For example, msg::kAskBackup
// is 21, which LowMessageStyle shows as a yes/no/cancel question.
#define TALVERA_DECLARE_MESSAGE(name, number, phrase) inline constexpr int name = number;
// The expansion gives one constant per entry, in the order of the list.
TALVERA_MESSAGE_NUMBERS(TALVERA_DECLARE_MESSAGE)
#undef TALVERA_DECLARE_MESSAGE

struct NamedMessage {
  // The entry's identifier as a string, made by the # operator; for example, "kChooseFromList" for
  // 1.
  const char* name;
  // The same value as the constant of that name.
  int number;
  // Matched against the table text with the ß-to-ss rule described at the top of this file; the
  // phrase is not the whole message.
  const char* phrase;  // UTF-8, part of the message's text
};

// Each expansion ends with a comma, which the brace initialiser accepts after its last element
// too.
#define TALVERA_NAMED_MESSAGE(name, number, phrase) NamedMessage{#name, number, phrase},
// The array size follows from the number of entries, and constexpr makes the array usable inside
// NumbersAscend during compilation.
inline constexpr NamedMessage kNamedMessages[] = {TALVERA_MESSAGE_NUMBERS(TALVERA_NAMED_MESSAGE)};
#undef TALVERA_NAMED_MESSAGE

// Ascending order keeps one name per number and the list easy to search.
constexpr bool NumbersAscend() {
  // Each entry is compared with the one before it. Using >= rejects equal neighbours as well, so a
  // duplicate number fails just like one out of order. An empty or one-element list counts as
  // ascending.
  for (std::size_t i = 1; i < std::size(kNamedMessages); ++i)
    if (kNamedMessages[i - 1].number >= kNamedMessages[i].number) return false;
  // Reached only when every neighbouring pair rises; for example, 4220 followed by 5300 passes.
  return true;
}
// Evaluated at compile time, so a new line added out of order or with a number already used stops
// the build instead of reaching the table test.
static_assert(NumbersAscend(), "message numbers must be unique and in ascending order");

}  // namespace talvera::msg
