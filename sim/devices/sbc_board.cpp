// sbc_board.cpp - the single-board computers' register set: decoding by offset and
// page, access log and faults, digital ports, EEPROM, trim DACs and the calibration
// multiplexer. The converters live in sbc_board_analog.cpp, counters, time and the
// interrupt line in sbc_board_timing.cpp, the test-facing side in sbc_board_probe.cpp.
#include "sbc_board.h"
#include "model_keys.h"

#include "../machine.h"
#include "sbc_watchdog.h"

namespace sim {

namespace {

constexpr std::string_view kNames[] = {"MIRADA", "MIRADAII", "MIRADAIII",
                                       "ZELD",   "VANTIS",   "QUILLA"};

/// Nominal references: ground, and three just inside the spans they calibrate.
constexpr double kNominalReferences[SbcBoard::kReferences] = {0.0, 1.125, 2.25, 4.5};
constexpr int kReferenceAddress = 32; // four three-byte entries: 32, 35, 38, 41

constexpr uint8_t kDefaultRevision = 1;

} // namespace

std::string_view sbc_member_name(SbcMember member) {
  return kNames[static_cast<int>(member)];
}

std::optional<SbcMember> sbc_member_by_name(std::string_view name) {
  return keys::member_by_name<SbcMember>(kNames, name);
}

const SbcBoard::Traits &SbcBoard::traits_of(SbcMember member) {
  // The small FIFO of MIRADA and ZELD takes thresholds up to 48 with room for the
  // samples that arrive while the interrupt is served; VANTIS takes up to 512, and its
  // extended mode (from 48 on) requests at 512, with no threshold written.
  using enum Extended;
  static constexpr Traits kTraits[] = {
      {true, None, 64, false, false, false},       // MIRADA
      {true, Eights, 2048, true, false, false},    // MIRADAII
      {false, Eights, 2048, false, false, false},  // MIRADAIII: its own unipolar spans
      {true, None, 64, false, true, false},        // ZELD
      {true, HalfFull, 1024, false, false, false}, // VANTIS
      {false, Eights, 2048, false, false, true},   // QUILLA: MIRADAIII's spans
  };
  return kTraits[static_cast<int>(member)];
}

const SbcBoard::Traits &SbcBoard::traits() const {
  return traits_of(member_);
}

SbcBoard::SbcBoard(Clock &clock, SbcBoardConfig config, IrqLine *irq)
    : clock_(clock), member_(config.member), revision_(config.revision.value_or(kDefaultRevision)),
      front_(front_end_design(config.member, config.noise_rms), config.seed), irq_(irq) {
  eeprom_error_ = eeprom_.open(factory_eeprom(), config.eeprom_path);
  std::string model(sbc_member_name(member_));
  if (traits().zeld_watchdog)
    watchdog_ = std::make_unique<ZeldWatchdog>(clock);
  else
    watchdog_ = std::make_unique<SbcWatchdog>(clock, model);
  reset();
}

analog::FrontEndDesign SbcBoard::front_end_design(SbcMember member, double noise_rms) {
  using analog::TrimTarget;
  analog::FrontEndDesign d;
  d.ranges = 8;
  d.offset_error_codes = 6.0;
  d.gain_error = 0.003;
  d.da_error_volts = 0.010;
  d.references.assign(std::begin(kNominalReferences), std::end(kNominalReferences));
  // The fine trims move well under a code per step, so a search can end within one.
  // MIRADAIII, MIRADAII and VANTIS trim the low end with 4 and 5 (falling as they rise)
  // and the high end with 6 and 7; QUILLA the low end with 6 and 7 and the high end
  // with 4 and 5, all falling as they rise.
  const bool quilla = member == SbcMember::Quilla;
  const TrimTarget first = quilla ? TrimTarget::DaHigh : TrimTarget::DaLow;
  const TrimTarget second = quilla ? TrimTarget::DaLow : TrimTarget::DaHigh;
  d.trims = {{TrimTarget::AdOffset, 60.0, 1},
             {TrimTarget::AdOffset, 3.0, 1},
             {TrimTarget::AdGain, 0.02, -1},
             {TrimTarget::AdGain, 0.0005, -1},
             {first, 0.06, -1},
             {first, 0.002, -1},
             {second, 0.06, quilla ? -1 : 1},
             {second, 0.002, quilla ? -1 : 1}};
  d.noise_rms = noise_rms;
  return d;
}

std::array<uint8_t, analog::Eeprom::kSize> SbcBoard::factory_eeprom() const {
  std::array<uint8_t, analog::Eeprom::kSize> bytes;
  bytes.fill(0xFF);
  for (int a = 0; a < 8; ++a)
    bytes[a] = 128; // power-up trims, mid-scale
  for (int a = 64; a < 160; ++a)
    bytes[a] = 128; // trims of each calibration mode (QUILLA: and D/A mode, from 128)
  front_.store_references(bytes, kReferenceAddress); // the true voltages, as measured
  return bytes;
}

void SbcBoard::reset() {
  std::lock_guard lock(mutex_);
  uint64_t now = clock_.now_ns();
  control_ = range_ = low_ = high_ = mux_ = 0;
  clock_ctl_ = threshold_ = option_ = 0;
  extended_ = scan_interval_ = 0;
  analog_ = kSingleEnded; // power-on: single-ended, bipolar A/D; unipolar D/A
  enhanced_ = false;
  pending_.clear();
  fifo_.clear();
  last_word_ = 0;
  overflow_ = false;
  settle_until_ = 0;
  dac_ = dac_next_ = {};
  dac_wide_ = dac_pending_ = dac_next_wide_ = {};
  dac_low_ = dac_wide_high_ = da_config_ = page_ = 0;
  dac_busy_until_ = 0;
  dio_out_ = {};
  dio_config_ = 0; // every port an input
  for (SbcCounter &c : counters_)
    c.reset();
  set_counter_clocks(now);
  counter_data_ = {};
  counter_output_ = {};
  ad_edge_ = counter1_edge_ = 0;
  next_trigger_.reset();
  counter1_request_ = external_request_ = false;
  for (int i = 0; i < 8; ++i)
    trims_[i] = eeprom_.read(i); // the board loads its power-up trims
  front_.load_trims({trims_.begin(), trims_.end()});
  ee_data_ = ee_address_ = ee_control_ = key_ = 0;
  key_written_ = false;
  ee_busy_until_ = trim_busy_until_ = 0;
  da_updates_.clear();
  update_irq();
}

void SbcBoard::attach_watchdog(IoSpace &io) {
  if (traits().quilla) return; // its chipset's, beside the board
  if (traits().zeld_watchdog)
    io.attach(*watchdog_, ZeldWatchdog::kPort, ZeldWatchdog::kLength);
  else
    io.attach(*watchdog_, SbcWatchdog::kPort, SbcWatchdog::kLength);
}

SbcBoard &add_sbc_board(Machine &machine, uint32_t base, SbcBoardConfig config, IrqLine *irq) {
  auto &board = machine.add_device<SbcBoard>(base, SbcBoard::kLength, machine.clock(),
                                             std::move(config), irq);
  board.attach_watchdog(machine.io());
  return board;
}

// --- bus side ----------------------------------------------------------------------------

uint32_t SbcBoard::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  Fault fault = Fault::None;
  uint8_t page = page_locked();
  uint32_t value = read_locked(offset, width, fault);
  if (fault != Fault::None) value = floating_value(width);
  log_.record({false, width, offset, page, value, fault});
  update_irq(); // a read of the FIFO may take it below its threshold
  return value;
}

