/*
 * Builds the gallery's sample windows on top of the prepared sample data. Each function returns a
 * new widget filled from records that PrepareSampleData created. The account dialogs return
 * nullptr when their record cannot be read or is not found.
 */
#include "tools/gallery/sample_windows.h"

#include <cstring>
#include <vector>

#include "accounts/account_dialogs.h"
#include "reports/report_kinds.h"
#include "reports/report_window.h"
#include "reports/trial_balance.h"
#include "shell/frame_commands.h"
#include "shell/help_viewer.h"
#include "shell/main_frame.h"
#include "tools/gallery/gallery.h"
#include "users/user_file.h"
#include "users/users_dialogs.h"

namespace talvera::gallery {
namespace {

// The trial balance of the sample bookings per 31.03.2026, as the report
// window shows it.
int SampleTrialBalance() {
  TrialBalanceOptions o;
  // The date is copied as exactly sizeof o.date bytes, without a terminator.
  std::memcpy(o.date, "310346", sizeof o.date);
  o.byNumber = true;
  return BuildTrialBalance(o);
}

}  // namespace

QWidget* SampleFrame() {
  auto* frame = new MainFrame;
  RegisterCommands(*frame);
  // The frame is set to exactly kScreenWidth by kScreenHeight, the largest size that main's fit
  // check still accepts.
  frame->resize(kScreenWidth, kScreenHeight);
  frame->Refresh();
  frame->reportWindow()->ShowReport(kReportSaldenliste, SampleTrialBalance());
  return frame;
}

QWidget* SampleHelp(QWidget* parent) {
  auto* help = new HelpViewer({}, parent);
  help->ShowContents();
  // Hidden again after loading its contents; main calls show() on each window before grabbing it.
  help->hide();
  return help;
}

QWidget* SampleCopyRights(QWidget* parent) {
  OpenUserFile(1);
  std::vector<UserRecord> users;
  ListUsers(users);
  CloseUserFile();
  // If no user can be listed, a single record named Anna stands in, so the dialog always gets a
  // front user and a non-empty list.
  if (users.empty()) users.push_back(UserRecord{0, "Anna", 0, ""});
  return new CopyRightsDialog(parent, users.front(), users);
}

QWidget* SampleAccountDialog(QWidget* parent, WindowKind kind, const char* number) {
  std::vector<char> record;
  bool found = false;
  if (!ReadAccountRecord(kind, number, record, found) || !found) return nullptr;
  return new AccountDialog(parent, kind, record);
}

QWidget* SampleBudgetDialog(QWidget* parent) {
  std::vector<char> record;
  bool found = false;
  if (!ReadAccountRecord(WindowKind::kSachkonten, "8400", record, found) || !found) return nullptr;
  auto* dialog = new BudgetDialog(parent, WindowKind::kSachkonten, record);
  BudgetValues values{};
  DevelopBudget(BudgetRule::kPercentCompound, 100000, 0, 200, values);
  dialog->Show(values);
  return dialog;
}

}  // namespace talvera::gallery
