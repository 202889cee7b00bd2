// direct_board.h - behavioural model of the paged FPGA boards TAVOR and PELLAR: 16
// ports whose first 15 show the page selected at +15; digital ports with direction
// registers, eight 32-bit counters and four 24-bit PWM generators counting on the
// simulated clock, interrupt control with its status register and IRQ line, the LED,
// identification and presence registers, a 512-byte EEPROM with unlock sequences and a
// protected block, and twelve trim DACs. The converters (pages 0, 1 and 4, and the
// calibration multiplexer) are DirectBoardAnalog's: every access to them is handed on
// there (direct_board_analog.h).
//
// Time-driven state is brought up to the clock whenever the model is touched or synced,
// as the FIFO board does; the model has no thread of its own.
#pragma once

#include "../clock.h"
#include "../device.h"
#include "../irq.h"
#include "access_log.h"
#include "analog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class DirectBoardAnalog;
class ModelRegistry;

/// Holtan: the paged board inside the HOLTAN model (holtan_board.h): TAVOR's converters
/// and digital interrupt, every port's direction by line.
enum class DirectModel : uint8_t { Tavor, Pellar, Vorinhex, Holtan };

struct DirectBoardConfig {
  DirectModel model = DirectModel::Tavor;
  std::optional<uint8_t> id; // page 7 register 12; default the model's own (kTavorId, kPellarId)
  bool ad = true;            // A/D converter fitted
  bool da = true;            // D/A converter fitted
  std::string eeprom_path;   // EEPROM kept in this file across runs ("": fresh)
  int dacs = 4;              // VORINHEX: converter chips fitted (1-4)
  std::optional<uint64_t> seed; // the board's own analog errors (none: ideal)
  double noise_rms = 0;         // volts of noise on every input
};

class DirectBoard : public Device {
public:
  static constexpr uint32_t kLength = 16;
  static constexpr uint32_t kPageRegister = 15; // R/W: the page ports 0-14 show

  // Pages.
  static constexpr uint8_t kPageAd = 0, kPageDa = 1, kPageDio = 2, kPageCounters = 3, kPageFifo = 4,
                           kPageEeprom = 5, kPageControl = 7, kPagePresence = 15;

  // Page 2: digital I/O.
  static constexpr uint32_t kDioData = 0;      // 0-2 (PELLAR 0-3): R lines, W output latch
  static constexpr uint32_t kDioDirection = 8; // 8-10 (PELLAR 8-11): bit 1 = output; TAVOR
                                               // port 0: bit 0 makes the whole port an output
  // Page 3: counters and PWM.
  static constexpr uint32_t kCounterData = 0;    // 0-3: 32 bits, LSB first; R/W, latched by 5
  static constexpr uint32_t kCounterSelect = 4;  // counter 0-7
  static constexpr uint32_t kCounterCommand = 5; // W command (bits 7-4), data (bits 3-0)
  static constexpr uint32_t kPwmData = 8;        // 8-10: 24 bits, LSB first
  static constexpr uint32_t kPwmCommand = 11;    // W command x 16 + data bit x 8 + PWM number
  // Page 5: EEPROM and trim DACs.
  static constexpr uint32_t kEeAddressLow = 0; // also the trim DAC number
  static constexpr uint32_t kEeAddressHigh = 1;
  static constexpr uint32_t kEeData = 4;    // R/W EEPROM data, trim DAC value
  static constexpr uint32_t kEeCommand = 6; // W 0xC0 read, 0x80 write, 0x08 load trim DAC
  static constexpr uint32_t kEeStatus = 7;  // R bit 7 EEPROM busy, bit 6 trim busy; W cal mux
  static constexpr uint32_t kEeUnlockA = 8; // W unlock sequence A: outside the protected block
  static constexpr uint32_t kEeUnlockB = 9; // W unlock sequence B: the protected block
  static constexpr uint8_t kEeRead = 0xC0, kEeWrite = 0x80, kTrimLoad = 0x08;
  static constexpr uint8_t kEeBusy = 0x80, kTrimBusy = 0x40;
  // Page 7: interrupts, LED, identification.
  static constexpr uint32_t kIntControl = 0; // R/W enables: bit 0 A/D, bits 2-4 user sources
  static constexpr uint32_t kIntStatus = 1;  // R requests (bit positions of register 0);
                                             // W 1s clear the user-source requests
  static constexpr uint32_t kIntSelect = 2;  // PELLAR: level code; TAVOR: edge x 128 + bit
  static constexpr uint32_t kControl3 = 3;   // TAVOR: written 0 at initialisation
  static constexpr uint32_t kLed = 4;        // 0 lights the LED
  static constexpr uint32_t kId8 = 8, kId9 = 9, kId10 = 10, kFpgaVersion = 11, kBoardId = 12,
                            kId13 = 13; // R identification
  // Page 15: what is fitted.
  static constexpr uint32_t kAdFitted = 0, kDaFitted = 2;