void SbcBoard::read_run(uint32_t offset, uint16_t *buffer, uint32_t count) {
  if (offset != kStrobe) {
    Device::read_run(offset, buffer, count);
    return;
  }
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  for (uint32_t i = 0; i < count; ++i) {
    buffer[i] = next_word();
    log_.record({false, Width::W16, kStrobe, page_locked(), buffer[i], Fault::None});
  }
  update_irq();
}

void SbcBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  Fault fault = Fault::None;
  uint8_t page = page_locked();
  write_locked(offset, width, value, fault);
  log_.record({true, width, offset, page, value, fault});
  update_irq();
}

uint8_t SbcBoard::status() const {
  uint64_t now = clock_.now_ns();
  return (control_ & (kGainMask | kScan)) |
         (now < dac_busy_until_ || stuck(Busy::DacBusy) ? kDacBusy : 0) |
         (now < settle_until_ || stuck(Busy::Wait) ? kWait : 0) | (overflow_ ? kOverflow : 0) |
         (!pending_.empty() || stuck(Busy::Sts) ? kSts : 0);
}

uint32_t SbcBoard::read_locked(uint32_t offset, Width width, Fault &fault) {
  if (offset == kStrobe && width == Width::W16) return next_word();
  if (width != Width::W8) {
    fault = Fault::Width;
    return 0;
  }
  switch (offset) {
  case kStrobe: // 16 bits only
    fault = Fault::Width;
    return 0;
  case kOption: // no register to read: the requests cannot be told apart on the bus
    fault = Fault::WriteOnly;
    return 0;
  case kRange:
    return range_;
  case kControl:
    return status();
  case kClock:
    return clock_ctl_;
  case kThreshold:
    return threshold_;
  case kDacLow:
  case kDacHigh:
    fault = Fault::WriteOnly;
    return 0;
  case kPort0:
  case kPort0 + 1:
  case kPort0 + 2: {
    int p = static_cast<int>(offset - kPort0);
    uint8_t out = direction_mask(p);
    return (dio_out_[p] & out) | (dio_in_[p] & ~out);
  }
  case kDioConfig:
    return dio_config_;
  default:
    return read_paged(offset, fault);
  }
}

