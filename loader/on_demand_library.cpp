#include "loader/on_demand_library.h"

#include <dlfcn.h>

namespace talvera {

void OnDemandLibrary::Load() {
  std::call_once(once_, [this] {
    // RTLD_LOCAL: the library's names stay out of the program's own scope,
    // so the forwarders never find themselves instead of the library.
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = ::dlerror();
      problem_ = std::string("Die Bibliothek ") + soname_ + " kann nicht geladen werden" +
                 (why ? std::string(": ") + why : std::string()) + ".";
    }
  });
}

void* OnDemandLibrary::Symbol(const char* name) {
  Load();
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

bool OnDemandLibrary::Available() {
  Load();
  return handle_ != nullptr;
}

std::string OnDemandLibrary::Problem() {
  Load();
  return problem_;
}

}  // namespace talvera