  static constexpr uint8_t kIntAd = 0x01;
  static constexpr uint8_t kUserSources = 0x1C;         // bits 2-4
  static constexpr uint8_t kVorinhexUserSources = 0x0E; // VORINHEX: bits 1-3
  uint8_t user_sources() const {
    return model_ == DirectModel::Vorinhex ? kVorinhexUserSources : kUserSources;
  }

  // Identification (the firmware's): board identification bytes, FPGA version and the
  // other identification registers; page 15 values when a converter is fitted.
  static constexpr uint8_t kTavorId = 0xC0, kPellarId = 0xD0;
  // VORINHEX: identification 10 at page 7 register 9, the FPGA revision at 10 (low) and
  // 11; page 2 register 6 takes 4 x port + 2 x mode + dir (port 4: 16 + ...), register 7
  // the direction of port 5; page 5 register 7 the EEPROM commands, the protected block
  // 256-511; page 15 register 2 the chip count in bits 2-7.
  static constexpr uint8_t kVorinhexId = 10, kVorinhexRevLow = 0x34, kVorinhexRevHigh = 0x01;
  static constexpr uint32_t kVorinhexDioCommand = 6, kVorinhexDioPort5 = 7;
  static constexpr uint16_t kVorinhexVendor = 0x6D2F, kVorinhexDevice = 0x0A00; // PCI variant
  static constexpr uint8_t kFpga = 0x12, kId8Value = 0x01, kId9Value = 0x02, kId10Value = 0x03,
                           kId13Value = 0x04;
  static constexpr uint8_t kAdFittedValue = 0x10; // bits 4-7 nonzero
  static constexpr uint8_t kDaFittedValue = 0x08; // bits 3-7 nonzero

  /// Unlock sequences of the firmware, two bytes each, accepted in order on their
  /// register; an unlock opens one following write command.
  static constexpr uint8_t kUnlockA[2] = {0xA5, 0x5A};
  static constexpr uint8_t kUnlockB[2] = {0x3C, 0xC3};
  static constexpr int kEepromSize = 512;
  static constexpr int kProtectedFirst = 128, kProtectedLast = 255;
  static constexpr int kTrimDacs = 12;
  static constexpr int kCounters = 8, kPwms = 4;

  // Timing of the model (simulated nanoseconds).
  static constexpr uint64_t kEepromReadNs = 20000;
  static constexpr uint64_t kEepromWriteNs = 5000000; // a byte write, as EEPROMs take
  static constexpr uint64_t kTrimNs = 10000;
  static constexpr uint64_t kTick50MHzNs = 20, kTick1MHzNs = 1000;

  DirectBoard(Clock &clock, DirectBoardConfig config, IrqLine *irq = nullptr);
  ~DirectBoard() override;

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  void read_run(uint32_t offset, uint16_t *buffer, uint32_t count) override;
  void sync() override;
  uint64_t next_event_ns() override;
  /// Power-on state; inputs, EEPROM and fitting stay. The trim DACs take their
  /// power-up values from EEPROM addresses 0-11.
  void reset();

  // --- test-facing side --------------------------------------------------------------

  DirectModel model() const { return model_; }
  int dio_ports() const {
    return model_ == DirectModel::Tavor || model_ == DirectModel::Holtan ? 3
           : model_ == DirectModel::Vorinhex                             ? 6
                                                                         : 4;
  }
  /// VORINHEX: converter chips fitted.
  int dacs() const { return dacs_; }
  uint8_t page() const;
  bool led_lit() const;
  /// What the EEPROM could not be opened with ("" when fine).
  const std::string &eeprom_error() const { return eeprom_error_; }
  uint8_t eeprom(int address) const;
  void set_eeprom(int address, uint8_t value);
  uint8_t trim_dac(int index) const;
  /// The last byte written to a page-7 register (0, 2, 3).
  uint8_t control(uint32_t reg) const;
  uint8_t interrupt_requests() const;
  bool irq_asserted() const;

  /// The lines outside digital port `port`: what its input bits read. A change on the
  /// bit the TAVOR digital interrupt watches requests it on the chosen edge.
  void set_digital_input(int port, uint8_t value);
  uint8_t digital_output(int port) const; // the output latch
  uint8_t direction_mask(int port) const; // bits that drive the lines
  /// A request from user-interrupt source `bit` (2-4, page 7 register 0's bit): the
  /// board's external interrupt inputs. Taken only while the source is enabled.
  void pulse_source(int bit);

  struct CounterState {
    uint32_t load, count;
    uint8_t source, output, pulse_width;
    bool enabled, up, reload;
    uint64_t terminals; // terminal counts since power-on
  };
  CounterState counter(int n);
  /// Terminal counts per second of a counter that runs with reload; 0 otherwise.
  double counter_rate_hz(int n);
  /// The time of the k-th terminal count (k from 1) after the present state, if it runs.
  std::optional<uint64_t> counter_terminal_ns(int n, uint64_t k);

