// direct_board_test.cpp - the TAVOR and PELLAR model at its ports: paging, identification
// and presence, EEPROM unlocks and the protected block, interrupt requests and their
// acknowledge, counters, and the machine-file keys.
#include "sim/devices/direct_board.h"
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using sim::DirectBoard;
using sim::Width;

class DirectModelTest : public ::testing::Test {
protected:
  DirectBoard &make(sim::DirectModel model, bool ad = true, bool da = true,
                    std::string eeprom = "") {
    sim::DirectBoardConfig c;
    c.model = model;
    c.ad = ad;
    c.da = da;
    c.eeprom_path = std::move(eeprom);
    return machine_.add_device<DirectBoard>(kBase, DirectBoard::kLength, machine_.clock(), c,
                                            &machine_.irq_line(5));
  }
  // Writes the page register before reading, so the result does not depend on the page an earlier
  // access left behind.
  uint8_t in(uint8_t page, uint32_t reg) {
    machine_.io().out8(kBase + 15, page);
    return machine_.io().in8(kBase + reg);
  }
  void out(uint8_t page, uint32_t reg, uint8_t value) {
    machine_.io().out8(kBase + 15, page);
    machine_.io().out8(kBase + reg, value);
  }
  // One EEPROM write command with the given unlock bytes on register `reg` first.
  void eeprom_write(int address, uint8_t value, uint32_t reg, uint8_t first, uint8_t second) {
    // Zero can mean "no unlock" because offset 0 of page 5 takes the low address byte and is no
    // unlock register.
    if (reg) {
      out(5, reg, first);
      out(5, reg, second);
    }
    // Address and data go in before the command at offset 6 acts on them. Address 300 is 0x012C,
    // so offset 0 gets 0x2C and offset 1 gets 0x01.
    out(5, 0, static_cast<uint8_t>(address));
    out(5, 1, static_cast<uint8_t>(address >> 8));
    out(5, 4, value);
    out(5, 6, 0x80);
  }
  void wait_idle() { machine_.clock().advance_ns(DirectBoard::kEepromWriteNs); }

  static constexpr uint32_t kBase = 0x300;
  sim::Machine machine_;
};

TEST_F(DirectModelTest, PagesIdentificationAndPresence) {
  DirectBoard &tavor = make(sim::DirectModel::Tavor, false, true);
  machine_.io().out8(kBase + 15, 9);
  EXPECT_EQ(machine_.io().in8(kBase + 15), 9); // the page register reads back
  EXPECT_EQ(in(7, 12), DirectBoard::kTavorId);
  EXPECT_EQ(in(7, 11), DirectBoard::kFpga);
  EXPECT_EQ(in(15, 0), 0);
  EXPECT_EQ(in(15, 2), DirectBoard::kDaFittedValue);
  // The page is still 15 from the last read helper call.
  EXPECT_EQ(tavor.page(), 15);

  tavor.keep_log(true);
  EXPECT_EQ(in(9, 3), 0xFF); // nothing on page 9
  machine_.io().out8(kBase + 15, 7);
  machine_.io().out8(kBase + 12, 1); // identification is read-only
  machine_.io().in16(kBase + 4);     // byte registers only
  // An ASSERT, because the next lines index the list. The refusals appear in the order the
  // accesses were made.
  ASSERT_EQ(tavor.faults().size(), 3u);
  EXPECT_EQ(tavor.faults()[0].fault, sim::AccessFault::Unmapped);
  EXPECT_EQ(tavor.faults()[1].fault, sim::AccessFault::ReadOnly);
  EXPECT_EQ(tavor.faults()[2].fault, sim::AccessFault::Width);
  EXPECT_EQ(in(7, 12), DirectBoard::kTavorId);
}

