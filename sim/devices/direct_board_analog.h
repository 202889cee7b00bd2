// direct_board_analog.h - the converters of the paged FPGA board (TAVOR, PELLAR): the
// 16-channel 16-bit A/D with its channel range, input mode, ranges, clock, scan timing
// and 2048-sample FIFO; the D/A converters behind the serial shifter of page 1 (four on
// TAVOR, eight in two groups on PELLAR) with their command sets; the 2048-entry
// waveform buffer playing frames on its clock.
//
// The board model (direct_board.h) owns the bus side, the page register, the lock and
// the interrupt line; it hands this part the accesses of A/D page 0, D/A page 1, the
// FIFO page 4 and the calibration multiplexer, with the time of each, and asks it
// whether the A/D requests its interrupt. Conversions, busy bits and waveform frames are
// computed from the simulated clock in advance_to(), after the board has brought its
// counters there; nothing here has a thread of its own.
//
// The analog front end (offset and gain errors, the trim DACs that move them, the
// references; direct_board_frontend.h) sits between an input's volts and the A/D word
// and between a D/A code and the output's volts; without a seed it is ideal.
#pragma once

#include "../device.h"
#include "../signal.h"
#include "access_log.h"
#include "direct_board_frontend.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

class DirectBoard;

class DirectBoardAnalog {
public:
  static constexpr int kChannels = 16;
  static constexpr int kFifoDepth = 2048;
  static constexpr int kWaveDepth = 2048;
  static constexpr uint64_t kNever = UINT64_MAX;

  // Page 0 (A/D).
  static constexpr uint8_t kAdData = 0;     // W 0x80 starts a conversion; R sample bits 7-0
  static constexpr uint8_t kAdDataHigh = 1; // R sample bits 15-8 of the word read at 0
  static constexpr uint8_t kAdChannels = 2; // R/W high channel bits 7-4, low bits 3-0
  static constexpr uint8_t kAdSedi = 3;     // W single-ended/differential; R busy bits
  static constexpr uint8_t kAdRange = 4;    // R/W polarity bit 2, gain bits 1-0
  static constexpr uint8_t kAdClock = 5;    // R/W source bits 1-0, bit 2 running
  static constexpr uint8_t kAdScan = 6;     // R/W interval bits 2-1, scan enable bit 0
  static constexpr uint8_t kAdProgInt = 7;  // R/W programmable interval
  static constexpr uint8_t kStart = 0x80;
  static constexpr uint8_t kConvBusy = 0x80; // register 3
  static constexpr uint8_t kSettling = 0x40; // register 3
  static constexpr uint8_t kClockRunning = 0x04;

  // Page 4 (FIFO).
  static constexpr uint8_t kFifoThresholdLow = 0, kFifoThresholdHigh = 1;
  static constexpr uint8_t kFifoCountLow = 4, kFifoCountHigh = 5;
  static constexpr uint8_t kFifoEnable = 12; // bit 0
  static constexpr uint8_t kFifoFlags = 13;  // W 0x80 resets; R flags below
  static constexpr uint8_t kFifoReset = 0x80;
  static constexpr uint8_t kFlagEmpty = 0x01;     // no sample waiting
  static constexpr uint8_t kFlagThreshold = 0x02; // at least the threshold waiting
  static constexpr uint8_t kFlagHalf = 0x04;      // at least half the FIFO
  static constexpr uint8_t kFlagFull = 0x08;
  static constexpr uint8_t kFlagOverflow = 0x10;  // a sample was lost; kept until a reset

  // Page 1 (D/A and waveform).
  static constexpr uint8_t kDaDataLow = 0, kDaDataHigh = 1;
  static constexpr uint8_t kTavorCommand = 2, kPellarCommand = 4;
  static constexpr uint8_t kDaMode = 5, kDaUpdate = 6, kDaStatus = 7;
  static constexpr uint8_t kWaveAddress = 8, kWaveChannel = 9, kWaveConfig = 10,
                           kWaveCommand = 11, kWaveLastLow = 12, kWaveLastHigh = 13;
  static constexpr uint8_t kTavorBusy = 0x10, kPellarBusy = 0x80; // register 7
  static constexpr uint8_t kWaveStart = 1, kWavePause = 2, kWaveReset = 4, kWaveStep = 8;

  // Timing (simulated nanoseconds).
  static constexpr uint64_t kConversionNs = 4000; // 250000 conversions per second at most
  static constexpr uint64_t kSettleNs = 10000;    // after a channel, input or range write
  static constexpr uint64_t kShiftNs = 2000;      // 24 bits into a converter
  /// Spacing of the channels of one scan by interval code; code 3 takes register 7 x 100 ns.
  static constexpr uint64_t kScanIntervalNs[3] = {4000, 8000, 16000};
  static constexpr uint64_t kProgIntUnitNs = 100;

