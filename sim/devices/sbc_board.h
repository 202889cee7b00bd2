// sbc_board.h - behavioural model of the single-board computers' data-acquisition
// register set (MIRADA, MIRADAII, MIRADAIII, ZELD, VANTIS, QUILLA): a 16-channel 16-bit A/D
// converter with gain, polarity and single-ended or differential inputs, a sample FIFO
// with its threshold and extended mode, scan mode, four 12-bit D/A outputs, three 8-bit
// ports, two counters of the boards' own design that pace the A/D (counter 0) and the
// D/A and user interrupts (counter 1), the interrupt line, and a paged window with the
// counters' command register, the FPGA revision, EEPROM, trim DACs and the calibration
// multiplexer, over the analog front end the analog models share (the board's own
// offset and gain errors per calibration mode, trim DACs, true references, noise).
// QUILLA selects its page through offset 1, configures its inputs and its D/A outputs
// on page 2 in its own way and takes 12- or 16-bit D/A codes, optionally updated
// together. The watchdog at its fixed ports is a device of its own that the board owns
// (attach_watchdog(); QUILLA's chipset ports and watchdog are quilla_board.h's).
//
// Time-driven state is computed from the simulated clock whenever the model is touched
// or synced (advance_to()); the model has no thread of its own, as the FIFO board.
#pragma once

#include "../clock.h"
#include "../device.h"
#include "../io_space.h"
#include "../irq.h"
#include "../signal.h"
#include "access_log.h"
#include "analog.h"
#include "analog_frontend.h"
#include "sbc_counter.h"
#include "watchdog_device.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class SbcMember { Mirada, MiradaII, MiradaIII, Zeld, Vantis, Quilla };

/// "MIRADA", "MIRADAII", "MIRADAIII", "ZELD", "VANTIS", "QUILLA".
std::string_view sbc_member_name(SbcMember member);
std::optional<SbcMember> sbc_member_by_name(std::string_view name);

struct SbcBoardConfig {
  SbcMember member = SbcMember::MiradaIII;
  std::optional<uint8_t> revision; // FPGA revision on page 0, offset 15; default 1
  double noise_rms = 0;            // input noise added to every conversion, volts rms
  std::optional<uint64_t> seed;    // the board's own analog errors; none: an ideal board
  std::string eeprom_path;         // EEPROM kept in this file across runs ("": fresh)
};

class SbcBoard : public Device {
public:
  using Fault = AccessFault;
  using Access = LoggedAccess;

  static constexpr uint32_t kLength = 16; // I/O range

  // Registers (offset from the base); 12-15 are paged by offset 3 bits 6-4.
  static constexpr uint32_t kStrobe = 0;     // W strobes (below); R16 next FIFO word
  static constexpr uint32_t kOption = 1;     // W enhanced features (MIRADAII); write-only;
                                             // QUILLA: the page register
  static constexpr uint32_t kRange = 2;      // R/W high channel x 16 + low channel
  static constexpr uint32_t kControl = 3;    // W gain, scan, page; R status
  static constexpr uint32_t kClock = 4;      // R/W interrupt and clock control
  static constexpr uint32_t kThreshold = 5;  // R/W FIFO threshold
  static constexpr uint32_t kDacLow = 6;     // W D/A code bits 7-0
  static constexpr uint32_t kDacHigh = 7;    // W code bits 11-8, channel in 7-6: converts
  static constexpr uint32_t kPort0 = 8;      // 8, 9, 10: R/W digital ports 0-2
  static constexpr uint32_t kDioConfig = 11; // R/W: bit n set makes port n an output (the
                                             // model's encoding; 0, all inputs, at power-on);
                                             // QUILLA: bit 5 D/A outputs updated together,
                                             // bit 6 16-bit D/A codes
  static constexpr uint32_t kPaged = 12;

  // Offset 0, write: a byte of strobe bits.
  static constexpr uint8_t kStart = 0x80;     // starts a conversion (a scan in scan mode)
  static constexpr uint8_t kFifoReset = 0x10; // empties the FIFO, clears the overflow
  static constexpr uint8_t kAckAd = 0x01;     // the bits of the requests they clear
  static constexpr uint8_t kAckExternal = 0x02;
  static constexpr uint8_t kAckCounter1 = 0x04;
  // Offset 3, write.
  static constexpr uint8_t kGainMask = 0x03, kScan = 0x04, kPageMask = 0x70;
  // Offset 3, read. The overflow bit is the model's: the family's overflow check needs
  // one, and bit 6 is the one the status byte leaves free.
  static constexpr uint8_t kDacBusy = 0x10, kWait = 0x20, kOverflow = 0x40, kSts = 0x80;
  // Offset 4.
  static constexpr uint8_t kEnableAd = 0x01;         // interrupt type 1: FIFO at threshold
  static constexpr uint8_t kEnableExternal = 0x02;   // type 4: the external input
  static constexpr uint8_t kEnableCounter1 = 0x04;   // types 2 and 16: counter 1
  static constexpr uint8_t kNotPaced = 0x10;         // 0: counter 0 triggers the A/D
  static constexpr uint8_t kCounter0Slow = 0x20;     // counter 0 at 1 MHz, else 10 MHz
  static constexpr uint8_t kCounter1Slow = 0x40;     // counter 1 at 100 kHz, else 10 MHz
  static constexpr uint8_t kCounter1External = 0x80; // counter 1 counts its external pin
  // The three requests (bits as offset 4 bits 2-0) drive the line together; the board
  // has no register that tells them apart (requests() shows them to a test).