TEST_F(DirectModelTest, EepromWritesNeedTheUnlockOfTheirBlock) {
  DirectBoard &b = make(sim::DirectModel::Pellar);
  struct Case {
    int address;
    uint32_t reg; // 0: no unlock
    uint8_t first, second;
    bool stored;
  };
  // Addresses 100 and 300 open with the pair on register 8, address 200 with the pair on register
  // 9. The rows share one board: at the second 300 row the byte already holds 0x42, so there the
  // fault and the busy bit show the refusal.
  static const Case kCases[] = {
      {100, 0, 0, 0, false},       {100, 8, 0xA5, 0x5A, true},
      {300, 8, 0xA5, 0x5A, true},  {200, 8, 0xA5, 0x5A, false}, // A: not the block
      {200, 9, 0x3C, 0xC3, true},  {300, 9, 0x3C, 0xC3, false}, // B: only the block
      {101, 8, 0x5A, 0xA5, false}, {129, 9, 0xC3, 0x3C, false}, // out of order
      {102, 8, 0xA5, 0x00, false},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.address);
    uint8_t before = b.eeprom(c.address);
    // Empties the fault list, so the count below belongs to this row alone.
    b.clear_log();
    eeprom_write(c.address, 0x42, c.reg, c.first, c.second);
    EXPECT_EQ(b.eeprom(c.address), c.stored ? 0x42 : before);
    EXPECT_EQ(b.faults().size(), c.stored ? 0u : 1u);
    if (!c.stored) {
      EXPECT_EQ(b.faults()[0].fault, sim::AccessFault::Locked);
    }
    EXPECT_EQ(in(5, 7) & 0x80, c.stored ? 0x80 : 0); // busy only for a write taken
    // Takes time past the write, so the next row starts with the busy bit down.
    wait_idle();
    EXPECT_EQ(in(5, 7) & 0x80, 0);
  }
  // One unlock, one write.
  eeprom_write(110, 0x11, 8, 0xA5, 0x5A);
  // Waiting first means the next write is refused for its missing unlock, not because the device
  // is still busy.
  wait_idle();
  eeprom_write(111, 0x22, 0, 0, 0);
  EXPECT_EQ(b.eeprom(110), 0x11);
  EXPECT_EQ(b.eeprom(111), 0xFF);

  // A read command fetches the byte into the data register.
  out(5, 0, 200);
  // Address 200 needed an unlock for writing, but reading it takes none. The 0x42 expected below
  // was stored by the table's accepted row for 200.
  out(5, 1, 0);
  out(5, 6, 0xC0);
  EXPECT_EQ(in(5, 4), 0x42);
}

TEST_F(DirectModelTest, TrimDacsAndTheirBusyBit) {
  DirectBoard &b = make(sim::DirectModel::Tavor);
  out(5, 0, 7);
  out(5, 4, 0x99);
  // Offset 0 held the DAC number and offset 4 its value; this command passes them on. The value is
  // in place at once, while bit 6 stays up for kTrimNs.
  out(5, 6, 0x08);
  EXPECT_EQ(in(5, 7), 0x40);
  EXPECT_EQ(b.trim_dac(7), 0x99);
  machine_.clock().advance_ns(DirectBoard::kTrimNs);
  EXPECT_EQ(in(5, 7), 0);
  // Holds the busy bit up without any command having been given.
  b.stick(DirectBoard::Busy::TrimDac);
  EXPECT_EQ(in(5, 7), 0x40);
}

TEST_F(DirectModelTest, UserSourceRequestsStayUntilAcknowledged) {
  DirectBoard &b = make(sim::DirectModel::Tavor);
  b.pulse_source(2); // not enabled: nothing
  EXPECT_FALSE(machine_.irq_line(5).asserted());
  // 0x0C sets bits 2 and 3, one for each source of that number. The status read below shows 0x08
  // alone, so the pulse on source 2 before this enable was not remembered.
  out(7, 0, 0x0C);
  b.pulse_source(3);
  EXPECT_TRUE(machine_.irq_line(5).asserted());
  EXPECT_EQ(in(7, 1), 0x08);
  out(7, 1, 0x04); // another bit: the request stays
  EXPECT_TRUE(machine_.irq_line(5).asserted());
  // Writing a one to the request's own bit clears it and lets the line fall.
  out(7, 1, 0x08);
  EXPECT_FALSE(machine_.irq_line(5).asserted());
  EXPECT_EQ(in(7, 1), 0);

  // Source 2 is still enabled by the 0x0C above, so this raises a request for the next write to
  // drop.
  b.pulse_source(2);
  out(7, 0, 0x08); // switched off: its request goes
  EXPECT_FALSE(machine_.irq_line(5).asserted());
  EXPECT_EQ(in(7, 1), 0);
}

TEST_F(DirectModelTest, TavorDigitalInterruptWatchesOneLineOnItsEdge) {
  DirectBoard &b = make(sim::DirectModel::Tavor);
  // The line number is port x 8 + bit: 2 x 8 + 5 = 21.
  out(7, 2, 21); // port 2 bit 5, falling edge
  out(7, 0, 0x10);
  b.set_digital_input(2, 0x20);
  EXPECT_FALSE(machine_.irq_line(5).asserted()); // rising
  b.set_digital_input(2, 0x00);
  EXPECT_TRUE(machine_.irq_line(5).asserted());
  EXPECT_EQ(in(7, 1), 0x10);
}

