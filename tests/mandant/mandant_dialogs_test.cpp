// The Mandant dialogs on the offscreen platform, driven by control id.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "core/mandant/company_master.h"
#include "core/mandant/open_mandant.h"
#include "mandant/mandant_fixture.h"
#include "shell/mandant_dialogs.h"

using namespace talvera;
using talvera::testing::MandantTest;

namespace {

// Registers the ChartTemplates environment with gtest, which then owns it; the pointer is kept
// only so that the call runs during static initialisation, before any test of this file.
const auto* const kTemplates =
    ::testing::AddGlobalTestEnvironment(new talvera::testing::ChartTemplates);

// Lets `fill` work on the next modal dialog once it is shown.
void OnNextDialog(std::function<void(TalviDialog&)> fill) {
  // A zero-delay timer fires from the event loop, so the lambda runs only after the code under
  // test has entered the modal dialog's exec(); called at once it would find no dialog yet.
  QTimer::singleShot(0, [fill] {
    auto* d = qobject_cast<TalviDialog*>(QApplication::activeModalWidget());
    // ASSERT_NE only leaves the lambda, so a missing dialog is reported without being
    // dereferenced.
    ASSERT_NE(d, nullptr);
    fill(*d);
    // When fill has neither accepted nor rejected, rejecting here ends the nested exec() so the
    // test cannot hang.
    if (d->isVisible()) d->reject();
  });
}

TEST_F(MandantTest, MandantDialogCreatesAndOpens) {
  using namespace mandant;
  // With no Mandant created yet the list is empty, so neither OK nor Delete has a row to act on.
  MandantDialog d(nullptr);
  ASSERT_FALSE(d.unusable());
  EXPECT_FALSE(d.Control(kIdOkButton)->isEnabled());
  EXPECT_FALSE(d.Control(kDelete)->isEnabled());

  // This is queued before CreateMandant because that call opens the create dialog modally and
  // stays in it until the timer's lambda closes it.
  OnNextDialog([](TalviDialog& c) {
    using namespace mandanlegen;
    EXPECT_EQ(c.Edit(kYear)->text(), "1996");  // today's year
    // The combo index is zero-based: index 3 is stored as fiscalStartMonth 4, as checked below.
    c.Combo(kMonth)->setCurrentIndex(3);
    c.Edit(kName)->setText("Müller & Co");
    c.Edit(kTaxOffice)->setText("Köln-Altstadt");
    c.Edit(kTaxNumber)->setText("214/5678/0815");
    c.Radio(kSkr04)->setChecked(true);
    c.Radio(kCash)->setChecked(true);
    c.accept();
  });
  // Once the create dialog is accepted, the new Mandant is the only list row and is selected,
  // which enables OK.
  d.CreateMandant();
  QListWidget* list = d.List(kList);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "Müller & Co");
  EXPECT_TRUE(d.Control(kIdOkButton)->isEnabled());

  // The new Mandant stands selected: OK opens it (it answered message 5).
  messages_.Clear();
  // Accepting opens the selected Mandant; an empty message list means no message box came up on
  // the way.
  d.accept();
  EXPECT_TRUE(messages_.Numbers().empty());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(MainFilesOpen());
  EXPECT_EQ(CurrentMandant().fiscalStartMonth, 4);
  EXPECT_TRUE(CurrentMandant().cashBasis);
  // Account numbers are kept right-aligned in seven characters, as in "   1200".
  EXPECT_STREQ(CurrentMandant().receivablesAccount, "   1200");
}

TEST_F(MandantTest, ClosingWithoutAChoiceEndsTheProgramOrAsksAgain) {
  ASSERT_EQ(Create("Eins"), 1);
  {
    MandantDialog d(nullptr);
    // Rejecting with nothing chosen sets endProgram.
    d.reject();
    EXPECT_TRUE(d.endProgram());
  }
  {
    // The Mandant was chosen but its files did not open: choose again.
    MandantSeams seams = CurrentMandantSeams();
    // The login seam answers yes for any arguments, so accept gets past the login and on to
    // opening the files.
    seams.login = [](int, int) { return true; };
    SetMandantSeams(seams);
    MandantDialog d(nullptr);
    d.List(mandant::kList)->setCurrentRow(0);
    // Removing kore.btr from the year directory 1996 makes the open fail after the Mandant was
    // chosen.
    recman::DeleteFile(data_ / "1996/kore.btr");
    d.accept();
    messages_.Clear();
    // Only this reject, after the failed open, shows message 96 and keeps the program running.
    d.reject();
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{96});
    EXPECT_FALSE(d.endProgram());
  }
}

