// fifo_cal_regs_test.cpp - the FIFO family's calibration access at register level on a
// scripted register file: the EEPROM and trim DAC sequences, current and older, the
// calibration multiplexer, the commands' argument checks, and the calibration
// controller's commands.
#include "core/api_records.h"
#include "regs_fixture.h"

#include <cmath>

namespace {

using brdtest::expect_error;
using brdtest::Writes;

constexpr uint32_t kKey = 0x5A; // the EEPROM access key of the board's firmware

class FifoCalRegs : public brdtest::RegsTest {
protected:
  BRDERROR get(uint32_t address, uint8_t *data) {
    BRDADDRDATA r{address, 0};
    BRDERROR rc = command(BRDCMD_GETEEPROM, &r);
    *data = r.Data;
    return rc;
  }
  BRDERROR set(uint16_t code, uint32_t address, uint8_t data) {
    BRDADDRDATA r{address, data};
    return command(code, &r);
  }
  // Reads of `offset` in the log, in order.
  std::vector<uint32_t> reads(uint32_t offset) const {
    std::vector<uint32_t> out;
    for (const auto &a : regs().log())
      if (!a.write && a.port == kBase + offset) out.push_back(a.value);
    return out;
  }
  sim::RegisterFile &regs() const { return const_cast<FifoCalRegs *>(this)->RegsTest::regs(); }
};

TEST_F(FifoCalRegs, CurrentSequencesWriteTheKeyAndKeepTheMultiplexerBit) {
  board(BRD_KORMANE);
  regs().set(14, 0x10); // the multiplexer is on: every command keeps bit 4
  regs().set(12, 0x3C);
  uint8_t data = 0;
  ASSERT_EQ(get(77, &data), 0);
  EXPECT_EQ(data, 0x3C);
  EXPECT_EQ(written(), (Writes{{8, 3}, {15, kKey}, {13, 77}, {14, 0xD0}, {8, 1}}));
  regs().clear_log();
  regs().set(14, 0x10);
  ASSERT_EQ(set(BRDCMD_SETEEPROM, 200, 0x99), 0);
  EXPECT_EQ(written(), (Writes{{8, 3}, {15, kKey}, {12, 0x99}, {13, 200}, {14, 0x90}, {8, 1}}));
  regs().clear_log();
  regs().set(14, 0x10);
  ASSERT_EQ(set(BRDCMD_SETTRIMDAC, 6, 0x21), 0);
  // The trim DAC write leaves page 3 selected.
  EXPECT_EQ(written(), (Writes{{8, 3}, {15, kKey}, {12, 0x21}, {13, 6}, {14, 0x18}}));
}

// KORMAN below revision 48: the read polls offset 4 and switches offset 14 off after; the
// trim DAC write has no key, pauses, and picks its command by offset 0 bit 4.
TEST_F(FifoCalRegs, OlderKormanSequences) {
  board(BRD_KORMAN, 47);
  regs().set(12, 0x5E);
  regs().script(4, {0x60, 0x40, 0x00}); // busy for two polls
  uint8_t data = 0;
  uint32_t before = regs().read_count(4);
  ASSERT_EQ(get(9, &data), 0);
  EXPECT_EQ(data, 0x5E);
  EXPECT_EQ(written(), (Writes{{8, 3}, {15, kKey}, {13, 9}, {14, 0xC0}, {14, 0}}));
  EXPECT_EQ(regs().read_count(4) - before, 3u);
  EXPECT_EQ(reads(14).size(), 1u); // read once before the address, ignored
  struct Case {
    uint32_t offset0;
    uint32_t command;
  };
  for (Case c : {Case{0x10, 0x18}, Case{0x00, 0x08}}) {
    regs().clear_log();
    regs().set(0, c.offset0);
    ASSERT_EQ(set(BRDCMD_SETTRIMDAC, 5, 0x44), 0);
    EXPECT_EQ(written(), (Writes{{8, 3}, {12, 0x44}, {13, 5}, {14, c.command}}));
  }
  // A board that never clears busy is given up on after 10000 polls, without an error.
  regs().clear_log();
  regs().set(4, 0x60);
  before = regs().read_count(4);
  EXPECT_EQ(get(9, &data), 0);
  EXPECT_EQ(regs().read_count(4) - before, 10000u);
}

TEST_F(FifoCalRegs, BusyPastSixSecondsTimesOut) {
  board(BRD_KORMANI, 96);
  regs().set(4, 0x40); // EEPROM busy for good
  uint8_t data = 0;
  expect_error(get(1, &data), 20, "OPERATION TIMED OUT");
  expect_error(set(BRDCMD_SETEEPROM, 1, 2), 20, "OPERATION TIMED OUT");
  regs().set(4, 0);
  regs().on_read(14, [](uint32_t) { return 0x40u; }); // trim DAC busy for good
  expect_error(set(BRDCMD_SETTRIMDAC, 1, 2), 20, "OPERATION TIMED OUT");
}

TEST_F(FifoCalRegs, AddressesAndTrimNumbersOutsideTheBoardAreRefused) {
  board(BRD_ARGOLA);
  uint8_t data = 0;
  expect_error(get(256, &data), 5, "INVALID EEPROM ADDRESS SPECIFIED");
  expect_error(set(BRDCMD_SETEEPROM, 0x100, 1), 5, "INVALID EEPROM ADDRESS SPECIFIED");
  expect_error(set(BRDCMD_SETTRIMDAC, 8, 1), 5, "INVALID TRIM DAC SPECIFIED");
  EXPECT_TRUE(regs().log().empty());
  EXPECT_EQ(get(255, &data), 0);
  EXPECT_EQ(set(BRDCMD_SETTRIMDAC, 7, 1), 0);
}

// 1 switches the multiplexer on, 0 off; any other value is on as well: times 16 it would
// reach the EEPROM command bits.
TEST_F(FifoCalRegs, CalibrationMultiplexer) {
  board(BRD_KORMAN);
  struct Case {
    uint32_t value, written;
  };
  for (Case c : {Case{1, 0x10}, Case{0, 0x00}, Case{8, 0x10}, Case{0x0C, 0x10}}) {
    regs().clear_log();
    uint32_t before = platform().machine().clock().now_ms();
    ASSERT_EQ(command(BRDCMD_SETCALMUX, &c.value), 0);
    EXPECT_EQ(written(), (Writes{{8, 3}, {14, c.written}, {8, 1}})) << c.value;
    EXPECT_GE(platform().machine().clock().now_ms() - before, 10u);
  }
}

// --- the calibration controller (page 4) ------------------------------------------------

TEST_F(FifoCalRegs, ControllerCommandAndStatus) {
  board(BRD_KORMANI, 96);
  uint32_t value = 1;
  uint32_t before = platform().machine().clock().now_ms();
  ASSERT_EQ(command(BRDCMD_AACCOMMAND, &value), 0);
  EXPECT_EQ(written(), (Writes{{8, 4}, {14, 1}}));
  EXPECT_GE(platform().machine().clock().now_ms() - before, 600u); // 1 restarts it
  regs().clear_log();
  value = 0x23;
  before = platform().machine().clock().now_ms();
  ASSERT_EQ(command(BRDCMD_AACCOMMAND, &value), 0);
  EXPECT_EQ(written(), (Writes{{8, 4}, {14, 0x23}}));
  EXPECT_LT(platform().machine().clock().now_ms() - before, 600u);

  regs().set(14, 0x1A); // bits 4, 3, 1
  uint32_t status[5] = {9, 9, 9, 9, 9};
  ASSERT_EQ(command(BRDCMD_AACGETSTATUS, status), 0);
  const uint32_t expected[5] = {1, 0, 1, 0, 1}; // bits 3, 0, 4, 2, 1
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(status[i], expected[i]) << i;
}

TEST_F(FifoCalRegs, ControllerMemoryByAddress) {
  board(BRD_RUFEL);
  regs().set(13, 0);
  ASSERT_EQ(set(BRDCMD_PICOUTP, 0x12, 0xAB), 0);
  EXPECT_EQ(written(), (Writes{{8, 4}, {12, 0xAB}, {13, 0x12}}));
  regs().clear_log();
  regs().on_read(13, [](uint32_t) { return 0u; });
  regs().set(12, 0x77);
  BRDADDRDATA r{0x12, 0};
  ASSERT_EQ(command(BRDCMD_PICINP, &r), 0);
  EXPECT_EQ(r.Data, 0x77);
  EXPECT_EQ(written(), (Writes{{8, 4}, {13, 0x92}})); // bit 7 asks for a read
  // An address with bit 7 would turn an output into a read request.
  expect_error(set(BRDCMD_PICOUTP, 0x80, 1), 5, "INVALID PIC ADDRESS SPECIFIED");
  regs().on_read(13, [](uint32_t) { return 0x80u; }); // busy for good
  expect_error(set(BRDCMD_PICOUTP, 1, 1), 20, "WAIT BIT TIMED OUT");
  expect_error(command(BRDCMD_PICINP, &r), 20, "WAIT BIT TIMED OUT");
}

TEST_F(FifoCalRegs, ControllerProgramControl) {
  board(BRD_KORMANE);
  struct Case {
    uint32_t a, b, c, written;
  };
  static const Case cases[] = {{1, 0, 1, 0x26}, {0, 1, 0, 0x19}, {7, 7, 7, 0x2A}, {0, 0, 0, 0x15}};
  for (const Case &k : cases) {
    regs().clear_log();
    brd::PicProgRecord r{{k.a, k.b, k.c}};
    ASSERT_EQ(command(BRDCMD_PICPROGSET, &r), 0);
    EXPECT_EQ(written(), (Writes{{8, 4}, {15, k.written}}));
  }
  for (auto [value, written_value] : {std::pair{5u, 0x80u}, {0u, 0x40u}}) {
    regs().clear_log();
    ASSERT_EQ(command(BRDCMD_PICPROGENABLE, &value), 0);
    EXPECT_EQ(written(), (Writes{{8, 4}, {15, written_value}}));
  }
  regs().set(15, 0xB4);
  uint32_t state = 0;
  ASSERT_EQ(command(BRDCMD_PICPROGGET, &state), 0);
  EXPECT_EQ(state, 0xB4u);
}

TEST_F(FifoCalRegs, KormanAndArgolaHaveNoController) {
  for (uint8_t type : {BRD_KORMAN, BRD_ARGOLA}) {
    board(type);
    uint32_t value = 0;
    expect_error(command(BRDCMD_AACCOMMAND, &value), 4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  }
}

} // namespace
