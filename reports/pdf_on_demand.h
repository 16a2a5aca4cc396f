// libharu is loaded at its first use (see pdf_on_demand.cpp).
#pragma once

#include <string>

namespace talvera {

// Why libharu cannot be loaded, in German; empty when it can.
std::string PdfLibraryProblem();

}  // namespace talvera