  /// `board` gives the model, the counters (A/D clock sources 2 and 3, waveform clocks 1
  /// and 2) and the trim DACs; it outlives this side.
  explicit DirectBoardAnalog(DirectBoard &board);

  // --- bus side (the board model holds its lock) --------------------------------------

  /// True for the registers this side answers: every register of pages 0, 1 and 4, and
  /// writes of page 5 register 7.
  static bool owns(uint8_t page, uint32_t reg, bool write);
  /// Byte accesses, and 16-bit reads of page 0 register 0: the next sample word whole.
  uint32_t read(uint8_t page, uint32_t reg, Width width, uint64_t now, AccessFault &fault);
  void write(uint8_t page, uint32_t reg, Width width, uint32_t value, uint64_t now,
             AccessFault &fault);
  /// `count` 16-bit reads of page 0 register 0.
  void read_words(uint16_t *buffer, uint32_t count);
  /// Conversions, triggers, busy bits and waveform frames up to `now`.
  void advance_to(uint64_t now);
  /// The A/D asks for its interrupt: the FIFO holds its threshold (one sample with the
  /// FIFO off: the FIFO still collects, the enable bit only sets the threshold's use).
  /// The board model gates it with its interrupt enable.
  bool ad_request() const;
  /// When ad_request() may next become true, as far as the state tells (kNever: not
  /// foreseeable); it may come early, never late.
  uint64_t next_event_ns(uint64_t now);
  /// Power-on state; inputs stay.
  void reset();

  // --- test-facing side --------------------------------------------------------------

  void set_input(int channel, Signal signal);
  const Signal &input(int channel) const { return inputs_[channel % kChannels]; }
  /// A reference of the calibration multiplexer (channels 0-5 while it is on).
  void set_reference(int channel, double volts);
  /// The board's own analog errors (set once, before the board is used).
  void use_front_end(DirectFrontEndConfig config);
  const DirectFrontEnd &front_end() const { return front_; }
  /// Trim DAC `index` loaded with `value` (the board model's EEPROM page).
  void set_trim(int index, uint8_t value, uint64_t now);
  void load_trims(const std::array<uint8_t, DirectFrontEnd::kTrims> &values);
  /// A pulse on the external A/D trigger (clock source 1) at `now`.
  void external_trigger(uint64_t now);
  enum class Busy { Conversion, Settling, Da };
  /// Makes a busy bit read 1 whatever the converter does, or lets it go again.
  void stick(Busy bit, bool stuck = true);
  /// Conversions and scan spacing `factor` times faster (benchmarks).
  void set_speed(uint32_t factor);

  /// D/A output in volts (milliamperes on TAVOR's current ranges 4-6); 0 while the
  /// channel's output is not enabled. As the state stands: sync the machine first.
  double da_output(int channel) const;
  /// The code the output converts.
  uint16_t da_code(int channel) const;
  bool da_enabled(int channel) const;
  /// The last control word of channel `channel` (TAVOR) or of its group (PELLAR).
  uint16_t da_control(int channel) const;
  /// Every converter word received, in order: command << 16 | data; at most kWordLimit.
  std::vector<uint32_t> da_words() const;
  static constexpr size_t kWordLimit = 4096;
  /// One output change with its time.
  struct OutputChange {
    uint64_t ns;
    uint8_t channel;
    uint16_t code;
  };
  /// The output changes since power-on, at most kChangeLimit.
  std::vector<OutputChange> output_changes() const;
  static constexpr size_t kChangeLimit = 65536;
  struct WaveEntry {
    uint16_t code;
    uint8_t channel;
  };
  WaveEntry wave_entry(int address) const;
  bool wave_running() const;
  uint16_t wave_last_frame() const;
  size_t fifo_level() const;
  /// Samples lost to a full FIFO.
  uint64_t overflows() const;
  /// Samples converted since power-on.
  uint64_t conversions() const;
  uint64_t conversion_ns() const;

private:
  /// The next rising edge expected of a counter's output.
  struct EdgeWatch {
    uint64_t next = kNever;
  };
  struct Pending {
    uint64_t sample_ns;
    uint64_t done_ns;
    uint8_t channel;
  };
  struct Dac {
    uint16_t input = 0, output = 0;
    uint16_t gain = 0xFFFF, offset = 0x8000, clear = 0;
    uint16_t control = 0, slew = 0;
    bool bipolar = false; // PELLAR: the group's polarity
  };

