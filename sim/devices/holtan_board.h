// holtan_board.h - behavioural model of the HOLTAN PCI board: one flat 256-byte range
// whose register 16 x p + r is the paged boards' page p register r wherever the two
// share a function. The 8-channel A/D with its 2048-sample FIFO, the waveform buffer
// (1024 entries used), the counters, PWM generators, digital ports, interrupt
// enables and requests are those of an inner paged board (DirectBoard), which counts
// them on the simulated clock and drives the interrupt line; HOLTAN's own A/D register
// layout (channels, mode, timing), its four D/A outputs, identification and presence
// registers are here.
//
// A/D timing register 10 bits 3-4 (ADClock): 0 conversions on the start command only,
// 1 the board's pacer, 2 and 3 counters 0 and 1. Register 77 reads bit 3 "a sample was
// lost" (kept until the FIFO reset 0x80), bit 2 half full, bit 1 at the threshold, bit 0
// empty. D/A ranges (register 21): 0 is 0-5 V, 1 is 0-10 V.
#pragma once

#include "../clock.h"
#include "../device.h"
#include "../irq.h"
#include "access_log.h"
#include "direct_board.h"
#include "direct_board_analog.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Machine;
class ModelRegistry;

struct HoltanConfig {
  std::optional<uint8_t> id; // register 121; default kHoltanId
  bool ad = true, da = true; // converters fitted (registers 240 bit 3, 242 bit 2)
  // The shared analog front end of the converters (`seed=`, `noise=`, `eeprom=`).
  std::optional<uint64_t> seed; // the board's own analog errors (none: ideal)
  double noise_rms = 0;         // volts of noise on every input
  std::string eeprom_path;      // EEPROM kept in this file across runs ("": fresh)
};

class HoltanBoard : public Device {
public:
  static constexpr uint32_t kLength = 256;
  // A/D (HOLTAN's own layout).
  static constexpr uint32_t kAdCommand = 0; // W 1 start, 4 settings changed; R sample low
  static constexpr uint32_t kAdHigh = 1;    // R sample high
  static constexpr uint32_t kAdStatus = 3;  // R bit 7 busy
  static constexpr uint32_t kAdLow = 4, kAdHighCh = 5; // channels, bits 0-2
  static constexpr uint32_t kAdMode = 8;    // range bit 0, polarity 1, differential 2, sign 3
  static constexpr uint32_t kAdTiming = 10; // scan bit 0, interval bits 1-2, clock bits 3-4
  static constexpr uint32_t kAdProgInt = 11;
  // D/A.
  static constexpr uint32_t kDaLow = 16, kDaHigh = 17, kDaCommand = 20, kDaRange = 21, kDaSim = 22,
                            kDaStatus = 23;
  static constexpr uint8_t kDaWrite = 0x10; // + 1 << channel
  static constexpr uint8_t kDaUpdateAll = 0x40;
  // Waveform 24-29, digital 32-34 and 40-42, counters 48-59, FIFO 64-77 and
  // interrupts 112-114, LED 116: the inner board's pages 1, 2, 3, 4 and 7.
  static constexpr uint32_t kFifoFlags = 77;
  static constexpr uint32_t kConfig = 117;
  static constexpr uint32_t kBoardId = 121, kFpgaLow = 124, kFpgaHigh = 125;
  static constexpr uint32_t kAdFitted = 240, kDaFitted = 242;
  static constexpr uint8_t kHoltanId = 12, kFpgaLowValue = 0x21, kFpgaHighValue = 0x01;
  static constexpr uint16_t kVendor = 0x2E91, kDevice = 0x0C00;
  static constexpr int kAdChannels = 8, kDaChannels = 4, kWaveDepth = 1024;

  HoltanBoard(Clock &clock, HoltanConfig config, IrqLine *irq = nullptr);

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  void read_run(uint32_t offset, uint16_t *buffer, uint32_t count) override;
  void sync() override { inner_.sync(); }
  uint64_t next_event_ns() override { return inner_.next_event_ns(); }
  void reset();

  // --- test-facing side --------------------------------------------------------------

  void set_input(int channel, Signal signal);
  /// The code a D/A output converts, from the last write or waveform frame.
  uint16_t da_code(int channel) const;
  double da_volts(int channel) const;
  /// The D/A outputs' changes (converts, updates and waveform frames) in time order.
  std::vector<DirectBoardAnalog::OutputChange> output_changes() const;
  uint8_t config_register() const;
  bool led_lit() const { return inner_.led_lit(); }
  /// The paged board inside: counters, PWM, FIFO, interrupt enables, digital lines.
  DirectBoard &inner() { return inner_; }

  void keep_log(bool on);
  std::vector<LoggedAccess> log() const;
  std::vector<LoggedAccess> faults() const;
  void clear_log();

private:
  uint8_t read_locked(uint32_t offset, AccessFault &fault);
  void write_locked(uint32_t offset, uint8_t value, AccessFault &fault);
  uint8_t inner_read(uint8_t page, uint32_t reg);
  void inner_write(uint8_t page, uint32_t reg, uint8_t value);
  void apply_timing();
  void da_command(uint8_t value);
  void set_output(int channel, uint16_t code);

  Clock &clock_;
  uint8_t id_;
  bool ad_, da_;
  mutable std::mutex mutex_;
  mutable DirectBoard inner_; // its test-facing side is read from const accessors

  uint8_t low_ = 0, high_ = 0, mode_ = 0, timing_ = 0, prog_int_ = 100, config_ = 0;
  uint8_t da_low_ = 0, da_high_ = 0, da_range_ = 0, da_sim_ = 0;
  std::array<uint16_t, kDaChannels> da_input_{}, da_output_{};
  std::vector<DirectBoardAnalog::OutputChange> changes_;
  AccessLog log_;
};

/// Adds a HOLTAN card at `base` in PCI slot `slot`, its interrupt on `irq` (none when
/// negative).
HoltanBoard &add_holtan_board(Machine &machine, uint32_t base, uint32_t slot, int irq,
                              HoltanConfig config);

/// Makes HOLTAN known to machine files: keys irq, slot, id=0xNN, ad=0|1, da=0|1, ainN
/// (0-7), dinN (0-2).
void register_holtan_board(ModelRegistry &registry);

} // namespace sim
