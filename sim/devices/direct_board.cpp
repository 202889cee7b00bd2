// direct_board.cpp - the TAVOR and PELLAR register window: page decoding and the hand-on
// to the converter side, digital I/O, interrupt control and the line, identification
// and presence, EEPROM and trim DACs. The counters and PWM generators are in
// direct_board_counters.cpp, the test-facing side in direct_board_probe.cpp and the
// machine-file entry in direct_board_config.cpp.
#include "direct_board.h"

#include "direct_board_analog.h"

namespace sim {
namespace {

// Simulates a register board seen through a 16-port window: each bus access takes the board's
// mutex, brings the counters and converters up to the simulated clock, and then goes to the
// converter side, the page register or the page decoder. The page last written to port 15 decides
// what ports 0 to 14 mean, and VORINHEX tries its own decoder before the common one. The locked
// and paged helpers expect the mutex held, since one thread cannot take a std::mutex twice.
// Register and input changes only alter request state; update_irq() then turns that into the
// line's level, so it has to run after them.
constexpr uint8_t kDigitalEdge = 0x80;    // page 7 register 2 (TAVOR): 1 = rising edge
constexpr uint8_t kDigitalBitMask = 0x1F; // page 7 register 2 (TAVOR): the watched bit 0-21
constexpr uint8_t kDigitalSource = 0x10;  // page 7 register 0 bit 4 (TAVOR)
// The five-bit mask can yield 0 to 31, so watch_digital() needs this limit to ignore the codes 22
// to 31.
constexpr int kDigitalBits = 22;
constexpr int kFlatTrim = 128; // factory trims: mid-scale

} // namespace

// The order of the body matters: the front end is set up first because factory_eeprom() stores its
// references, and the EEPROM is opened before reset() because reset() loads the trims from it.
DirectBoard::DirectBoard(Clock &clock, DirectBoardConfig config, IrqLine *irq)
    : clock_(clock), model_(config.model),
      id_(config.id.value_or(config.model == DirectModel::Tavor      ? kTavorId
                             : config.model == DirectModel::Vorinhex ? kVorinhexId
                                                                     : kPellarId)),
      ad_fitted_(config.ad), da_fitted_(config.da), dacs_(config.dacs), irq_(irq),
      analog_(std::make_unique<DirectBoardAnalog>(*this)) {
  analog_->use_front_end({config.seed, config.noise_rms});
  eeprom_error_ = eeprom_.open(factory_eeprom(), config.eeprom_path);
  set_paged(); // the service routine selects page 7 and puts the program's page back
  reset();
}

// Defined here because the header only forward-declares DirectBoardAnalog, and unique_ptr needs
// the complete type to delete it.
DirectBoard::~DirectBoard() = default;

std::array<uint8_t, DirectBoard::kEepromSize> DirectBoard::factory_eeprom() const {
  std::array<uint8_t, kEepromSize> bytes;
  bytes.fill(0xFF);
  for (int a = kProtectedFirst; a <= kProtectedLast; ++a)
    bytes[a] = kFlatTrim; // the calibration block: trims at mid-scale
  for (int a = 0; a < kTrimDacs; ++a)
    bytes[a] = kFlatTrim; // power-up trims
  // Goes last so that the flat fills above cannot overwrite the references it stores.
  analog_->front_end().store_references(bytes);
  return bytes;
}

// Takes the mutex itself, so code that already holds it must not call this. The outside input
// levels, the stuck busy bits and the access log are left as they were.
void DirectBoard::reset() {
  std::lock_guard lock(mutex_);
  page_ = 0;
  dio_out_.fill(0);
  dio_dir_.fill(0); // every line an input
  counters_.fill(Counter{});
  counter_data_.fill(0);
  counter_select_ = 0;
  pwms_.fill(Pwm{});
  pwm_data_.fill(0);
  int_control_ = int_select_ = control3_ = 0;
  led_ = 1;
  requests_ = 0;
  // Read afresh from the EEPROM, so a byte stored at addresses 0 to 11 becomes a power-up trim
  // only at the next reset.
  for (int i = 0; i < kTrimDacs; ++i)
    trims_[i] = eeprom_.read(i);
  ee_low_ = ee_high_ = ee_data_ = 0;
  ee_busy_until_ = trim_busy_until_ = 0;
  unlock_progress_.fill(0);
  unlocked_.fill(false);
  analog_->reset();
  analog_->load_trims(trims_);
  // line_ is not cleared above, so this call sees a line that was still high, with every enable
  // now 0, and lowers it.
  update_irq();
}

// --- the bus side --------------------------------------------------------------------

uint32_t DirectBoard::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  Fault fault = Fault::None;
  uint8_t page = page_;
  uint32_t value = read_locked(offset, width, fault);
  log_.record({false, width, offset, page, value, fault});
  // Even a read can move the line: taking a word from the FIFO may drop the A/D request, and
  // catching up with the clock may raise it.
  update_irq();
  return value;
}

void DirectBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  Fault fault = Fault::None;
  // Kept from before the access, so a write to the page register is logged under the page it
  // leaves.
  uint8_t page = page_;
  uint64_t now = clock_.now_ns();
  advance_to(now);
  // The seam to the converter side: its registers, at any width, go there whole.
  // VORINHEX takes its EEPROM commands at page 5 register 7, where TAVOR has its
  // calibration multiplexer.
  const bool ee_command =
      model_ == DirectModel::Vorinhex && page_ == kPageEeprom && offset == kEeStatus;
  if (offset < kPageRegister && !ee_command && DirectBoardAnalog::owns(page_, offset, true))
    analog_->write(page_, offset, width, value, now, fault);
  else if (width != Width::W8)
    fault = Fault::Width;
  else
    write_locked(offset, static_cast<uint8_t>(value), fault);
  log_.record({true, width, offset, page, value, fault});
  update_irq();
}

// Only page 0, offset 0 takes the fast path. There the clock is read once and the mutex held for
// the whole run, whereas the word-by-word path catches up with the clock at each word and lets
// other threads in between.
void DirectBoard::read_run(uint32_t offset, uint16_t *buffer, uint32_t count) {
  std::unique_lock lock(mutex_);
  if (page_ != kPageAd || offset != 0) {
    // read() takes the same mutex, so holding it into the loop would deadlock.
    lock.unlock();
    for (uint32_t i = 0; i < count; ++i) // each word logged as its own read
      buffer[i] = static_cast<uint16_t>(read(offset, Width::W16));
    return;
  }
  // The A/D FIFO's run in one piece, each word still logged as its own read.
  advance_to(clock_.now_ns());
  analog_->read_words(buffer, count);
  for (uint32_t i = 0; i < count; ++i)
    log_.record({false, Width::W16, offset, page_, buffer[i], Fault::None});
  update_irq();
}

void DirectBoard::sync() {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  update_irq();
}

uint64_t DirectBoard::next_event_ns() {
  std::lock_guard lock(mutex_);
  uint64_t now = clock_.now_ns();
  advance_to(now);
  update_irq();
  // The user and digital sources are requested by calls and register writes, not by the passing of
  // time, so only an enabled A/D can give a deadline.
  if (!(int_control_ & kIntAd)) return kNever;
  return analog_->next_event_ns(now);
}

// Counters go first: the converter side works out its clock edges from each counter's present
// state and would get stale edges from one not yet advanced.
void DirectBoard::advance_to(uint64_t now) {
  for (Counter &c : counters_)
    advance_counter(c, now);
  analog_->advance_to(now);
}

