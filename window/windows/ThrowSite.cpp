// Records where each exception is thrown, so the last-resort box can name the
// module and the offset of the throw. The program is linked with
// -Wl,--wrap=__cxa_throw (window/windows/CMakeLists.txt): every throw in it,
// the static C++ runtime's own included, calls __wrap___cxa_throw, which
// notes its caller and hands over to the runtime's __cxa_throw.

#include <typeinfo>

#include "ApplicationError.h"

namespace {

thread_local const void* lastThrowSite = nullptr;

}  // namespace

extern "C" {

[[noreturn]] void __real___cxa_throw(void* thrownException, std::type_info* type,
                                     void (*destructor)(void*));

[[noreturn]] void __wrap___cxa_throw(void* thrownException, std::type_info* type,
                                     void (*destructor)(void*)) {
  lastThrowSite = __builtin_return_address(0);
  __real___cxa_throw(thrownException, type, destructor);
}

}  // extern "C"

const void* LastThrowSite() noexcept { return lastThrowSite; }
