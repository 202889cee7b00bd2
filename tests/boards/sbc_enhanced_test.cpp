// sbc_enhanced_test.cpp - MIRADAII's enhanced features: the write of 0xA5 to offset 1 and
// the 5 ms after it, before every page selection and at the start of the operations
// that need them; MIRADAIII, on the same register set, never writes offset 1.
#include "hw/driver_fixture.h"

#include "core/api_records.h"
#include "frame/routers.h"
#include "sim/clock.h"
#include "sim/device.h"

#include <functional>
#include <mutex>
#include <string>

namespace {

using brdtest::expect_error;

// Latching registers that stamp each write with the simulated time. The busy bits read
// as idle: offset 3 gives back only its gain and scan bits, offset 14 no busy bit.
class TimedRegisters : public sim::Device {
public:
  // One logged write. The pause after a write is the next entry's ns less its own, so the log
  // keeps the time as well as the order.
  struct Write {
    uint64_t ns;
    uint32_t offset;
    uint32_t value;
  };
  explicit TimedRegisters(sim::Clock &clock) : clock_(clock) {}
  // Gives back the value last written, less the masked bits: a latched 0xFF reads 0x07 at offset 3
  // and 0x9F at offset 14. A busy bit that the driver itself wrote would otherwise read back as
  // set.
  uint32_t read(uint32_t offset, sim::Width) override {
    std::lock_guard lock(mutex_);
    const uint32_t v = values_[offset & 15];
    if (offset == 3) return v & 0x07;
    if (offset == 14) return v & ~0x60u;
    return v;
  }
  void write(uint32_t offset, sim::Width, uint32_t value) override {
    std::lock_guard lock(mutex_);
    values_[offset & 15] = value;
    log_.push_back({clock_.now_ns(), offset, value});
  }
  // Hands over the log and leaves an empty one, so each call returns just the writes since the one
  // before. The latched register values stay.
  std::vector<Write> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(log_, {});
  }

private:
  sim::Clock &clock_;
  std::mutex mutex_;
  uint32_t values_[16] = {};
  std::vector<Write> log_;
};

constexpr uint64_t kMs = 1000000;

// command() is public because the lambdas in kOperations call it from outside the class.
class Enhanced : public brdtest::DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    regs_ = &machine().add_device<TimedRegisters>(0x280, 16, machine().clock());
    open();
  }
  // Relies on the type and handle that init() stored, and releases the board before the base
  // fixture is torn down.
  void TearDown() override {
    brd::router_for(type_)(handle_, BRDCMD_FREEBOARD, nullptr);
    DriverTest::TearDown();
  }
  void init(uint8_t type) {
    type_ = type;
    BRDINITPARAMS params{};
    params.BoardType = type;
    params.BaseAddress = 0x280;
    params.IntLevel = 5;
    ASSERT_EQ(brd::router_for(type)(0, BRDCMD_INITBOARD, &params), 0) << brd::last_error_text();
    handle_ = params.Handle;
    brd::board_info(handle_)->Reserved = 0;
    // Drops the writes of the initialisation, so the first take() in a test begins with its own
    // command.
    regs_->take();
  }

public:
  BRDERROR command(uint16_t code, void *record = nullptr) {
    return brd::router_for(type_)(handle_, code, record);
  }

protected:
  TimedRegisters *regs_ = nullptr;
  uint8_t type_ = 0;
  uint16_t handle_ = 0;
};

struct Operation {
  std::string name;
  std::function<BRDERROR(Enhanced &)> run;
  bool pages_only; // every write of offset 3 is a page selection
};

uint32_t kOne = 1;
brd::CounterRateRecord kRate{1000, 1};
BRDADDRDATA kCell{7, 0x42};
uint16_t kBuffer[64];

// 64 conversions over channels 0-7 in blocks of 8 make 8 whole scans and 8 whole blocks; the low
// channel stays 0 from the value-initialised record.
BRDINTXFER fifo_scan() {
  BRDINTXFER x{};
  x.NumConversions = 64;
  x.ConversionRate = 1000;
  x.InternalClock = 1;
  x.HighChannel = 7;
  x.FifoEnable = 1;
  x.FifoDepth = 8;
  x.SampleBuffer = kBuffer;
  return x;
}