  // A/D (direct_board_analog.cpp).
  void advance_locked(uint64_t now);
  double output_locked(int channel) const;
  bool tavor() const;
  int chips() const; // quad chips behind the shifter (TAVOR 1, VORINHEX 1-4)
  uint64_t counter_edge(int counter, uint64_t k) const;
  uint8_t read_ad(uint8_t reg, uint64_t now);
  void write_ad(uint8_t reg, uint8_t value, uint64_t now);
  uint8_t read_fifo(uint8_t reg);
  void write_fifo(uint8_t reg, uint8_t value);
  int group_size() const;
  uint64_t spacing_ns() const;
  uint64_t group_ns() const;
  void start_group(uint64_t at);
  void complete(const Pending &p);
  uint16_t next_word();
  uint16_t next_sample(); // a 16-bit read: the word, which the latch keeps
  uint16_t word_for(int channel, uint64_t t_ns) const;
  double channel_volts(int channel, uint64_t t_ns) const;
  uint64_t next_trigger_ns() const;
  void take_trigger(uint64_t at);
  size_t need() const;
  size_t capacity() const;
  void fifo_clear();
  void fifo_reset();

  // D/A and waveform (direct_board_output.cpp).
  uint8_t read_da(uint8_t reg, uint64_t now);
  void write_da(uint8_t reg, uint8_t value, uint64_t now);
  void tavor_word(uint8_t command, uint16_t data, uint64_t now);
  void pellar_word(uint8_t command, uint16_t data, uint64_t now);
  void load_outputs(int first, int count, uint64_t now);
  void set_output(int channel, uint16_t code, uint64_t now);
  uint16_t front_end_out(int channel, uint16_t code) const;
  void tavor_reset(int chip);
  void wave_command(uint8_t value, uint64_t now);
  void play_frame(uint64_t now);
  void advance_wave(uint64_t now);
  int wave_counter() const;

  DirectBoard &board_;
  mutable std::mutex mutex_; // the bus side (under the board's lock) and the test side
  uint32_t speed_ = 1;

  // A/D registers and converter.
  uint8_t channels_ = 0, sedi_ = 0, range_ = 0, clock_ = 0, scan_ = 0, prog_int_ = 125;
  uint8_t mux_ = 0; // without scanning, the channel of the next trigger
  std::array<bool, 3> stuck_{};
  uint8_t cal_mux_ = 0; // page 5 register 7: bit 1 on, bit 0 polarity
  std::array<Signal, kChannels> inputs_{};
  DirectFrontEnd front_;
  uint64_t settle_until_ = 0;
  uint64_t software_until_ = 0; // a start heard while the clock runs: busy until then
  std::vector<Pending> pending_; // the conversions of the group under way
  size_t pending_next_ = 0;
  uint64_t next_internal_ = 0;   // the internal clock's next trigger
  EdgeWatch clock_edges_;        // the clock counter (sources 2 and 3)
  uint64_t counter_period_ = 0;  // its period, while advance_to() takes its edges
  bool external_pending_ = false;
  uint64_t external_at_ = 0;
  uint16_t latch_ = 0;
  uint64_t converted_ = 0;

  // FIFO.
  std::array<uint16_t, kFifoDepth> fifo_{};
  size_t fifo_head_ = 0, fifo_count_ = 0;
  uint16_t threshold_ = 0;
  bool fifo_on_ = false, overflow_ = false;
  uint64_t overflow_count_ = 0;

  // D/A.
  std::array<Dac, 16> dac_{};
  uint8_t da_low_ = 0, da_high_ = 0, da_mode_ = 0, da_update_ = 0, pellar_ranges_ = 0;
  uint16_t readback_ = 0;
  bool readback_armed_ = false;
  std::array<uint64_t, 4> da_busy_until_{}; // per quad chip (PELLAR: [0])
  uint8_t monitor_ = 0; // PELLAR: 0x20 + channel while a monitor is selected, else 0
  std::vector<uint32_t> words_;
  std::vector<OutputChange> changes_;

  // Waveform.
  std::array<WaveEntry, kWaveDepth> wave_{};
  uint16_t wave_address_ = 0;
  uint8_t wave_config_ = 0;
  uint16_t wave_last_ = 0;
  uint8_t wave_last_low_ = 0;
  bool wave_running_ = false;
  uint16_t wave_frame_ = 0;
  EdgeWatch wave_edges_; // the waveform clock (counters 0 and 1)
};

} // namespace sim
