// Faults on purpose, published to scripts only by the crash checks' runner
// (tarn-crash-runner); tarn and tarn-headless never have them.
#pragma once

#include <lua.hpp>

namespace tarn::crashtest {

// test_null_write(): writes through a null pointer.
// test_corrupt_stack(): points the stack at an unreadable page, then faults, so
// the handler's stack walk meets a stack it cannot read.
void PublishFaults(lua_State* L);

}  // namespace tarn::crashtest