void SbcBoard::write_locked(uint32_t offset, Width width, uint32_t value, Fault &fault) {
  if (width != Width::W8) {
    fault = Fault::Width;
    return;
  }
  uint64_t now = clock_.now_ns();
  auto v = static_cast<uint8_t>(value);
  switch (offset) {
  case kStrobe:
    // The A/D request follows the FIFO level, so kAckAd has nothing to clear.
    if (v & kFifoReset) fifo_reset();
    if (v & kAckExternal) external_request_ = false;
    if (v & kAckCounter1) counter1_request_ = false;
    if (v & kStart) start_conversion(now);
    return;
  case kOption:
    option_ = v;
    if (traits().quilla) page_ = v;
    if (traits().enhanced_gate && (v == kEnhancedOn || v == kEnhancedOff))
      enhanced_ = v == kEnhancedOn;
    return;
  case kRange:
    range_ = v;
    low_ = mux_ = v & 15;
    high_ = v >> 4;
    settle_until_ = now + kSettleNs;
    return;
  case kControl:
    if ((v ^ control_) & kGainMask) settle_until_ = now + kSettleNs;
    control_ = v;
    return;
  case kClock:
    write_clock_control(v, now);
    return;
  case kThreshold:
    threshold_ = v;
    return;
  case kDacLow:
    dac_low_ = v;
    return;
  case kDacHigh:
    write_dac(v, now);
    return;
  case kPort0:
  case kPort0 + 1:
  case kPort0 + 2:
    dio_out_[offset - kPort0] = v;
    return;
  case kDioConfig:
    dio_config_ = v;
    return;
  default:
    write_paged(offset, v, fault);
  }
}

uint8_t SbcBoard::page_locked() const {
  if (traits().quilla) return page_;
  return (control_ & kPageMask) >> 4;
}

bool SbcBoard::window_open(Fault &fault) const {
  uint8_t page = page_locked();
  if (page > 2) {
    fault = Fault::Unmapped;
    return false;
  }
  if (page > 0 && traits().enhanced_gate && !enhanced_) {
    fault = Fault::Disabled;
    return false;
  }
  return true;
}

