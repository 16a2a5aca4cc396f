// The change log shows record fields by German labels: the stored entries
// keep the record view's technical names, the window, the printout and the
// data export translate them.
#include <gtest/gtest.h>

#include <string>

#include "core/change_log.h"
#include "core/layouts/bank.h"
#include "core/layouts/bankiban.h"
#include "core/layouts/kore.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/layouts/steke.h"
#include "core/layouts/user.h"

namespace talvera {
namespace {

struct ShownCase {
  const char* name;
  const char* stored;
  const char* shown;
};

class ShownChangeTextTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownChangeTextTest, TranslatesFieldNamesOnly) {
  EXPECT_EQ(ShownChangeText(GetParam().stored), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownChangeTextTest,
    ::testing::Values(
        ShownCase{"empty", "", ""},
        ShownCase{"one_field", "short_code: \"Neu\"", "Kurzbezeichnung: \"Neu\""},
        ShownCase{"several_fields", "account_no: \"1200\"; name: \"Bank\"; account_class: 2",
                  "Kontonummer: \"1200\"; Name: \"Bank\"; Kontenklasse: 2"},
        ShownCase{"array_element_keeps_its_index", "period_debit[3]: 12,00", "Monatsumsatz Soll[3]: 12,00"},
        ShownCase{"password_marker", "password: (set)", "Passwort: (gesetzt)"},
        ShownCase{"empty_marker", "password: (empty)", "Passwort: (leer)"},
        ShownCase{"hex_form_dropped", "rate_class: 2 (0x0002)", "Steuerklasse: 2"},
        // A value that merely looks like a field name is a value.
        ShownCase{"value_naming_a_field_stays", "name: \"rate: 7\"", "Name: \"rate: 7\""},
        // Settings and structure entries are German already.
        ShownCase{"setting_text_unchanged", "ja", "ja"},
        ShownCase{"unknown_name_unchanged", "Gruppe \"Aktiva\": Konto 1200", "Gruppe \"Aktiva\": Konto 1200"}),
    [](const auto& info) { return std::string(info.param.name); });

// A field added to a logged record layout without a label would show its
// technical name to the user again.
TEST(ChangeLogLabels, EveryFieldOfALoggedLayoutHasAGermanLabel) {
  const layouts::Layout* logged[] = {&layouts::sako::kLayout,  &layouts::personal::kLayout,
                                     &layouts::kore::kLayout,  &layouts::bank::kLayout,
                                     &layouts::bankiban::kLayout, &layouts::steke::kLayout,
                                     &layouts::user::kLayout};
  for (const layouts::Layout* layout : logged)
    for (const layouts::Field& f : layout->fields) {
      if (f.kind == layouts::FieldKind::kReserved) continue;
      EXPECT_NE(FieldLabel(f.name), f.name) << layout->name << "." << f.name;
    }
}

// A new record's fields fill the log's 120 characters and its last field
// is cut: a name cut short once showed as a technical fragment.
TEST(ChangeLogLabels, TextCutWhenLoggedEndsInAnEllipsis) {
  std::string head = "name: \"" + std::string(97, 'x') + "\"; ";
  std::string cutName = head + std::string("prev_credit_turnover: 1").substr(0, 120 - head.size());
  ASSERT_EQ(cutName.size(), 120u);
  EXPECT_EQ(ShownChangeText(cutName), "Name: \"" + std::string(97, 'x') + "\"; …");

  std::string cutValue = head + "street: \"" + std::string(120 - head.size() - 9, 'y');
  ASSERT_EQ(cutValue.size(), 120u);
  EXPECT_EQ(ShownChangeText(cutValue), "Name: \"" + std::string(97, 'x') + "\"; Straße: \"" +
                                           std::string(120 - head.size() - 9, 'y') + "…");
}

TEST(ChangeLogLabels, ShownEntryTranslatesBothSidesAndKeepsTheRest) {
  LoggedChange stored{7, "2026-03-15 10:00:00", "Anna", {"Sachkonto", "1200", "short_code: \"A\"", "short_code: \"B\""}};
  LoggedChange shown = ShownChange(stored);
  EXPECT_EQ(shown.number, 7);
  EXPECT_EQ(shown.who, "Anna");
  EXPECT_EQ(shown.change.object, "1200");
  EXPECT_EQ(shown.change.before, "Kurzbezeichnung: \"A\"");
  EXPECT_EQ(shown.change.after, "Kurzbezeichnung: \"B\"");
}

}  // namespace
}  // namespace talvera