  struct PwmState {
    uint32_t period, duty;
    bool running, polarity, output, enable2, slow_clock; // slow: 1 MHz
  };
  PwmState pwm(int n) const;
  uint64_t pwm_period_ns(int n) const;
  uint64_t pwm_high_ns(int n) const;
  /// The PWM's output line at `ns` (the output polarity applied); false when stopped.
  bool pwm_level(int n, uint64_t ns) const;

  enum class Busy { Eeprom, TrimDac };
  void stick(Busy bit, bool stuck = true);

  using Fault = AccessFault;
  using Access = LoggedAccess;
  void keep_log(bool on);
  std::vector<Access> log() const;
  std::vector<Access> faults() const;
  void clear_log();

  /// The converter side (direct_board_analog.h).
  DirectBoardAnalog &analog() { return *analog_; }

  // --- what the converter side uses, with the board's lock held ------------------------

  Clock &clock() { return clock_; }
  uint8_t int_control_locked() const { return int_control_; }
  uint8_t trim_locked(int index) const { return trims_[index]; }
  std::optional<uint64_t> counter_terminal_locked(int n, uint64_t k) const;
  /// The converter side's request or deadlines changed: the line is looked at again.
  void converters_changed();

private:
  struct Counter {
    uint32_t load = 0, count = 0;
    uint8_t source = 0, output = 0, pulse_width = 0;
    bool enabled = false, up = false, reload = false;
    uint64_t since = 0;     // time up to which `count` is valid
    uint64_t terminals = 0; // terminal counts so far
  };
  struct Pwm {
    uint32_t period = 0, duty = 0;
    bool running = false, polarity = false, output = false, enable2 = false, slow = false;
    uint64_t started = 0;
  };

  uint32_t read_locked(uint32_t offset, Width width, Fault &fault);
  void write_locked(uint32_t offset, uint8_t value, Fault &fault);
  uint8_t read_paged(uint32_t reg, Fault &fault);
  void write_paged(uint32_t reg, uint8_t value, Fault &fault);
  void advance_to(uint64_t now);
  void update_irq();

  // Digital I/O.
  uint8_t dio_mask(int port) const;
  uint8_t pins(int port) const;
  void watch_digital(const std::array<uint8_t, 6> &before);
  uint8_t read_vorinhex(uint32_t reg, bool &handled);
  bool write_vorinhex(uint32_t reg, uint8_t value, uint64_t now, Fault &fault);
  // Counters and PWM (direct_board_counters.cpp).
  static uint64_t tick_ns(uint8_t source);
  void advance_counter(Counter &c, uint64_t now);
  void counter_command(uint8_t value, uint64_t now);
  void pwm_command(uint8_t value, uint64_t now);
  // EEPROM and trim DACs.
  /// False for a write command that no unlock opened (refused).
  bool eeprom_command(uint8_t value, uint64_t now);
  void unlock_byte(int which, uint8_t value);
  std::array<uint8_t, kEepromSize> factory_eeprom() const;

  Clock &clock_;
  DirectModel model_;
  uint8_t id_;
  bool ad_fitted_, da_fitted_;
  int dacs_;
  IrqLine *irq_;
  mutable std::mutex mutex_;

  uint8_t page_ = 0;
  std::array<uint8_t, 6> dio_out_{}, dio_in_{}, dio_dir_{};
  std::array<Counter, kCounters> counters_{};
  std::array<uint8_t, 4> counter_data_{};
  uint8_t counter_select_ = 0;
  std::array<Pwm, kPwms> pwms_{};
  std::array<uint8_t, 3> pwm_data_{};
  uint8_t int_control_ = 0, int_select_ = 0, control3_ = 0, led_ = 1;
  uint8_t requests_ = 0; // latched user-source requests
  bool line_ = false;

  analog::Eeprom512 eeprom_;
  std::string eeprom_error_;
  std::array<uint8_t, kTrimDacs> trims_{};
  uint8_t ee_low_ = 0, ee_high_ = 0, ee_data_ = 0;
  uint64_t ee_busy_until_ = 0, trim_busy_until_ = 0;
  std::array<int, 2> unlock_progress_{}; // bytes of sequence A, B received in order
  std::array<bool, 2> unlocked_{};
  std::array<bool, 2> stuck_{};

  AccessLog log_;
  std::unique_ptr<DirectBoardAnalog> analog_;
};

/// Makes TAVOR and PELLAR known to machine files: keys irq, ainN, dinN, id=0xNN,
/// ad=0|1, da=0|1, seed=N, noise=V, eeprom=PATH.
void register_direct_boards(ModelRegistry &registry);

} // namespace sim
