// fifo_board.h - behavioural model of the 32-channel FIFO A/D board family (KORMAN,
// KORMANE, KORMANI and the RUFEL and ARGOLA single-board computers): multiplexer, 16-bit
// converter and sample FIFO, four D/A outputs with a waveform buffer, digital ports, an
// 82C54, EEPROM and trim DACs, behind one 16-port register window with paged offsets;
// counters 1 and 2 cascaded as the A/D pacer, counter 0 as the D/A and user-interrupt
// clock, and the interrupt line raised at the FIFO threshold or per conversion.
//
// Time-driven state (conversions, pacer triggers, settling, busy bits, counters, the
// interrupt line) is computed from the simulated clock in one place, advance_to(),
// whenever the model is touched or synced; the model has no thread of its own. On the
// real clock the platform's service thread syncs the machine at next_event_ns(); on
// virtual time the line rises when the clock's owner syncs: a virtual sleep walks the
// deadlines (SimPlatform::sleep_ms), a test driving the clock calls Machine::sync().
#pragma once

#include "../clock.h"
#include "../device.h"
#include "../irq.h"
#include "../signal.h"
#include "access_log.h"
#include "analog_frontend.h"
#include "i8254.h"
#include "watchdog_timer.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class FifoMember { Korman, Kormane, Kormani, Rufel, Argola };

/// "KORMAN", "KORMANE", "KORMANI", "RUFEL", "ARGOLA".
std::string_view fifo_member_name(FifoMember member);
std::optional<FifoMember> fifo_member_by_name(std::string_view name);

struct FifoBoardConfig {
  FifoBoardConfig(FifoMember m = FifoMember::Korman, std::optional<uint8_t> rev = std::nullopt)
      : member(m), revision(rev) {}
  FifoMember member = FifoMember::Korman;
  /// FPGA revision; when not given: KORMAN 48, KORMANI 96, the others 80.
  std::optional<uint8_t> revision;
  /// The board's own analog errors (see analog_frontend.h); none: an ideal board.
  std::optional<uint64_t> seed;
  /// Rms volts of noise on every input.
  double noise_rms = 0;
  /// EEPROM kept in this file across runs ("": fresh factory contents).
  std::string eeprom_path;
  /// Trim DAC 4 sets the D/A span (a board without span jumpers); otherwise it moves
  /// nothing.
  bool da_span_trimmed = false;
};

class FifoBoard : public Device {
public:
  static constexpr uint32_t kLength = 16; // I/O range

  // Registers (offset from the base). Offsets 12-15 are paged by the page register.
  static constexpr uint32_t kData = 0;      // W start; R16 next FIFO word; R8 bit 4 = cal mux
  static constexpr uint32_t kAuxOut = 1;    // W auxiliary digital output byte
  static constexpr uint32_t kLowChan = 2;   // W low channel of the range
  static constexpr uint32_t kHighChan = 3;  // W high channel of the range
  static constexpr uint32_t kDacLow = 4;    // W D/A data 7-0; R busy bits and aux inputs
  static constexpr uint32_t kDacCtrl = 5;   // W channel, hold, waveform load, data 11-8
  static constexpr uint32_t kThreshold = 6; // W FIFO threshold bits 7-0
  static constexpr uint32_t kFifoCtrl = 7;  // R/W FIFO and scan control
  static constexpr uint32_t kStatus = 8;    // R status; W page register
  static constexpr uint32_t kIntEnable = 9; // W interrupt enables
  static constexpr uint32_t kControl = 10;  // R/W trigger sources, counter 0 clock
  static constexpr uint32_t kAnalog = 11;   // W analog configuration; R WAIT and read-back
  static constexpr uint32_t kPaged = 12;    // first paged offset

