// The identification of the DATEV dialog: every field is checked, and
// refused with its message, before a sub-dialog opens.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "core/message_numbers.h"
#include "core/message_recorder.h"
#include "core/settings.h"
#include "interchange/datev_dialogs.h"
#include "support/temp_dir.h"

namespace talvera::testing {
namespace {

// Each row fills every field, then ReadIdentity must return true exactly for rows whose message is
// 0; a refused row must show just that one message and leave the focus last on the row's control.
TEST(DatevExportDialog, IdentificationIsCheckedFieldByField) {
  TempSettingsDir settings;
  struct Row {
    const char* name;
    const char* adviser;
    const char* client;
    const char* kontrollzahl;
    const char* dfvKz;
    // control is the field a refusal moves the focus to; accepted rows leave it 0, and it is not
    // checked for them.
    int message;  // 0: accepted
    int control;
  } rows[] = {
      {"Kontrollzahl equal to the difference", "12345", "678", "11667", "AB", 0, 0},
      {"Kontrollzahl one higher", "12345", "678", "11668", "AB", msg::kKontrollzahlWrong, datevexp::kKontrollzahl},
      {"Kontrollzahl empty", "12345", "678", "", "AB", 0, 0},
      {"adviser zero", "0", "678", "", "AB", msg::kDigitsAboveZero, datevexp::kAdviser},
      {"client with a letter", "12345", "6a", "", "AB", msg::kDigitsAboveZero, datevexp::kClient},
      {"DFV-KZ of one character", "12345", "678", "", "A", msg::kMarkedFieldEmpty, datevexp::kDfvKz},
  };
  for (const Row& r : rows) {
    // A new recorder and dialog for each row, so messages and focus from an earlier row cannot
    // satisfy a later one.
    MessageRecorder messages;
    DatevExportDialog dialog(nullptr, false);
    dialog.SetFieldText(datevexp::kIdentifier, "1");
    dialog.SetFieldText(datevexp::kAdviserName, "Muster");
    dialog.SetFieldText(datevexp::kAdviser, r.adviser);
    dialog.SetFieldText(datevexp::kClient, r.client);
    dialog.SetFieldText(datevexp::kKontrollzahl, r.kontrollzahl);
    dialog.SetFieldText(datevexp::kDfvKz, r.dfvKz);
    dialog.SetFieldText(datevexp::kPath, settings.path());
    datev::KneIdentity identity;
    // The accepted Kontrollzahl 11667 is 12345 minus 678, so one more is refused, and an empty one
    // is not checked at all.
    EXPECT_EQ(dialog.ReadIdentity(identity), r.message == 0) << r.name;
    if (r.message == 0) {
      EXPECT_TRUE(messages.shown.empty()) << r.name;
      // Every accepted row types 12345, so the adviser must come back as that number.
      EXPECT_EQ(identity.adviser, 12345) << r.name;
    } else {
      ASSERT_EQ(messages.Numbers(), std::vector<int>{r.message}) << r.name;
      ASSERT_FALSE(messages.focused.empty()) << r.name;
      EXPECT_EQ(messages.focused.back(), r.control) << r.name;
    }
  }
}

}  // namespace
}  // namespace talvera::testing
