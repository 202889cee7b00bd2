// fifo_board.cpp - the FIFO board family's register window: decoding by offset and page,
// access log and faults, digital I/O, EEPROM and trim DACs, calibration controller. The
// converters live in fifo_board_analog.cpp, time and the interrupt line in
// fifo_board_timing.cpp, the test-facing side in fifo_board_probe.cpp.
#include "fifo_board.h"
#include "model_keys.h"

#include "analog.h"

namespace sim {

struct FifoBoard::Traits {
  uint8_t revision;        // default FPGA revision
  int ports;               // digital ports on page 1
  bool enhanced;           // answers the enhanced-features commands
  uint8_t pages;           // one bit per page present
  bool direction_by_write; // no 82C55: a port becomes an output once written (ARGOLA)
  uint8_t ref_address;     // EEPROM address of the seven reference voltages
};

namespace {

constexpr std::string_view kNames[] = {"KORMAN", "KORMANE", "KORMANI", "RUFEL", "ARGOLA"};

/// Nominal references: just inside the spans they calibrate, 0 V for the bipolar offsets.
constexpr double kNominalReferences[7] = {4.5, 2.25, 1.125, 0.5625, 9.0, 0.0, 0.0};

} // namespace

std::string_view fifo_member_name(FifoMember member) {
  return kNames[static_cast<int>(member)];
}

std::optional<FifoMember> fifo_member_by_name(std::string_view name) {
  return keys::member_by_name<FifoMember>(kNames, name);
}

const FifoBoard::Traits &FifoBoard::traits_of(FifoMember member) {
  static constexpr Traits kTraits[] = {
      {48, 3, false, 0x0B, false, 32}, // KORMAN: counters, DIO, EEPROM pages only
      {80, 3, true, 0x3F, false, 32},  // KORMANE
      {96, 3, true, 0xBF, false, 32},  // KORMANI: also the 16-bit D/A page
      {80, 3, true, 0x3F, false, 32},  // RUFEL
      {80, 4, true, 0x3F, true, 8},    // ARGOLA: fourth port, references at 8
  };
  return kTraits[static_cast<int>(member)];
}

const FifoBoard::Traits &FifoBoard::traits() const {
  return traits_of(member_);
}

FifoBoard::FifoBoard(Clock &clock, FifoBoardConfig config, IrqLine *irq)
    : clock_(clock), member_(config.member),
      revision_(config.revision.value_or(traits_of(config.member).revision)),
      front_(front_end_design(config.noise_rms, config.da_span_trimmed), config.seed), irq_(irq) {
  uint64_t now = clock_.now_ns();
  timer_.set_clock(0, 10000000, now);
  timer_.set_clock(1, 10000000, now);
  timer_.set_clock(2, 0, now); // counter 2 counts counter 1's output: the pacer cascade
  eeprom_error_ = eeprom_.open(factory_eeprom(), config.eeprom_path);
  reset();
}

analog::FrontEndDesign FifoBoard::front_end_design(double noise_rms, bool da_span_trimmed) {
  using analog::TrimTarget;
  analog::FrontEndDesign d;
  d.ranges = 16;
  d.offset_error_codes = 6.0;
  d.gain_error = 0.005;
  d.da_error_volts = 0.012;
  d.references.assign(std::begin(kNominalReferences), std::end(kNominalReferences));
  // The fine trims move well under a code per step, so a search can end within one.
  // Trim DAC 4 sets the D/A span where no jumpers do.
  d.trims = {{TrimTarget::AdOffset, 80.0, 1}, {TrimTarget::AdOffset, 4.0, 1},
             {TrimTarget::AdGain, 0.03, -1},  {TrimTarget::AdGain, 0.0006, -1},
             {TrimTarget::None, 0, 1},        {TrimTarget::DaHigh, 0.04, -1},
             {TrimTarget::DaLow, 0.05, 1},    {TrimTarget::DaLow, 0.005, 1}};
  if (da_span_trimmed) d.trims[4] = {TrimTarget::DaHigh, 0.8, 1};
  d.noise_rms = noise_rms;
  return d;
}

std::array<uint8_t, FifoBoard::kEepromSize> FifoBoard::factory_eeprom() const {
  std::array<uint8_t, kEepromSize> bytes;
  bytes.fill(0xFF);
  for (int a = 0; a < 8; ++a)
    bytes[a] = 128; // power-up trims, mid-scale
  for (int a = 64; a < 128; ++a)
    bytes[a] = 128; // per-setting A/D trims
  // The references' true voltages, as the factory measured them.
  front_.store_references(bytes, traits().ref_address);
  return bytes;
}

void FifoBoard::reset() {
  std::lock_guard lock(mutex_);
  uint64_t now = clock_.now_ns();
  if (control_ & kClock10kHz) timer_.set_clock(0, 10000000, now);
  page_ = analog_ = fifo_ctrl_ = int_enable_ = control_ = 0;
  threshold_low_ = threshold_high_ = 0;
  low_ = high_ = mux_ = 0;
  enhanced_ = false;
  pending_.clear();
  fifo_.clear();
  last_word_ = 0;
  overflow_ = false;
  settle_until_ = 0;
  uint8_t bits = dac_width();
  for (auto &d : dac_)
    d = {1u << (bits - 1), 1u << (bits - 1), bits, bits}; // mid-scale
  dac_low_ = dac_ctrl_ = da_config_ = 0;
  dac16_data_ = 0;
  dac16_pending_ = false;
  dac_busy_until_ = 0;
  wave_.assign(kWaveDepth, WaveEntry{});
  wave_address_ = 0;
  wave_address_fresh_ = false;
  wave_pending_.reset();
  wave_config_ = 0;
  wave_commands_.clear();
  dio_out_ = {};
  dio_written_ = {};
  dio_config_ = 0x9B;
  aux_out_ = 0;
  for (int i = 0; i < 8; ++i)
    trims_[i] = eeprom_.read(i); // the board loads its power-up trims
  front_.load_trims({trims_.begin(), trims_.end()});
  steady_ = {};
  ee_data_ = ee_address_ = ee_control_ = key_ = 0;
  ee_busy_until_ = trim_busy_until_ = 0;
  ctl_data_ = ctl_address_ = ctl_command_ = ctl_program_ = 0;
  ctl_busy_until_ = 0;
  timer_.reset();
  pacer_edge_ = counter0_edge_ = 0;
  next_trigger_.reset();
  counter0_request_ = external_request_ = false;
  da_updates_.clear();
  update_irq();
}

// --- bus side ----------------------------------------------------------------------------

uint32_t FifoBoard::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  Fault fault = Fault::None;
  uint8_t page = page_;
  uint32_t value = read_locked(offset, width, fault);
  if (fault != Fault::None) value = floating_value(width);
  record({false, width, offset, page, value, fault});
  update_irq(); // a read of the FIFO may take it below its threshold
  return value;
}