  // Bits.
  static constexpr uint8_t kFifoReset = 0x02;       // offset 7: also restarts the sequence
  static constexpr uint8_t kScanEnable = 0x04;      // offset 7
  static constexpr uint8_t kFifoEnable = 0x08;      // offset 7
  static constexpr uint8_t kFifoOverflow = 0x10;    // offset 7, read
  static constexpr uint8_t kSts = 0x80;             // offset 8, read: converter busy
  static constexpr uint8_t kWait = 0x80;            // offset 11, read: analog settling
  static constexpr uint8_t kDacBusy = 0x80;         // offset 4, read
  static constexpr uint8_t kEepromBusy = 0x40;      // offset 4, read
  static constexpr uint8_t kTrimBusy = 0x20;        // offset 4, read
  static constexpr uint8_t kDacHold = 0x20;         // offset 5
  static constexpr uint8_t kWaveLoad = 0x10;        // offset 5
  static constexpr uint8_t kClock10kHz = 0x40;      // offset 10: counter 0 counts 10 kHz
  static constexpr uint8_t kCounter0Paces = 0x02;   // offset 10: counter 0 clocks D/A, user int
  static constexpr uint8_t kIntAd = 0x80;           // offset 9: A/D interrupt
  static constexpr uint8_t kIntPacer = 0x01;        // offset 9: counter 2 triggers the A/D
  static constexpr uint8_t kIntExternal = 0x40;     // offset 9: external interrupt input
  static constexpr uint8_t kIntCounter0 = 0x20;     // offset 9: counter 0 interrupt
  static constexpr uint8_t kAdRequest = 0x10;       // offset 8, read: A/D interrupt pending
  static constexpr uint8_t kCounter0Request = 0x08; // offset 8, read: counter 0 pending
  static constexpr uint8_t kExternalRequest = 0x04; // offset 8, read: external pending
  static constexpr uint8_t kAcknowledge = 0x08;     // offset 8, write: clears counter 0 and
                                                    // external requests (bits 2-0: page)

  // Pages.
  static constexpr uint8_t kPageCounters = 0, kPageDio = 1, kPageThreshold = 2, kPageEeprom = 3,
                           kPageController = 4, kPageWaveform = 5, kPageDac16 = 7;

  // Page 3, offset 14 (EEPROM and trim DAC control).
  static constexpr uint8_t kEeStart = 0x80, kEeRead = 0x40, kEeBusy = 0x20, kCalMux = 0x10,
                           kTrimStart = 0x08;
  static constexpr uint8_t kEnhancedOn = 0xA6, kEnhancedOff = 0xA7; // page 3, offset 15

  // Timing of the model (simulated nanoseconds).
  static constexpr uint64_t kConversionNs = 4000; // 250000 conversions per second
  static constexpr uint64_t kSettleNs = 10000;    // WAIT after a channel or configuration write
  static constexpr uint64_t kDacBusyNs = 5000;
  static constexpr uint64_t kEepromReadNs = 20000;
  static constexpr uint64_t kEepromWriteNs = 5000000;
  static constexpr uint64_t kTrimNs = 10000;
  static constexpr uint64_t kControllerNs = 20000;
  /// Spacing of the conversions of one scan, by the scan interval code (offset 11 bits 5-4).
  static constexpr uint64_t kScanIntervalNs[4] = {4000, 5000, 10000, 20000};

  static constexpr int kChannels = 32;
  static constexpr int kDacChannels = 4;
  static constexpr int kWaveDepth = 1024;
  static constexpr int kEepromSize = 256;

  /// A board interrupting on `irq` (none: the line is not wired).
  FifoBoard(Clock &clock, FifoBoardConfig config = {}, IrqLine *irq = nullptr);

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  /// A run of FIFO reads under one lock (each word logged as its own read).
  void read_run(uint32_t offset, uint16_t *buffer, uint32_t count) override;
  /// Power-on state. Inputs, jumpers and the EEPROM stay; trim DACs reload from EEPROM 0-7.
  void reset();
  /// Brings conversions, triggers, busy bits and the interrupt line up to the clock
  /// (every access does this first).
  void sync() override;
  /// When the interrupt line may next rise: the FIFO reaching its threshold (or the
  /// next conversion without FIFO) while the A/D interrupt is on, counter 0's next
  /// rising edge while it interrupts.
  uint64_t next_event_ns() override;

  // --- test-facing side --------------------------------------------------------------