  // Page 0.
  static constexpr uint32_t kCounterData = 12;    // 12-14: counter data bytes 0-2
  static constexpr uint32_t kCounterCommand = 15; // W command; R FPGA revision
  // Counter command byte: bit 7 counter 1 (else 0); one of the latch bit, or a set of
  // the others, applied in the order stop, reset, mode, start.
  static constexpr uint8_t kCounter1 = 0x80, kLatch = 0x40, kReset = 0x20, kOutput = 0x10,
                           kStop = 0x08, kGo = 0x04, kModeMask = 0x03;
  // Page 1.
  static constexpr uint32_t kEeData = 12, kEeAddress = 13, kEeControl = 14, kEeKey = 15;
  static constexpr uint8_t kEeStart = 0x80, kEeRead = 0x40, kCalMux = 0x10, kTrimStart = 0x08;
  static constexpr uint8_t kEeBusy = 0x20, kTrimBusy = 0x40; // offset 14, read
  // Page 2.
  static constexpr uint32_t kExtended = 12, kAnalog = 13, kScanInterval = 14;
  static constexpr uint8_t kSingleEnded = 0x02, kUnipolar = 0x08, kDaBipolar = 0x10;
  // QUILLA's page 2: 13 the input configuration, 14 the D/A configuration, 15 (write)
  // code bits 15-8 of a 16-bit code, (read) the update of outputs updated together.
  static constexpr uint32_t kDaConfig = 14, kDaWide = 15;
  static constexpr uint8_t kQDifferential = 0x02, kQUnipolar = 0x08, kQSlowScan = 0x30;
  static constexpr uint8_t kQDaRange = 0x03, kQDaBipolar = 0x08, kQDaWide = 0x10;
  static constexpr uint8_t kQTogether = 0x20, kQWideCodes = 0x40; // offset 11
  // Enhanced-features values at offset 1.
  static constexpr uint8_t kEnhancedOn = 0xA5, kEnhancedOff = 0xA6;

  // Timing of the model (simulated nanoseconds).
  static constexpr uint64_t kConversionNs = 4000; // the family's 250000 per second
  static constexpr uint64_t kSlowScanNs = 10000;  // spacing with page-2 offset 14 bit 0
  static constexpr uint64_t kSettleNs = 10000;    // WAIT after a range, gain or input change
  static constexpr uint64_t kDacBusyNs = 5000;
  static constexpr uint64_t kEepromReadNs = 20000;
  static constexpr uint64_t kEepromWriteNs = 5000000;
  static constexpr uint64_t kTrimNs = 10000;

  static constexpr int kChannels = 16;
  static constexpr int kDacChannels = 4;
  static constexpr int kPorts = 3;
  static constexpr int kReferences = 4;

  /// A board interrupting on `irq` (none: the line is not wired). An EEPROM file that
  /// cannot be used leaves the factory contents; eeprom_error() says why.
  SbcBoard(Clock &clock, SbcBoardConfig config = {}, IrqLine *irq = nullptr);

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  /// A run of FIFO reads under one lock.
  void read_run(uint32_t offset, uint16_t *buffer, uint32_t count) override;
  /// Power-on state of the register set. Inputs and the EEPROM stay; trim DACs reload
  /// from EEPROM 0-7. The watchdog is not touched.
  void reset();
  void sync() override;
  /// When the line may next rise (the FIFO reaching its threshold, counter 1's next
  /// terminal count) or the watchdog may expire.
  uint64_t next_event_ns() override;

  /// Attaches the watchdog at its fixed ports (0x25C-0x25F; ZELD 0x218-0x219).
  void attach_watchdog(IoSpace &io);

  // --- test-facing side --------------------------------------------------------------