void FifoBoard::read_run(uint32_t offset, uint16_t *buffer, uint32_t count) {
  if (offset != kData) {
    Device::read_run(offset, buffer, count);
    return;
  }
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  for (uint32_t i = 0; i < count; ++i) {
    buffer[i] = next_word();
    record({false, Width::W16, kData, page_, buffer[i], Fault::None});
  }
  update_irq();
}

void FifoBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  Fault fault = Fault::None;
  uint8_t page = page_;
  write_locked(offset, width, value, fault);
  record({true, width, offset, page, value, fault});
  update_irq();
}

uint32_t FifoBoard::read_locked(uint32_t offset, Width width, Fault &fault) {
  uint64_t now = clock_.now_ns();
  if (offset == kData && width == Width::W16) return next_word();
  if (width != Width::W8) {
    fault = Fault::Width;
    return 0;
  }
  switch (offset) {
  case kData:
    return ee_control_ & kCalMux; // status byte of the older calibration sequences
  case kAuxOut:
  case kLowChan:
  case kHighChan:
  case kThreshold:
  case kIntEnable:
    fault = Fault::WriteOnly;
    return 0;
  case kDacLow:
    return (now < dac_busy_until_ || stuck(Busy::DacBusy) ? kDacBusy : 0) |
           (now < ee_busy_until_ || stuck(Busy::Eeprom) ? kEepromBusy : 0) |
           (now < trim_busy_until_ || stuck(Busy::TrimDac) ? kTrimBusy : 0) | (aux_in_ & 0x0F);
  case kDacCtrl:
    return dac_ctrl_;
  case kFifoCtrl:
    return fifo_ctrl_ | (overflow_ ? kFifoOverflow : 0);
  case kStatus:
    return (!pending_.empty() || stuck(Busy::Sts) ? kSts : 0) | (input_config_ & 3) << 5 |
           pending_requests();
  case kControl:
    return control_;
  case kAnalog:
    return (now < settle_until_ || stuck(Busy::Wait) ? kWait : 0) | (analog_ & 0x3F);
  default:
    return read_paged(offset, fault);
  }
}

