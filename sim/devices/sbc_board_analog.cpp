// sbc_board_analog.cpp - the single-board computers' converters: the input multiplexer
// with the calibration references, the 16-bit conversion of each span with its timing,
// the sample FIFO and its threshold, and the D/A outputs.
#include "sbc_board.h"

#include <algorithm>

namespace sim {

namespace {

// Pending::config bits.
constexpr uint8_t kCfgUnipolar = 0x04, kCfgSingleEnded = 0x08, kCfgMux = 0x10;

} // namespace

uint64_t SbcBoard::conversion_ns() const {
  return std::max<uint64_t>(kConversionNs / speed_, 1);
}

uint64_t SbcBoard::scan_spacing_ns() const {
  bool slow = traits().quilla ? (analog_ & kQSlowScan) == kQSlowScan : (scan_interval_ & 1);
  uint64_t spacing = slow ? kSlowScanNs : kConversionNs;
  return std::max<uint64_t>(spacing / speed_, 1);
}

// QUILLA's input configuration sets bit 1 for differential inputs, the others' for
// single-ended ones.
uint8_t SbcBoard::conversion_config() const {
  bool single = traits().quilla ? !(analog_ & kQDifferential) : (analog_ & kSingleEnded);
  bool unipolar = analog_ & (traits().quilla ? kQUnipolar : kUnipolar);
  return (control_ & kGainMask) | (unipolar ? kCfgUnipolar : 0) | (single ? kCfgSingleEnded : 0) |
         (ee_control_ & kCalMux ? kCfgMux : 0);
}

// A start while the converter is busy is ignored. Scan mode converts the range from the
// low channel up (wrapping from 15 to 0); otherwise one conversion of the multiplexer's
// channel, which then steps through the range.
void SbcBoard::start_conversion(uint64_t now) {
  if (!pending_.empty()) return;
  bool scan = control_ & kScan;
  int n = !scan ? 1 : high_ >= low_ ? high_ - low_ + 1 : high_ - low_ + 17;
  uint8_t channel = scan ? low_ : mux_;
  uint8_t config = conversion_config();
  for (int k = 0; k < n; ++k) {
    uint64_t sample = now + k * scan_spacing_ns();
    pending_.push_back({sample, sample + conversion_ns(), channel, config});
    channel = (channel + 1) & 15;
  }
  if (!scan) mux_ = mux_ == high_ ? low_ : (mux_ + 1) & 15;
}

// With the calibration multiplexer on, single-ended channels 0-3 see the references and
// differential channel 0 sees D/A output 0 (the calibrations of MIRADAII and VANTIS make
// their single-ended settings differential with the 5 they write to page-2 offset 13).
// Differential channel c is input c & 7 less input (c & 7) + 8.
double SbcBoard::channel_volts(int channel, uint8_t config, uint64_t t_ns) const {
  bool single = config & kCfgSingleEnded;
  double v;
  if ((config & kCfgMux) && single && channel < kReferences)
    v = front_.reference(channel);
  else if ((config & kCfgMux) && !single && (channel & 7) == 0)
    v = output_volts(0, t_ns);
  else if (single)
    v = inputs_[channel].at(t_ns);
  else
    v = inputs_[channel & 7].at(t_ns) - inputs_[(channel & 7) + 8].at(t_ns);
  return front_.input(v, static_cast<uint64_t>(channel), t_ns);
}

// The front end's range of a conversion is its calibration mode: polarity x 4 + gain.
int SbcBoard::conversion_range(uint8_t config) const {
  return (config & kCfgUnipolar ? 4 : 0) + (config & kGainMask);
}

// Bipolar gain code g spans +-10/2^g V. Unipolar, MIRADAIII spans 0 to 10/2^g V; the
// other members shift the code: 1, 2, 3 span 0 to 10, 5, 2.5 V, and code 0 (no valid
// setting there) converts as 1.
uint16_t SbcBoard::word_of(const Pending &p) const {
  double v = channel_volts(p.channel, p.config, p.sample_ns);
  int g = p.config & kGainMask;
  bool unipolar = p.config & kCfgUnipolar;
  double full = 10.0 / (1 << g);
  if (unipolar && traits().shifted_unipolar) full = g == 0 ? 10.0 : 20.0 / (1 << g);
  // The gain error scales the input: it works about 0 V, the bottom of a unipolar span.
  const double zero = analog::ideal_code(0.0, unipolar);
  const double ideal = analog::ideal_code(v / full, unipolar) - zero;
  return analog::word_of_code(front_.ad_code(conversion_range(p.config), ideal, p.sample_ns) +
                              zero);
}

void SbcBoard::complete(const Pending &p) {
  uint16_t word = word_of(p);
  if (recording_) conversions_.push_back({p.sample_ns, p.channel, word});
  if (fifo_.size() >= fifo_capacity()) {
    overflow_ = true; // the sample is lost; the flag stays until a FIFO reset
    return;
  }
  fifo_.push_back(word);
}

uint16_t SbcBoard::next_word() {
  if (fifo_.empty()) return last_word_; // an empty FIFO repeats its output latch
  last_word_ = fifo_.front();
  fifo_.pop_front();
  return last_word_;
}

void SbcBoard::fifo_reset() {
  fifo_.clear();
  overflow_ = false;
}

size_t SbcBoard::fifo_capacity() const {
  return traits().fifo;
}

// Extended mode counts the threshold register in eights (0 standing for 256 eights, so
// 2048 fits its 8 bits), or on VANTIS leaves it aside for half the FIFO; otherwise the
// register counts samples, 0 asking at the first as 1 does.
size_t SbcBoard::threshold_of() const {
  if (extended_ & 1) {
    if (traits().extended == Extended::Eights) return threshold_ ? threshold_ * 8u : 2048u;
    if (traits().extended == Extended::HalfFull) return fifo_capacity() / 2;
  }
  return threshold_ ? threshold_ : 1u;
}

// --- D/A ----------------------------------------------------------------------------------

// QUILLA: 16-bit codes take their high byte from page-2 offset 15; with the outputs
// updated together a code waits for the update.
void SbcBoard::write_dac(uint8_t value, uint64_t now) {
  int channel = value >> 6;
  bool wide = wide_codes();
  auto code =
      static_cast<uint16_t>(wide ? dac_wide_high_ << 8 | dac_low_ : (value & 0x0F) << 8 | dac_low_);
  dac_busy_until_ = now + kDacBusyNs;
  if (traits().quilla && (dio_config_ & kQTogether)) {
    dac_next_[channel] = code;
    dac_next_wide_[channel] = wide;
    dac_pending_[channel] = true;
    return;
  }
  dac_[channel] = code;
  dac_wide_[channel] = wide;
  if (recording_da_) da_updates_.push_back({now, static_cast<uint8_t>(channel), code});
}

bool SbcBoard::wide_codes() const {
  return traits().quilla && ((dio_config_ & kQWideCodes) || (da_config_ & kQDaWide));
}

void SbcBoard::read_da_update() {
  uint64_t now = clock_.now_ns();
  for (int c = 0; c < kDacChannels; ++c) {
    if (!dac_pending_[c]) continue;
    dac_pending_[c] = false;
    dac_[c] = dac_next_[c];
    dac_wide_[c] = dac_next_wide_[c];
    if (recording_da_) da_updates_.push_back({now, static_cast<uint8_t>(c), dac_[c]});
  }
}

// QUILLA's span is its D/A configuration's: one-sided 0-5 or 0-10 V (ranges 0 and 1),
// two-sided +-2.5, +-5 or +-10 V (ranges 0, 1, 2); the ranges it has not read as the
// widest.
double SbcBoard::output_volts(int channel, uint64_t t_ns) const {
  double fraction = dac_[channel] / (dac_wide_[channel] ? 65536.0 : 4096.0);
  if (traits().quilla) {
    int range = da_config_ & kQDaRange;
    if (da_config_ & kQDaBipolar) {
      double full = range >= 2 ? 10.0 : 2.5 * (1 << range);
      return front_.da_volts(-full, full, fraction, t_ns);
    }
    return front_.da_volts(0, range == 0 ? 5.0 : 10.0, fraction, t_ns);
  }
  double low = analog_ & kDaBipolar ? -da_full_scale_ : 0.0;
  return front_.da_volts(low, da_full_scale_, fraction, t_ns);
}

} // namespace sim
