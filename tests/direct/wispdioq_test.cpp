// wispdioq_test.cpp - the WISPDIOQ board on its model: initialisation register by
// register, ports in both DioDirect modes with lock bits and pull-up/down, sub-page,
// EEPROM, serial-port configuration with a UART stand-in, raw registers, and the edge
// interrupt calling back until cancelled.
#include "brdlib.h"
#include "direct/wispdioq.h"
#include "hw/driver_fixture.h"
#include "sim/devices/register_file.h"
#include "sim/devices/wispdioq_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brdtest {
namespace {

using sim::WispdioqBoard;

// Count of callbacks from the edge interrupt. It is a global because the callback is a plain
// function without access to the fixture, so it outlives each test and SetUp must zero it.
int g_calls = 0;
// Serves as UserFunc of a WISPDIOQDINT. The argument is ignored; tests call settle() before they
// read the count.
void count_call(void *) {
  ++g_calls;
}

// One register access in a form that can be compared and printed. `page` is the page logged with
// the access, so for a write to the page register it is the page being left, while the new page is
// in `value`.
struct Reg {
  bool write;
  uint32_t offset;
  uint8_t page;
  uint32_t value;
  // Compares every field, value included, so expected and logged reads must carry the same
  // placeholder value.
  bool operator==(const Reg &) const = default;
};
// Expected write of `value` to a register on the given page.
Reg W(uint8_t page, uint32_t offset, uint32_t value) {
  return {true, offset, page, value};
}
// Expected read. The value is 0 because regs_of() drops what a read returned; the data is checked
// through the driver's outputs instead.
Reg R(uint8_t page, uint32_t offset) {
  return {false, offset, page, 0};
}
// Expected page switch: register 15 selects the page. P(0, 1) is a write of 1 to register 15 while
// page 0 is still selected.
Reg P(uint8_t from, uint8_t page) {
  return {true, 15, from, page};
}
// Found by GoogleTest through argument-dependent lookup when a comparison fails, so it has to stay
// in the namespace of Reg. The page is cast to int because a uint8_t would print as a character.
void PrintTo(const Reg &r, std::ostream *os) {
  *os << (r.write ? "w" : "r") << " page " << int(r.page) << " reg " << r.offset;
  // The stream keeps its number base, so it is set back to decimal for whatever is printed next.
  if (r.write) *os << " = 0x" << std::hex << r.value << std::dec;
}
// Turns the model's log into comparable entries in the order of access. Read values become 0 to
// match R(), while written values are kept.
std::vector<Reg> regs_of(const WispdioqBoard &board) {
  std::vector<Reg> out;
  for (const sim::LoggedAccess &a : board.log())
    out.push_back({a.write, a.offset, a.page, a.write ? a.value : 0});
  return out;
}

// Runs the driver against a simulated WISPDIOQ board. A test either calls init(), which adds the
// model, initialises the driver and then starts the log, or does these steps itself when
// initialisation is what it checks. Driver calls go through board_, and their effect is checked on
// model_, either as state or as a logged register sequence.
class Wispdioq : public DriverTest {
public:
  static constexpr uint16_t kBase = 0x300;
  static constexpr uint8_t kIrq = 7;

protected:
  // The base fixture is set up before open() is called, and the callback count starts at 0
  // whatever the previous test left in it.
  void SetUp() override {
    DriverTest::SetUp();
    open();
    g_calls = 0;
  }
  // Cancels a running interrupt before any board is freed, since the interrupt is one per process
  // and would otherwise block the next test. board_ is null in tests that never called init().
  void TearDown() override {
    if (brd::direct::wispdioq::digital_interrupt_active() && board_)
      WISPDIOQDigitalInterruptCancel(board_);
    // Frees by scanning the board table, which also catches boards a test added beside board_. An
    // initialised WISPDIOQ has InUse 0 and Reserved 1, so testing InUse alone would miss it.
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h) {
      BoardInfo *b = brd::board_info(h);
      if (b->InUse || b->Reserved) WISPDIOQFreeBoard(h);
    }
    DriverTest::TearDown();
  }

