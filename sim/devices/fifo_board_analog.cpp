// fifo_board_analog.cpp - the FIFO board's converters: multiplexer and input
// configuration, the 16-bit A/D conversion with its timing and sample FIFO, the D/A
// outputs with hold and the waveform buffer.
#include "fifo_board.h"

#include "analog.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

/// Whether input `channel` is a channel of its own under input configuration `bits`.
bool own_channel(int channel, uint8_t bits) {
  switch (bits & 3) {
  case 3:
    return true;
  case 2:
    return channel < 16 || channel >= 24;
  case 1:
    return channel < 24;
  default:
    return channel < 16;
  }
}

} // namespace

// --- A/D --------------------------------------------------------------------------------

uint64_t FifoBoard::scan_spacing_ns() const {
  return std::max<uint64_t>(kScanIntervalNs[(analog_ >> 4) & 3] / speed_, 1);
}

void FifoBoard::start_conversion(uint64_t now) {
  if (!pending_.empty()) return; // the converter ignores a start while it is busy
  uint64_t t = now;
  bool scan = fifo_ctrl_ & kScanEnable;
  uint64_t interval = scan_spacing_ns();
  uint64_t conversion = std::max<uint64_t>(kConversionNs / speed_, 1);
  int n = !scan ? 1 : high_ >= low_ ? high_ - low_ + 1 : high_ - low_ + 33;
  uint8_t channel = scan ? low_ : mux_;
  for (int k = 0; k < n; ++k) {
    uint64_t sample = t + k * interval;
    pending_.push_back({sample, sample + conversion, channel, analog_});
    channel = (channel + 1) & 31; // a range wraps from 31 to 0
  }
  // Outside scan mode each conversion steps the multiplexer through the range.
  if (!scan) mux_ = mux_ == high_ ? low_ : (mux_ + 1) & 31;
}

// A channel whose inputs are constant gives the same word for a configuration until
// an input changes: that word is kept (the references of the calibration mux are not).
uint16_t FifoBoard::conversion_word(const Pending &p) {
  Steady &steady = steady_[p.channel];
  bool mux = ee_control_ & kCalMux;
  if (!mux && steady.valid && steady.config == p.config) return steady.word;
  uint16_t word = code_for(channel_volts(p.channel, p.sample_ns), p.config, p.sample_ns);
  bool paired = p.channel < 16 && !own_channel(p.channel + 16, input_config_);
  bool constant = inputs_[p.channel].kind() == Signal::Kind::Constant &&
                  (!paired || inputs_[p.channel + 16].kind() == Signal::Kind::Constant);
  constant = constant && front_.design().noise_rms <= 0 && front_.settled(p.sample_ns);
  if (!mux && constant) steady = {true, p.config, word};
  return word;
}

void FifoBoard::complete(const Pending &p) {
  uint16_t word = conversion_word(p);
  ++conversion_count_;
  if (recording_) conversions_.push_back({p.sample_ns, p.channel, word});
  if (fifo_.size() >= fifo_capacity()) {
    overflow_ = true;
    return;
  }
  fifo_.push_back(word);
}

uint16_t FifoBoard::next_word() {
  if (fifo_.empty()) return last_word_; // an empty FIFO repeats its output latch
  last_word_ = fifo_.front();
  fifo_.pop_front();
  return last_word_;
}

// The reset also starts the converter's sequence again: the conversions of a scan under
// way are abandoned and the multiplexer goes back to the low channel, so the next word
// in the FIFO is the first of a whole scan (or of the range, outside scan mode).
void FifoBoard::fifo_reset() {
  fifo_.clear();
  overflow_ = false;
  pending_.clear();
  mux_ = low_;
}

size_t FifoBoard::fifo_capacity() const {
  switch (member_) {
  case FifoMember::Korman:
    return 1024;
  case FifoMember::Kormani:
    return revision_ >= 81 ? 2048 : 1024;
  default:
    return revision_ == 81 ? 2048 : 1024;
  }
}

double FifoBoard::channel_volts(int channel, uint64_t t_ns) const {
  if (ee_control_ & kCalMux) { // references on 0-6, D/A output 0 looped back on 7
    if (channel < 7) return front_.input(front_.reference(channel), channel, t_ns);
    if (channel == 7) return front_.input(output_volts(0, t_ns), channel, t_ns);
  }
  double v = inputs_[channel].at(t_ns);
  if (channel < 16 && !own_channel(channel + 16, input_config_))
    v -= inputs_[channel + 16].at(t_ns); // differential pair
  return front_.input(v, channel, t_ns);
}

// The setting code is the range's number in the front end; range 0's unipolar codes
// 4-7 convert as its bipolar ones.
uint16_t FifoBoard::code_for(double volts, uint8_t config, uint64_t t_ns) const {
  bool range10 = config & 0x08;
  bool unipolar = range10 && (config & 0x04); // range 0 has no unipolar span: bipolar
  double scaled = volts * (1 << (config & 3)) / (range10 ? 10.0 : 5.0);
  int range = range10 ? config & 0x0F : config & 0x03;
  return front_.ad_word(range, analog::ideal_code(scaled, unipolar), t_ns);
}

// --- D/A and waveform buffer --------------------------------------------------------------

double FifoBoard::output_volts(int channel, uint64_t t_ns) const {
  const Dac &d = dac_[channel];
  double fraction = d.output / std::ldexp(1.0, d.output_bits);
  double low = da_unipolar_ ? 0.0 : -da_full_scale_;
  return front_.da_volts(low, da_full_scale_, fraction, t_ns);
}

uint8_t FifoBoard::dac_width() const {
  return member_ == FifoMember::Kormani && revision_ >= 96 ? 16 : 12;
}

void FifoBoard::write_dac_control(uint8_t value, uint64_t now) {
  dac_ctrl_ = value;
  uint8_t channel = value >> 6;
  uint32_t code = static_cast<uint32_t>(value & 0x0F) << 8 | dac_low_;
  uint8_t bits = 12;
  if (dac16_pending_) { // the 16-bit data registers were written since the last update
    code = dac16_data_;
    bits = 16;
    dac16_pending_ = false;
  }
  if (bits > dac_width()) {
    code >>= bits - dac_width();
    bits = dac_width();
  }
  if (value & kWaveLoad) {
    WaveEntry entry{true, code, bits, channel, (value & kDacHold) != 0};
    if (wave_address_fresh_)
      store_wave(entry);
    else
      wave_pending_ = entry;
    return;
  }
  dac_[channel].input = code;
  dac_[channel].input_bits = bits;
  if (!(value & kDacHold)) { // every held channel changes together with this one
    for (auto &d : dac_) {
      d.output = d.input;
      d.output_bits = d.input_bits;
    }
    if (recording_da_)
      da_updates_.push_back(
          {now, {dac_[0].output, dac_[1].output, dac_[2].output, dac_[3].output}});
  }
  dac_busy_until_ = now + kDacBusyNs;
}

// An entry is stored once both its data (offset 5 with the load bit) and its address (the
// high byte on page 5) have been written, in either order.
void FifoBoard::store_wave(const WaveEntry &entry) {
  wave_[wave_address_ % kWaveDepth] = entry;
  wave_address_fresh_ = false;
  wave_pending_.reset();
}

void FifoBoard::write_wave_address_high(uint8_t value) {
  wave_address_ = static_cast<uint16_t>(value << 8 | (wave_address_ & 0xFF));
  if (wave_pending_)
    store_wave(*wave_pending_);
  else
    wave_address_fresh_ = true;
}

} // namespace sim
