// pci_fixture.h - a simulated machine without threads, with the driver connection open
// and the board modules' routers installed: PCI boards are initialised through their
// routers as the dispatcher calls them, on a card whose first I/O range is a scripted
// register file.
#pragma once

#include "frame/routers.h"
#include "hw/driver_fixture.h" // expect_error
#include "support/pci_card.h"

#include <vector>

namespace brdtest {

class PciBoardTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    open();
  }
  void TearDown() override {
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h)
      if (brd::board_info(h)->InUse) command(h, BRDCMD_FREEBOARD);
    DriverTest::TearDown();
  }

  /// Puts a card on the bus with a register file at its first I/O range.
  sim::RegisterFile &card(const PciCardSpec &spec = {}) {
    add_pci_card(machine(), spec);
    regs_ = &add_register_file(spec.io, spec.io_length);
    base_ = spec.io;
    return *regs_;
  }

  /// The PCI init command as the dispatcher runs it: the type's router, then the slot
  /// named in Handle no longer reserved.
  BRDERROR init(uint8_t type, BRDINITPARAMS &block) {
    block.BoardType = type;
    BRDERROR rc = brd::router_for(type)(0, BRDCMD_PCIINITBOARD, &block);
    if (BoardInfo *board = brd::board_info(block.Handle)) brd::end_reservation(board);
    return rc;
  }
  /// A board of `type` on a card of its own (TESSIN: slot 4 at 0xE000, OSTRAL: slot 2
  /// at 0xD000, both on interrupt 11), its block asking for defaults (OSTRAL, which has
  /// no default device ID, names the card's).
  BoardInfo *board(uint8_t type) {
    PciCardSpec spec;
    if (type == BRD_OSTRAL) spec = {.device = 0x0C26, .slot = 2, .io = 0xD000};
    card(spec);
    BRDINITPARAMS block = type == BRD_OSTRAL
                              ? pci_block(static_cast<uint8_t>(spec.slot), spec.vendor, spec.device)
                              : pci_block(static_cast<uint8_t>(spec.slot));
    EXPECT_EQ(init(type, block), 0) << brd::last_error_text();
    regs_->clear_log();
    return brd::board_info(block.Handle);
  }

  BRDERROR command(uint16_t handle, uint16_t code, void *record = nullptr) {
    return brd::router_for(brd::board_info(handle)->Config.BoardType)(handle, code, record);
  }

  sim::RegisterFile &regs() { return *regs_; }
  /// Writes since the log was last cleared, as (offset, value) pairs.
  std::vector<std::pair<uint32_t, uint32_t>> written() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto &a : regs_->writes())
      out.emplace_back(a.port - base_, a.value);
    return out;
  }

private:
  sim::RegisterFile *regs_ = nullptr;
  uint32_t base_ = 0;
};

using Written = std::vector<std::pair<uint32_t, uint32_t>>;

/// A user callback that counts its calls.
inline int &user_callback_calls() {
  static int calls = 0;
  return calls;
}
inline void user_callback_count(void *) {
  ++user_callback_calls();
}

} // namespace brdtest
