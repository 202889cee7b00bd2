// am9513.h - an AM9513A system timing controller: the command and data ports with the
// data pointer and its byte pointer, the master mode register, five 16-bit counters with
// their mode, load and hold registers, the two alarm registers and the status register.
// The counters count their sources in simulated time, computed when asked: between two
// events (a gate edge that matters, a terminal count that another counter or a pin
// sees) a counter moves by whole source edges at once, so a 4 MHz clock over simulated
// seconds costs a few steps, not millions.
//
// What is modelled, as the chip maker describes it:
// - Commands: load data pointer (mode, load, hold and hold-cycle elements of counters
//   1-5; alarm 1, alarm 2, master mode; 0x1F points at no data register), arm, load,
//   load and arm, disarm and save, save, disarm (counter masks), clear and set a
//   counter's toggle output, step a counter, clear/set MM14 (data pointer sequencing),
//   MM12 and MM13, the prefetch commands (accepted, no effect) and master reset.
// - Data port: 16-bit registers as low byte, then high byte (8-bit bus); after the high
//   byte the pointer moves on unless MM14 is set: mode, load, hold, next counter's mode
//   (counter 5 to counter 1); hold-cycle: hold to the next counter's hold; control group:
//   alarm 1, alarm 2, master mode, alarm 1. With MM13 (16-bit bus) each access is a
//   whole register, of which the board's eight data lines carry the low byte.
// - Master mode: MM15 divides F1 (the oscillator) by 10 (BCD) or 16 (binary) per step to
//   make F2-F5; MM14, MM13 as above; MM3 and MM2 put the comparators on OUT2 and OUT1.
//   FOUT and the time-of-day modes are not modelled.
// - Counter mode: gating CM15-13 (none, TC of counter N-1, GATE N+1, GATE N-1, GATE N
//   high, GATE N low, GATE N rising edge, GATE N falling edge), source edge CM12 (count
//   falling edges when set), source CM11-8 (TC N-1, SRC1-5, GATE1-5, F1-F5), special
//   gate CM7, reload from load and hold alternately CM6, repetition CM5, BCD CM4, count
//   up CM3, output CM2-0 (low, TC pulse high, TC toggled, high impedance, TC pulse low).
// - Counting: a counter loaded with N reaches terminal count (TC) on its N-th counted
//   edge and is reloaded on that edge (0 counts the full 65536, or 10000 in BCD); TC
//   lasts until the next source edge. Without repetition it stops at TC (alternate
//   reload: at the TC that ends the hold cycle). Edge gating: counting starts on an
//   active gate edge and runs to the end of a cycle; with the special gate every further
//   active edge saves the count into the hold register and reloads from load (the
//   hardware save). Level gating counts while the gate is active; the special gate has no
//   further effect there. Counter N-1 of counter 1 is counter 5, and N+1 of 5 is 1.
// - Status register: bit 0 byte pointer (1: the high byte comes next), bits 1-5 the
//   levels of OUT1-OUT5 (a high-impedance output reads 0).
// - Alarms: with MM2 (MM3) set, OUT1 (OUT2) is the comparator: active while counter 1
//   (2) holds the alarm 1 (2) value, active low in output mode 5, else active high.
#pragma once

#include "digital_wave.h"

#include <array>
#include <cstdint>

namespace sim {

class Am9513 {
public:
  static constexpr int kCounters = 5;
  static constexpr uint64_t kOscillatorHz = 4000000; // F1
  /// The register values a master reset leaves.
  static constexpr uint16_t kResetMode = 0x0B00;

  /// Pins of the chip: SRC1-5 and GATE1-5.
  enum class Pin : uint8_t { Src1, Src2, Src3, Src4, Src5, Gate1, Gate2, Gate3, Gate4, Gate5 };
  static constexpr int kPins = 10;

  Am9513() { master_reset(); }

  // --- bus side (the board passes the access time) -------------------------------------
  void write_command(uint8_t command, uint64_t now);
  uint8_t read_status(uint64_t now);
  /// False when the data pointer names no register (the access does nothing; a read
  /// gives 0xFF).
  bool write_data(uint8_t byte, uint64_t now);
  bool read_data(uint64_t now, uint8_t &byte);