uint8_t SbcBoard::read_paged(uint32_t offset, Fault &fault) {
  if (offset >= kLength) {
    fault = Fault::Unmapped;
    return 0;
  }
  if (!window_open(fault)) return 0;
  uint64_t now = clock_.now_ns();
  switch (page_locked()) {
  case 0:
    if (offset == kCounterCommand) return revision_;
    return counter_data_[offset - kCounterData];
  case 1:
    switch (offset) {
    case kEeData:
      return ee_data_;
    case kEeAddress:
      return ee_address_;
    case kEeControl:
      return (ee_control_ & kCalMux) | (now < ee_busy_until_ || stuck(Busy::Eeprom) ? kEeBusy : 0) |
             (now < trim_busy_until_ || stuck(Busy::TrimDac) ? kTrimBusy : 0);
    default:
      fault = Fault::WriteOnly; // the access key
      return 0;
    }
  default:
    switch (offset) {
    case kExtended:
      return extended_;
    case kAnalog:
      return analog_;
    case kScanInterval:
      return traits().quilla ? da_config_ : scan_interval_;
    case kDaWide:
      if (!traits().quilla) {
        fault = Fault::Unmapped;
        return 0;
      }
      read_da_update();
      return 0;
    default:
      fault = Fault::Unmapped;
      return 0;
    }
  }
}

void SbcBoard::write_paged(uint32_t offset, uint8_t v, Fault &fault) {
  if (offset >= kLength) {
    fault = Fault::Unmapped;
    return;
  }
  if (!window_open(fault)) return;
  uint64_t now = clock_.now_ns();
  switch (page_locked()) {
  case 0:
    if (offset == kCounterCommand)
      write_counter_command(v, now);
    else
      counter_data_[offset - kCounterData] = v;
    return;
  case 1:
    switch (offset) {
    case kEeData:
      ee_data_ = v;
      return;
    case kEeAddress:
      ee_address_ = v;
      return;
    case kEeControl:
      write_ee_control(v, now, fault);
      return;
    default:
      key_ = v;
      key_written_ = true;
      return;
    }
  default:
    switch (offset) {
    case kExtended:
      extended_ = v; // kept on every member; only those with the mode use it
      return;
    case kAnalog:
      if ((v ^ analog_) & (kSingleEnded | kUnipolar)) settle_until_ = now + kSettleNs;
      analog_ = v;
      return;
    case kScanInterval:
      if (traits().quilla)
        da_config_ = v;
      else
        scan_interval_ = v;
      return;
    case kDaWide:
      if (!traits().quilla) {
        fault = Fault::Unmapped;
        return;
      }
      dac_wide_high_ = v;
      return;
    default:
      fault = Fault::Unmapped;
    }
  }
}

// --- digital ports, EEPROM, trim DACs ------------------------------------------------------

uint8_t SbcBoard::direction_mask(int port) const {
  return dio_config_ & (1u << port) ? 0xFF : 0;
}

// Bit 4 is the calibration multiplexer and is kept by every command. An EEPROM command
// wants the access key written since the last one; the library writes the key before
// each access, so the model takes any value there and records it (access_key()).
void SbcBoard::write_ee_control(uint8_t value, uint64_t now, Fault &fault) {
  ee_control_ = value & kCalMux;
  if (value & kEeStart) {
    if (!key_written_) {
      fault = Fault::Locked;
      return;
    }
    key_written_ = false;
    if (value & kEeRead) {
      ee_data_ = eeprom_.read(ee_address_);
      ee_busy_until_ = now + kEepromReadNs;
      return;
    }
    eeprom_.write(ee_address_, ee_data_);
    ee_busy_until_ = now + kEepromWriteNs;
    return;
  }
  if (value & kTrimStart) {
    trims_[ee_address_ & 7] = ee_data_;
    front_.set_trim(ee_address_ & 7, ee_data_, now);
    trim_busy_until_ = now + kTrimNs;
  }
}

} // namespace sim
