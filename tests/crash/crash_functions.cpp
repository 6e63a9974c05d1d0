#include "crash_functions.h"

#include <sys/mman.h>

#include <csignal>

namespace tarn::crashtest {

namespace {

// Not inlined, so that the report names this function; not checked by the
// sanitizer build, which would stop the write before it faults.
__attribute__((noinline, no_sanitize_undefined)) int TestNullWrite(lua_State*) {
  volatile int* volatile target = nullptr;
  *target = 1;
  return 0;
}

// The stack pointer is moved into a page that is mapped but unreadable: the
// unwinder takes it for stack and faults reading it.
__attribute__((noinline)) int TestCorruptStack(lua_State*) {
#if defined(__x86_64__)
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  char* top = static_cast<char*>(page) + 2048;
  asm volatile("xor %%ebp, %%ebp\n\tmov %0, %%rsp\n\tmovq $0, (%%rsp)" : : "r"(top) : "memory");
#endif
  raise(SIGSEGV);
  return 0;
}

}  // namespace

void PublishFaults(lua_State* L) {
  lua_register(L, "test_null_write", TestNullWrite);
  lua_register(L, "test_corrupt_stack", TestCorruptStack);
}

}  // namespace tarn::crashtest
