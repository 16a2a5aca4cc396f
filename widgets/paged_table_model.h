// A table read page by page from a keyed file: the view asks for more rows
// as it scrolls (fetchMore), so a list of any length opens at once. `Pages`
// reads on from where it stopped: `bool ReadMore(int count, std::vector<Row>&)`
// (false when the store failed, which has said why) and `bool atEnd() const`.
#pragma once

#include <QAbstractTableModel>

#include <algorithm>
#include <memory>
#include <vector>

namespace talvera {

template <typename Row, typename Pages>
class PagedTableModel : public QAbstractTableModel {
 public:
  PagedTableModel(int pageRows, QObject* parent) : QAbstractTableModel(parent), pageRows_(pageRows) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !AtEnd(); }
  void fetchMore(const QModelIndex& parent) override {
    if (!parent.isValid()) ReadPage(pageRows_);
  }

 protected:
  // The list starts anew over `pages`, with its first page read.
  bool Restart(std::unique_ptr<Pages> pages) {
    beginResetModel();
    rows_.clear();
    pages_ = std::move(pages);
    endResetModel();
    return ReadPage(pageRows_);
  }
  // Reads on until the list holds `wanted` rows or ends.
  bool ReadUpTo(int wanted) {
    while (static_cast<int>(rows_.size()) < wanted && !AtEnd())
      if (!ReadPage(wanted - static_cast<int>(rows_.size()))) return false;
    return true;
  }
  // At least a page, and as many rows as the list holds now: what a reload reads.
  int RowsToKeep() const { return std::max(static_cast<int>(rows_.size()), pageRows_); }
  bool AtEnd() const { return !pages_ || pages_->atEnd(); }

  bool ReadPage(int count) {
    if (AtEnd()) return true;
    std::vector<Row> more;
    bool ok = pages_->ReadMore(count, more);
    if (!ok) pages_.reset();  // the store has said why; the list stays as it is
    if (more.empty()) return ok;
    int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (Row& r : more) rows_.push_back(std::move(r));
    endInsertRows();
    return ok;
  }

  std::vector<Row> rows_;

 private:
  int pageRows_;
  std::unique_ptr<Pages> pages_;
};

}  // namespace talvera
