// i8254.h - an 82C54 programmable interval timer: three 16-bit down counters (modes 0
// to 5, binary or BCD) with the counter-latch and read-back commands, counting the
// pulses of their clocks in simulated time. Nothing runs on its own: every question is
// answered from the time it is asked at, so a board model can also ask when a counter's
// output will next rise (to pace conversions) without stepping through each clock.
#pragma once

#include <cstdint>
#include <optional>

namespace sim {

/// One counter in its own clock domain: each call names `pulses`, the number of input
/// clock pulses the counter has received so far. Its gate is tied high; modes 1 and 5
/// start only on `gate_trigger`.
class I8254Counter {
public:
  /// Mode word (counter select already decoded): RW bits 5-4, mode bits 3-1, BCD bit 0.
  void control(uint8_t word, uint64_t pulses);
  void latch_count(uint64_t pulses);
  void latch_status(uint64_t pulses);
  void write(uint8_t byte, uint64_t pulses);
  uint8_t read(uint64_t pulses);
  /// A rising edge on the gate: starts modes 1 and 5, restarts modes 2 and 3.
  void gate_trigger(uint64_t pulses);
  /// Power-on state: no mode programmed, output low, nothing latched.
  void reset();

  bool out(uint64_t pulses) const;
  /// The count element as a read would show it (BCD-encoded in BCD mode).
  uint16_t count(uint64_t pulses) const;
  /// Read-back status: OUT (bit 7), null count (bit 6), bits 5-0 of the mode word.
  uint8_t status(uint64_t pulses) const;
  /// Effective mode 0-5 (the aliases 6 and 7 read as 2 and 3).
  uint8_t mode() const { return mode_; }
  /// Rising edges of OUT at pulses up to and including `pulses` since power-on
  /// (edges caused by a mode word itself are not counted).
  uint64_t edges_through(uint64_t pulses) const;
  /// The pulse at which the `k`-th rising edge (1-based, since power-on) happens, as the
  /// counter is programmed now; nullopt when it never will.
  std::optional<uint64_t> edge_pulse(uint64_t k) const;

private:
  /// The count element loaded with `n` steps at pulse `load`.
  struct Run {
    bool active = false;
    uint64_t load = 0;
    uint32_t n = 0;
  };

  const Run &run_at(uint64_t pulses) const;
  void commit(uint64_t pulses);
  void restart(uint64_t load, uint32_t n);
  uint64_t run_edges(const Run &run, uint64_t pulses) const;
  std::optional<uint64_t> run_edge_pulse(const Run &run, uint64_t j) const;
  uint32_t steps(uint16_t raw) const;
  uint16_t encode(uint32_t steps) const;
  uint32_t modulus() const { return bcd_ ? 10000u : 65536u; }

  uint8_t control_ = 0; // bits 5-0 of the last mode word
  uint8_t mode_ = 0;
  uint8_t rw_ = 0; // 1 LSB only, 2 MSB only, 3 LSB then MSB
  bool bcd_ = false;
  bool programmed_ = false;
  bool idle_out_ = false;
  bool write_msb_next_ = false;
  uint8_t write_lsb_ = 0;
  bool read_msb_next_ = false;
  uint32_t count_register_ = 0; // steps, 1 .. modulus
  bool count_written_ = false;
  Run run_;
  Run next_; // modes 2 and 3: a new count waiting for the end of the current period
  uint64_t edges_before_ = 0;
  uint64_t null_until_ = UINT64_MAX;
  std::optional<uint16_t> latched_count_;
  std::optional<uint8_t> latched_status_;
};

/// Three counters with their clock sources. Registers: 0-2 counter data, 3 control word.
class I8254 {
public:
  /// Counter `counter` counts a clock of `hz` from `now_ns` on; hz 0 makes it count the
  /// rising edges of counter `counter - 1`'s output instead (a cascade).
  void set_clock(int counter, uint64_t hz, uint64_t now_ns);

  void write(uint32_t reg, uint8_t value, uint64_t now_ns);
  /// Reading the control register (3) gives 0xFF: it is write-only.
  uint8_t read(uint32_t reg, uint64_t now_ns);
  void gate_trigger(int counter, uint64_t now_ns);
  /// Power-on state of the counters; the clock sources stay.
  void reset();

  bool out(int counter, uint64_t now_ns) const;
  uint16_t count(int counter, uint64_t now_ns) const;
  uint8_t status(int counter, uint64_t now_ns) const;
  uint8_t mode(int counter) const { return counters_[counter].mode(); }
  /// Input pulses counter `counter` has received by `now_ns`.
  uint64_t pulses(int counter, uint64_t now_ns) const;
  /// Rising edges of the counter's output by `now_ns`.
  uint64_t edges(int counter, uint64_t now_ns) const;
  /// Time of the first rising edge of the counter's output after `after_ns`.
  std::optional<uint64_t> next_edge_ns(int counter, uint64_t after_ns) const;
  /// Time of the counter's `k`-th rising edge (1-based, as edges() counts them) as it is
  /// programmed now; nullopt when it never comes or lies before the current programming.
  std::optional<uint64_t> edge_time_ns(int counter, uint64_t k) const;

private:
  struct Source {
    uint64_t hz = 0; // 0: cascaded from the previous counter
    uint64_t origin_ns = 0;
    uint64_t origin_pulses = 0;
  };

  std::optional<uint64_t> pulse_time_ns(int counter, uint64_t pulse) const;

  I8254Counter counters_[3];
  Source sources_[3];
};

} // namespace sim