void FifoBoard::write_locked(uint32_t offset, Width width, uint32_t value, Fault &fault) {
  if (width != Width::W8) {
    fault = Fault::Width;
    return;
  }
  uint64_t now = clock_.now_ns();
  uint8_t v = static_cast<uint8_t>(value);
  if (member_ == FifoMember::Rufel) write_watchdog(offset, v, now);
  switch (offset) {
  case kData:
    start_conversion(now);
    return;
  case kAuxOut:
    aux_out_ = v;
    return;
  case kLowChan:
    low_ = mux_ = v & 31;
    settle_until_ = now + kSettleNs;
    return;
  case kHighChan:
    high_ = v & 31;
    settle_until_ = now + kSettleNs;
    return;
  case kDacLow:
    dac_low_ = v;
    return;
  case kDacCtrl:
    write_dac_control(v, now);
    return;
  case kThreshold:
    threshold_low_ = v;
    return;
  case kFifoCtrl:
    if (v & kFifoReset) fifo_reset();
    fifo_ctrl_ = v & ~(kFifoReset | kFifoOverflow);
    return;
  case kStatus:
    if (v & kAcknowledge) counter0_request_ = external_request_ = false;
    page_ = v & 7; // 0x08 acknowledges and selects page 0
    return;
  case kIntEnable: {
    uint8_t old = int_enable_;
    int_enable_ = v;
    resync_sources(old, control_, now);
    reschedule();
    return;
  }
  case kControl: {
    if ((v ^ control_) & kClock10kHz) timer_.set_clock(0, v & kClock10kHz ? 10000 : 10000000, now);
    uint8_t old = control_;
    control_ = v;
    resync_sources(int_enable_, old, now);
    reschedule();
    return;
  }
  case kAnalog:
    analog_ = v;
    settle_until_ = now + kSettleNs;
    return;
  default:
    write_paged(offset, v, fault);
  }
}

bool FifoBoard::page_present(uint8_t page) const {
  return (traits().pages >> page) & 1;
}

uint8_t FifoBoard::read_paged(uint32_t offset, Fault &fault) {
  if (offset >= kLength || !page_present(page_)) {
    fault = Fault::Unmapped;
    return 0;
  }
  uint64_t now = clock_.now_ns();
  uint32_t reg = offset - kPaged;
  switch (page_) {
  case kPageCounters:
    if (reg == 3) break; // control word: write-only
    return timer_.read(reg, now);
  case kPageDio:
    if (reg >= static_cast<uint32_t>(traits().ports)) break; // 82C55 configuration
    return pins(static_cast<int>(reg));
  case kPageEeprom:
    if (reg == 0) return ee_data_;
    if (reg == 2)
      return (now < trim_busy_until_ || stuck(Busy::TrimDac) ? 0x40 : 0) |
             (now < ee_busy_until_ || stuck(Busy::Eeprom) ? kEeBusy : 0) | (ee_control_ & kCalMux);
    if (reg == 3) return revision_;
    break;
  case kPageController:
    if (reg == 0) return ctl_data_;
    if (reg == 1)
      return (now < ctl_busy_until_ || stuck(Busy::Controller) ? 0x80 : 0) | (ctl_address_ & 0x7F);
    return reg == 2 ? ctl_command_ : ctl_program_;
  case kPageWaveform:
    if (reg == 2) return wave_config_;
    break;
  case kPageDac16:
    if (!enhanced_) {
      fault = Fault::Disabled;
      return 0;
    }
    // Bit 6 reads 0 when 16-bit converters are fitted.
    if (reg == 2) return (da_config_ & ~0x40) | (dac_width() == 16 ? 0 : 0x40);
    if (reg == 3) {
      fault = Fault::Unmapped;
      return 0;
    }
    break;
  default:
    fault = Fault::Unmapped; // page 2: threshold bits only, written
    if (page_ == kPageThreshold && reg == 0) fault = Fault::WriteOnly;
    return 0;
  }
  fault = Fault::WriteOnly;
  return 0;
}

