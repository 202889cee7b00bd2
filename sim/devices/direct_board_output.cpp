// direct_board_output.cpp - the paged FPGA board's D/A side: the serial shifter of
// page 1 with its busy bit, TAVOR's quad converter (output code, gain, offset, clear
// code and control registers, load strobe, read-back) and PELLAR's two groups of four
// (ranges, polarity per group, simultaneous update, monitor select), and the waveform
// buffer playing frames on its clock.
#include "direct_board_analog.h"

#include "direct_board.h"

#include <algorithm>

namespace sim {

namespace {

// TAVOR converter register numbers (command bits 4-2) and control functions (data
// bits 15-13).
constexpr int kRegCode = 0, kRegGain = 2, kRegOffset = 4, kRegClear = 6, kRegControl = 7;
constexpr int kFnSlew = 0, kFnMain = 1, kFnChannel = 2, kFnReset = 4, kFnNop = 7;
constexpr uint16_t kOutputEnable = 0x40; // channel control word
constexpr uint8_t kReadRequest = 0x80;   // TAVOR command bit 7

// TAVOR ranges 0-6: 0-5 V, 0-10 V, +-5 V, +-10 V, 4-20 mA, 0-20 mA, 0-24 mA.
double tavor_value(int range, uint16_t code) {
  double u = code / 65536.0, b = (code - 32768) / 32768.0;
  switch (range) {
  case 0:
    return 5.0 * u;
  case 1:
    return 10.0 * u;
  case 2:
    return 5.0 * b;
  case 3:
    return 10.0 * b;
  case 4:
    return 4.0 + 16.0 * u;
  case 5:
    return 20.0 * u;
  default:
    return 24.0 * u;
  }
}

} // namespace

uint8_t DirectBoardAnalog::read_da(uint8_t reg, uint64_t now) {
  bool busy = now < da_busy_until_[0] || stuck_[2];
  switch (reg) {
  case kDaDataLow: // the shifter's read-back word
    return static_cast<uint8_t>(readback_);
  case kDaDataHigh:
    return static_cast<uint8_t>(readback_ >> 8);
  case kDaMode:
    return tavor() ? da_mode_ : pellar_ranges_;
  case kDaUpdate:
    return tavor() ? da_update_ : da_mode_;
  case kDaStatus:
    if (tavor()) { // bit 4 + n: chip n busy
      uint8_t bits = 0;
      for (int chip = 0; chip < chips(); ++chip)
        if (now < da_busy_until_[chip] || stuck_[2])
          bits |= static_cast<uint8_t>(kTavorBusy << chip);
      return bits;
    }
    return busy ? kPellarBusy : 0;
  case kWaveAddress:
    return static_cast<uint8_t>(wave_address_);
  case kWaveConfig:
    return wave_config_;
  case kWaveLastLow:
    return static_cast<uint8_t>(wave_last_);
  case kWaveLastHigh:
    return static_cast<uint8_t>(wave_last_ >> 8);
  default:
    return 0xFF;
  }
}

void DirectBoardAnalog::write_da(uint8_t reg, uint8_t value, uint64_t now) {
  const bool is_tavor = tavor();
  uint16_t data = static_cast<uint16_t>(da_high_ << 8 | da_low_);
  switch (reg) {
  case kDaDataLow:
    da_low_ = value;
    return;
  case kDaDataHigh:
    da_high_ = value;
    return;
  case kTavorCommand:
  case kPellarCommand:
    if ((reg == kTavorCommand) != is_tavor) return;
    if (words_.size() < kWordLimit) words_.push_back(uint32_t{value} << 16 | data);
    da_busy_until_[is_tavor && chips() > 1 ? (value >> 5) & 3 : 0] = now + kShiftNs;
    is_tavor ? tavor_word(value, data, now) : pellar_word(value, data, now);
    return;
  case kDaMode: // TAVOR: simultaneous mode in bit 0; PELLAR: the group ranges
    if (is_tavor)
      da_mode_ = value & 1;
    else
      pellar_ranges_ = value & 0x0F;
    return;
  case kDaUpdate: // TAVOR: the load strobe; PELLAR: mode and simultaneous bits
    if (!is_tavor) {
      da_mode_ = value & 3;
      return;
    }
    da_update_ = value;
    for (int chip = 0; chip < chips(); ++chip) // bit n loads chip n, 0x80 every chip
      if (value & (0x80 | 1 << chip)) load_outputs(4 * chip, 4, now);
    return;
  case kDaStatus: // PELLAR: 1 then 2 resets the converters, 4 updates every output
    if (is_tavor) return;
    if (value == 2 && da_update_ == 1) {
      for (int ch = 0; ch < 8; ++ch) {
        dac_[ch] = Dac{};
        set_output(ch, 0, now);
      }
    }
    if (value == 4) {
      load_outputs(0, 8, now);
      da_busy_until_[0] = now + kShiftNs;
    }
    da_update_ = value;
    return;
  case kWaveAddress:
    wave_address_ = static_cast<uint16_t>((wave_address_ & 0x700) | value);
    return;
  case kWaveChannel: // stores the entry
    wave_address_ = static_cast<uint16_t>((value & 7) << 8 | (wave_address_ & 0xFF));
    wave_[wave_address_] = {data, static_cast<uint8_t>(value >> 4)};
    return;
  case kWaveConfig:
    wave_config_ = value;
    return;
  case kWaveCommand:
    wave_command(value, now);
    return;
  case kWaveLastLow:
    wave_last_ = static_cast<uint16_t>((wave_last_ & 0xFF00) | value);
    return;
  case kWaveLastHigh:
    wave_last_ = static_cast<uint16_t>(value << 8 | (wave_last_ & 0xFF));
    return;
  default:
    return;
  }
}

// The word after a read request clocks the requested register out into registers 0-1.
void DirectBoardAnalog::tavor_word(uint8_t command, uint16_t data, uint64_t now) {
  // VORINHEX: the chip in command bits 6-5 (TAVOR has one chip).
  const int chip = chips() > 1 ? (command >> 5) & 3 : 0;
  if (chip >= chips()) return;
  int index = (command >> 2) & 7, ch = 4 * chip + (command & 3);
  Dac &d = dac_[ch];
  if (readback_armed_) readback_armed_ = false;
  if (command & kReadRequest) {
    switch (index) {
    case kRegCode:
      readback_ = d.input;
      break;
    case kRegGain:
      readback_ = d.gain;
      break;
    case kRegOffset:
      readback_ = d.offset;
      break;
    case kRegClear:
      readback_ = d.clear;
      break;
    default:
      readback_ = 0;
      break;
    }
    readback_armed_ = true;
    return;
  }
  switch (index) {
  case kRegCode:
    d.input = data;
    return;
  case kRegGain:
    d.gain = data;
    return;
  case kRegOffset:
    d.offset = data;
    return;
  case kRegClear:
    d.clear = data;
    return;
  case kRegControl:
    break;
  default:
    return;
  }
  switch (data >> 13) {
  case kFnSlew:
    d.slew = data;
    return;
  case kFnChannel:
    d.control = data; // range and output enable: da_output() reads them
    return;
  case kFnReset:
    tavor_reset(chip);
    for (int c = 4 * chip; c < 4 * chip + 4; ++c)
      set_output(c, 0, now);
    return;
  case kFnMain:
  case kFnNop:
  default:
    return;
  }
}

void DirectBoardAnalog::tavor_reset(int chip) {
  for (int c = 4 * chip; c < 4 * chip + 4; ++c)
    dac_[c] = Dac{};
}

// PELLAR command bytes: bits 7-6 the register (3 code, 1 gain, 2 offset), bits 4-3 the
// group (1 A, 2 B), bits 1-0 the channel in the group; small commands otherwise.
void DirectBoardAnalog::pellar_word(uint8_t command, uint16_t data, uint64_t now) {
  int group = (command >> 3) & 3;
  int ch = (command & 3) + (group == 2 ? 4 : 0);
  bool channel_command = (command & 0xC0) != 0 && (group == 1 || group == 2);
  if (readback_armed_ && command == 0) { // the no-operation clocks the read-back out
    readback_armed_ = false;
    return;
  }
  if (channel_command) {
    Dac &d = dac_[ch];
    switch (command >> 6) {
    case 3:
      d.input = data;
      if (!(da_mode_ & 1)) set_output(ch, data, now);
      return;
    case 1:
      d.gain = data;
      return;
    default:
      d.offset = data;
      return;
    }
  }
  switch (command) {
  case 2:
  case 3:
    for (int c = 0; c < 4; ++c) {
      Dac &d = dac_[c + (command == 3 ? 4 : 0)];
      d.control = data;
      d.bipolar = data & 0x2000;
    }
    return;
  case 5: { // selector: channel in bits 2-0, register in bits 4-3 (code, gain, offset)
    const Dac &d = dac_[data & 7];
    int which = (data >> 3) & 3;
    readback_ = which == 0 ? d.input : which == 1 ? d.gain : which == 2 ? d.offset : 0;
    readback_armed_ = true;
    return;
  }
  case 0x0C:
    monitor_ = static_cast<uint8_t>(data);
    return;
  default:
    return;
  }
}

void DirectBoardAnalog::load_outputs(int first, int count, uint64_t now) {
  for (int ch = first; ch < first + count; ++ch)
    set_output(ch, dac_[ch].input, now);
}

void DirectBoardAnalog::set_output(int channel, uint16_t code, uint64_t now) {
  Dac &d = dac_[channel];
  d.output = code;
  if (changes_.size() < kChangeLimit)
    changes_.push_back({now, static_cast<uint8_t>(channel), code});
}

// The converter's own digital gain and offset registers; the board's analog errors
// and trims (DirectFrontEnd) come after, on the volts (output_locked()).
uint16_t DirectBoardAnalog::front_end_out(int channel, uint16_t code) const {
  const Dac &d = dac_[channel];
  int64_t v = int64_t{code} * (int64_t{d.gain} + 1) / 65536 + d.offset - 0x8000;
  return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF));
}

