// sbc_fixture.h - a single-board computer initialised through its router, with the
// driver connection open and no threads, over one scripted register file that spans the
// I/O space below 0x400: the board's registers and the fixed ports of its watchdogs and
// chipset are logged in one order.
#pragma once

#include "frame/routers.h"
#include "hw/driver_fixture.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace brdtest {

/// (port or offset, value) pairs.
using PortWrites = std::vector<std::pair<uint32_t, uint32_t>>;

class SbcTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    io_ = &add_register_file(0, 0x400);
    open();
  }
  void TearDown() override {
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h) {
      BoardInfo *b = brd::board_info(h);
      if (b->InUse) brd::router_for(b->Config.BoardType)(h, BRDCMD_FREEBOARD, nullptr);
    }
    DriverTest::TearDown();
  }

  /// Where a board of `type` may sit: MIRADAII and MIRADAIII at 0x280 only.
  static uint16_t base_of(uint8_t type) {
    if (type == BRD_MIRADAII || type == BRD_MIRADAIII) return 0x280;
    return type == 40 ? 0 : 0x300;
  }

  /// A board of `type` initialised at its place with IntLevel 5; the log starts after.
  BoardInfo *init(uint8_t type) {
    BRDINITPARAMS params{};
    params.BoardType = type;
    params.BaseAddress = base_of(type);
    params.IntLevel = 5;
    params.Handle = 0xFFFF;
    EXPECT_EQ(brd::router_for(type)(0, BRDCMD_INITBOARD, &params), 0) << brd::last_error_text();
    handle_ = params.Handle;
    board_ = brd::board_info(handle_);
    if (board_) board_->Reserved = 0;
    io_->clear_log();
    return board_;
  }

  BRDERROR command(uint16_t code, void *record = nullptr) {
    return brd::router_for(board_->Config.BoardType)(handle_, code, record);
  }
  /// A command with a record given by value.
  template <typename R>
    requires(!std::is_pointer_v<R> && !std::is_null_pointer_v<R>)
  BRDERROR command(uint16_t code, R record) {
    return command(code, static_cast<void *>(&record));
  }

  uint32_t base() const { return board_->Config.BaseAddress; }
  /// What the board's register at `offset` reads from now on.
  void set_reg(uint32_t offset, uint32_t value) { io_->set(base() + offset, value); }
  sim::RegisterFile &io() { return *io_; }

  /// Every write since the log was cleared, by absolute port.
  PortWrites writes() const {
    PortWrites out;
    for (const auto &a : io_->writes())
      out.emplace_back(a.port, a.value);
    return out;
  }
  /// The writes to the board's own sixteen registers, by offset.
  PortWrites reg_writes() const {
    PortWrites out;
    for (const auto &a : io_->writes())
      if (a.port >= base() && a.port < base() + 16u) out.emplace_back(a.port - base(), a.value);
    return out;
  }
  /// Those to one offset, in order.
  std::vector<uint32_t> writes_to(uint32_t offset) const {
    std::vector<uint32_t> out;
    for (const auto &[o, v] : reg_writes())
      if (o == offset) out.push_back(v);
    return out;
  }

  BoardInfo *board_ = nullptr;
  uint16_t handle_ = 0;

private:
  sim::RegisterFile *io_ = nullptr;
};

} // namespace brdtest
