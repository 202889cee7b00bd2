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
  uint64_t spacing = scan_interval_ & 1 ? kSlowScanNs : kConversionNs;
  return std::max<uint64_t>(spacing / speed_, 1);
}

uint8_t SbcBoard::conversion_config() const {
  return (control_ & kGainMask) | (analog_ & kUnipolar ? kCfgUnipolar : 0) |
         (analog_ & kSingleEnded ? kCfgSingleEnded : 0) | (ee_control_ & kCalMux ? kCfgMux : 0);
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
// differential channel 0 sees D/A output 0. Differential channel c is input c & 7 less
// input (c & 7) + 8.
double SbcBoard::channel_volts(int channel, uint8_t config, uint64_t t_ns) const {
  bool single = config & kCfgSingleEnded;
  double v;
  if ((config & kCfgMux) && single && channel < kReferences)
    v = references_[channel];
  else if ((config & kCfgMux) && !single && (channel & 7) == 0)
    v = output_volts(0);
  else if (single)
    v = inputs_[channel].at(t_ns);
  else
    v = inputs_[channel & 7].at(t_ns) - inputs_[(channel & 7) + 8].at(t_ns);
  if (noise_rms_ > 0) v += Signal::noise(noise_rms_, noise_seed_ * 16 + channel).at(t_ns);
  return v;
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
  return analog::word16(v / full, unipolar);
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

void SbcBoard::write_dac(uint8_t value, uint64_t now) {
  int channel = value >> 6;
  auto code = static_cast<uint16_t>((value & 0x0F) << 8 | dac_low_);
  dac_[channel] = code;
  dac_busy_until_ = now + kDacBusyNs;
  if (recording_da_) da_updates_.push_back({now, static_cast<uint8_t>(channel), code});
}

double SbcBoard::output_volts(int channel) const {
  double fraction = dac_[channel] / 4096.0;
  if (analog_ & kDaBipolar) return fraction * 2 * da_full_scale_ - da_full_scale_;
  return fraction * da_full_scale_;
}

} // namespace sim