// The entries run in this order on one board that is not released between them. The interrupt
// set-up leaves a scan started, which would still be active during an entry placed after it.
const Operation kOperations[] = {
    {"enhanced features on",
     [](Enhanced &t) { return t.command(BRDCMD_ENHANCEDFEATURESENABLE, &kOne); }, true},
    {"calibration multiplexer", [](Enhanced &t) { return t.command(BRDCMD_SETCALMUX, &kOne); },
     true},
    {"EEPROM write", [](Enhanced &t) { return t.command(BRDCMD_SETEEPROM, &kCell); }, true},
    {"EEPROM read",
     [](Enhanced &t) {
       BRDADDRDATA cell{7, 0};
       return t.command(BRDCMD_GETEEPROM, &cell);
     },
     true},
    {"trim DAC", [](Enhanced &t) { return t.command(BRDCMD_SETTRIMDAC, &kCell); }, true},
    {"counter rate", [](Enhanced &t) { return t.command(BRDCMD_COUNTERSETRATESINGLE, &kRate); },
     true},
    {"counter read",
     [](Enhanced &t) {
       BRDCR cr{};
       return t.command(BRDCMD_COUNTERREAD, &cr);
     },
     true},
    {"A/D settings",
     [](Enhanced &t) {
       BRDADSETTINGS s{};
       s.LoadCal = 1;
       return t.command(BRDCMD_ADSETSETTINGS, &s);
     },
     false},
    {"A/D interrupt set-up and its hook",
     [](Enhanced &t) {
       BRDINTXFER x = fifo_scan();
       return t.command(BRDCMD_ADSCANINT, &x);
     },
     false},
};

TEST_F(Enhanced, MiradaiiSwitchesThemOnAndPausesBeforeEachPageAndOperation) {
  init(BRD_MIRADAII);
  for (const Operation &op : kOperations) {
    SCOPED_TRACE(op.name);
    ASSERT_EQ(op.run(*this), 0) << brd::last_error_text();
    // Read right after the command returns: it closes the pause when the last write of an
    // operation is the one to offset 1.
    const uint64_t end = machine().clock().now_ns();
    const std::vector<TimedRegisters::Write> w = regs_->take();
    ASSERT_FALSE(w.empty());
    // The A/D settings write the gain and the channel first, as MIRADAIII does.
    const size_t first = op.name == "A/D settings" ? 2 : 0;
    EXPECT_EQ(w[first].offset, 1u);
    EXPECT_EQ(w[first].value, 0xA5u);
    // A write of offset 1 stamped at 20 ms passes only if the next write, to whatever offset, is
    // stamped at 25 ms or later.
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i].offset == 1) {
        EXPECT_EQ(w[i].value, 0xA5u) << i;
        const uint64_t next = i + 1 < w.size() ? w[i + 1].ns : end;
        EXPECT_GE(next - w[i].ns, 5 * kMs) << "no pause after write " << i;
      }
      if (op.pages_only && w[i].offset == 3) {
        // A page selection as the very first write fails here, before i - 1 could wrap around.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(w[i - 1].offset, 1u) << "page selection " << i << " without the features";
      }
    }
  }
  // Switching off is one write of 0xA6 and nothing else, so no page selection goes with it.
  uint32_t off = 0;
  ASSERT_EQ(command(BRDCMD_ENHANCEDFEATURESENABLE, &off), 0);
  const std::vector<TimedRegisters::Write> w = regs_->take();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].value, 0xA6u);
}

TEST_F(Enhanced, MiradaiiiDoesTheSameWithoutThem) {
  init(BRD_MIRADAIII);
  for (const Operation &op : kOperations) {
    if (op.name == "enhanced features on") continue; // a page selection on this board
    SCOPED_TRACE(op.name);
    ASSERT_EQ(op.run(*this), 0) << brd::last_error_text();
    // take() empties the log for the next operation as well; since each command must also succeed,
    // a refusal cannot pass for the absence of these writes.
    for (const TimedRegisters::Write &w : regs_->take())
      EXPECT_NE(w.offset, 1u);
  }
}

} // namespace
