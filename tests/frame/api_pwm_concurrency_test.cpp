// api_pwm_concurrency_test.cpp - brdPWMConfig from several threads: every command
// carries the values of the call that sent it.
#include "core/registry.h"
#include "frame/routers.h"
#include "hw/driver_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint16_t kHandle = 0;
constexpr uint8_t kType = 20;

std::atomic<int> g_sent{0};
std::atomic<int> g_mixed{0};

// Each caller sends {a, low(b), high(b), c} with b = a * 0x0101 and c = ~a.
BRDERROR check_config(uint16_t, uint16_t code, void *record) {
  const auto *b = static_cast<const uint8_t *>(record);
  if (code != 0x7018 || b[1] != b[0] || b[2] != b[0] || b[3] != static_cast<uint8_t>(~b[0]))
    ++g_mixed;
  ++g_sent;
  return 0;
}

TEST(PwmConfigConcurrency, EachCallSendsItsOwnValues) {
  brd::clear_registry();
  BoardInfo *board = brd::board_info(kHandle);
  board->InUse = 1;
  board->Config.BoardType = kType;
  std::recursive_mutex lock; // the board lock of a registered board
  brd::DriverContext context;
  context.Lock = &lock;
  board->DriverContext = &context;
  brd::set_router(kType, &check_config);
  constexpr int kThreads = 4;
  constexpr int kCalls = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kCalls; ++i) {
        const auto a = static_cast<uint8_t>(t * 64 + i % 64);
        brdPWMConfig(kHandle, a, static_cast<uint16_t>(a * 0x0101), static_cast<uint8_t>(~a));
      }
    });
  }
  for (auto &th : threads)
    th.join();
  brd::set_router(kType, nullptr);
  board->DriverContext = nullptr;
  EXPECT_EQ(g_sent.load(), kThreads * kCalls);
  EXPECT_EQ(g_mixed.load(), 0);
}

} // namespace