uint32_t DirectBoard::read_locked(uint32_t offset, Width width, Fault &fault) {
  uint64_t now = clock_.now_ns();
  advance_to(now);
  // The seam to the converter side (see write()).
  if (offset < kPageRegister && DirectBoardAnalog::owns(page_, offset, false))
    return analog_->read(page_, offset, width, now, fault);
  // Past the converter registers only byte access is decoded; a wider read changes no register and
  // returns the floating bus value.
  if (width != Width::W8) {
    fault = Fault::Width;
    return floating_value(width);
  }
  if (offset == kPageRegister) return page_;
  if (offset >= kLength) {
    fault = Fault::Unmapped;
    return 0xFF;
  }
  return read_paged(offset, fault);
}

void DirectBoard::write_locked(uint32_t offset, uint8_t value, Fault &fault) {
  if (offset == kPageRegister) {
    page_ = value;
    return;
  }
  if (offset >= kLength) {
    fault = Fault::Unmapped;
    return;
  }
  write_paged(offset, value, fault);
}

uint8_t DirectBoard::read_paged(uint32_t reg, Fault &fault) {
  uint64_t now = clock_.now_ns();
  int ports = dio_ports();
  if (model_ == DirectModel::Vorinhex) {
    bool handled = false;
    uint8_t value = read_vorinhex(reg, handled);
    if (handled) return value;
  }
  switch (page_) {
  case kPageDio:
    // Returns line levels, not the latch: output bits show what was written, input bits what is
    // applied from outside.
    if (reg < static_cast<uint32_t>(ports)) return pins(static_cast<int>(reg));
    if (reg >= kDioDirection && reg < kDioDirection + ports) return dio_dir_[reg - kDioDirection];
    break;
  case kPageCounters:
    if (reg < 4) return counter_data_[reg];
    if (reg == kCounterSelect) return counter_select_;
    if (reg >= kPwmData && reg < kPwmData + 3) return pwm_data_[reg - kPwmData];
    if (reg == kCounterCommand || reg == kPwmCommand) {
      fault = Fault::WriteOnly;
      return 0xFF;
    }
    break;
  case kPageEeprom:
    switch (reg) {
    case kEeAddressLow:
      return ee_low_;
    case kEeAddressHigh:
      return ee_high_;
    case kEeData:
      return ee_data_;
    case kEeStatus: {
      uint8_t status = 0;
      // Busy ends exactly at the deadline: a byte write at 1,000,000 ns reads busy up to 5,999,999
      // and idle at 6,000,000. A stuck bit reads busy whatever the time.
      if (ee_busy_until_ > now || stuck_[static_cast<int>(Busy::Eeprom)]) status |= kEeBusy;
      if (trim_busy_until_ > now || stuck_[static_cast<int>(Busy::TrimDac)]) status |= kTrimBusy;
      return status;
    }
    case kEeCommand:
    case kEeUnlockA:
    case kEeUnlockB:
      fault = Fault::WriteOnly;
      return 0xFF;
    }
    break;
  case kPageControl:
    switch (reg) {
    case kIntControl:
      return int_control_;
    case kIntStatus:
      return interrupt_requests();
    case kIntSelect:
      return int_select_;
    case kControl3:
      return control3_;
    case kLed:
      return led_;
    case kId8:
      return kId8Value;
    case kId9:
      return kId9Value;
    case kId10:
      return kId10Value;
    case kFpgaVersion:
      return kFpga;
    case kBoardId:
      return id_;
    case kId13:
      return kId13Value;
    }
    break;
  case kPagePresence:
    if (reg == kAdFitted) return ad_fitted_ ? kAdFittedValue : 0;
    if (reg == kDaFitted) return da_fitted_ ? kDaFittedValue : 0;
    break;
  }
  // Reached by each register the pages above do not decode, and by pages that have no case at all.
  fault = Fault::Unmapped;
  return 0xFF;
}