  void set_input(int channel, Signal signal);
  /// The lines outside digital port `port`: what its input bits read.
  void set_digital_input(int port, uint8_t value);
  /// One of the four references the calibration multiplexer routes to channels 0-3.
  void set_reference(int index, double volts);
  double reference(int index) const;
  /// The analog front end: the board's own errors, trims and true references.
  const analog::FrontEnd &front_end() const { return front_; }
  /// The analog side of a member: eight calibration modes (polarity x 4 + gain), trim
  /// DACs 0/1 the coarse and fine A/D offset, 2/3 the coarse and fine A/D gain, 4-7 the
  /// D/A ends as the member's calibration trims them.
  static analog::FrontEndDesign front_end_design(SbcMember member, double noise_rms);
  /// The D/A output span jumper: full scale in volts (default 10). Polarity is page-2
  /// offset 13 bit 4 (set: bipolar). QUILLA's spans are its page-2 offset 14's.
  void set_da_full_scale(double volts);
  /// A pulse on the external interrupt input (interrupt type 4).
  void external_interrupt();
  /// Converts `factor` times faster than the board, so that a benchmark can push the
  /// chain past the real converter.
  void set_speed(uint32_t factor);

  double da_volts(int channel) const;
  uint32_t da_code(int channel) const;
  /// One update of a D/A output, with its time.
  struct DaUpdate {
    uint64_t ns;
    uint8_t channel;
    uint16_t code;
    bool operator==(const DaUpdate &) const = default;
  };
  /// Keeps a record of every D/A update from now on (off by default).
  void record_da(bool on);
  std::vector<DaUpdate> da_updates() const;

  uint8_t digital_output(int port) const;
  uint8_t output_mask(int port) const;

  enum class Busy { Sts, Wait, DacBusy, Eeprom, TrimDac };
  /// Makes a busy bit read 1 whatever the board does, or lets it go again.
  void stick(Busy bit, bool stuck = true);

  /// Every access in order (up to AccessLog::kLimit entries).
  std::vector<Access> log() const;
  std::vector<Access> faults() const;
  void clear_log();
  void keep_log(bool on);

  /// One conversion as the converter made it (also those lost to an overflow).
  struct Conversion {
    uint64_t sample_ns;
    uint8_t channel;
    uint16_t word;
  };
  void record_conversions(bool on);
  /// The conversions recorded, brought up to the clock.
  std::vector<Conversion> conversions();

  SbcMember member() const { return member_; }
  uint8_t revision() const { return revision_; }
  /// "" or why the EEPROM file of the configuration could not be used.
  const std::string &eeprom_error() const { return eeprom_error_; }
  bool enhanced() const;
  uint8_t page() const;
  size_t fifo_level();
  size_t fifo_capacity() const;
  /// FIFO samples at which the A/D interrupt is requested.
  size_t threshold_samples() const;
  /// The sources requesting the interrupt now, as offset 4 bits 2-0.
  uint8_t requests();
  bool extended_fifo() const;
  bool overflowed() const;
  bool irq_asserted() const;
  uint8_t clock_control() const;
  uint8_t analog_config() const; // page 2, offset 13
  uint8_t eeprom(int address) const;
  void set_eeprom(int address, uint8_t value);
  uint8_t trim_dac(int index) const;
  bool cal_mux() const;
  /// The last byte written to the access key register (page 1, offset 15).
  uint8_t access_key() const;
  /// Counter `n` (0 or 1) as it stands now.
  struct CounterState {
    bool running;
    uint8_t mode;
    uint32_t divisor;
    uint32_t count;
    uint64_t tick_ns;
    bool output; // the output option bit of the command register
  };
  CounterState counter(int n);
  /// The board's watchdog (an SbcWatchdog; on ZELD a ZeldWatchdog).
  WatchdogDevice &watchdog() { return *watchdog_; }
  uint64_t now_ns() const { return clock_.now_ns(); }

private:
  // How the members differ.
  enum class Extended : uint8_t {
    None,     // no extended mode: offset 5 counts samples
    Eights,   // offset 5 counts eights
    HalfFull, // offset 5 is not used: the request comes at half the FIFO (VANTIS)
  };
  struct Traits {
    bool shifted_unipolar; // unipolar gain code g spans 0 to 10/2^(g-1) V, not 0 to 10/2^g V
    Extended extended;     // what page 2 offset 12 bit 0 does to the threshold
    size_t fifo;           // samples the FIFO holds
    bool enhanced_gate;    // pages 1 and 2 answer only with the enhanced features on
    bool zeld_watchdog;    // index and data watchdog at 0x218
    bool quilla;           // page register at offset 1, QUILLA's page 2, 16-bit D/A codes
  };
  static const Traits &traits_of(SbcMember member);
  const Traits &traits() const;

  struct Pending {
    uint64_t sample_ns;
    uint64_t done_ns;
    uint8_t channel;
    uint8_t config; // gain bits 1-0, unipolar 2, single-ended 3, calibration mux 4
  };

