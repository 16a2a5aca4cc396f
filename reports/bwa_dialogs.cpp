/*
 * Builds the BWA and ANALYSE evaluation dialogs on top of EvaluationDialog, with ChartingDialog
 * adding the Text/Grafik choice. Each Confirm computes its figures, then either stores a ChartData
 * in chart_ and finishes with no lines, or builds a text report and finishes with its line count.
 * BwaDialog keeps one structure tree per side and refills that side's list whenever its class,
 * depth or account option changes. The tree handle stored in the selected row names the entry to
 * compute. RunBwa and RunAnalyse pass their dialog to RunCharting, which opens the chart window
 * when a chart was stored.
 */
#include "reports/bwa_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "core/cp1252.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "core/structure_file.h"
#include "reports/report_kinds.h"
#include "reports/statement_values.h"
#include "widgets/dialog_look.h"

namespace talvera {
namespace {

// Filled into each class combo in this order and selected by enum value, so each kind's position
// here must equal its value.
constexpr StructureKind kKinds[] = {StructureKind::kProfitAndLoss, StructureKind::kAssets,
                                    StructureKind::kLiabilities};

QString FromCp1252(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

// The classes a BWA command presets.
std::pair<StructureKind, StructureKind> PresetClasses(int command) {
  // Commands 2090, 2089 and 2088 preset assets/assets, assets/liabilities and
  // liabilities/liabilities; every other command presets the P&L on both sides.
  switch (command) {
    case 2090: return {StructureKind::kAssets, StructureKind::kAssets};
    case 2089: return {StructureKind::kAssets, StructureKind::kLiabilities};
    case 2088: return {StructureKind::kLiabilities, StructureKind::kLiabilities};
    default: return {StructureKind::kProfitAndLoss, StructureKind::kProfitAndLoss};
  }
}

StructureKind AnalysedKind(int command) {
  return command == 2093 ? StructureKind::kAssets
         : command == 2092 ? StructureKind::kLiabilities
                           : StructureKind::kProfitAndLoss;
}

std::string YearText() {
  // The working year when one is set, otherwise the Mandant's current year; both the year field
  // and FillSide use it.
  return WorkingYear().empty() ? std::string(CurrentMandant().currentYear) : WorkingYear();
}

}  // namespace

// ---- Text or chart ---------------------------------------------------------

void ChartingDialog::AddPresentationChoice() {
  AddHeading("Dar&stellung");
  auto* group = new QButtonGroup(this);
  group->addButton(AddRadio(bwa::kText, "Text"));
  group->addButton(AddRadio(bwa::kChart, "Grafik"));
  // Text is preset, so a chart is built only when Grafik is checked.
  Radio(bwa::kText)->setChecked(true);
}

bool ChartingDialog::ChartChosen() const { return Checked(bwa::kChart); }

// ---- BWA -------------------------------------------------------------------

BwaDialog::BwaDialog(QWidget* parent, int command)
    : ChartingDialog(parent, "BWA", "BWA", kReportAnalyse) {
  setProperty("helpContext", command);
  auto [first, second] = PresetClasses(command);
  BeginColumns(2);
  AddSide(0, first);
  AddSide(1, second);
  EndColumns();
  AddFiscalYear(bwa::kYear, "Geschäfts&jahr:", YearText());
  AddPresentationChoice();
  AddOutputChoice();
  AddButtons();
  UpdateCaption();
}

void BwaDialog::AddSide(int side, StructureKind kind) {
  using namespace bwa;
  // Second-side controls use ids 100 higher, e.g. kClass 201 becomes 301.
  int o = side * kSecondSide;
  BeginGroup(side == 0 ? "Erste Seite" : "Zweite Seite");
  QComboBox* cls = AddCombo(kClass + o, "&Klasse:", false);
  for (StructureKind k : kKinds) cls->addItem(StructureClassName(k), static_cast<int>(k));
  cls->setCurrentIndex(static_cast<int>(kind));
  QComboBox* depth = AddCombo(kDepth + o, "&Darstellungstiefe:", false);
  depth->addItems({"1", "2", "3"});
  // Index 2 presets depth 3, the deepest of the three levels.
  depth->setCurrentIndex(2);
  AddCheck(kWithAccounts + o, "mit Konten");
  AddList(kEntries + o, "&Zugeordnete Einträge:");
  AddCheck(kCumulative + o, "ku&muliert");
  QCheckBox* whole = AddCheck(kWhole + o, "&gesamt");
  EndGroup();
  // Changing the class rereads that side's tree and renames the caption; depth and the account
  // option only refill the list.
  connect(cls, &QComboBox::currentIndexChanged, this, [this, side] {
    FillSide(side);
    UpdateCaption();
  });
  connect(depth, &QComboBox::currentIndexChanged, this, [this, side] { FillSide(side); });
  connect(Check(kWithAccounts + o), &QCheckBox::toggled, this, [this, side] { FillSide(side); });
  // "gesamt" takes the whole tree: the list has nothing to choose then.
  connect(whole, &QCheckBox::toggled, List(kEntries + o), &QWidget::setDisabled);
  FillSide(side);
}

StructureKind BwaDialog::KindOf(int side) const {
  return static_cast<StructureKind>(Combo(bwa::kClass + side * bwa::kSecondSide)->currentData().toInt());
}

// The side's tree as the structure editor shows it: a tab per level.
void BwaDialog::FillSide(int side) {
  using namespace bwa;
  int o = side * kSecondSide;
  QListWidget* list = List(kEntries + o);
  list->clear();
  StructureTree& tree = trees_[side];
  // Cleared first, so a tree that cannot be read leaves an empty list and an empty tree for
  // Confirm.
  tree = StructureTree{};
  if (!ReadStatementTree(KindOf(side), tree)) return;
  std::vector<ClassAccount> accounts;
  // Account names come from the leaf class of the side's kind in the working year's directory. A
  // leaf with no matching account gets an empty name, and with several matches the last one wins.
  ReadClassAccounts(YearDirectory(YearText()), LeafClass(KindOf(side)), accounts);
  // Combo index 0..2 maps to depth 1..3.
  int depth = Combo(kDepth + o)->currentIndex() + 1;
  bool withAccounts = Checked(kWithAccounts + o);
  for (int h : tree.DepthFirst()) {
    const StructureEntry& e = tree.at(h);
    // A group is listed when its level is within the depth. Any other entry is listed only when
    // accounts are wanted, it is a leaf and its parent group is within the depth.
    if (e.IsGroup() ? e.level > depth : (!withAccounts || e.kind != StructureEntry::kLeaf ||
                                         tree.at(e.parent).level > depth))
      continue;
    // One tab per tree level below the top, e.g. an entry at depth 3 starts with two tabs.
    QString text = QString(tree.DepthOf(h) - 1, '\t');
    if (e.IsGroup()) {
      text += QString::fromStdString(e.text);
    } else {
      std::string name;
      for (const ClassAccount& a : accounts)
        if (a.number == e.text) name = a.name;
      text += QString::fromStdString(e.text).trimmed() + " " + QString::fromStdString(name);
    }
    auto* item = new QListWidgetItem(text, list);
    // The row carries the tree handle, which EntryOfRow and ReadSide read back.
    item->setData(Qt::UserRole, h);
  }
  FitListToEntries(list);
}

void BwaDialog::UpdateCaption() {
  setWindowTitle(QString("BWA  %1 / %2").arg(StructureClassName(KindOf(0)), StructureClassName(KindOf(1))));
}

int BwaDialog::EntryOfRow(int side, int row) const {
  QListWidgetItem* item = List(bwa::kEntries + side * bwa::kSecondSide)->item(row);
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

bool BwaDialog::SelectEntry(int side, const QString& text) {
  QListWidget* list = List(bwa::kEntries + side * bwa::kSecondSide);
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().trimmed() == text) {
      list->setCurrentRow(i);
      return true;
    }
  return false;
}

bool BwaDialog::ReadSide(int side, BwaSide& out) {
  using namespace bwa;
  int o = side * kSecondSide;
  out.kind = KindOf(side);
  out.whole = Checked(kWhole + o);
  out.cumulative = Checked(kCumulative + o);
  QListWidgetItem* item = List(kEntries + o)->currentItem();
  out.entry = item ? item->data(Qt::UserRole).toInt() : -1;
  // An entry must be chosen unless "gesamt" is checked; a handle of 0, or -1 for no row, counts as
  // no choice.
  if (out.whole || out.entry > 0) return true;
  ShowMessage(msg::kChooseFirst, kEntries + o);
  Control(kEntries + o)->setFocus();
  return false;
}

bool BwaDialog::Confirm() {
  BwaSide sides[2];
  if (!ReadSide(0, sides[0]) || !ReadSide(1, sides[1])) return false;
  // Two sides name the same thing when both take the whole tree, or neither does and both hold the
  // same entry. With the same class as well there is nothing to compare.
  bool sameEntry = sides[0].whole == sides[1].whole && (sides[0].whole || sides[0].entry == sides[1].entry);
  if (sides[0].kind == sides[1].kind && sameEntry) {
    ShowMessage(msg::kComparisonPairsEqual);
    return false;
  }
  char yearStart[11];
  if (!ReadFiscalYear(bwa::kYear, yearStart)) return false;
  // The width is checked only when a text report will be built.
  if (!ChartChosen() && !CheckOutput(kBwaWidth)) return false;
  BwaSeries series[2];
  for (int s = 0; s < 2; ++s) {
    // The entry chosen in the list, with the figures of the year typed.
    if (!ComputeBwaSeries(sides[s], series[s], &trees_[s])) {
      ShowMessage(msg::kStructureUnreadable);
      return false;
    }
  }
  if (ChartChosen()) {
    ChartData data;
    auto heading = [](const BwaSeries& s) { return FromCp1252(s.label) + (s.cumulative ? " (kum.)" : ""); };
    data.title = heading(series[0]) + " / " + heading(series[1]);
    data.categories = FiscalMonthCategories();
    for (const BwaSeries& s : series) {
      ChartSeries c{heading(s), {}, s.cumulative};
      // Each value is divided by 100 for the chart, e.g. 123456 becomes 1234.56.
      for (long long v : s.values) c.values.push_back(v / 100.0);
      data.series.push_back(c);
    }
    chart_ = data;
    // A chart finishes with 0 lines; RunCharting then opens the chart window instead of returning
    // a report.
    Finish(0);
    return true;
  }
  int lines = BuildBwaReport(series[0], series[1], LinesPerPage());
  // A report without lines returns false and shows no message.
  if (lines <= 0) return false;
  Finish(lines);
  return true;
}

// ---- ANALYSE ---------------------------------------------------------------

YearComparisonDialog::YearComparisonDialog(QWidget* parent, int command)
    : ChartingDialog(parent, "ANALYSE", "Analyse", kReportAnalyse), kind_(AnalysedKind(command)) {
  setProperty("helpContext", command);
  setWindowTitle(QString("Analyse %1").arg(StructureClassName(kind_)));
  // No index is set, so the combo starts at its first item, depth 1.
  QComboBox* depth = AddCombo(bwa::kDepth, "&Darstellungstiefe:", false);
  depth->addItems({"1", "2", "3"});
  AddPresentationChoice();
  AddOutputChoice();
  AddButtons();
}

bool YearComparisonDialog::Confirm() {
  if (!ChartChosen() && !CheckOutput(kSideAnalysisWidth)) return false;
  SideAnalysis analysis;
  if (!ComputeSideAnalysis(kind_, Combo(bwa::kDepth)->currentIndex() + 1, analysis)) {
    ShowMessage(msg::kStructureUnreadable);
    return false;
  }
  if (ChartChosen()) {
    ChartData data;
    data.title = QString("Analyse %1").arg(StructureClassName(kind_));
    ChartSeries current{"akt. Jahr " + QString::fromStdString(analysis.year), {}, false};
    ChartSeries previous{"Vorjahr " + QString::fromStdString(analysis.previousYear), {}, false};
    for (const AnalysisRow& r : analysis.rows) {
      // Labels are cut to 18 characters for the chart's categories.
      data.categories << FromCp1252(r.label).left(18);
      current.values.push_back(r.current / 100.0);
      // A row without a known previous-year figure charts as 0.
      previous.values.push_back(r.previousKnown ? r.previous / 100.0 : 0.0);
    }
    data.series = {current, previous};
    chart_ = data;
    Finish(0);
    return true;
  }
  int lines = BuildSideAnalysisReport(analysis, LinesPerPage());
  if (lines <= 0) return false;
  Finish(lines);
  return true;
}

namespace {

std::optional<Report> RunCharting(QWidget* parent, ChartingDialog& dialog) {
  std::optional<Report> report = RunEvaluation(dialog);
  // Without a report, or with a report but no chart, the evaluation's result goes back unchanged;
  // with a chart the window is shown modally and no report is returned.
  if (!report || !dialog.Chart()) return report;
  ChartWindow window(parent, *dialog.Chart());
  window.exec();
  return std::nullopt;
}

}  // namespace

std::optional<Report> RunBwa(QWidget* parent, int command) {
  BwaDialog dialog(parent, command);
  return RunCharting(parent, dialog);
}

std::optional<Report> RunAnalyse(QWidget* parent, int command) {
  YearComparisonDialog dialog(parent, command);
  return RunCharting(parent, dialog);
}

namespace gallery {

QDialog* SampleBwaDialog(QWidget* parent) {
  auto* d = new BwaDialog(parent, 2091);
  // Selects the first row on the first side and takes the whole tree on the second, so the two
  // sides differ.
  d->List(bwa::kEntries)->setCurrentRow(0);
  d->SetChecked(bwa::kCumulative, true);
  d->SetChecked(bwa::kWhole + bwa::kSecondSide, true);
  return d;
}

QDialog* SampleYearComparisonDialog(QWidget* parent) { return new YearComparisonDialog(parent, 2093); }

QDialog* SampleChartWindow(QWidget* parent) {
  BwaSeries whole, first;
  // This series feeds the line named "gesamt (kum.)"; the one for the first entry feeds the bars.
  ComputeBwaSeries({StructureKind::kProfitAndLoss, -1, true, true}, whole);
  StructureTree tree;
  ReadStatementTree(StructureKind::kProfitAndLoss, tree);
  // The first child of the header entry, or -1 when the tree is empty.
  int entry = tree.empty() ? -1 : tree.at(StructureTree::kHeader).children.front();
  ComputeBwaSeries({StructureKind::kProfitAndLoss, entry, false, false}, first);
  ChartData data;
  data.title = FromCp1252(first.label) + " / gesamt (kum.)";
  data.categories = FiscalMonthCategories();
  ChartSeries bars{FromCp1252(first.label), {}, false}, line{"gesamt (kum.)", {}, true};
  for (int p = 0; p < 12; ++p) {
    bars.values.push_back(first.values[p] / 100.0);
    line.values.push_back(whole.values[p] / 100.0);
  }
  data.series = {bars, line};
  return new ChartWindow(parent, data);
}

}  // namespace gallery

}  // namespace talvera