void DirectBoard::write_paged(uint32_t reg, uint8_t value, Fault &fault) {
  uint64_t now = clock_.now_ns();
  int ports = dio_ports();
  // Must come before the switch, because VORINHEX gives some of the same page and register pairs
  // another meaning; false means the common decoding applies.
  if (model_ == DirectModel::Vorinhex && write_vorinhex(reg, value, now, fault)) return;
  switch (page_) {
  case kPageDio:
    if (reg < static_cast<uint32_t>(ports)) {
      // Levels are taken before the latch changes, since watch_digital() finds an edge by
      // comparing them with the levels after. Six entries cover the model with the most ports;
      // unused ones stay 0.
      std::array<uint8_t, 6> before{};
      for (int p = 0; p < ports; ++p)
        before[p] = pins(p);
      dio_out_[reg] = value;
      watch_digital(before);
      return;
    }
    if (reg >= kDioDirection && reg < kDioDirection + ports) {
      // A direction change can make an edge too, because a line then switches between the latch
      // and the outside level.
      std::array<uint8_t, 6> before{};
      for (int p = 0; p < ports; ++p)
        before[p] = pins(p);
      dio_dir_[reg - kDioDirection] = value;
      watch_digital(before);
      return;
    }
    break;
  case kPageCounters:
    if (reg < 4) {
      counter_data_[reg] = value;
      return;
    }
    if (reg == kCounterSelect) {
      counter_select_ = value;
      return;
    }
    if (reg == kCounterCommand) {
      counter_command(value, now);
      return;
    }
    if (reg >= kPwmData && reg < kPwmData + 3) {
      pwm_data_[reg - kPwmData] = value;
      return;
    }
    if (reg == kPwmCommand) {
      pwm_command(value, now);
      return;
    }
    break;
  case kPageEeprom:
    switch (reg) {
    case kEeAddressLow:
      ee_low_ = value;
      return;
    case kEeAddressHigh:
      ee_high_ = value;
      return;
    case kEeData:
      ee_data_ = value;
      return;
    case kEeCommand:
      if (!eeprom_command(value, now)) fault = Fault::Locked;
      return;
    case kEeUnlockA:
      unlock_byte(0, value);
      return;
    case kEeUnlockB:
      unlock_byte(1, value);
      return;
    }
    break;
  case kPageControl:
    switch (reg) {
    case kIntControl:
      int_control_ = value;
      requests_ &= value; // a source switched off forgets its request
      converters_changed();
      return;
    case kIntStatus:
      // Only user-source bits can be cleared: writing 0xFF on TAVOR clears bits 2 to 4 (0x1C). The
      // A/D bit is not held in requests_, so it stays until the FIFO falls below its threshold.
      requests_ &= ~(value & user_sources());
      return;
    case kIntSelect:
      int_select_ = value;
      return;
    case kControl3:
      control3_ = value;
      return;
    case kLed:
      led_ = value;
      return;
    }
    if (reg >= kId8 && reg <= kId13) {
      fault = Fault::ReadOnly;
      return;
    }
    break;
  case kPagePresence:
    if (reg == kAdFitted || reg == kDaFitted) {
      fault = Fault::ReadOnly;
      return;
    }
    break;
  }
  fault = Fault::Unmapped;
}

// --- interrupts ------------------------------------------------------------------------

uint8_t DirectBoard::interrupt_requests() const {
  // Latched requests are joined with the live A/D state, so the A/D bit follows the FIFO level and
  // needs no acknowledgement.
  return static_cast<uint8_t>(requests_ | (analog_->ad_request() ? kIntAd : 0));
}

void DirectBoard::update_irq() {
  bool level = (interrupt_requests() & int_control_) != 0;
  // The IRQ object hears of changes only, not of each access that leaves the level as it was.
  if (level == line_) return;
  line_ = level;
  if (irq_) irq_->set(level);
}

// Runs with the board's mutex held, so reschedule() must not call back into the board on the same
// thread. The level itself is settled by update_irq() at the end of write().
void DirectBoard::converters_changed() {
  if (irq_ && (int_control_ & kIntAd)) irq_->reschedule();
}

