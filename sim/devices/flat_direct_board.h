// flat_direct_board.h - behavioural model of the PCI digital boards NAVIMAX and ZANDER:
// one flat 256-byte range with twelve (NAVIMAX) or six (ZANDER) 8-bit ports and their
// direction rules, eight 32-bit counters and four 24-bit PWM generators on the simulated
// clock, interrupt enables with the IRQ line, the LED, ZANDER's configuration register
// and the identification block. The counters and PWM generators are those of the paged
// boards: registers 48-59 reach page 3 of an inner DirectBoard, which counts them.
#pragma once

#include "../clock.h"
#include "../device.h"
#include "../irq.h"
#include "access_log.h"
#include "direct_board.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

class Machine;

enum class FlatModel : uint8_t { Navimax, Zander };

struct FlatBoardConfig {
  FlatModel model = FlatModel::Navimax;
  std::optional<uint8_t> id; // register 121; default the model's own (10, 11)
  uint8_t fpga = 0x21;       // register 120
};

class FlatDirectBoard : public Device, public LoggingModel {
public:
  static constexpr uint32_t kLength = 256;

  static constexpr uint32_t kPortData = 32;      // 32-37: ports 0-5; R lines, W output latch
  static constexpr uint32_t kPortDirection = 40; // 40-45: ports 0-5 (NAVIMAX: see below)
  static constexpr uint32_t kTimerFirst = 48;    // 48-59: page 3 registers 0-11 of TAVOR
  static constexpr uint32_t kTimerLast = 59;
  static constexpr uint32_t kCounterOutput = 55;  // NAVIMAX: bit 0 counters 0-3, bit 1 4-7
  static constexpr uint32_t kHighData = 96;       // NAVIMAX 96-101: ports 6-11
  static constexpr uint32_t kHighDirection = 104; // NAVIMAX 104-109: ports 6-11, bit 0
  static constexpr uint32_t kIntEnable = 112;     // bits 1-5: interrupt sources; R drops the line
  static constexpr uint32_t kLed = 116;           // 0 lights the LED
  static constexpr uint32_t kStatus117 = 117;     // NAVIMAX: R, read once at initialisation
  static constexpr uint32_t kConfig = 118;        // ZANDER: configuration register
  static constexpr uint32_t kFpgaVersion = 120;   // 120-127 R identification
  static constexpr uint32_t kBoardId = 121;
  static constexpr uint32_t kControl239 = 239; // NAVIMAX: W 0x80 at initialisation
  static constexpr uint8_t kIntSources = 0x3E;

  static constexpr uint8_t kNavimaxId = 10, kZanderId = 11;
  /// Identification registers 122-127 as the firmware reports them.
  static constexpr uint8_t kIdValues[6] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36};

  static constexpr uint16_t kNavimaxVendor = 0x6D2F, kNavimaxDevice = 0x0900;
  static constexpr uint16_t kZanderVendor = 0x2E91, kZanderDevice = 0x0B00;

  FlatDirectBoard(Clock &clock, FlatBoardConfig config, IrqLine *irq = nullptr);

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  void sync() override { timers_.sync(); }
  uint64_t next_event_ns() override { return timers_.next_event_ns(); }
  /// Power-on state; inputs and identification stay.
  void reset();

  // --- test-facing side --------------------------------------------------------------

  FlatModel model() const { return model_; }
  int ports() const { return model_ == FlatModel::Navimax ? 12 : 6; }
  void set_digital_input(int port, uint8_t value);
  uint8_t digital_output(int port) const;
  uint8_t direction_mask(int port) const; // the lines that drive
  uint8_t int_enable() const;
  bool led_lit() const;
  uint8_t counter_output_enable() const;
  uint8_t control239() const;
  /// Each write to the configuration register, with its simulated time.
  struct Timed {
    uint8_t value;
    uint64_t ns;
  };
  std::vector<Timed> config_writes() const;
  /// An interrupt request from source bit `bit` (1-5 of register 112): a rising edge of
  /// the line when the source is enabled; the line stays up until register 112 is read.
  void pulse_source(int bit);
  /// The counters and PWM generators, as the paged boards' model keeps them.
  DirectBoard &timers() { return timers_; }

private:
  uint8_t read_locked(uint32_t offset, AccessFault &fault);
  void write_locked(uint32_t offset, uint8_t value, AccessFault &fault);
  uint8_t pins(int port) const;
  /// The port a data or direction register belongs to, or -1.
  int data_port(uint32_t offset) const;
  int direction_port(uint32_t offset) const;
  uint8_t expand_direction(int port, uint8_t value) const;

  Clock &clock_;
  FlatModel model_;
  uint8_t id_, fpga_;
  IrqLine *irq_;
  mutable std::mutex mutex_;
  DirectBoard timers_;

  std::array<uint8_t, 12> out_{}, in_{}, dir_reg_{};
  uint8_t int_enable_ = 0, led_ = 1, counter_output_ = 0, control239_ = 0;
  std::vector<Timed> config_;
};

/// Adds a card of `config` at `base` in PCI slot `slot`, with its interrupt on `irq`
/// (none when negative).
FlatDirectBoard &add_flat_board(Machine &machine, uint32_t base, uint32_t slot, int irq,
                                FlatBoardConfig config);

/// Makes NAVIMAX and ZANDER known to machine files: keys irq, slot, id=0xNN, rev=N,
/// dinN=0xBYTE.
void register_flat_boards(ModelRegistry &registry);

} // namespace sim