void FifoBoard::write_paged(uint32_t offset, uint8_t v, Fault &fault) {
  if (offset >= kLength || !page_present(page_)) {
    fault = Fault::Unmapped;
    return;
  }
  uint64_t now = clock_.now_ns();
  uint32_t reg = offset - kPaged;
  switch (page_) {
  case kPageCounters:
    timer_.write(reg, v, now);
    next_trigger_.reset(); // the pacer may have new counts
    reschedule();
    return;
  case kPageDio:
    if (reg < static_cast<uint32_t>(traits().ports)) {
      dio_out_[reg] = v;
      dio_written_[reg] = true;
      return;
    }
    write_dio_config(v);
    return;
  case kPageThreshold:
    if (reg == 0) {
      threshold_high_ = v & 3;
      return;
    }
    break;
  case kPageEeprom:
    if (reg == 0) ee_data_ = v;
    if (reg == 1) ee_address_ = v;
    if (reg == 2) write_eeprom_control(v, now);
    if (reg != 3) return;
    if (traits().enhanced && (v == kEnhancedOn || v == kEnhancedOff)) {
      enhanced_ = v == kEnhancedOn;
      return;
    }
    key_ = v;
    return;
  case kPageController:
    if (reg == 0) ctl_data_ = v;
    if (reg == 1) write_controller_address(v, now);
    if (reg == 2) ctl_command_ = v;
    if (reg == 3) ctl_program_ = v;
    return;
  case kPageWaveform:
    if (reg == 0) wave_address_ = static_cast<uint16_t>((wave_address_ & 0xFF00) | v);
    if (reg == 1) write_wave_address_high(v);
    if (reg == 2) wave_config_ = v;
    if (reg == 3 && wave_commands_.size() < kWaveCommandLimit) wave_commands_.push_back(v);
    return;
  case kPageDac16:
    if (!enhanced_) {
      fault = Fault::Disabled;
      return;
    }
    if (reg == 0) dac16_data_ = static_cast<uint16_t>((dac16_data_ & 0xFF00) | v);
    if (reg == 1) {
      dac16_data_ = static_cast<uint16_t>(v << 8 | (dac16_data_ & 0xFF));
      dac16_pending_ = true;
    }
    if (reg == 2) da_config_ = v;
    if (reg != 3) return;
    break;
  }
  fault = Fault::Unmapped;
}

void FifoBoard::record(const Access &access) {
  log_.record(access);
}

// --- the RUFEL's watchdog ------------------------------------------------------------------

// The watchdog decodes the bytes its operations write at offsets that the converters use
// too; other bytes there leave it alone.
void FifoBoard::write_watchdog(uint32_t offset, uint8_t value, uint64_t now) {
  if (offset == kDacCtrl) watchdog_period_ = value; // taken at the next start or trigger
  if (offset == kFifoCtrl && value == kWatchdogOn) watchdog_.start(now, watchdog_period_ns());
  if (offset == kFifoCtrl && value == 0) watchdog_.stop();
  if (offset == kDacLow && value == kWatchdogTrigger) watchdog_.trigger(now, watchdog_period_ns());
}

uint64_t FifoBoard::watchdog_period_ns() const {
  uint64_t tenths = watchdog_period_ >> 4; // the unit is the model's, as on the SBCs
  return (tenths ? tenths : 16) * 100000000u;
}

// --- digital I/O, EEPROM, trim DACs, calibration controller ------------------------------

void FifoBoard::write_dio_config(uint8_t value) {
  if (value & 0x80) { // mode set: new directions, output latches cleared
    dio_config_ = value;
    dio_out_ = {};
    return;
  }
  uint8_t bit = 1u << ((value >> 1) & 7); // bit set/reset on port 2
  dio_out_[2] = value & 1 ? dio_out_[2] | bit : dio_out_[2] & ~bit;
}

void FifoBoard::write_eeprom_control(uint8_t value, uint64_t now) {
  ee_control_ = value & kCalMux;
  if (value & kEeStart) {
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
    steady_ = {}; // every word moves with the trims
    trim_busy_until_ = now + kTrimNs;
  }
}

void FifoBoard::write_controller_address(uint8_t value, uint64_t now) {
  ctl_address_ = value;
  uint8_t a = value & 0x7F;
  if (value & 0x80)
    ctl_data_ = controller_mem_[a]; // read request
  else
    controller_mem_[a] = ctl_data_;
  ctl_busy_until_ = now + kControllerNs;
}

// Output bits show the latch, input bits the lines outside.
uint8_t FifoBoard::pins(int port) const {
  uint8_t out = direction_mask(port);
  return (dio_out_[port] & out) | (dio_in_[port] & ~out);
}

uint8_t FifoBoard::direction_mask(int port) const {
  if (traits().direction_by_write) return dio_written_[port] ? 0xFF : 0;
  switch (port) {
  case 0:
    return dio_config_ & 0x10 ? 0 : 0xFF;
  case 1:
    return dio_config_ & 0x02 ? 0 : 0xFF;
  case 2:
    return (dio_config_ & 0x08 ? 0 : 0xF0) | (dio_config_ & 0x01 ? 0 : 0x0F);
  default:
    return 0;
  }
}

} // namespace sim