void DirectBoard::pulse_source(int bit) {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  uint8_t mask = static_cast<uint8_t>((1u << bit) & user_sources());
  // A bit outside the model's user sources gives mask 0 and does nothing. A pulse on a disabled
  // source is lost, not kept for a later enable.
  if (int_control_ & mask) requests_ |= mask;
  update_irq();
}

bool DirectBoard::irq_asserted() const {
  std::lock_guard lock(mutex_);
  return line_;
}

// --- digital I/O -----------------------------------------------------------------------

uint8_t DirectBoard::dio_mask(int port) const {
  // On TAVOR bit 0 alone turns all of port 0: a register value of 0x01 gives mask 0xFF, while 0xFE
  // gives 0.
  if (model_ == DirectModel::Tavor && port == 0) return dio_dir_[0] & 1 ? 0xFF : 0;
  return dio_dir_[port];
}

// With mask 0x0F, latch 0xA5 and outside levels 0x3C, the low half comes from the latch and the
// high half from outside: 0x05 | 0x30 = 0x35.
uint8_t DirectBoard::pins(int port) const {
  uint8_t m = dio_mask(port);
  return static_cast<uint8_t>((dio_out_[port] & m) | (dio_in_[port] & ~m));
}

// The TAVOR digital interrupt: a change of the watched line on the chosen edge.
void DirectBoard::watch_digital(const std::array<uint8_t, 6> &before) {
  if ((model_ != DirectModel::Tavor && model_ != DirectModel::Holtan) ||
      !(int_control_ & kDigitalSource))
    return;
  // A select value of 0x8A watches bit 10 for a rising edge: port 1, mask 0x04.
  int bit = int_select_ & kDigitalBitMask;
  if (bit >= kDigitalBits) return;
  int port = bit / 8;
  uint8_t m = static_cast<uint8_t>(1u << (bit % 8));
  bool was = before[port] & m, now = pins(port) & m;
  bool rising = int_select_ & kDigitalEdge;
  // The new level must equal the chosen direction, so a change the other way requests nothing. The
  // request stays latched until it is acknowledged or its enable bit is cleared.
  if (was != now && now == rising) requests_ |= kDigitalSource;
}

void DirectBoard::set_digital_input(int port, uint8_t value) {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  std::array<uint8_t, 6> before{};
  for (int p = 0; p < dio_ports(); ++p)
    before[p] = pins(p);
  // The port number wraps, so port 4 on the three-port TAVOR sets port 1. Bits driven as outputs
  // keep their level and make no edge.
  dio_in_[port % dio_ports()] = value;
  watch_digital(before);
  update_irq();
}

uint8_t DirectBoard::digital_output(int port) const {
  std::lock_guard lock(mutex_);
  return dio_out_[port % dio_ports()];
}

uint8_t DirectBoard::direction_mask(int port) const {
  std::lock_guard lock(mutex_);
  return dio_mask(port % dio_ports());
}

// --- EEPROM and trim DACs --------------------------------------------------------------

// Each register takes its own sequence; a byte out of order starts it again and closes
// an unlock not yet used.
void DirectBoard::unlock_byte(int which, uint8_t value) {
  const uint8_t *sequence = which == 0 ? kUnlockA : kUnlockB;
  int &progress = unlock_progress_[which];
  if (value == sequence[progress]) {
    if (++progress == 2) {
      unlocked_[which] = true;
      progress = 0;
    }
    return;
  }
  // The wrong byte may itself be a first byte: for sequence A, 0xA5, 0xA5, 0x5A still unlocks,
  // because the second 0xA5 counts as a new start.
  unlocked_[which] = false;
  progress = value == sequence[0] ? 1 : 0;
}

