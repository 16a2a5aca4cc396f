// The commands of the menu "Offene Posten" and the open-item card as the
// entry dialog's follow-up for payments.
#include "core/settings.h"
#include "openitems/deduction_accounts_dialog.h"
#include "openitems/open_item_card_dialog.h"
#include "openitems/open_item_list_dialog.h"
#include "payments/mandate_dialog.h"
#include "payments/payment_proposal_dialog.h"
#include "payments/transfer_order_dialog.h"
#include "payments/transfer_export_dialog.h"
#include "payments/transfer_orders_dialog.h"
#include "shell/command_table.h"
#include "shell/frame_commands.h"
#include "reports/report_window.h"
#include "shell/main_frame.h"
#include "users/login_state.h"

namespace talvera {

// Registers the handlers of the open-item and payment menu commands. Each handler builds its
// dialog with the frame as parent and returns 0, except the evaluation handler, which returns -1
// when no report comes back. The dunning right is read from the current login each time a card
// opens, not once at registration.
void RegisterOpenItemCommands(MainFrame& frame) {
  MainFrame* f = &frame;
  InstallSettlementCard([](const SettlementRequest& request) {
    return OpenSettlementCard(request, (CurrentLogin().rights & kRightOpsMahnen) != 0);
  });
  payments::InstallTransferOrderEntry();
  // Commands 3074 and 3075 open the same open-item card and differ only in the personalKind they
  // pass, 8 or 4.
  for (auto [id, kind] : {std::pair{3074, 8}, std::pair{3075, 4}}) {
    frame.SetHandler(id, [f, kind = kind] {
      OpenItemCardOptions options;
      options.personalKind = kind;
      options.mayDun = (CurrentLogin().rights & kRightOpsMahnen) != 0;
      OpenItemCard card(f, options);
      card.exec();
      return 0;
    });
  }
  // Changing and printing the stored orders share their list; printing
  // opens it at the single-order form print.
  for (int id : {3090, 10017}) {
    // Only 10017 passes true to the shared transfer-orders list; 3090 opens it with false.
    frame.SetHandler(id, [f, id] {
      payments::TransferOrdersDialog dialog(f, id == 10017);
      dialog.exec();
      return 0;
    });
  }
  frame.SetHandler(3055, [f] {
    payments::TransferExportDialog dialog(f);
    dialog.exec();
    return 0;
  });
  frame.SetHandler(10050, [f] {
    payments::PaymentProposalDialog dialog(f);
    dialog.exec();
    return 0;
  });
  frame.SetHandler(10051, [f] {
    payments::MandateDialog dialog(f);
    dialog.exec();
    return 0;
  });
  frame.SetHandler(3073, [f] {
    DeductionAccountsDialog dialog(f);
    dialog.exec();
    return 0;
  });
  frame.SetHandler(10024, [f] {
    ItemReconciliationDialog dialog(f);
    // If FillList returns false, the dialog is never shown.
    if (dialog.FillList()) dialog.exec();
    return 0;
  });
  frame.SetHandler(3072, [f] {
    OpenItemListDialog dialog(f);
    // A missing report, for example after the evaluation dialog is cancelled, sends nothing to the
    // report window.
    std::optional<Report> report = RunEvaluation(dialog);
    if (!report) return -1;
    f->reportWindow()->ShowReport(std::move(*report));
    return 0;
  });
}

}  // namespace talvera
