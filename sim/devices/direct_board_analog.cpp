// direct_board_analog.cpp - the paged FPGA board's A/D side: channel range, input
// mode and range turning input volts into 16-bit words, the clock sources and scan
// timing, the busy bits, and the FIFO with its threshold, fill count and flags.
#include "direct_board_analog.h"

#include "analog.h"
#include "direct_board.h"

#include <algorithm>

namespace sim {

DirectBoardAnalog::DirectBoardAnalog(DirectBoard &board) : board_(board) {
  pending_.reserve(kChannels);
  reset();
}

// VORINHEX carries up to four of TAVOR's quad chips.
bool DirectBoardAnalog::tavor() const {
  return board_.model() != DirectModel::Pellar;
}

int DirectBoardAnalog::chips() const {
  return board_.model() == DirectModel::Vorinhex ? board_.dacs() : 1;
}

bool DirectBoardAnalog::owns(uint8_t page, uint32_t reg, bool write) {
  if (page == DirectBoard::kPageAd || page == DirectBoard::kPageDa ||
      page == DirectBoard::kPageFifo)
    return true;
  return page == DirectBoard::kPageEeprom && reg == DirectBoard::kEeStatus && write;
}

// Rising edge k (from 1) of a counter's output after the counter's present state, which
// the board has brought up to the time of the access.
uint64_t DirectBoardAnalog::counter_edge(int counter, uint64_t k) const {
  return board_.counter_terminal_locked(counter, k).value_or(kNever);
}

void DirectBoardAnalog::reset() {
  std::lock_guard lock(mutex_);
  channels_ = sedi_ = range_ = clock_ = scan_ = mux_ = 0;
  prog_int_ = 125;
  cal_mux_ = 0;
  settle_until_ = software_until_ = 0;
  pending_.clear();
  pending_next_ = 0;
  next_internal_ = 0;
  clock_edges_ = {};
  counter_period_ = 0;
  external_pending_ = false;
  latch_ = 0;
  fifo_head_ = fifo_count_ = 0;
  threshold_ = 0;
  fifo_on_ = overflow_ = false;
  dac_.fill(Dac{});
  da_low_ = da_high_ = da_mode_ = da_update_ = pellar_ranges_ = 0;
  readback_ = 0;
  readback_armed_ = false;
  da_busy_until_.fill(0);
  monitor_ = 0;
  wave_.fill(WaveEntry{0, 0});
  wave_address_ = 0;
  wave_config_ = 0;
  wave_last_ = 0;
  wave_last_low_ = 0;
  wave_running_ = false;
  wave_frame_ = 0;
  wave_edges_ = {};
}

void DirectBoardAnalog::set_input(int channel, Signal signal) {
  std::lock_guard lock(mutex_);
  if (channel >= 0 && channel < kChannels) inputs_[channel] = signal;
}

void DirectBoardAnalog::stick(Busy bit, bool stuck) {
  std::lock_guard lock(mutex_);
  stuck_[static_cast<int>(bit)] = stuck;
}

void DirectBoardAnalog::set_speed(uint32_t factor) {
  std::lock_guard lock(mutex_);
  speed_ = factor ? factor : 1;
}

void DirectBoardAnalog::set_reference(int channel, double volts) {
  std::lock_guard lock(mutex_);
  front_.set_reference(channel, volts);
}

uint32_t DirectBoardAnalog::read(uint8_t page, uint32_t reg, Width width, uint64_t now,
                                 AccessFault &fault) {
  std::lock_guard lock(mutex_);
  advance_locked(now);
  if (width == Width::W16 && page == DirectBoard::kPageAd && reg == kAdData) return next_sample();
  if (width != Width::W8) {
    fault = AccessFault::Width;
    return floating_value(width);
  }
  switch (page) {
  case DirectBoard::kPageAd:
    return read_ad(static_cast<uint8_t>(reg), now);
  case DirectBoard::kPageDa:
    return read_da(static_cast<uint8_t>(reg), now);
  case DirectBoard::kPageFifo:
    return read_fifo(static_cast<uint8_t>(reg));
  default:
    fault = AccessFault::WriteOnly; // the calibration multiplexer
    return 0xFF;
  }
}

void DirectBoardAnalog::write(uint8_t page, uint32_t reg, Width width, uint32_t value,
                              uint64_t now, AccessFault &fault) {
  std::lock_guard lock(mutex_);
  advance_locked(now);
  if (width != Width::W8) {
    fault = AccessFault::Width;
    return;
  }
  auto byte = static_cast<uint8_t>(value);
  switch (page) {
  case DirectBoard::kPageAd:
    write_ad(static_cast<uint8_t>(reg), byte, now);
    break;
  case DirectBoard::kPageDa:
    write_da(static_cast<uint8_t>(reg), byte, now);
    break;
  case DirectBoard::kPageFifo:
    write_fifo(static_cast<uint8_t>(reg), byte);
    break;
  default:
    cal_mux_ = byte;
    if (!(byte & 0x02)) monitor_ = 0; // off: the next switch-on carries the references
    return;
  }
  // Starts, clocks, thresholds and resets move when the A/D next requests.
  if (page != DirectBoard::kPageDa) board_.converters_changed();
}

// --- A/D registers ------------------------------------------------------------------

uint8_t DirectBoardAnalog::read_ad(uint8_t reg, uint64_t now) {
  switch (reg) {
  case kAdData:
    latch_ = next_word(); // the low byte is read first: it takes the word from the FIFO
    return static_cast<uint8_t>(latch_);
  case kAdDataHigh:
    return static_cast<uint8_t>(latch_ >> 8);
  case kAdChannels:
    return channels_;
  case kAdSedi: {
    uint8_t bits = sedi_;
    bool paced = (clock_ & kClockRunning) && !fifo_on_;
    if ((!paced && pending_next_ < pending_.size()) || now < software_until_ || stuck_[0])
      bits |= kConvBusy;
    if (now < settle_until_ || stuck_[1]) bits |= kSettling;
    return bits;
  }
  case kAdRange:
    return range_;
  case kAdClock:
    return clock_;
  case kAdScan:
    return scan_;
  case kAdProgInt:
    return prog_int_;
  default:
    return 0xFF;
  }
}

void DirectBoardAnalog::write_ad(uint8_t reg, uint8_t value, uint64_t now) {
  uint64_t settle = now + std::max<uint64_t>(kSettleNs / speed_, 1);
  switch (reg) {
  case kAdData:
    // Without the FIFO a program's start begins afresh: words an earlier acquisition
    // left are let go, so that the start's own words are the ones read.
    if (!(value & kStart)) return;
    // A start while the clock paces the converter without the FIFO asks for the next
    // word: what the FIFO held is let go, and the conversion busy bit (which otherwise
    // follows only software starts while the clock runs) stays set until the conversion
    // under way, or the one the start begins, is done. Its word is the next one read.
    if (!fifo_on_ && (clock_ & kClockRunning)) {
      fifo_clear();
      if (pending_next_ >= pending_.size()) start_group(now);
      software_until_ = pending_.back().done_ns;
      return;
    }
    if (!fifo_on_ && pending_next_ >= pending_.size()) fifo_clear();
    start_group(now);
    return;
  case kAdChannels:
    channels_ = value;
    mux_ = value & 15;
    settle_until_ = settle;
    return;
  case kAdSedi:
    sedi_ = value & 1;
    settle_until_ = settle;
    return;
  case kAdRange:
    range_ = value & 7;
    settle_until_ = settle;
    return;
  case kAdClock: {
    bool was = clock_ & kClockRunning;
    clock_ = value & 7;
    if (was || !(clock_ & kClockRunning)) return;
    // A clock counts from the moment it is started.
    next_internal_ = now + group_ns();
    int source = clock_ & 3;
    clock_edges_.next = source >= 2 ? counter_edge(source - 2, 1) : kNever;
    external_pending_ = false;
    return;
  }
  case kAdScan:
    scan_ = value & 7;
    return;
  case kAdProgInt:
    prog_int_ = value;
    return;
  default:
    return;
  }
}

// --- FIFO registers -----------------------------------------------------------------

uint8_t DirectBoardAnalog::read_fifo(uint8_t reg) {
  switch (reg) {
  case kFifoThresholdLow:
    return static_cast<uint8_t>(threshold_);
  case kFifoThresholdHigh:
    return static_cast<uint8_t>(threshold_ >> 8);
  case kFifoCountLow:
    return static_cast<uint8_t>(fifo_count_);
  case kFifoCountHigh:
    return static_cast<uint8_t>(fifo_count_ >> 8);
  case kFifoEnable:
    return fifo_on_ ? 1 : 0;
  case kFifoFlags: {
    uint8_t flags = 0;
    if (fifo_count_ == 0) flags |= kFlagEmpty;
    if (fifo_on_ && fifo_count_ >= need()) flags |= kFlagThreshold;
    if (fifo_count_ >= kFifoDepth / 2) flags |= kFlagHalf;
    if (fifo_count_ >= kFifoDepth) flags |= kFlagFull;
    if (overflow_) flags |= kFlagOverflow;
    return flags;
  }
  default:
    return 0xFF;
  }
}

void DirectBoardAnalog::write_fifo(uint8_t reg, uint8_t value) {
  switch (reg) {
  case kFifoThresholdLow:
    threshold_ = static_cast<uint16_t>((threshold_ & 0x0F00) | value);
    return;
  case kFifoThresholdHigh: // 12 bits
    threshold_ = static_cast<uint16_t>((threshold_ & 0xFF) | (value & 0x0F) << 8);
    return;
  case kFifoEnable:
    fifo_on_ = value & 1;
    return;
  case kFifoFlags:
    if (value & kFifoReset) fifo_reset();
    return;
  default:
    return;
  }
}

void DirectBoardAnalog::fifo_clear() {
  fifo_head_ = fifo_count_ = 0;
  overflow_ = false;
}

// The reset also starts the converter's sequence again: a group under way is abandoned
// and the multiplexer goes back to the low channel, so the next word is a group's first.
void DirectBoardAnalog::fifo_reset() {
  fifo_clear();
  pending_.clear();
  pending_next_ = 0;
  mux_ = channels_ & 15;
}

size_t DirectBoardAnalog::need() const {
  return fifo_on_ ? std::max<size_t>(threshold_, 1) : 1;
}

size_t DirectBoardAnalog::capacity() const {
  return kFifoDepth;
}

bool DirectBoardAnalog::ad_request() const {
  std::lock_guard lock(mutex_);
  return fifo_count_ >= need();
}

size_t DirectBoardAnalog::fifo_level() const {
  std::lock_guard lock(mutex_);
  return fifo_count_;
}

uint64_t DirectBoardAnalog::overflows() const {
  std::lock_guard lock(mutex_);
  return overflow_count_;
}

uint64_t DirectBoardAnalog::conversions() const {
  std::lock_guard lock(mutex_);
  return converted_;
}

uint16_t DirectBoardAnalog::next_word() {
  if (fifo_count_ == 0) return latch_; // an empty FIFO repeats its output latch
  uint16_t word = fifo_[fifo_head_];
  fifo_head_ = (fifo_head_ + 1) % kFifoDepth;
  --fifo_count_;
  return word;
}

uint16_t DirectBoardAnalog::next_sample() {
  latch_ = next_word();
  return latch_;
}

void DirectBoardAnalog::read_words(uint16_t *buffer, uint32_t count) {
  std::lock_guard lock(mutex_);
  uint32_t i = 0;
  // Straight copies out of the ring while it holds words, the latch after.
  while (i < count && fifo_count_ > 0) {
    size_t run = std::min<size_t>({count - i, fifo_count_, kFifoDepth - fifo_head_});
    std::copy_n(fifo_.data() + fifo_head_, run, buffer + i);
    fifo_head_ = (fifo_head_ + run) % kFifoDepth;
    fifo_count_ -= run;
    i += static_cast<uint32_t>(run);
    latch_ = buffer[i - 1];
  }
  for (; i < count; ++i)
    buffer[i] = latch_;
}

// --- converter ----------------------------------------------------------------------

uint64_t DirectBoardAnalog::conversion_ns() const {
  return std::max<uint64_t>(kConversionNs / speed_, 1);
}

// The channels of one trigger: the range with scanning (wrapping from 15 to 0 when the
// high channel lies below the low one), else one.
int DirectBoardAnalog::group_size() const {
  if (!(scan_ & 1)) return 1;
  int low = channels_ & 15, high = channels_ >> 4;
  return high >= low ? high - low + 1 : high + 17 - low;
}

uint64_t DirectBoardAnalog::spacing_ns() const {
  int code = (scan_ >> 1) & 3;
  uint64_t ns = code < 3 ? kScanIntervalNs[code] : uint64_t{prog_int_} * kProgIntUnitNs;
  return std::max(std::max<uint64_t>(ns / speed_, 1), conversion_ns());
}

uint64_t DirectBoardAnalog::group_ns() const {
  return scan_ & 1 ? group_size() * spacing_ns() : conversion_ns();
}

// A start while the converter is busy is not heard.
void DirectBoardAnalog::start_group(uint64_t at) {
  if (pending_next_ < pending_.size()) return;
  pending_.clear();
  pending_next_ = 0;
  int n = group_size();
  int low = channels_ & 15;
  // Without scanning each trigger converts one channel and steps through the range.
  if (!(scan_ & 1)) {
    low = mux_;
    mux_ = mux_ == (channels_ >> 4) ? channels_ & 15 : (mux_ + 1) & 15;
  }
  uint64_t spacing = spacing_ns(), conversion = conversion_ns();
  for (int k = 0; k < n; ++k) {
    uint64_t sample = at + k * spacing;
    pending_.push_back({sample, sample + conversion, static_cast<uint8_t>((low + k) & 15)});
  }
}

void DirectBoardAnalog::complete(const Pending &p) {
  ++converted_;
  if (fifo_count_ >= capacity()) {
    overflow_ = true;
    ++overflow_count_;
    return;
  }
  fifo_[(fifo_head_ + fifo_count_) % kFifoDepth] = word_for(p.channel, p.sample_ns);
  ++fifo_count_;
}

double DirectBoardAnalog::channel_volts(int channel, uint64_t t_ns) const {
  if (cal_mux_ & 0x02) {
    if (monitor_ && !tavor()) { // a D/A output routed to the A/D
      int m = monitor_ - 0x20;
      int ch = m < 4 ? m : m >= 8 && m < 12 ? m - 4 : -1;
      if (ch >= 0) return output_locked(ch);
    }
    return front_.reference(channel, cal_mux_ & 0x01);
  }
  double v = inputs_[channel].at(t_ns);
  if (sedi_) v -= inputs_[(channel + 8) & 15].at(t_ns); // the pair's minus side
  return v;
}

// Range index polarity x 4 + gain: bipolar spans 20, 10, 5, 2.5 V; unipolar 10 V down
// to 1.25 V. A bipolar word is c x span / 65536 V, a unipolar (c + 32768) x span / 65536.
uint16_t DirectBoardAnalog::word_for(int channel, uint64_t t_ns) const {
  bool unipolar = range_ & 4;
  int gain = range_ & 3;
  double span = (unipolar ? 10.0 : 20.0) / (1 << gain);
  double v = channel_volts(channel, t_ns);
  if (!front_.ideal()) return front_.ad_word(range_, v, channel, t_ns);
  return unipolar ? analog::word16(v / span, true) : analog::word16(v / (span / 2), false);
}

uint64_t DirectBoardAnalog::next_trigger_ns() const {
  if (!(clock_ & kClockRunning)) return kNever;
  switch (clock_ & 3) {
  case 0: // the internal clock, at the converter's own pace
    return next_internal_;
  case 1:
    return external_pending_ ? external_at_ : kNever;
  default: // counters 0 and 1: the edge expected since the last look
    return clock_edges_.next;
  }
}

void DirectBoardAnalog::take_trigger(uint64_t at) {
  switch (clock_ & 3) {
  case 0:
    next_internal_ = at + group_ns();
    break;
  case 1:
    external_pending_ = false;
    break;
  default: {
    // Edges while the converter is busy go unheard: the next one heard is the first
    // after the conversions under way.
    uint64_t next = counter_period_ ? at + counter_period_ : kNever;
    uint64_t busy_until = pending_.empty() ? 0 : pending_.back().done_ns;
    if (counter_period_ && pending_next_ < pending_.size() && next < busy_until)
      next += (busy_until - next + counter_period_ - 1) / counter_period_ * counter_period_;
    clock_edges_.next = next;
    break;
  }
  }
  start_group(at);
}

// Taken at the board's next access or sync, which brings the counters up to time first.
void DirectBoardAnalog::external_trigger(uint64_t now) {
  std::lock_guard lock(mutex_);
  external_pending_ = true;
  external_at_ = now;
}

void DirectBoardAnalog::advance_to(uint64_t now) {
  std::lock_guard lock(mutex_);
  advance_locked(now);
}

void DirectBoardAnalog::advance_locked(uint64_t now) {
  const bool counter_clock = (clock_ & kClockRunning) && (clock_ & 3) >= 2;
  const int counter = (clock_ & 3) - 2;
  counter_period_ = 0;
  if (counter_clock && clock_edges_.next <= now) {
    uint64_t first = counter_edge(counter, 1), second = counter_edge(counter, 2);
    if (first != kNever && second != kNever) counter_period_ = second - first;
  }
  // Conversions finish and triggers start new ones in time order; a conversion that
  // finishes at the instant of a trigger comes first.
  for (;;) {
    uint64_t done = pending_next_ < pending_.size() ? pending_[pending_next_].done_ns : kNever;
    uint64_t trigger = next_trigger_ns();
    if (std::min(done, trigger) > now) break;
    if (done <= trigger) {
      complete(pending_[pending_next_++]);
      continue;
    }
    // A clock left running while nobody drains a full FIFO only overflows it: the
    // internal clock's triggers due but the last are counted at once.
    if ((clock_ & 3) == 0 && fifo_count_ >= capacity() && now - trigger > group_ns()) {
      uint64_t skipped = (now - trigger) / group_ns();
      overflow_ = true;
      overflow_count_ += skipped * group_size();
      converted_ += skipped * group_size();
      trigger += skipped * group_ns();
    }
    take_trigger(trigger);
  }
  // The counter's own next edge, which a reprogramming may have moved.
  if (counter_clock) clock_edges_.next = counter_edge(counter, 1);
  advance_wave(now);
}

uint64_t DirectBoardAnalog::next_event_ns(uint64_t now) {
  std::lock_guard lock(mutex_);
  advance_locked(now);
  size_t want = need(), level = fifo_count_;
  if (level >= want) return kNever; // high already
  size_t missing = want - level;
  size_t under_way = pending_.size() - pending_next_;
  if (under_way >= missing) return pending_[pending_next_ + missing - 1].done_ns;
  missing -= under_way;
  if (!(clock_ & kClockRunning)) return kNever;
  uint64_t n = group_size();
  uint64_t triggers = (missing + n - 1) / n;
  uint64_t at = kNever;
  switch (clock_ & 3) {
  case 0:
    at = next_internal_ + (triggers - 1) * group_ns();
    break;
  case 1:
    return external_pending_ ? external_at_ : kNever;
  default:
    at = counter_edge((clock_ & 3) - 2, triggers);
    break;
  }
  if (at == kNever) return kNever;
  uint64_t last = missing - (triggers - 1) * n; // conversions wanted of the last trigger
  return at + (last - 1) * spacing_ns() + conversion_ns();
}

} // namespace sim
