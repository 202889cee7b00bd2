// boards_fixture.h - a simulated machine with the driver connection open and the board
// modules' routers installed; boards are initialised and freed through their routers as
// the dispatcher calls them.
#pragma once

#include "core/errors.h"
#include "core/registry.h"
#include "frame/routers.h"
#include "hw/driver.h"
#include "support/sim_fixture.h"

#include <cstring>
#include <ostream>

namespace sim {
inline void PrintTo(const RegisterFile::Access &a, std::ostream *os) {
  *os << (a.write ? "out" : "in")
      << (a.width == Width::W8    ? 8
          : a.width == Width::W16 ? 16
                                  : 32)
      << " 0x" << std::hex << a.port << " 0x" << a.value << std::dec;
}
} // namespace sim

namespace brdtest {

/// An initialisation block naming no slot yet.
inline BRDINITPARAMS init_block(uint16_t base, uint8_t irq) {
  BRDINITPARAMS params;
  std::memset(&params, 0, sizeof params);
  params.BaseAddress = base;
  params.IntLevel = irq;
  params.Handle = 0xFFFF;
  return params;
}

class BoardTest : public SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp();
    brd::clear_registry();
    brd::DriverOpen();
  }
  void TearDown() override {
    free_all();
    brd::DriverShutdown();
    SimTest::TearDown();
  }

  static BRDINITPARAMS block(uint16_t base, uint8_t irq) { return init_block(base, irq); }

  /// The init command as the dispatcher runs it: the type's router, then the slot named
  /// in Handle no longer reserved.
  BRDERROR init(uint8_t type, BRDINITPARAMS &params) {
    params.BoardType = type;
    BRDERROR rc = brd::router_for(type)(0, BRDCMD_INITBOARD, &params);
    if (BoardInfo *board = brd::board_info(params.Handle)) board->Reserved = 0;
    return rc;
  }
  BRDERROR init(uint8_t type, uint16_t base, uint8_t irq) {
    BRDINITPARAMS params = block(base, irq);
    return init(type, params);
  }

  /// A command for an initialised board, routed by the board's (current) type.
  BRDERROR command(uint16_t handle, uint16_t code, void *record = nullptr) {
    return brd::router_for(brd::board_info(handle)->Config.BoardType)(handle, code, record);
  }

  void free_all() {
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h)
      if (brd::board_info(h)->InUse) command(h, BRDCMD_FREEBOARD);
  }
};

inline void expect_error(BRDERROR rc, BRDERROR code, const char *text) {
  EXPECT_EQ(rc, code);
  EXPECT_EQ(brd::last_error_code(), code);
  EXPECT_STREQ(brd::last_error_text(), text);
}

} // namespace brdtest
