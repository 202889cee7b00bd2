// driver_fixture.h - a simulated machine without threads: the test delivers interrupts
// and pumps the event thread itself, so every step is deterministic.
#pragma once

#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "support/sim_fixture.h"

#include <cstring>

namespace brdtest {

class DriverTest : public SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp();
    platform().set_threads(false);
    brd::clear_registry();
  }
  void TearDown() override {
    release_registered();
    brd::DriverShutdown();
    SimTest::TearDown();
  }

  void open() { ASSERT_EQ(brd::DriverOpen(), 0) << brd::last_error_text(); }

  /// A fresh slot filled as an ISA initialisation fills it before registering.
  BoardInfo *isa_board(uint8_t type, uint16_t base = 0x300, uint8_t irq = 5) {
    uint16_t handle = brd::allocate_slot();
    BoardInfo *board = brd::board_info(handle);
    brd::clear_slot(board);
    board->Config.BoardType = type;
    board->Config.Handle = handle;
    board->Config.BaseAddress = base;
    board->Config.IntLevel = irq;
    return board;
  }

  /// Delivers interrupts and runs events until neither has anything left.
  void settle() {
    for (;;) {
      uint32_t serviced = platform().run_interrupts();
      brd::EventThread *thread = brd::ConnectionEventThread();
      uint32_t handled = thread ? thread->pump() : 0;
      if (!serviced && !handled) return;
    }
  }

  brd::service::Service &service() { return *platform().service(); }

private:
  // Boards a test registered itself (or whose registration failed part-way) keep a
  // driver context that no free command will release; the next test's clear of the
  // registry would lose it.
  void release_registered() {
    platform().faults() = brd::SimPlatform::Faults{};
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h) {
      BoardInfo *board = brd::board_info(h);
      if (board->DriverContext) {
        EXPECT_EQ(brd::BoardRelease(board), 0) << "board " << h;
      }
    }
  }
};

/// A 32-bit word of a shared block at a byte offset, read as the layout says.
inline uint32_t word_at(const void *block, size_t offset) {
  uint32_t v;
  std::memcpy(&v, static_cast<const uint8_t *>(block) + offset, sizeof v);
  return v;
}

inline void expect_error(BRDERROR rc, BRDERROR code, const char *text) {
  EXPECT_EQ(rc, code);
  EXPECT_EQ(brd::last_error_code(), code);
  EXPECT_STREQ(brd::last_error_text(), text);
}

} // namespace brdtest