  void set_input(int channel, Signal signal);
  const Signal &input(int channel) const { return inputs_[channel]; }
  /// The lines outside digital port `port`: what its input bits read. Output bits read the
  /// latch (82C55 style; on the ARGOLA a port is an output once written).
  void set_digital_input(int port, uint8_t value);
  void set_aux_input(uint8_t nibble);
  /// The input configuration jumpers reported in status bits 6-5 (0-3; 3 = 32 single-ended).
  /// Where an input is not a channel of its own it is the minus side of channel (input-16).
  void set_input_config(uint8_t bits);
  /// The D/A output span jumpers: full scale in volts, unipolar or bipolar.
  void set_da_span(double full_scale, bool unipolar);
  /// One of the seven calibration references (channels 0-6 while the calibration mux is on).
  void set_reference(int index, double volts);
  double reference(int index) const;
  /// The analog front end: the board's own errors, trims and references. Not locked:
  /// a test reads it while nothing else drives the board.
  const analog::FrontEnd &front_end() const { return front_; }
  /// Why the EEPROM file of the configuration could not be used ("" when it could).
  const std::string &eeprom_error() const { return eeprom_error_; }
  /// The analog side of the FIFO family's boards: 16 setting codes, trim DACs 0/1 the
  /// coarse and fine A/D offset, 2/3 the coarse and fine A/D gain, 5 the D/A upper end
  /// (reversed: a higher value lowers it), 6/7 the lower end (coarse, fine); trim DAC 4
  /// moves nothing where jumpers set the D/A span, else the upper end coarsely.
  static analog::FrontEndDesign front_end_design(double noise_rms, bool da_span_trimmed = false);

  double da_volts(int channel) const;
  uint32_t da_code(int channel) const;
  /// 12, or 16 for a code that went through the 16-bit data path of a 16-bit converter.
  int da_bits(int channel) const;
  /// The byte last written to digital port `port` (what the port drives as an output).
  uint8_t digital_output(int port) const;
  /// Bits of the port that the 82C55 configuration makes outputs.
  uint8_t output_mask(int port) const;
  uint8_t aux_output() const;
  uint8_t dio_config() const;

  /// A pulse on the external interrupt input (the user-interrupt source 1).
  void external_interrupt();
  /// Converts `factor` times faster than the board (conversion time and scan spacing),
  /// so that a benchmark can push the chain past the real converter's rate.
  void set_speed(uint32_t factor);
  /// FIFO samples at which the A/D interrupt is requested: twice the threshold
  /// register (0 standing for 256 pairs on the KORMAN, 1024 on the others).
  size_t threshold_samples() const;
  bool irq_asserted() const;

  /// All four D/A outputs after one update, with its time.
  struct DaUpdate {
    uint64_t ns;
    std::array<uint32_t, 4> codes;
  };
  /// Keeps a record of every D/A output update from now on (off by default).
  void record_da(bool on);
  std::vector<DaUpdate> da_updates() const;

  /// The RUFEL's watchdog, brought up to the clock (the other members have none). It
  /// shares offsets with the converters: a write of kWatchdogOn to offset 7 starts it, 0
  /// there stops it, kWatchdogTrigger to offset 4 restarts it, and the last byte written
  /// to offset 5 holds its period in bits 7-4, in tenths of a second (0 = 16), as the
  /// library's watchdog operations write them; each write also does what it does to the
  /// converters.
  WatchdogState watchdog();
  void on_watchdog_report(std::function<void(const std::string &line)> report);
  static constexpr uint8_t kWatchdogOn = 0x99, kWatchdogTrigger = 0x10;

  enum class Busy { Sts, Wait, DacBusy, Eeprom, TrimDac, Controller };
  /// Makes a busy bit read 1 whatever the board does, or lets it go again.
  void stick(Busy bit, bool stuck = true);

  /// Why an access was refused, and one access as the log keeps it.
  using Fault = AccessFault;
  using Access = LoggedAccess;
  /// Starts (or stops) keeping the access log. It is off when the board is made: a
  /// program's machine must not grow by every access; tests that assert on the
  /// traffic switch it on.
  void keep_log(bool on);
  /// Every access in order since the log was switched on or cleared, up to kLogLimit
  /// entries: past that recording stops and log_dropped() counts the accesses left out.
  std::vector<Access> log() const;
  uint64_t log_dropped() const;
  static constexpr size_t kLogLimit = AccessLog::kLimit;
  /// The refused accesses, kept whether or not the log is, up to kFaultLimit.
  std::vector<Access> faults() const;
  static constexpr size_t kFaultLimit = AccessLog::kFaultLimit;
  /// Empties the log, its dropped count and the faults.
  void clear_log();

