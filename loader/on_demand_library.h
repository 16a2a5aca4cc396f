// A system library loaded at its first use rather than at the start of
// every program that links it. The PostgreSQL client, the XML parser and
// the archive library bring some thirty libraries of their own (Kerberos,
// LDAP, TLS, ICU, the compressors): the dynamic loader would map and
// relocate all of them before a command that needs none of them reads its
// first record.
//
// The functions a folder uses are defined under their own names by a
// forwarding file (pq_on_demand.cpp and the like), so the code calling them
// stays as it was; only the link changes. Each forwarder names the value it
// gives when the library cannot be loaded: one a caller already treats as
// failure (no connection, no document, an archive error).
#pragma once

#include <mutex>
#include <string>

namespace talvera {

class OnDemandLibrary {
 public:
  // soname: the file name the loader looks for ("libpq.so.5").
  explicit OnDemandLibrary(const char* soname) : soname_(soname) {}
  OnDemandLibrary(const OnDemandLibrary&) = delete;
  OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

  // The address of a function or variable of the library, which is loaded
  // at the first call; nullptr when the library or the name is missing.
  void* Symbol(const char* name);
  // Whether the library can be had (loads it).
  bool Available();
  // Why the library could not be loaded, in German; empty when it could.
  std::string Problem();
  const char* Soname() const { return soname_; }

 private:
  void Load();

  const char* soname_;
  std::once_flag once_;
  void* handle_ = nullptr;
  std::string problem_;
};

}  // namespace talvera

// Defines the library function `name` as a forwarder to the library's own.
// `params` and `args` are the parenthesised parameter and argument lists;
// `fallback` is the result when the library is missing ((void)0 for void).
#define TALVERA_FORWARD(library, result, name, params, args, fallback)              \
  extern "C" result name params {                                                  \
    static const auto real = reinterpret_cast<decltype(&name)>(library.Symbol(#name)); \
    return real ? real args : fallback;                                            \
  }