  uint32_t read_locked(uint32_t offset, Width width, Fault &fault);
  void write_locked(uint32_t offset, Width width, uint32_t value, Fault &fault);
  uint8_t read_paged(uint32_t offset, Fault &fault);
  void write_paged(uint32_t offset, uint8_t value, Fault &fault);
  uint8_t page_locked() const;
  bool window_open(Fault &fault) const;
  bool stuck(Busy bit) const { return stuck_[static_cast<int>(bit)]; }
  uint8_t status() const;

  // Counters, triggers, requests and the line (sbc_board_timing.cpp).
  void advance_to(uint64_t now);
  void write_counter_command(uint8_t value, uint64_t now);
  void write_clock_control(uint8_t value, uint64_t now);
  void set_counter_clocks(uint64_t now);
  uint64_t next_trigger_ns();
  void take_trigger(uint64_t at, uint64_t now);
  bool paced() const;
  uint8_t pending_requests() const;
  void update_irq();
  void reschedule();
  uint64_t ad_deadline();

  // Analog side (sbc_board_analog.cpp).
  void start_conversion(uint64_t now);
  uint64_t conversion_ns() const;
  uint64_t scan_spacing_ns() const;
  uint8_t conversion_config() const;
  void complete(const Pending &p);
  uint16_t word_of(const Pending &p) const;
  double channel_volts(int channel, uint8_t config, uint64_t t_ns) const;
  uint16_t next_word();
  void fifo_reset();
  size_t threshold_of() const;
  void write_dac(uint8_t value, uint64_t now);
  double output_volts(int channel, uint64_t t_ns) const;
  int conversion_range(uint8_t config) const;
  bool wide_codes() const;
  void read_da_update();

  // Digital and calibration side (sbc_board.cpp).
  void write_ee_control(uint8_t value, uint64_t now, Fault &fault);
  uint8_t direction_mask(int port) const;
  std::array<uint8_t, analog::Eeprom::kSize> factory_eeprom() const;

  Clock &clock_;
  SbcMember member_;
  uint8_t revision_;
  mutable std::mutex mutex_;

  // Registers.
  uint8_t control_ = 0; // offset 3 as written
  uint8_t range_ = 0, low_ = 0, high_ = 0, mux_ = 0;
  uint8_t clock_ctl_ = 0, threshold_ = 0, option_ = 0;
  uint8_t extended_ = 0, analog_ = 0, scan_interval_ = 0; // page 2
  bool enhanced_ = false;

  // Converter and FIFO.
  std::array<Signal, kChannels> inputs_{};
  analog::FrontEnd front_;
  std::deque<Pending> pending_;
  std::deque<uint16_t> fifo_;
  uint16_t last_word_ = 0;
  bool overflow_ = false;
  uint64_t settle_until_ = 0;
  uint32_t speed_ = 1;
  bool recording_ = false;
  std::vector<Conversion> conversions_;

  // D/A.
  std::array<uint16_t, kDacChannels> dac_{};
  std::array<bool, kDacChannels> dac_wide_{};     // the code has 16 bits, not 12
  std::array<uint16_t, kDacChannels> dac_next_{}; // QUILLA: codes waiting for the update
  std::array<bool, kDacChannels> dac_pending_{}, dac_next_wide_{};
  uint8_t dac_low_ = 0, dac_wide_high_ = 0, da_config_ = 0, page_ = 0;
  uint64_t dac_busy_until_ = 0;
  double da_full_scale_ = 10.0;
  bool recording_da_ = false;
  std::vector<DaUpdate> da_updates_;

  // Digital I/O.
  std::array<uint8_t, kPorts> dio_out_{}, dio_in_{};
  uint8_t dio_config_ = 0;

  // Counters.
  std::array<SbcCounter, 2> counters_{SbcCounter(24), SbcCounter(16)};
  std::array<uint8_t, 3> counter_data_{};
  std::array<bool, 2> counter_output_{};
  uint64_t ad_edge_ = 0;                 // counter 0 terminal counts taken as triggers
  std::optional<uint64_t> next_trigger_; // cached time of the next one
  uint64_t counter1_edge_ = 0;           // counter 1 terminal counts seen
  bool counter1_request_ = false, external_request_ = false;
  IrqLine *irq_;
  bool line_ = false;

  // EEPROM, trim DACs, calibration multiplexer.
  analog::Eeprom eeprom_;
  std::string eeprom_error_;
  std::array<uint8_t, 8> trims_{};
  uint8_t ee_data_ = 0, ee_address_ = 0, ee_control_ = 0, key_ = 0;
  bool key_written_ = false;
  uint64_t ee_busy_until_ = 0, trim_busy_until_ = 0;

  std::array<bool, 5> stuck_{};
  AccessLog log_;
  std::unique_ptr<WatchdogDevice> watchdog_;
};

/// Adds an SBC board at `base` with its watchdog at the fixed ports.
SbcBoard &add_sbc_board(class Machine &machine, uint32_t base, SbcBoardConfig config = {},
                        IrqLine *irq = nullptr);

} // namespace sim
