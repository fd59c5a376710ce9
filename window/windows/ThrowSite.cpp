// Records where each exception is thrown, so the last-resort box can name the
// module and the offset of the throw, whichever module threw: the program or
// a DLL with a C++ runtime of its own.
//
// MinGW-w64's C++ runtime throws through Windows' structured exceptions:
// __cxa_throw calls libgcc's _Unwind_RaiseException, which calls
// RaiseException with the code below. A vectored handler sees that first,
// before any frame's handler, on the throwing thread, from every runtime in
// the process, and gets the context at RaiseException. From there the stack
// is unwound, by the unwind tables every x64 module carries, past
// RaiseException in the system's DLLs, then _Unwind_RaiseException and
// __cxa_throw of the thrower's runtime: the next return address lies in the
// code that threw. Each of those calls the next directly and does more after
// it, so none is inlined or a tail call, and no frame lies between them.

#include <unwind.h>
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "ApplicationError.h"

namespace {

// libgcc's code for a C++ throw (unwind-seh.c, STATUS_GCC_THROW): a
// customer's code, 'GCC'. Its one parameter is the _Unwind_Exception thrown,
// the header of the runtime's exception object.
constexpr DWORD kGccThrow = (1U << 29) | ('G' << 16) | ('C' << 8) | 'C';

// The GNU C++ runtime's exception class, "GNUCC++\0": the thrown header lies
// at the end of the Itanium C++ ABI's __cxa_exception. A rethrow by
// std::rethrow_exception raises a dependent exception instead (the class
// ending in 1): no throw of its own.
constexpr _Unwind_Exception_Class kGnuCppException = 0x474E5543432B2B00;

// The ABI's __cxa_exception, as libstdc++ lays it out on this target.
struct TCxaException {
  const void* ExceptionType;
  void (*ExceptionDestructor)(void*);
  void (*UnexpectedHandler)();
  void (*TerminateHandler)();
  TCxaException* NextException;
  int HandlerCount;
  int HandlerSwitchValue;
  const unsigned char* ActionRecord;
  const unsigned char* LanguageSpecificData;
  _Unwind_Ptr CatchTemp;
  void* AdjustedPtr;
  _Unwind_Exception UnwindHeader;
};
constexpr std::size_t kHandlerCountBefore =
    offsetof(TCxaException, UnwindHeader) - offsetof(TCxaException, HandlerCount);

// Whether `thrown` is a new exception rather than one thrown on: `throw;`
// raises the caught object again, its handler count negated, where a new one
// has never been caught.
bool IsNewThrow(ULONG_PTR thrown) {
  const auto* header = reinterpret_cast<const unsigned char*>(thrown);
  _Unwind_Exception_Class exceptionClass = 0;
  std::memcpy(&exceptionClass, header, sizeof exceptionClass);
  if (exceptionClass != kGnuCppException) return false;
  int handlerCount = 0;
  std::memcpy(&handlerCount, header - kHandlerCountBefore, sizeof handlerCount);
  return handlerCount == 0;
}

// Where RaiseException runs: KernelBase, with kernel32 and ntdll for the
// Windows versions that have it there or call through them.
const HMODULE systemModules[] = {::GetModuleHandleW(L"kernelbase.dll"),
                                 ::GetModuleHandleW(L"kernel32.dll"),
                                 ::GetModuleHandleW(L"ntdll.dll")};

bool IsSystemModule(DWORD64 start) {
  for (const HMODULE module : systemModules) {
    if (module != nullptr && reinterpret_cast<DWORD64>(module) == start) return true;
  }
  return false;
}

// One frame up: `context` becomes its caller's at the return address, and
// `module` the start of the module whose frame was left (0 when unknown). By
// the unwind table alone, with no loader lock taken in the middle of a throw.
bool Unwind(CONTEXT& context, DWORD64& module) {
  module = 0;
  PRUNTIME_FUNCTION function = ::RtlLookupFunctionEntry(context.Rip, &module, nullptr);
  if (function == nullptr) {
    // A leaf function: no frame, the return address on top of the stack.
    module = 0;
    context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
    context.Rsp += sizeof(DWORD64);
  } else {
    PVOID handlerData = nullptr;
    DWORD64 establisherFrame = 0;
    ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, module, context.Rip, function, &context, &handlerData,
                       &establisherFrame, nullptr);
  }
  return context.Rip != 0;
}

// The return address in the code that called __cxa_throw, from the context
// at RaiseException; null where the stack does not read so.
const void* ThrowSiteFrom(CONTEXT context) {
  // Up out of RaiseException's frames in the system's DLLs: the first frame
  // left outside them is _Unwind_RaiseException's, and the caller reached
  // __cxa_throw.
  constexpr int kMostSystemFrames = 8;
  DWORD64 module = 0;
  for (int frames = 0;; ++frames) {
    if (frames > kMostSystemFrames || !Unwind(context, module)) return nullptr;
    if (!IsSystemModule(module)) break;
  }
  // Up once more, to the code that threw.
  if (!Unwind(context, module)) return nullptr;
  return reinterpret_cast<const void*>(context.Rip);
}

// Not thread_local: MinGW's emulated thread-locals allocate at a thread's
// first use, which a throw of std::bad_alloc must not depend on.
const DWORD siteSlot = ::TlsAlloc();

LONG CALLBACK NoteThrowSite(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode == kGccThrow && record.NumberParameters >= 1 &&
      IsNewThrow(record.ExceptionInformation[0])) {
    // The thrower's last error as it left it, for its handlers.
    const DWORD lastError = ::GetLastError();
    ::TlsSetValue(siteSlot, const_cast<void*>(ThrowSiteFrom(*exception->ContextRecord)));
    ::SetLastError(lastError);
  }
  // Only noted: the throw goes on to its catch.
  return EXCEPTION_CONTINUE_SEARCH;
}

// In place before the program's first throw, and kept until it ends.
const PVOID handler = ::AddVectoredExceptionHandler(1, NoteThrowSite);

}  // namespace

const void* LastThrowSite() noexcept {
  return siteSlot == TLS_OUT_OF_INDEXES ? nullptr : ::TlsGetValue(siteSlot);
}