uint16_t DirectBoardAnalog::da_code(int channel) const {
  std::lock_guard lock(mutex_);
  return dac_[channel & 15].output;
}

bool DirectBoardAnalog::da_enabled(int channel) const {
  std::lock_guard lock(mutex_);
  return !tavor() || (dac_[channel & 15].control & kOutputEnable);
}

uint16_t DirectBoardAnalog::da_control(int channel) const {
  std::lock_guard lock(mutex_);
  return dac_[channel & 15].control;
}

std::vector<uint32_t> DirectBoardAnalog::da_words() const {
  std::lock_guard lock(mutex_);
  return words_;
}

std::vector<DirectBoardAnalog::OutputChange> DirectBoardAnalog::output_changes() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

DirectBoardAnalog::WaveEntry DirectBoardAnalog::wave_entry(int address) const {
  std::lock_guard lock(mutex_);
  return wave_[address & (kWaveDepth - 1)];
}

bool DirectBoardAnalog::wave_running() const {
  std::lock_guard lock(mutex_);
  return wave_running_;
}

uint16_t DirectBoardAnalog::wave_last_frame() const {
  std::lock_guard lock(mutex_);
  return wave_last_;
}

double DirectBoardAnalog::da_output(int channel) const {
  std::lock_guard lock(mutex_);
  return output_locked(channel);
}

