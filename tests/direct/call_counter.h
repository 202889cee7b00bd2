// call_counter.h - a user-interrupt callback that counts its calls, for the tests of one
// program (the count is the test's to reset).
#pragma once

#include <atomic>

namespace brdtest {

inline std::atomic<int> g_calls{0};
inline void count_call(void *) {
  ++g_calls;
}

} // namespace brdtest