// Commands take effect at once; the deadlines only drive the busy bits in the status register.
// False is returned only for a write that was not unlocked, and an unknown command changes
// nothing.
bool DirectBoard::eeprom_command(uint8_t value, uint64_t now) {
  // The address wraps at 512: high byte 0x03 with low byte 0x10 gives 0x310, masked to 0x110, or
  // 272.
  int address = (ee_high_ << 8 | ee_low_) & (kEepromSize - 1);
  switch (value) {
  case kEeRead:
    ee_data_ = eeprom_.read(address);
    ee_busy_until_ = now + kEepromReadNs;
    return true;
  case kEeWrite: {
    // Selects which unlock the write needs: sequence B inside the protected block, sequence A
    // elsewhere. Address 200 needs B on TAVOR but A on VORINHEX, whose block starts at 256.
    bool protect = model_ == DirectModel::Vorinhex
                       ? address > kProtectedLast
                       : address >= kProtectedFirst && address <= kProtectedLast;
    bool open = unlocked_[protect ? 1 : 0];
    unlocked_.fill(false);   // an unlock opens one write command, taken or refused
    if (!open) return false; // refused: nothing stored, the EEPROM is not busy
    eeprom_.write(address, ee_data_);
    ee_busy_until_ = now + kEepromWriteNs;
    return true;
  }
  case kTrimLoad:
    // The low address register doubles as the trim number. From 12 up no trim is changed, though
    // the busy time still runs.
    if (ee_low_ < kTrimDacs) {
      trims_[ee_low_] = ee_data_;
      analog_->set_trim(ee_low_, ee_data_, now);
    }
    trim_busy_until_ = now + kTrimNs;
    return true;
  }
  return true;
}

// --- VORINHEX --------------------------------------------------------------------------

// The registers where VORINHEX differs from TAVOR; `handled` false: TAVOR's apply.
uint8_t DirectBoard::read_vorinhex(uint32_t reg, bool &handled) {
  handled = true;
  if (page_ == kPageControl && reg == kId9) return id_;
  if (page_ == kPageControl && reg == kId10) return kVorinhexRevLow;
  if (page_ == kPageControl && reg == kFpgaVersion) return kVorinhexRevHigh;
  if (page_ == kPageControl && reg == kBoardId) return 0;
  // The chip count sits from bit 2 up, so four chips read as 0x10.
  if (page_ == kPagePresence && reg == kDaFitted) return static_cast<uint8_t>(dacs_ << 2);
  if (page_ == kPageDio && reg == kVorinhexDioPort5) return dio_dir_[5];
  handled = false;
  return 0xFF;
}

// True means the write is finished here, including one refused with a fault, and write_paged()
// must not decode it again.
bool DirectBoard::write_vorinhex(uint32_t reg, uint8_t value, uint64_t now, Fault &fault) {
  if (page_ == kPageEeprom && reg == kEeStatus) {
    if (!eeprom_command(value, now)) fault = Fault::Locked;
    return true;
  }
  if (page_ == kPageEeprom && reg == kEeCommand) {
    fault = Fault::Unmapped;
    return true;
  }
  // Register 6 packs port and direction into one byte: 13 (binary 1101) makes port 3 an output,
  // and 17 does the same for port 4. No edge check follows, since watch_digital() acts only for
  // TAVOR and HOLTAN.
  if (page_ == kPageDio && (reg == kVorinhexDioCommand || reg == kVorinhexDioPort5)) {
    // Bit 0 makes the port an output, bit 1 is the port's mode (not modelled).
    int port = reg == kVorinhexDioPort5 ? 5 : value >= 16 ? 4 : (value >> 2) & 3;
    uint8_t dir = reg == kVorinhexDioPort5 ? value : value & 1;
    dio_dir_[port] = dir ? 0xFF : 0;
    return true;
  }
  // Stops the common decoder from taking these as per-port direction registers; on VORINHEX
  // directions are written only through registers 6 and 7.
  if (page_ == kPageDio && reg >= kDioDirection) {
    fault = Fault::Unmapped;
    return true;
  }
  return false;
}

} // namespace sim
