// regs_fixture.h - one board record in slot 0 over a scripted register file, with the
// board modules' routers, which the router table starts with; commands are sent
// through the board type's router.
#pragma once

#include "boards_fixture.h" // expect_error

#include <vector>

namespace brdtest {

/// Where the board's registers are.
inline constexpr uint32_t kRegsBase = 0x300;

class RegsTest : public SimTest {
protected:
  static constexpr uint32_t kBase = kRegsBase;

  void SetUp() override {
    SimTest::SetUp();
    brd::clear_registry();
    regs_ = &add_register_file(kBase, 32);
  }

  /// Slot 0 as an initialisation of `type` at kBase would leave it.
  BoardInfo *board(uint8_t type, uint16_t fpga_revision = 0x30) {
    BoardInfo *b = brd::board_info(0);
    b->InUse = 1;
    b->Config.BoardType = type;
    b->Config.BaseAddress = kBase;
    b->Config.FpgaRevision = fpga_revision;
    b->Config.ClockFrequency = 10000000;
    b->LowChannel = b->HighChannel = brd::kNoChannel;
    return b;
  }

  BRDERROR command(uint16_t code, void *record = nullptr) {
    return brd::router_for(brd::board_info(0)->Config.BoardType)(0, code, record);
  }

  sim::RegisterFile &regs() { return *regs_; }

  /// Writes since the log was last cleared, as (offset, value) pairs.
  std::vector<std::pair<uint32_t, uint32_t>> written() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto &a : regs_->writes())
      out.emplace_back(a.port - kBase, a.value);
    return out;
  }
  /// Reads of one offset so far.
  uint32_t reads_of(uint32_t offset) const { return regs_->read_count(offset); }

private:
  sim::RegisterFile *regs_ = nullptr;
};

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

} // namespace brdtest
