// flat_fixture.h - NAVIMAX and ZANDER cards on the simulated PCI bus, initialised by
// their direct exports; the test delivers interrupts and runs events itself.
#pragma once

#include "brdlib.h"
#include "hw/driver_fixture.h"
#include "sim/devices/flat_direct_board.h"

#include <gtest/gtest.h>

#include <vector>

namespace brdtest {

// Sets up NAVIMAX and ZANDER cards for tests that run without a real board. A helper places a card
// model on the simulated PCI bus, builds the caller's parameter block, runs the card's
// initialisation and returns the driver's record for the handle it was given. The register helpers
// turn the model's log into values that compare and print easily. TearDown undoes state that would
// outlast a test, so tests that arm a user interrupt must register the board through armed().
class FlatTest : public DriverTest {
public:
  static constexpr uint16_t kBase = 0xE000;
  static constexpr int kIrq = 18;

protected:
  void SetUp() override {
    DriverTest::SetUp();
    open();
  }
  void TearDown() override {
    // The list does not record the model, so both cancels run for each board. This has to precede
    // the frees below, while the records are still in use.
    for (BoardInfo *b : armed_) { // the active flags are process-wide
      NAVIMAXUserInterruptCancel(b, 0);
      ZANDERUserInterruptCancel(b, 0);
    }
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h) {
      BoardInfo *board = brd::board_info(h);
      // Reserved is tested too, because a failed initialisation leaves the slot held without
      // InUse. One free export serves both models.
      if (board->InUse || board->Reserved) NAVIMAXFreeBoard(h);
    }
    DriverTest::TearDown();
  }

  sim::FlatDirectBoard &add_card(sim::FlatModel model, uint32_t slot = 3, uint32_t base = kBase,
                                 std::optional<uint8_t> id = std::nullopt) {
    sim::FlatBoardConfig c;
    c.model = model;
    c.id = id;
    return sim::add_flat_board(machine(), base, slot, kIrq, c);
  }

  /// The PCI block of a program that leaves the IDs to the board.
  static BRDINITPARAMS block(uint8_t slot = 3) {
    BRDINITPARAMS params{};
    brd::PciConfig pci{};
    pci.BoardType = BRDTYPE_NAVIMAX;
    pci.Handle = 0xFFFF;
    pci.SlotSelector = slot;
    // The PCI layout travels inside the general parameter block as raw bytes. Vendor and device ID
    // stay zero here, which makes the initialisation fill in its defaults.
    std::memcpy(&params, &pci, sizeof pci);
    return params;
  }
  static brd::PciConfig pci_of(const BRDINITPARAMS &params) {
    brd::PciConfig pci;
    std::memcpy(&pci, &params, sizeof pci);
    return pci;
  }

  BoardInfo *navimax(sim::FlatDirectBoard **model = nullptr, uint32_t slot = 3,
                     uint32_t base = kBase) {
    sim::FlatDirectBoard &m = add_card(sim::FlatModel::Navimax, slot, base);
    if (model) *model = &m;
    BRDINITPARAMS params = block(static_cast<uint8_t>(slot));
    EXPECT_EQ(NAVIMAXInitBoard(&params), 0) << brd::last_error_text();
    // Handle was stored through PciConfig but is read through BRDINITPARAMS, so both layouts must
    // keep it in the same place.
    return BRDGetBoardInfo(params.Handle);
  }
  BoardInfo *zander(sim::FlatDirectBoard **model = nullptr, uint32_t slot = 4,
                    uint32_t base = kBase + 0x100) {
    sim::FlatDirectBoard &m = add_card(sim::FlatModel::Zander, slot, base);
    if (model) *model = &m;
    BRDINITPARAMS params = block(static_cast<uint8_t>(slot));
    ZANDERINFO info{};
    EXPECT_EQ(ZANDERInitBoard(&params, &info), 0) << brd::last_error_text();
    return BRDGetBoardInfo(params.Handle);
  }
  void armed(BoardInfo *board) { armed_.push_back(board); }

public:
  /// One register access: write or read, the offset, and the value written.
  struct Reg {
    bool write;
    uint32_t offset;
    uint32_t value;
    bool operator==(const Reg &) const = default;
  };
  static Reg W(uint32_t offset, uint32_t value) { return {true, offset, value}; }
  static Reg R(uint32_t offset) { return {false, offset, 0}; }
  static std::vector<Reg> regs_of(const sim::FlatDirectBoard &board) {
    std::vector<Reg> out;
    // Values read are replaced by zero so that the entries compare equal to R().
    for (const sim::LoggedAccess &a : board.log())
      out.push_back({a.write, a.offset, a.write ? a.value : 0});
    return out;
  }
  static std::vector<Reg> writes_of(const sim::FlatDirectBoard &board) {
    std::vector<Reg> out;
    for (const sim::LoggedAccess &a : board.log())
      if (a.write) out.push_back({true, a.offset, a.value});
    return out;
  }

private:
  std::vector<BoardInfo *> armed_;
};

inline void PrintTo(const FlatTest::Reg &r, std::ostream *os) {
  *os << (r.write ? "w " : "r ") << r.offset;
  if (r.write) *os << " = 0x" << std::hex << r.value << std::dec;
}

} // namespace brdtest
