// libcrypto, loaded at the first hash: it is the largest library the
// programs map (four megabytes, some twenty thousand relocations), and
// only posting, imports and the chain check hash anything. Only the
// functions content_hash.cpp calls are here; a new one is added in the
// same way (the link fails until it is).
#include <openssl/evp.h>

#include <cstdlib>
#include <string>

#include "core/message.h"
#include "loader/on_demand_library.h"

namespace {

talvera::OnDemandLibrary& Libcrypto() {
  static talvera::OnDemandLibrary library(TALVERA_ON_DEMAND_SONAME);
  return library;
}

// A hash has no stand-in: a journal record without its true hash would
// break the chain, a file without one would be taken twice. So the program
// stops with the reason before anything is hashed, as the dynamic loader
// would have refused to start it; an open transaction is never committed.
[[noreturn]] void StopWithoutCrypto() {
  talvera::ShowTextBox(Libcrypto().Problem() + " Ohne sie kann das Programm keine Prüfsummen bilden und wird beendet.",
                       "Systemfehler", talvera::BoxStyle::kStopOk);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

TALVERA_FORWARD(Libcrypto(), EVP_MD_CTX*, EVP_MD_CTX_new, (void), (), (StopWithoutCrypto(), nullptr))
TALVERA_FORWARD(Libcrypto(), void, EVP_MD_CTX_free, (EVP_MD_CTX * ctx), (ctx), StopWithoutCrypto())
TALVERA_FORWARD(Libcrypto(), const EVP_MD*, EVP_sha256, (void), (), (StopWithoutCrypto(), nullptr))
TALVERA_FORWARD(Libcrypto(), int, EVP_DigestInit_ex, (EVP_MD_CTX * ctx, const EVP_MD* type, ENGINE* impl),
                (ctx, type, impl), (StopWithoutCrypto(), 0))
TALVERA_FORWARD(Libcrypto(), int, EVP_DigestUpdate, (EVP_MD_CTX * ctx, const void* d, size_t cnt), (ctx, d, cnt),
                (StopWithoutCrypto(), 0))
TALVERA_FORWARD(Libcrypto(), int, EVP_DigestFinal_ex, (EVP_MD_CTX * ctx, unsigned char* md, unsigned int* s),
                (ctx, md, s), (StopWithoutCrypto(), 0))
