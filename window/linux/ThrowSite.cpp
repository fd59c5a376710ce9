// Records where each exception is thrown, so the last-resort box can name the
// module and the address of the throw. The C++ runtime's __cxa_throw is
// interposed: every throw in the program and in the libraries it loads
// calls it through the dynamic linker, which finds this one in the executable
// first. It notes its caller and hands over to the runtime's own.

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "ApplicationError.h"

namespace {

thread_local const void* lastThrowSite = nullptr;

using TThrow = void (*)(void*, std::type_info*, void (*)(void*));

TThrow RuntimeThrow() {
  static const TThrow runtimeThrow = [] {
    void* symbol = dlsym(RTLD_NEXT, "__cxa_throw");
    if (symbol == nullptr) std::abort();  // no C++ runtime below us: nothing can be thrown
    TThrow function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
  }();
  return runtimeThrow;
}

}  // namespace

namespace __cxxabiv1 {
// Never returns: <cxxabi.h> declares it so with the GNU attribute, and clang
// refuses [[noreturn]] on a later declaration.
extern "C" void __cxa_throw(void* thrownException, std::type_info* type,
                            void (*destructor)(void*)) {
  lastThrowSite = __builtin_return_address(0);
  RuntimeThrow()(thrownException, type, destructor);
  __builtin_unreachable();
}
}  // namespace __cxxabiv1

const void* LastThrowSite() noexcept { return lastThrowSite; }
