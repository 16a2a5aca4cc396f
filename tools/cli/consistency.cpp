#include "tools/cli/consistency.h"

#include "posting/books_check.h"

namespace talvera::cli {

bool CheckBooks(std::vector<std::string>& findings) { return talvera::CheckBooks(findings); }

}  // namespace talvera::cli