// PELLAR: group ranges 0-3 span +-10 V / 2^r bipolar, 0 to 20 V / 2^r unipolar.
double DirectBoardAnalog::output_locked(int channel) const {
  channel &= 15;
  const Dac &d = dac_[channel];
  if (tavor() && !(d.control & kOutputEnable)) return 0.0;
  uint16_t code = front_end_out(channel, d.output);
  if (tavor()) {
    int range = d.control & 7;
    double low = tavor_value(range, 0);
    return front_.da_out(0, low, 2 * tavor_value(range, 0x8000) - low, tavor_value(range, code));
  }
  int range = (pellar_ranges_ >> (channel < 4 ? 0 : 2)) & 3;
  double full = 10.0 / (1 << range);
  int group = channel < 4 ? 0 : 1;
  if (d.bipolar) return front_.da_out(group, -full, full, full * (code - 32768) / 32768.0);
  return front_.da_out(group, 0, 2 * full, 2 * full * code / 65536.0);
}

// --- waveform -----------------------------------------------------------------------

// Clock sources: 1 and 2 are counters 0 and 1; 0 and 3 advance only by the step command.
int DirectBoardAnalog::wave_counter() const {
  int source = wave_config_ & 3;
  return source == 1 || source == 2 ? source - 1 : -1;
}

void DirectBoardAnalog::wave_command(uint8_t value, uint64_t now) {
  if (value & kWaveReset) {
    wave_running_ = false;
    wave_frame_ = 0;
  }
  if (value & kWavePause) wave_running_ = false;
  if (value & kWaveStart) {
    wave_running_ = true;
    int counter = wave_counter();
    wave_edges_.next = counter >= 0 ? counter_edge(counter, 1) : kNever;
  }
  if (value & kWaveStep) play_frame(now);
}

void DirectBoardAnalog::play_frame(uint64_t now) {
  int size = ((wave_config_ >> 2) & 15) + 1;
  int outputs = tavor() ? 4 * chips() : 8;
  for (int k = 0; k < size; ++k) {
    const WaveEntry &e = wave_[(wave_frame_ * size + k) % kWaveDepth];
    set_output(e.channel % outputs, e.code, now);
  }
  if (wave_frame_ >= wave_last_) {
    wave_frame_ = 0;
    if (!(wave_config_ & 0x80)) wave_running_ = false; // one pass without Cycle
  } else {
    ++wave_frame_;
  }
}

// One frame per rising edge of the clock counter since the last look.
void DirectBoardAnalog::advance_wave(uint64_t now) {
  int counter = wave_counter();
  if (!wave_running_ || counter < 0) return;
  if (wave_edges_.next != kNever && wave_edges_.next <= now) {
    uint64_t first = counter_edge(counter, 1), second = counter_edge(counter, 2);
    uint64_t period = first != kNever && second != kNever ? second - first : 0;
    for (uint64_t at = wave_edges_.next; at <= now && wave_running_; at += period) {
      play_frame(at);
      if (period == 0) break;
    }
  }
  wave_edges_.next = counter_edge(counter, 1);
}

} // namespace sim