  // --- pins (board wiring and the machine file) ----------------------------------------
  void drive_pin(Pin pin, DigitalWave wave, uint64_t now);
  /// The pin follows counter `counter`'s output (1-5) instead of its own wave.
  void link_pin(Pin pin, int counter, uint64_t now);

  // --- test-facing side ----------------------------------------------------------------
  /// Brings the counters up to `now`.
  void sync(uint64_t now) { advance(now); }
  bool out(int counter, uint64_t now);
  uint16_t count(int counter, uint64_t now);
  bool armed(int counter, uint64_t now);
  uint16_t mode(int counter) const { return c(counter).mode; }
  uint16_t load(int counter) const { return c(counter).load; }
  uint16_t hold(int counter) const { return c(counter).hold; }
  uint16_t alarm(int n) const { return alarm_[n - 1]; }
  uint16_t master_mode() const { return master_; }
  uint8_t data_pointer() const { return pointer_; }

private:
  enum class Phase : uint8_t { Load, Hold }; // the register the count came from

  struct Counter {
    uint16_t mode = kResetMode, load = 0, hold = 0;
    uint16_t value = 0; // the count, as a read of the hold register after a save shows it
    bool armed = false;
    bool triggered = false; // edge gating: an active edge has started the count
    bool toggle = false;
    Phase phase = Phase::Load;
    uint64_t tc_ns = UINT64_MAX; // the last TC
    uint64_t tc_until = 0;       // TC lasts until then (UINT64_MAX: the next counted edge)
    bool out_seen = false;       // output level last passed on to linked pins
  };

  struct Stop {
    uint64_t tcs = 0;     // TCs met
    uint64_t last_tc = 0; // counted edge (1-based) of the last one
  };

  Counter &c(int counter) { return counters_[counter - 1]; }
  const Counter &c(int counter) const { return counters_[counter - 1]; }

  // Registers and commands.
  void master_reset();
  uint16_t *pointed();
  void move_pointer();
  void multi(uint8_t action, uint8_t mask);

  // Inputs of counter i (0-based).
  int gating(int i) const { return counters_[i].mode >> 13; }
  int source(int i) const { return (counters_[i].mode >> 8) & 0x0F; }
  bool counts_falling(int i) const { return counters_[i].mode & 0x1000; }
  int gate_pin(int i) const;          // the pin its gating reads; -1: none, or TC of N-1
  int source_pin(int i) const;        // the pin it counts; -1: an internal clock or TC of N-1
  bool source_is_static(int i) const; // edges known in advance (not passed on)
  DigitalWave source_wave(int i) const;
  bool pin_level(int pin, uint64_t now) const;
  bool tc_active(int i, uint64_t now) const;
  bool gate_active(int i, uint64_t now) const;
  bool edge_gated(int i) const;
  bool counting(int i, uint64_t now) const;
  bool has_watchers(int i) const;
  bool out_level(int i, uint64_t now) const;

  // Counting.
  uint32_t modulus(int i) const;
  uint32_t to_tc(int i, uint16_t value) const;
  uint16_t stepped(int i, uint16_t value, uint32_t steps) const;
  bool reload(int i);
  Stop run(int i, uint64_t edges);
  void count_edge(int i, uint64_t now, int depth);
  void after_tc(int i, uint64_t now, int depth);
  void gate_edge(int i);
  void pin_changed(int pin, bool rising, uint64_t now, int depth);
  void pass_output(int i, uint64_t now, int depth);
  void settle(uint64_t now);
  uint64_t next_event(int i, uint64_t after) const;
  uint8_t advance_counters(uint64_t from, uint64_t to);
  void advance(uint64_t now);

  std::array<Counter, kCounters> counters_{};
  std::array<uint16_t, 2> alarm_{};
  uint16_t master_ = 0;
  uint8_t pointer_ = 0x01;
  bool high_byte_next_ = false;
  std::array<DigitalWave, kPins> pins_ = all_high();
  std::array<int8_t, kPins> pin_link_{}; // counter index + 1 whose output the pin follows
  uint64_t now_ = 0;                     // the counters are valid up to here

  // Undriven inputs float high.
  static std::array<DigitalWave, kPins> all_high() {
    std::array<DigitalWave, kPins> pins;
    pins.fill(DigitalWave::constant(true));
    return pins;
  }
};

} // namespace sim