  WispdioqBoard &add(uint16_t base = kBase, sim::WispdioqConfig c = {}) {
    return machine().add_device<WispdioqBoard>(base, WispdioqBoard::kLength, machine().clock(), c,
                                               &machine().irq_line(kIrq));
  }
  // Parameters that match add(). Handle is a placeholder: callers read the real one from this
  // field after WISPDIOQInitBoard.
  static BRDINITPARAMS block(uint16_t base = kBase) {
    BRDINITPARAMS params{};
    params.BoardType = BRDTYPE_WISPDIOQ;
    params.BaseAddress = base;
    params.IntLevel = kIrq;
    params.Handle = 0xFFFF;
    return params;
  }
  // Adds the model and initialises the driver on it. The log is switched on last, so expected
  // sequences in the tests begin with the first call after initialisation. EXPECT is used because
  // ASSERT cannot be used in a function that returns a value.
  BoardInfo *init(uint16_t base = kBase, sim::WispdioqConfig c = {}) {
    model_ = &add(base, c);
    BRDINITPARAMS params = block(base);
    WISPDIOQINFO info{};
    EXPECT_EQ(WISPDIOQInitBoard(&params, &info), 0) << brd::last_error_text();
    handle_ = params.Handle;
    board_ = brd::board_info(params.Handle);
    model_->keep_log(true);
    return board_;
  }

  WispdioqBoard *model_ = nullptr;
  // Entry in the driver's board table, null until init() has run; TearDown relies on that null.
  BoardInfo *board_ = nullptr;
  uint16_t handle_ = 0;
};

// Does not use init(), because the log has to be on before the driver's first access.
TEST_F(Wispdioq, InitialisationReadsPageOne) {
  WispdioqBoard &model = add();
  model.keep_log(true);
  BRDINITPARAMS params = block();
  WISPDIOQINFO info{};
  // A marker that must survive: initialisation fills the other fields but leaves this one alone.
  info.Reserved0 = 0xAAAA;
  ASSERT_EQ(WISPDIOQInitBoard(&params, &info), 0) << brd::last_error_text();
  // Register 11, the board identification, is read first; register 10, which holds the capability
  // bits, comes last. Page 0 is selected again at the end.
  const std::vector<Reg> expected = {P(0, 1),  R(1, 11), R(1, 13), R(1, 14),
                                     R(1, 12), R(1, 10), P(1, 0)};
  EXPECT_EQ(regs_of(model), expected);
  const uint32_t want[9] = {0xAAAA, 0, 0x23, 0x23 - 0x00 + 0, 0x10, 0x21, 1, 1, 1};
  EXPECT_EQ(info.Reserved0, want[0]);
  EXPECT_EQ(info.IdReg13, 0x22u);
  EXPECT_EQ(info.IdReg14, 0x23u);
  EXPECT_EQ(info.BoardId, 0x10u);
  EXPECT_EQ(info.IdReg12, 0x21u);
  EXPECT_EQ(info.SerialAddrConfig, 1u);
  EXPECT_EQ(info.DioDirect, 1u);
  EXPECT_EQ(info.SerialConfig, 1u);
  BoardInfo *board = brd::board_info(params.Handle);
  EXPECT_EQ(board->InUse, 0); // the generic API refuses the handle
  EXPECT_EQ(board->Reserved, 1);
  EXPECT_EQ(+board->Config.BaseAddress, kBase);
  ASSERT_EQ(WISPDIOQFreeBoard(params.Handle), 0);
  EXPECT_EQ(board->Reserved, 0);
  // A handle that names no WISPDIOQ board is refused with 14 instead of being treated as already
  // free.
  EXPECT_EQ(WISPDIOQFreeBoard(99), 14);
  EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
}

