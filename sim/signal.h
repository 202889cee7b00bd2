// signal.h - signals for simulated analog inputs: a constant or a generator, each a
// pure function of simulated time, so a test can recompute what any conversion saw.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

class Signal {
public:
  enum class Kind { Constant, Sine, Square, Sawtooth, Noise };

  /// 0 V.
  Signal() = default;
  static Signal constant(double volts) { return {Kind::Constant, 0, volts, 0}; }
  /// amplitude * sin(2 pi hz t).
  static Signal sine(double hz, double amplitude) { return {Kind::Sine, hz, amplitude, 0}; }
  /// +amplitude for the first half of each period, -amplitude for the second.
  static Signal square(double hz, double amplitude) { return {Kind::Square, hz, amplitude, 0}; }
  /// Ramps from -amplitude to +amplitude over each period.
  static Signal sawtooth(double hz, double amplitude) { return {Kind::Sawtooth, hz, amplitude, 0}; }
  /// Gaussian noise of mean 0 and the given rms; the same seed and time give the same value.
  static Signal noise(double rms, uint64_t seed) { return {Kind::Noise, 0, rms, seed}; }

  /// Volts at `t_ns` nanoseconds of simulated time.
  double at(uint64_t t_ns) const;

  Kind kind() const { return kind_; }
  double hz() const { return hz_; }
  /// The constant, the amplitude, or the noise rms.
  double volts() const { return volts_; }
  uint64_t seed() const { return seed_; }

private:
  Signal(Kind kind, double hz, double volts, uint64_t seed)
      : kind_(kind), hz_(hz), volts_(volts), seed_(seed) {}

  Kind kind_ = Kind::Constant;
  double hz_ = 0;
  double volts_ = 0;
  uint64_t seed_ = 0;
};

/// Reads "VOLTS", "sine:HZ:VOLTS", "square:HZ:VOLTS", "sawtooth:HZ:VOLTS" or "noise:VOLTS"
/// (rms). Frequencies must be above 0, amplitudes and rms not negative, every number
/// finite; anything else gives nullopt. `seed` seeds a noise signal.
std::optional<Signal> parse_signal(std::string_view text, uint64_t seed);

} // namespace sim
