// The command line's values in the place of a dialog's controls, so that
// the dialog's readers and checks (and their messages) apply unchanged.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/dialog_fields.h"

namespace talvera::cli {

class TypedFields : public DialogFields {
 public:
  TypedFields() = default;
  explicit TypedFields(std::map<int, std::string> texts) : texts_(std::move(texts)) {}
  std::string FieldText(int controlId) const override {
    auto it = texts_.find(controlId);
    return it == texts_.end() ? std::string() : it->second;
  }
  void SetFieldText(int controlId, std::string_view text) override { texts_[controlId] = std::string(text); }
  void EnableField(int, bool) override {}

 private:
  std::map<int, std::string> texts_;
};

}  // namespace talvera::cli