TEST_F(MandantTest, SpecialAccountsOnlyForTheBasicChart) {
  CreateMandantDialog d(nullptr);
  using namespace mandanlegen;
  // The special-accounts button starts disabled and follows the kBasic radio.
  EXPECT_FALSE(d.Control(kChangeSpecial)->isEnabled());
  d.Radio(kBasic)->setChecked(true);
  EXPECT_TRUE(d.Control(kChangeSpecial)->isEnabled());

  SpecialAccountsDialog s(nullptr);
  // The first number field offers "1400" before anything is typed.
  EXPECT_EQ(s.Edit(tqkr::kFirstNumber)->text(), "1400");
  // Fields are addressed as offsets from kFirstNumber; the twelfth number, 9000, is refused with
  // 512 and the focus goes to that field.
  s.Edit(tqkr::kFirstNumber + 11)->setText("9000");
  s.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{512});
  EXPECT_EQ(messages_.focused, std::vector<int>{tqkr::kFirstNumber + 11});
  s.Edit(tqkr::kFirstShortCode + 2)->setText("Forder.");
  s.Edit(tqkr::kFirstNumber + 11)->setText("9998");
  messages_.Clear();
  // With the number fixed, the refusal moves on to the short code at offset 2, which now takes the
  // focus.
  s.accept();
  EXPECT_EQ(messages_.focused, std::vector<int>{tqkr::kFirstShortCode + 2});  // 508
  // Defaults restores the offered values, so after only the first number is changed to 1401 the
  // dialog is accepted and stores it padded to seven characters.
  s.Defaults();
  s.Edit(tqkr::kFirstNumber)->setText("1401");
  s.accept();
  EXPECT_EQ(s.result(), QDialog::Accepted);
  EXPECT_STREQ(CurrentSpecialAccounts()[0].number, "   1401");
}

TEST_F(MandantTest, CompanyMasterDialogShowsAndStores) {
  // The fourth argument, 10, is the start month, which the dialog shows by name as "Oktober".
  ASSERT_EQ(Create("Eins", '3', "1996", 10), 1);
  ASSERT_TRUE(OpenMandant(1));
  using namespace stammdat;
  CompanyMasterDialog d(nullptr);
  EXPECT_EQ(d.Edit(kName)->text(), "Eins");
  EXPECT_EQ(d.FieldText(kStartMonth), "Oktober");
  EXPECT_EQ(d.FieldText(kTaxation), "Soll");
  // An empty tax office refuses the accept and puts the focus on that field.
  d.Edit(kTaxOffice)->clear();
  d.accept();
  EXPECT_EQ(messages_.focused.back(), kTaxOffice);
  d.Edit(kTaxOffice)->setText("FA Süd");
  d.Edit(kPhone)->setText("0221 123");
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(CurrentCompanyMaster().phone, "0221 123");
  EXPECT_STREQ(CurrentMandant().taxOffice, "FA Süd");
}

// The stored Bundesland is the code the VAT form and the federal tax number
// read: 0 none, 1 Baden-Württemberg .. 16 Thüringen. The list once began
// with Baden-Württemberg at 0, so it read as "none" and every other Land as
// its neighbour.
TEST_F(MandantTest, CompanyMasterStoresTheBundeslandCode) {
  ASSERT_EQ(Create("Eins", '3', "1996", 10), 1);
  ASSERT_TRUE(OpenMandant(1));
  using namespace stammdat;
  CompanyMasterDialog d(nullptr);
  // A newly created Mandant starts at index 0, the "none" code.
  EXPECT_EQ(d.Combo(kFederalState)->currentIndex(), 0);
  // The tax office is filled in once, so both accepts in the loop pass its check and only the Land
  // differs.
  d.Edit(kTaxOffice)->setText("FA Süd");
  for (auto [name, code] : {std::pair{"Bayern", 2}, {"Thüringen", 16}}) {
    d.Combo(kFederalState)->setCurrentText(QString::fromUtf8(name));
    d.accept();
    EXPECT_EQ(CurrentCompanyMaster().federalState, code) << name;
  }
}

TEST_F(MandantTest, CompanyMasterChecksAndStoresTheCreditorId) {
  ASSERT_EQ(Create("Eins", '3', "1996", 10), 1);
  ASSERT_TRUE(OpenMandant(1));
  using namespace stammdat;
  CompanyMasterDialog d(nullptr);
  d.Edit(kTaxOffice)->setText("FA Süd");
  d.Edit(kCreditorId)->setText("DE99ZZZ09999999999");  // check digits wrong
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  // The refusal leaves the stored creditor id empty.
  EXPECT_EQ(messages_.focused.back(), kCreditorId);
  EXPECT_EQ(CurrentCompanyMaster().creditorId, "");
  // Lower case and spaces are accepted; the id is stored upper case with the spaces removed.
  d.Edit(kCreditorId)->setText("de98 zzz0 9999 9999 99");
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(CurrentCompanyMaster().creditorId, "DE98ZZZ09999999999");
  // A newly built dialog reads the stored id back in its normalised form.
  EXPECT_EQ(CompanyMasterDialog(nullptr).FieldText(kCreditorId), "DE98ZZZ09999999999");
}

TEST_F(MandantTest, TakeOverDialogListsTheOthers) {
  ASSERT_EQ(Create("Eins"), 1);
  ASSERT_TRUE(OpenMandant(1));
  {
    TakeOverDialog d(nullptr);
    // With only the open Mandant there is nothing to take over from, so the dialog is empty and
    // raises 519.
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(messages_.Numbers().back(), 519);
  }
  ASSERT_EQ(Create("Zwei", '4'), 2);
  using namespace datenuebernahme;
  TakeOverDialog d(nullptr);
  // The list holds only the other Mandant, not the open one.
  ASSERT_EQ(d.List(kMandanten)->count(), 1);
  d.List(kMandanten)->setCurrentRow(0);
  messages_.Clear();
  // With a Mandant chosen but no item checked, the accept is refused with 5.
  d.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{5});
  d.Check(kFirstItem)->setChecked(true);  // Sachkonten
  messages_.Clear();
  d.accept();
  // Taking over the Sachkonten answers 520 and leaves the open Mandant's receivables account as it
  // was.
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{520});
  EXPECT_STREQ(CurrentMandant().receivablesAccount, "   1200");
}

}  // namespace