TEST_F(DirectModelTest, CountersCountUpAndStopWithoutReload) {
  DirectBoard &b = make(sim::DirectModel::Tavor);
  // Counter 4: load 0xFFFFFF00, up, 1 MHz, no reload: the terminal count after 256 us.
  out(3, 4, 4);
  // The load value goes in low byte first, at offsets 0 to 3. From 0xFFFFFF00 it takes 0x100 = 256
  // counts to wrap, which is 256 us at 1 MHz.
  out(3, 0, 0x00);
  out(3, 1, 0xFF);
  out(3, 2, 0xFF);
  out(3, 3, 0xFF);
  out(3, 5, 0x10);
  out(3, 5, 0x21);
  out(3, 5, 0x63);
  out(3, 5, 0x41);
  auto at = b.counter_terminal_ns(4, 1);
  ASSERT_TRUE(at.has_value());
  // Without reload the counter stops at its first terminal count, so there is no time for a
  // second.
  EXPECT_FALSE(b.counter_terminal_ns(4, 2).has_value());
  // One nanosecond early nothing has been counted, which pins the predicted time exactly.
  machine_.clock().advance_to_ns(*at - 1);
  EXPECT_EQ(b.counter(4).terminals, 0u);
  machine_.clock().advance_to_ns(*at);
  DirectBoard::CounterState s = b.counter(4);
  EXPECT_EQ(s.terminals, 1u);
  EXPECT_FALSE(s.enabled);
  out(3, 5, 0x50); // latch
  EXPECT_EQ(in(3, 3), 0xFF);
}

TEST_F(DirectModelTest, MachineFileKeys) {
  std::string eeprom = ::testing::TempDir() + "direct_board_eeprom.bin";
  // A file left by an earlier run would otherwise supply the starting contents.
  std::remove(eeprom.c_str());
  std::string text = "TAVOR 0x300 irq=5 id=0x41 ad=0 din2=0x5A ain15=1.5 eeprom=" + eeprom +
                     "\nPELLAR 0x200 da=0 din3=7\n";
  sim::Machine machine;
  ASSERT_TRUE(sim::load_machine_text(text, "m", machine, stderr));
  machine.io().out8(0x300 + 15, 7);
  EXPECT_EQ(machine.io().in8(0x300 + 12), 0x41);
  machine.io().out8(0x300 + 15, 15);
  EXPECT_EQ(machine.io().in8(0x300 + 0), 0);
  EXPECT_EQ(machine.io().in8(0x300 + 2), DirectBoard::kDaFittedValue);
  machine.io().out8(0x300 + 15, 2);
  EXPECT_EQ(machine.io().in8(0x300 + 2), 0x5A);
  machine.io().out8(0x200 + 15, 7);
  EXPECT_EQ(machine.io().in8(0x200 + 12), DirectBoard::kPellarId);
  machine.io().out8(0x200 + 15, 2);
  EXPECT_EQ(machine.io().in8(0x200 + 3), 7);

  // The EEPROM file keeps what was written for the next machine.
  machine.io().out8(0x300 + 15, 5);
  for (uint8_t byte : DirectBoard::kUnlockA)
    machine.io().out8(0x300 + 8, byte);
  // 0x10 and 0x01 make address 0x0110 = 272, which needs the high address byte as well.
  machine.io().out8(0x300 + 0, 0x10);
  machine.io().out8(0x300 + 1, 0x01);
  machine.io().out8(0x300 + 4, 0x77);
  machine.io().out8(0x300 + 6, 0x80);
  // The second machine loads while the first still exists, so the byte must already be in the file
  // without waiting for the first board's destruction.
  sim::Machine again;
  ASSERT_TRUE(sim::load_machine_text("TAVOR 0x300 eeprom=" + eeprom, "m", again, stderr));
  again.io().out8(0x300 + 15, 5);
  again.io().out8(0x300 + 0, 0x10);
  again.io().out8(0x300 + 1, 0x01);
  again.io().out8(0x300 + 6, 0xC0);
  EXPECT_EQ(again.io().in8(0x300 + 4), 0x77);
  // Opened at its end, so tellg gives the file's size.
  std::ifstream file(eeprom, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(file.tellg()), 512);
  std::remove(eeprom.c_str());

  // Switches take 0 or 1, and an id must fit a byte, so 0x100 = 256 is refused. Key names depend
  // on the model: din3 is refused here for TAVOR but accepted above for PELLAR.
  static const char *kBad[] = {"TAVOR 0x300 ad=2", "TAVOR 0x300 id=0x100", "TAVOR 0x300 din3=1",
                               "PELLAR 0x300 ain16=1", "PELLAR 0x300 da=yes"};
  for (const char *line : kBad) {
    sim::Machine m;
    // Takes the loader's messages, keeping expected errors out of the test output.
    std::FILE *errors = std::tmpfile();
    EXPECT_FALSE(sim::load_machine_text(line, "m", m, errors)) << line;
    std::fclose(errors);
  }
}

} // namespace
