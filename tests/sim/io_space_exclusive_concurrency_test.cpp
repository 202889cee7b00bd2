// io_space_exclusive_concurrency_test.cpp - while a service routine holds the I/O space,
// other threads' accesses to paged devices wait for it and accesses to other devices do
// not; the holder's own accesses go through.
#include "sim/io_space.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class Counter : public sim::Device {
public:
  explicit Counter(bool paged) {
    if (paged) set_paged();
  }
  uint32_t read(uint32_t, sim::Width) override { return ++reads; }
  void write(uint32_t, sim::Width, uint32_t) override {}
  std::atomic<uint32_t> reads{0};
};

TEST(IoSpaceExclusive, HoldsOffOnlyPagedDevices) {
  sim::Clock clock;
  sim::IoSpace io(clock);
  Counter paged(true), plain(false);
  io.attach(paged, 0x300, 16);
  io.attach(plain, 0x200, 16);

  std::atomic<int> step{0};
  std::thread other;
  {
    sim::IoSpace::Exclusive hold(io);
    other = std::thread([&] {
      io.in8(0x200); // not paged: at once
      step = 1;
      io.in8(0x30F); // waits for the holder
      step = 2;
    });
    for (int i = 0; i < 5000 && step.load() < 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(step.load(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(step.load(), 1);
    EXPECT_EQ(paged.reads.load(), 0u);
    io.in8(0x300); // the holder's own access
    EXPECT_EQ(paged.reads.load(), 1u);
    sim::IoSpace::Exclusive again(io); // held already by this thread: nothing more
  }
  other.join();
  EXPECT_EQ(step.load(), 2);
  EXPECT_EQ(paged.reads.load(), 2u);
}

} // namespace
