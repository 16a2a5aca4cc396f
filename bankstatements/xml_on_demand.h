// The XML parser is loaded at its first use (see xml_on_demand.cpp).
#pragma once

#include <string>

namespace talvera {

// Why the XML parser cannot be loaded, in German; empty when it can.
std::string XmlLibraryProblem();

}  // namespace talvera