// A board that answers with another identification fails initialisation with 1, and the mismatch
// is also printed to standard output.
TEST_F(Wispdioq, WrongIdentificationIsPrintedAndFails) {
  sim::WispdioqConfig c;
  c.id = 0x11;
  WispdioqBoard &model = add(kBase, c);
  BRDINITPARAMS params = block();
  WISPDIOQINFO info{};
  // Capturing must start before the call; GetCapturedStdout() both ends the capture and returns
  // the text.
  testing::internal::CaptureStdout();
  EXPECT_EQ(WISPDIOQInitBoard(&params, &info), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Expected Board ID value = 0x10 , Read value = 0x11 \n");
  EXPECT_STREQ(brd::last_error_text(),
               "Board not present or Could not perform Read operation with Board");
  // The failure path returns without going back to page 0.
  EXPECT_EQ(model.page(), 1);
  // The failed call has still stored a handle that can be freed.
  EXPECT_EQ(WISPDIOQFreeBoard(params.Handle), 0);
}

// With DioDirect set, directions live on page 2, one register per port, and a 1 bit makes the line
// an output.
TEST_F(Wispdioq, PortsWithDirectionRegisters) {
  init();
  ASSERT_EQ(WISPDIOQDIOConfig(board_, 2, 0xF0), 0);
  // The configuration call first reads the capabilities (page 1, register 10) to choose the mode,
  // then writes register 2 of page 2 for port 2 and returns to page 0.
  const std::vector<Reg> expected = {P(0, 1), R(1, 10), P(1, 0), P(0, 2), W(2, 2, 0xF0), P(2, 0)};
  EXPECT_EQ(regs_of(*model_), expected);
  // Direction 0xF0 makes bits 4-7 outputs and 0-3 inputs. The byte read back mixes both: 0xA0 from
  // the outputs and 0x05 from the inputs give 0xA5, whose bit 2 is 1.
  model_->set_digital_input(2, 0x05);
  ASSERT_EQ(WISPDIOQDIOOutputByte(board_, 2, 0xA0), 0);
  uint32_t v = 0;
  ASSERT_EQ(WISPDIOQDIOInputByte(board_, 2, &v), 0);
  EXPECT_EQ(v, 0xA5u);
  ASSERT_EQ(WISPDIOQDIOInputBit(board_, 2, 2, &v), 0);
  EXPECT_EQ(v, 1u);
  // ConfigAll takes the low byte of each entry, so 0x106 becomes 0x06 on port 5, whereas
  // WISPDIOQDIOConfig refuses values above 255.
  uint32_t all[6] = {1, 2, 3, 4, 5, 0x106};
  ASSERT_EQ(WISPDIOQDIOConfigAll(board_, all), 0);
  EXPECT_EQ(model_->direction_mask(5), 0x06);
  EXPECT_EQ(model_->page(), 0);
}

// Without DioDirect the driver inverts data on its way out and in, while DioShadow keeps the
// caller's uninverted value.
TEST_F(Wispdioq, InvertedPortsWithoutDioDirect) {
  sim::WispdioqConfig c;
  c.capabilities = 0xC0; // DioDirect 0
  init(kBase, c);
  ASSERT_EQ(WISPDIOQDIOOutputByte(board_, 1, 0x0F), 0);
  EXPECT_EQ(model_->digital_output(1), 0xF0);
  EXPECT_EQ(board_->DioShadow[1], 0x0F);
  model_->clear_log();
  // The bit is set in the shadow, not in the pin state: 0x0F with bit 7 is 0x8F, which goes out
  // inverted as 0x70. Reading inverts again and returns 0x8F.
  ASSERT_EQ(WISPDIOQDIOOutputBit(board_, 1, 7, 1), 0);
  EXPECT_EQ(model_->digital_output(1), 0x70);
  uint32_t v = 0;
  ASSERT_EQ(WISPDIOQDIOInputByte(board_, 1, &v), 0);
  EXPECT_EQ(v, 0x8Fu);
  model_->clear_log();
  // In this mode the direction goes to page 0, in the register with the port's number. The page
  // writes are made even though page 0 is already selected.
  ASSERT_EQ(WISPDIOQDIOConfig(board_, 3, 0x11), 0); // to page 0 register 3
  const std::vector<Reg> expected = {P(0, 1), R(1, 10), P(1, 0), P(0, 0), W(0, 3, 0x11), P(0, 0)};
  EXPECT_EQ(regs_of(*model_), expected);
}

// Arguments out of range and null pointers answer 5, each with its own text.
TEST_F(Wispdioq, ArgumentFailures) {
  init();
  uint32_t v = 0;
  static const char *kPort = "INVALID DIO PORT NUMBER SPECIFIED.  VALID VALUES: 0 - 5";
  struct Case {
    BRDERROR rc;
    BRDERROR code;
    const char *text;
  };
  // Each call's text is checked right after it.
  auto check = [](BRDERROR rc, BRDERROR code, const char *text) {
    // The call itself ran while the arguments of check() were evaluated, so the last error read
    // here is still the one it left.
    EXPECT_EQ(rc, code) << text;
    EXPECT_STREQ(brd::last_error_text(), text);
  };
  check(WISPDIOQDIOConfig(board_, 6, 0), 5, kPort);
  check(WISPDIOQDIOConfig(board_, 0, 256), 5,
        "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 - 255");
  check(WISPDIOQDIOConfigAll(board_, nullptr), 5, "Config pointer is NULL!");
  check(WISPDIOQDIOOutputByte(board_, 0, 256), 5,
        "INVALID DATTA SPECIFIED.  VALID VALUES: 0 - 255");
  check(WISPDIOQDIOOutputByte(board_, 6, 0), 5, kPort);
  check(WISPDIOQDIOOutputBit(board_, 0, 8, 0), 5, "BIT ARGUMENT MUST BE 0-7!");
  check(WISPDIOQDIOOutputBit(board_, 0, 1, 2), 5, "VALUE ARGUMENT MUST BE 0-1!");
  check(WISPDIOQDIOInputBit(board_, 7, 1, &v), 5, kPort);
  // The lock has one bit for each of the six ports, so 0x3F is accepted and 0x40 is the first
  // value refused.
  check(WISPDIOQDIOLock(board_, 0x40), 5, "INVALID DIO LOCK SPECIFIED.  VALID VALUES: 0X00 - 0x1F");
  check(WISPDIOQSetSubPage(board_, 4), 5,
        "Invalid Sub Page Number value specified : Valid sub page numbers values are (1-3)");
  check(WISPDIOQLED(board_, 2), 5, "Valid values are State=0 or State=1");
  check(WISPDIOQDIOConfigPUD(nullptr, 0), 5, "BoardInfo pointer is NULL!");
  check(WISPDIOQRegisterWrite(board_, 3, 0, 0), 5,
        "INVALID PAGE VALUE SPECIFIED : The valid Page values are 0x0-0x02");
  check(WISPDIOQRegisterRead(board_, 0, 16, &v), 5,
        "INVALID REGISTER VALUE SPECIFIED : The valid Register values are 0x0-0xF");
  check(WISPDIOQDigitalInterrupt(board_, nullptr), 5, "WISPDIOQDINT pointer is NULL");
  check(WISPDIOQDigitalInterruptCancel(nullptr), 5, "BoardInfo pointer is NULL");
}

// Register 7 is shared: bits 0-5 lock the ports and bits 6-7 select the sub-page. Each call must
// change its own part and keep the other.
TEST_F(Wispdioq, LockSubPageAndPullUpDown) {
  init();
  ASSERT_EQ(WISPDIOQSetSubPage(board_, 2), 0);
  ASSERT_EQ(WISPDIOQDIOLock(board_, 0x3F), 0);
  EXPECT_EQ(model_->lock_bits(), 0x3F);
  EXPECT_EQ(model_->sub_page(), 2); // the lock keeps bits 6-7
  // With only port 0 locked, the calls on it still return 0, but the board ignores both the
  // direction and the data. Port 1 takes its data as usual.
  ASSERT_EQ(WISPDIOQDIOLock(board_, 0x01), 0);
  ASSERT_EQ(WISPDIOQDIOConfig(board_, 0, 0xFF), 0);
  ASSERT_EQ(WISPDIOQDIOOutputByte(board_, 0, 0x55), 0);
  EXPECT_EQ(model_->digital_output(0), 0); // port 0 locked
  EXPECT_EQ(model_->direction_mask(0), 0);
  ASSERT_EQ(WISPDIOQDIOOutputByte(board_, 1, 0x55), 0);
  EXPECT_EQ(model_->digital_output(1), 0x55);
  ASSERT_EQ(WISPDIOQSetSubPage(board_, 0), 0);
  EXPECT_EQ(model_->sub_page(), 0);
  EXPECT_EQ(model_->lock_bits(), 0x01);

  // Undriven inputs follow the pull of their port.
  ASSERT_EQ(WISPDIOQDIOConfigPUD(board_, 0x104), 0); // low byte: port 2 up, the rest down
  EXPECT_EQ(model_->pull_up_down(), 0x04);
  // No direction was set for ports 2 and 3 and nothing drives them, so port 2 reads 0xFF from its
  // pull-up and port 3 reads 0x00.
  uint32_t v = 0;
  ASSERT_EQ(WISPDIOQDIOInputByte(board_, 2, &v), 0);
  EXPECT_EQ(v, 0xFFu);
  ASSERT_EQ(WISPDIOQDIOInputByte(board_, 3, &v), 0);
  EXPECT_EQ(v, 0x00u);
  ASSERT_EQ(WISPDIOQLED(board_, 1), 0);
  EXPECT_TRUE(model_->led_lit());
  EXPECT_EQ(model_->page(), 0);
}

TEST_F(Wispdioq, EepromWritesAndReads) {
  init();
  ASSERT_EQ(WISPDIOQEEPROMWrite(board_, 200, 0x3C), 0) << brd::last_error_text();
  // The busy polls of register 14 kept once each.
  std::vector<Reg> regs;
  // The number of polls depends on how long the model stays busy. A read equal to the entry before
  // it is dropped, while writes are kept even when repeated.
  for (const Reg &r : regs_of(*model_))
    if (r.write || regs.empty() || !(regs.back() == r)) regs.push_back(r);
  // The order matters: wait until not busy, write the two fixed bytes to register 11, then address
  // and data, and start the write through register 14. A second wait follows before the page is
  // restored.
  const std::vector<Reg> write = {P(0, 0),        R(0, 14),      W(0, 11, 0xA5),
                                  W(0, 11, 0x5A), W(0, 12, 200), W(0, 13, 0x3C),
                                  W(0, 14, 0x80), R(0, 14),      P(0, 0)};
  EXPECT_EQ(regs, write);
  EXPECT_EQ(model_->eeprom(200), 0x3C);
  uint32_t v = 0;
  ASSERT_EQ(WISPDIOQEEPROMRead(board_, 200, &v), 0);
  EXPECT_EQ(v, 0x3Cu);
  EXPECT_EQ(model_->page(), 0);

  EXPECT_EQ(WISPDIOQEEPROMRead(board_, 256, &v), 5);
  EXPECT_STREQ(brd::last_error_text(), "INVALID ADDRESS SPECIFIED :VALID VALUES: 0-255");
  EXPECT_EQ(WISPDIOQEEPROMWrite(board_, 256, 0), 5);
  EXPECT_STREQ(brd::last_error_text(),
               "Invalid Address value specified : Valid Address  values are (0-255)");
  EXPECT_EQ(WISPDIOQEEPROMRead(board_, 0, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "Pointer variable to hold data is NULL");
  EXPECT_EQ(WISPDIOQEEPROMWrite(nullptr, 0, 0), 5);
  EXPECT_STREQ(brd::last_error_text(), "BoardInfo POINTER IS NULL");

  // With the busy state stuck, the driver gives up with 20. Page 0 is still selected afterwards
  // and cell 1 keeps its 0xFF, so nothing was written.
  model_->stick_busy();
  EXPECT_EQ(WISPDIOQEEPROMWrite(board_, 1, 1), 20);
  EXPECT_STREQ(brd::last_error_text(), "EEPROM IS BUSY ");
  EXPECT_EQ(model_->page(), 0);
  EXPECT_EQ(model_->eeprom(1), 0xFF);
}

TEST_F(Wispdioq, SerialPortConfiguration) {
  init();
  // Eight registers at 0x3F8 stand in for the UART, and one byte at 0x224 stands in for the
  // interrupt status register.
  sim::RegisterFile &uart = machine().add_device<sim::RegisterFile>(0x3F8, 8, 0x3F8);
  sim::RegisterFile &status = machine().add_device<sim::RegisterFile>(0x224, 1, 0x224);
  status.set(0, 0x5A);
  ASSERT_EQ(WISPDIOQSerialPortConfig(board_, 3, 0x2A), 0);
  EXPECT_EQ(model_->serial_config(3), 0x2A);
  // The value is the port address divided by 8: 0x7F stands for 0x3F8. The driver then probes the
  // chip through its last register, 0x3FF, writing 0xAA and afterwards 0.
  ASSERT_EQ(WISPDIOQSerialPortAddressConfig(board_, 1, 0x7F), 0) << brd::last_error_text();
  EXPECT_EQ(model_->serial_address(1), 0x7F);
  EXPECT_EQ(uart.writes(),
            (std::vector<sim::RegisterFile::Access>{{true, sim::Width::W8, 0x3FF, 0xAA},
                                                    {true, sim::Width::W8, 0x3FF, 0}}));
  // 0x50 times 8 is 0x280. The probe finds no chip there and the call returns 1, leaving page 1
  // selected.
  EXPECT_EQ(WISPDIOQSerialPortAddressConfig(board_, 0, 0x50), 1); // nothing at 0x280
  EXPECT_STREQ(brd::last_error_text(), "Chip is not present");
  EXPECT_EQ(model_->page(), 1);

  EXPECT_EQ(WISPDIOQSerialIntRegConfig(board_, 0x3F), 5);
  EXPECT_STREQ(brd::last_error_text(),
               "Invalid interrupt status register address: Valid Addr  values are "
               "(0x220,0x224,0x240,0x244,0x248,0x24C) ");
  // Here the value is the address divided by 4: 0x89 times 4 is 0x224. 0x3F gives 0xFC, which is
  // not among the valid addresses.
  ASSERT_EQ(WISPDIOQSerialIntRegConfig(board_, 0x89), 0); // 0x224
  uint32_t v = 0;
  ASSERT_EQ(WISPDIOQSerialIntReg(board_, &v), 0);
  EXPECT_EQ(v, 0x5Au);
  EXPECT_EQ(WISPDIOQSerialPortConfig(board_, 4, 0), 5);
  EXPECT_STREQ(brd::last_error_text(),
               "Invalid Port value specified : Valid Port  values are (0-3)");
  EXPECT_EQ(WISPDIOQSerialPortConfig(board_, 0, 0x40), 5);
}

TEST_F(Wispdioq, SerialPortsThatCannotBeConfigured) {
  sim::WispdioqConfig c;
  // Bit 5 of the capabilities is DioDirect; with bits 6 and 7 clear, neither the serial ports nor
  // their addresses can be configured.
  c.capabilities = 0x20; // DioDirect only
  init(kBase, c);
  EXPECT_EQ(WISPDIOQSerialPortConfig(board_, 0, 1), 1);
  EXPECT_STREQ(brd::last_error_text(), "Serial ports not configurable");
  EXPECT_EQ(model_->page(), 1);
  EXPECT_EQ(WISPDIOQSerialPortAddressConfig(board_, 0, 1), 1);
  EXPECT_STREQ(brd::last_error_text(), "Serial ports are not configurable");
  EXPECT_EQ(WISPDIOQSerialIntRegConfig(board_, 0x40), 1);
  EXPECT_STREQ(brd::last_error_text(), "Serial ports are not configurable");
  uint32_t v = 0;
  // This call does not fail on the capabilities but on the address: 0 in register 8 stands for
  // none of the valid ones.
  EXPECT_EQ(WISPDIOQSerialIntReg(board_, &v), 5); // register 8 still 0
}

TEST_F(Wispdioq, RawRegisters) {
  init();
  // The raw write keeps the low byte, 0xF5 of 0x1F5. Page 1 register 9 is the pull-up/down
  // register, and the page is set back to 0 afterwards.
  ASSERT_EQ(WISPDIOQRegisterWrite(board_, 1, 9, 0x1F5), 0);
  EXPECT_EQ(model_->pull_up_down(), 0xF5);
  uint32_t v = 0;
  ASSERT_EQ(WISPDIOQRegisterRead(board_, 1, 11, &v), 0);
  EXPECT_EQ(v, 0x10u);
  EXPECT_EQ(model_->page(), 0);
}

TEST_F(Wispdioq, EdgeInterruptCallsBackUntilCancelled) {
  init();
  ASSERT_EQ(WISPDIOQDIOConfig(board_, 0, 0xFF), 0); // the program's own outputs make edges
  WISPDIOQDINT d{};
  d.UserFunc = count_call;
  d.IntEnable[0] = 0x01;
  d.IntConfig[0] = 0x01; // rising
  model_->clear_log();
  ASSERT_EQ(WISPDIOQDigitalInterrupt(board_, &d), 0);
  // Registers 8-10 serve ports 0-2 and change meaning with the sub-page in bits 6-7 of register 7.
  // Sub-page 3 (0xC0) is zeroed first, then sub-page 1 (0x40) gets the edge choice, and sub-page 2
  // (0x80) gets the enables last, when the polarity is already in place.
  const std::vector<Reg> expected = {P(0, 0),     R(0, 7), W(0, 7, 0xC0), W(0, 8, 0), W(0, 9, 0),
                                     W(0, 10, 0), R(0, 7), W(0, 7, 0x40), W(0, 8, 1), W(0, 9, 0),
                                     W(0, 10, 0), R(0, 7), W(0, 7, 0x80), W(0, 8, 1), W(0, 9, 0),
                                     W(0, 10, 0), P(0, 0)};
  EXPECT_EQ(regs_of(*model_), expected);
  EXPECT_EQ(board_->IntActive, 1);
  EXPECT_EQ(board_->IntOperation[2].ServiceCode, 8);

  // The service clears the edges it read and puts the page and register 7 back.
  ASSERT_EQ(WISPDIOQDIOLock(board_, 0x20), 0);
  ASSERT_EQ(WISPDIOQDIOOutputBit(board_, 0, 0, 1), 0);
  settle();
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(model_->edges_latched(0), 0);
  EXPECT_EQ(model_->lock_bits(), 0x20);
  EXPECT_EQ(model_->sub_page(), 2);
  EXPECT_EQ(model_->page(), 0);
  // Takes the line low again so that the loop starts with a rising edge; the count restarts for
  // the three rises that follow.
  ASSERT_EQ(WISPDIOQDIOOutputBit(board_, 0, 0, 0), 0);
  g_calls = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(WISPDIOQDIOOutputBit(board_, 0, 0, 1), 0);
    settle();
    ASSERT_EQ(WISPDIOQDIOOutputBit(board_, 0, 0, 0), 0); // the falling edge is not enabled
    settle();
  }
  EXPECT_EQ(g_calls, 3);

  // One at a time in the process, on any WISPDIOQ board.
  WispdioqBoard &other = add(0x280);
  BRDINITPARAMS params = block(0x280);
  WISPDIOQINFO info{};
  ASSERT_EQ(WISPDIOQInitBoard(&params, &info), 0);
  // The refusal is process-wide: this second board has no interrupt of its own running, yet it
  // gets 16.
  EXPECT_EQ(WISPDIOQDigitalInterrupt(brd::board_info(params.Handle), &d), 16);
  EXPECT_STREQ(brd::last_error_text(),
               "Interrupt is already active, concurrent interrupts are not supported!");
  (void)other;

  model_->clear_log();
  ASSERT_EQ(WISPDIOQDigitalInterruptCancel(board_), 0);
  // Lock bit 0x20 is carried through each sub-page change: 0x80 becomes 0xA0 and 0xC0 becomes
  // 0xE0. Enables are zeroed before sub-page 3.
  const std::vector<Reg> cancel = {P(0, 0),    R(0, 7),     W(0, 7, 0xA0), W(0, 8, 0),
                                   W(0, 9, 0), W(0, 10, 0), R(0, 7),       W(0, 7, 0xE0),
                                   W(0, 8, 0), W(0, 9, 0),  W(0, 10, 0),   P(0, 0)};
  EXPECT_EQ(regs_of(*model_), cancel); // the lock bits of register 7 kept
  EXPECT_EQ(model_->sub_page(), 3);
  EXPECT_EQ(model_->edge_enable(0), 0);
  // Another rising edge on the line that was enabled: the count stays at 3 after the cancel.
  ASSERT_EQ(WISPDIOQDIOOutputBit(board_, 0, 0, 1), 0);
  settle();
  EXPECT_EQ(g_calls, 3);
  EXPECT_FALSE(brd::direct::wispdioq::digital_interrupt_active());
}

} // namespace
} // namespace brdtest
