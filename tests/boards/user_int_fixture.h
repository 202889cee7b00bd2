// user_int_fixture.h - a simulated machine without threads, with the driver connection
// open and the board modules' routers installed: a board is initialised on a register
// file and user interrupts are started on it as the dispatcher would.
#pragma once

#include "support/pci_card.h"
#include "support/registration.h"
#include "frame/routers.h"
#include "hw/driver_fixture.h"
#include "hw/service/service.h"

#include <vector>

namespace brdtest {

class UserIntTest : public DriverTest {
public:
  static constexpr uint16_t kBase = 0x300;
  static constexpr uint8_t kIrq = 5;

protected:
  void SetUp() override {
    DriverTest::SetUp();
    open();
    arms().clear();
  }
  void TearDown() override {
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h) {
      BoardInfo *board = brd::board_info(h);
      if (board->InUse && brd::router_for(board->Config.BoardType))
        brd::router_for(board->Config.BoardType)(h, BRDCMD_FREEBOARD, nullptr);
    }
    DriverTest::TearDown();
  }

  /// A board of `type` initialised through its router on a register file at kBase; a
  /// PCI board on a card whose first I/O range is there.
  BoardInfo *init(uint8_t type) {
    regs_ = &add_register_file(kBase, 0x40);
    if (pci_only(type)) return pci_init(type);
    BRDINITPARAMS params{};
    params.BoardType = type;
    params.BaseAddress = kBase;
    params.IntLevel = kIrq;
    params.Handle = 0xFFFF;
    params.RangeLength = 0x20; // read by the raw board only
    EXPECT_EQ(brd::router_for(type)(0, BRDCMD_INITBOARD, &params), 0) << brd::last_error_text();
    BoardInfo *board = brd::board_info(params.Handle);
    if (board) board->Reserved = 0;
    return board;
  }
  /// A board of a type without a module here: registered with the driver as an ISA
  /// board of type 12, then given `type`.
  BoardInfo *registered(uint8_t type) {
    regs_ = &add_register_file(kBase, 0x40);
    BoardInfo *board = isa_board(12, kBase, kIrq);
    EXPECT_EQ(brdtest::isa_register(board), 0) << brd::last_error_text();
    board->Config.BoardType = type;
    board->InUse = 1;
    return board;
  }

  static bool pci_only(uint8_t type) {
    for (const brd::Command &c : brd::descriptor_of(type).commands)
      if (c.code == BRDCMD_PCIINITBOARD) return true;
    return false;
  }
  BoardInfo *pci_init(uint8_t type) {
    PciCardSpec spec{.device = static_cast<uint16_t>(0x0C00 + type), .io = kBase, .irq = kIrq};
    add_pci_card(machine(), spec);
    BRDINITPARAMS params = pci_block(static_cast<uint8_t>(spec.slot), spec.vendor, spec.device);
    params.BoardType = type;
    EXPECT_EQ(brd::router_for(type)(0, BRDCMD_PCIINITBOARD, &params), 0) << brd::last_error_text();
    BoardInfo *board = brd::board_info(params.Handle);
    if (board) board->Reserved = 0;
    return board;
  }

  BRDERROR command(BoardInfo *board, uint16_t code, void *record) {
    return brd::router_for(board->Config.BoardType)(brd::handle_of(board), code, record);
  }

  /// Replaces the board's enable hook by one that records the masks it was given.
  static void record_arming(BoardInfo *board) { board->IntEnableHook = &recording_arm; }

  brd::service::TypeState service_type(const BoardInfo *board, uint32_t index) {
    return service().snapshot(static_cast<uint8_t>(brd::handle_of(board))).types[index];
  }

  sim::RegisterFile &regs() { return *regs_; }

public:
  static void callback(void *) { ++calls(); }
  static int &calls() {
    static int n;
    return n;
  }
  static std::vector<uint32_t> &arms() {
    static std::vector<uint32_t> masks;
    return masks;
  }

private:
  static BRDERROR recording_arm(BoardInfo *, uint32_t mask) {
    arms().push_back(mask);
    return 0;
  }

  sim::RegisterFile *regs_ = nullptr;
};

inline BRDUSERINT user_int(uint8_t source, uint8_t clock, float rate, uint32_t int_type = 0) {
  BRDUSERINT r{};
  r.IntSource = source;
  r.ClockSource = clock;
  r.Rate = rate;
  r.IntType = int_type;
  r.Func = UserIntTest::callback;
  return r;
}

} // namespace brdtest