  /// One conversion as the converter made it. Conversions that a trigger would have
  /// made while the FIFO stayed full are counted as an overflow, not recorded.
  struct Conversion {
    uint64_t sample_ns;
    uint8_t channel;
    uint16_t word;
  };
  /// Keeps a record of every conversion from now on (off by default).
  void record_conversions(bool on);
  /// Conversions made since the board was made (recorded or not).
  uint64_t conversion_count() const;
  std::vector<Conversion> conversions() const;

  FifoMember member() const { return member_; }
  uint8_t revision() const { return revision_; }
  bool enhanced() const;
  uint8_t page() const;
  size_t fifo_level();
  size_t fifo_capacity() const;
  uint8_t analog_config() const;
  uint8_t interrupt_enables() const;
  uint8_t control() const;
  /// Threshold register value: bits 9-8 from page 2, bits 7-0 from offset 6.
  uint16_t threshold() const;
  uint8_t eeprom(int address) const;
  void set_eeprom(int address, uint8_t value);
  uint8_t trim_dac(int index) const;
  /// The last byte written to the access key register (page 3, offset 15) that was not an
  /// enhanced-features command.
  uint8_t access_key() const;
  uint8_t da_config() const;

  struct WaveEntry {
    bool loaded = false;
    uint32_t code = 0;
    uint8_t bits = 12;
    uint8_t channel = 0;
    bool hold = false;
    bool operator==(const WaveEntry &) const = default;
  };
  WaveEntry wave_entry(int address) const;
  uint8_t wave_config() const;
  /// The waveform command bytes written since power-on, in order: the first
  /// kWaveCommandLimit of them.
  std::vector<uint8_t> wave_commands() const;
  static constexpr size_t kWaveCommandLimit = 4096;

  /// The board's 82C54 (counter 0: 10 MHz or 10 kHz; counter 1: 10 MHz; counter 2: the
  /// output of counter 1).
  const I8254 &timer() const { return timer_; }
  uint64_t now_ns() const { return clock_.now_ns(); }

private:
  struct Traits;
  static const Traits &traits_of(FifoMember member);
  const Traits &traits() const;

  struct Pending {
    uint64_t sample_ns;
    uint64_t done_ns;
    uint8_t channel;
    uint8_t config;
  };
  struct Dac {
    uint32_t input = 2048, output = 2048;
    uint8_t input_bits = 12, output_bits = 12;
  };

  uint32_t read_locked(uint32_t offset, Width width, Fault &fault);
  void write_locked(uint32_t offset, Width width, uint32_t value, Fault &fault);
  uint8_t read_paged(uint32_t offset, Fault &fault);
  void write_paged(uint32_t offset, uint8_t value, Fault &fault);
  void record(const Access &access);
  bool page_present(uint8_t page) const;
  bool stuck(Busy bit) const { return stuck_[static_cast<int>(bit)]; }

  // Time and interrupts (fifo_board_timing.cpp).
  void advance_to(uint64_t now);
  uint64_t next_trigger_ns();
  void take_trigger(uint64_t at, uint64_t now);
  bool counter0_paces() const;
  void resync_sources(uint8_t old_enables, uint8_t old_control, uint64_t now);
  size_t threshold_of() const;
  uint64_t conversion_ns() const;
  bool ad_request() const;
  uint64_t ad_deadline();
  uint8_t pending_requests() const;
  void update_irq();
  /// A register write moved the deadlines: whoever waits for them hears of it.
  void reschedule();

  // Analog side (fifo_board_analog.cpp).
  void start_conversion(uint64_t now);
  uint64_t scan_spacing_ns() const;
  uint16_t conversion_word(const Pending &p);
  void complete(const Pending &p);
  uint16_t next_word();
  void fifo_reset();
  double channel_volts(int channel, uint64_t t_ns) const;
  uint16_t code_for(double volts, uint8_t config, uint64_t t_ns) const;
  void write_dac_control(uint8_t value, uint64_t now);
  void store_wave(const WaveEntry &entry);
  void write_wave_address_high(uint8_t value);
  uint8_t dac_width() const;
  double output_volts(int channel, uint64_t t_ns) const;

