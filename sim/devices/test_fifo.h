// test_fifo.h - a simulated sample FIFO that interrupts at a threshold: the device the
// interrupt service's tests and benchmarks drain. Not a model of any one board.
#pragma once

#include "../device.h"
#include "../irq.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

class TestFifo : public Device {
public:
  // Registers, offsets from the base.
  static constexpr uint32_t kData = 0x0;      // r16: oldest sample (0xFFFF when empty)
  static constexpr uint32_t kLevel = 0x2;     // r16: samples held
  static constexpr uint32_t kControl = 0x4;   // rw8
  static constexpr uint32_t kThreshold = 0x6; // rw16: interrupt when level >= threshold
  static constexpr uint32_t kStatus = 0x8;    // r8
  static constexpr uint32_t kLength = 0x10;

  static constexpr uint8_t kControlIrqEnable = 0x01; // raise the line at the threshold
  static constexpr uint8_t kControlReset = 0x02;   // empty the FIFO, clear overflow (self-clearing)
  static constexpr uint8_t kStatusIrq = 0x01;      // interrupt requested
  static constexpr uint8_t kStatusOverflow = 0x02; // a sample was lost (sticky)

  /// A FIFO of `capacity` samples interrupting on `line`.
  TestFifo(IrqLine &line, uint32_t capacity = 4096);

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  void reset();

  // Test-facing side.
  /// Converts samples into the FIFO; those beyond its capacity are lost (overflow).
  void push(const uint16_t *samples, uint32_t count);
  /// Pushes the next `count` numbers of the device's sample counter.
  void push_sequence(uint32_t count);
  /// Makes the FIFO refill itself from the sample counter as it is read, so that it
  /// stays full until `samples` more have been delivered (the fastest possible board).
  void generate(uint64_t samples);
  /// The next number the sample counter gives.
  uint32_t next_number() const;
  /// Samples read out of the data register so far.
  uint64_t delivered() const;
  /// Accesses of a width the register does not take, and reads of an empty FIFO.
  uint32_t faults() const;
  uint32_t underruns() const;

private:
  uint32_t level_locked() const;
  uint16_t pop_locked();
  void store_locked(uint16_t sample);
  void update_irq_locked();

  IrqLine &line_;
  mutable std::mutex mutex_;
  std::vector<uint16_t> ring_;
  uint32_t head_ = 0;    // oldest sample
  uint32_t count_ = 0;   // samples held in the ring
  bool request_ = false; // the level the line was last set to
  uint8_t control_ = 0;
  uint16_t threshold_ = 1;
  bool overflow_ = false;
  uint32_t counter_ = 0;    // the sample counter (low 16 bits are the sample)
  uint64_t generating_ = 0; // samples still to be produced on demand
  uint64_t delivered_ = 0;
  uint32_t faults_ = 0;
  uint32_t underruns_ = 0;
};

} // namespace sim
