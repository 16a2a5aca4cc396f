// The XML parser, loaded when the first camt statement is read: no other
// command needs it or the Unicode library it brings. Only what
// camt_reader.cpp uses is here; a new function is added in the same way
// (the link fails until it is).
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "bankstatements/xml_on_demand.h"
#include "loader/on_demand_library.h"

namespace {

talvera::OnDemandLibrary& Libxml2() {
  static talvera::OnDemandLibrary library(TALVERA_ON_DEMAND_SONAME);
  return library;
}

// The library's own deallocator (a variable there, set by its start-up).
void FreeThroughLibrary(void* memory) {
  static const auto free = static_cast<xmlFreeFunc*>(Libxml2().Symbol("xmlFree"));
  if (free && *free) (*free)(memory);
}

}  // namespace

namespace talvera {

std::string XmlLibraryProblem() { return Libxml2().Problem(); }

}  // namespace talvera

// Without the library no document is read; nothing else is called then.
TALVERA_FORWARD(Libxml2(), xmlDocPtr, xmlReadMemory,
                (const char* buffer, int size, const char* URL, const char* encoding, int options),
                (buffer, size, URL, encoding, options), nullptr)
TALVERA_FORWARD(Libxml2(), void, xmlFreeDoc, (xmlDocPtr cur), (cur), (void)0)
TALVERA_FORWARD(Libxml2(), xmlNodePtr, xmlDocGetRootElement, (const xmlDoc* doc), (doc), nullptr)
TALVERA_FORWARD(Libxml2(), xmlChar*, xmlNodeGetContent, (const xmlNode* cur), (cur), nullptr)
TALVERA_FORWARD(Libxml2(), xmlChar*, xmlGetProp, (const xmlNode* node, const xmlChar* name), (node, name),
                nullptr)

xmlFreeFunc xmlFree = FreeThroughLibrary;