  // The RUFEL's watchdog (fifo_board.cpp).
  void write_watchdog(uint32_t offset, uint8_t value, uint64_t now);
  uint64_t watchdog_period_ns() const;

  // Digital and calibration side (fifo_board.cpp).
  void write_eeprom_control(uint8_t value, uint64_t now);
  void write_dio_config(uint8_t value);
  uint8_t direction_mask(int port) const;
  uint8_t pins(int port) const;
  void write_controller_address(uint8_t value, uint64_t now);
  std::array<uint8_t, kEepromSize> factory_eeprom() const;

  Clock &clock_;
  FifoMember member_;
  uint8_t revision_;
  mutable std::mutex mutex_;

  // Registers.
  uint8_t page_ = 0;
  uint8_t analog_ = 0; // offset 11 as written
  uint8_t fifo_ctrl_ = 0;
  uint8_t int_enable_ = 0;
  uint8_t control_ = 0;
  uint8_t threshold_low_ = 0, threshold_high_ = 0;
  uint8_t low_ = 0, high_ = 0, mux_ = 0;
  bool enhanced_ = false;

  // Converter and FIFO.
  std::array<Signal, kChannels> inputs_{};
  struct Steady { // the word of a channel with constant inputs
    bool valid = false;
    uint8_t config = 0;
    uint16_t word = 0;
  };
  std::array<Steady, kChannels> steady_{};
  uint8_t input_config_ = 3;
  analog::FrontEnd front_;
  std::deque<Pending> pending_;
  std::deque<uint16_t> fifo_;
  uint16_t last_word_ = 0;
  bool overflow_ = false;
  uint64_t settle_until_ = 0;
  bool recording_ = false;
  std::vector<Conversion> conversions_;
  uint64_t conversion_count_ = 0;

  // D/A and waveform buffer.
  std::array<Dac, kDacChannels> dac_{};
  uint8_t dac_low_ = 0, dac_ctrl_ = 0;
  uint16_t dac16_data_ = 0;
  bool dac16_pending_ = false;
  uint8_t da_config_ = 0;
  uint64_t dac_busy_until_ = 0;
  double da_full_scale_ = 10.0;
  bool da_unipolar_ = false;
  std::vector<WaveEntry> wave_ = std::vector<WaveEntry>(kWaveDepth);
  uint16_t wave_address_ = 0;
  bool wave_address_fresh_ = false;
  std::optional<WaveEntry> wave_pending_;
  uint8_t wave_config_ = 0;
  std::vector<uint8_t> wave_commands_;

  // Digital I/O.
  std::array<uint8_t, 4> dio_out_{}, dio_in_{};
  std::array<bool, 4> dio_written_{};
  uint8_t dio_config_ = 0x9B; // 82C55 power-on: every port an input
  uint8_t aux_out_ = 0, aux_in_ = 0;

  // EEPROM, trim DACs, calibration controller.
  analog::Eeprom eeprom_;
  std::string eeprom_error_;
  std::array<uint8_t, 8> trims_{};
  uint8_t ee_data_ = 0, ee_address_ = 0, ee_control_ = 0, key_ = 0;
  uint64_t ee_busy_until_ = 0, trim_busy_until_ = 0;
  std::array<uint8_t, 128> controller_mem_{};
  uint8_t ctl_data_ = 0, ctl_address_ = 0, ctl_command_ = 0, ctl_program_ = 0;
  uint64_t ctl_busy_until_ = 0;

  I8254 timer_;
  IrqLine *irq_;
  bool line_ = false;                    // the level the line was last set to
  uint64_t pacer_edge_ = 0;              // counter 2 edges taken as triggers (or skipped)
  std::optional<uint64_t> next_trigger_; // cached time of the next one
  uint64_t counter0_edge_ = 0;           // counter 0 edges seen
  bool counter0_request_ = false, external_request_ = false;
  uint32_t speed_ = 1;
  bool recording_da_ = false;
  std::vector<DaUpdate> da_updates_;
  std::array<bool, 6> stuck_{};
  AccessLog log_;
  WatchdogTimer watchdog_{"RUFEL watchdog"};
  uint8_t watchdog_period_ = 0; // the last byte written to offset 5
};

} // namespace sim
