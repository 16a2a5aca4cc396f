/*
 * Gives each MasterDataKept a fresh run number from an ever-growing counter and restores the
 * enclosing run when it is destroyed.
 */
#include "core/master_data_kept.h"

namespace talvera {
namespace {

unsigned g_current = 0;
unsigned g_last = 0;

}  // namespace

MasterDataKept::MasterDataKept() : outer_(g_current) { g_current = ++g_last; }
MasterDataKept::~MasterDataKept() { g_current = outer_; }

unsigned MasterDataRun() { return g_current; }

}  // namespace talvera
