// signal.cpp - constant, periodic and noise signals for simulated inputs.
#include "signal.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

/// Fraction of the current period at `t_ns`, in [0, 1).
double phase(double hz, uint64_t t_ns) {
  // Whole seconds and the remainder are multiplied separately, and whole cycles dropped early, so
  // the fraction keeps its precision at large times. For 2.5 Hz at 3.1 s: 7.5 leaves 0.5, plus
  // 0.25 gives 0.75.
  double whole_seconds = static_cast<double>(t_ns / 1000000000u);
  double rest = static_cast<double>(t_ns % 1000000000u) * 1e-9;
  double cycles = std::fmod(hz * whole_seconds, 1.0) + hz * rest;
  // The sum can exceed 1, since the remainder alone may span many cycles.
  return cycles - std::floor(cycles);
}

/// SplitMix64: a well-mixed 64-bit hash, so noise needs no stored state.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

/// Uniform in (0, 1].
double unit(uint64_t bits) {
  // The top 53 bits fit a double exactly; adding 1 excludes 0, whose logarithm would be infinite.
  return (static_cast<double>(bits >> 11) + 1.0) * 0x1.0p-53;
}

std::optional<double> number(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and accepts "inf" and "nan", so "1.5V"
  // fails on the end check and "inf" on isfinite.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

} // namespace

double Signal::at(uint64_t t_ns) const {
  switch (kind_) {
  case Kind::Constant:
    return volts_;
  case Kind::Sine:
    return volts_ * std::sin(2 * std::numbers::pi * phase(hz_, t_ns));
  case Kind::Square:
    return phase(hz_, t_ns) < 0.5 ? volts_ : -volts_;
  case Kind::Sawtooth:
    return volts_ * (2 * phase(hz_, t_ns) - 1);
  case Kind::Noise: {
    // Box-Muller from two uniforms hashed from (seed, time).
    uint64_t h = mix(seed_ ^ mix(t_ns));
    // Hashing h again gives the second uniform without another input.
    double u1 = unit(h), u2 = unit(mix(h));
    // u1 is at least 2^-53, which bounds the result to about 8.6 times the rms.
    return volts_ * std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
  }
  }
  return 0;
}

std::optional<Signal> parse_signal(std::string_view text, uint64_t seed) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    auto volts = number(text);
    if (!volts) return std::nullopt;
    return Signal::constant(*volts);
  }
  std::string_view kind = text.substr(0, colon), rest = text.substr(colon + 1);
  if (kind == "noise") {
    auto rms = number(rest);
    if (!rms || *rms < 0) return std::nullopt;
    return Signal::noise(*rms, seed);
  }
  auto colon2 = rest.find(':');
  if (colon2 == std::string_view::npos) return std::nullopt;
  auto hz = number(rest.substr(0, colon2));
  // Any further colon lands in this part, so "sine:50:1:2" fails on "1:2".
  auto amplitude = number(rest.substr(colon2 + 1));
  if (!hz || !amplitude || *hz <= 0 || *amplitude < 0) return std::nullopt;
  if (kind == "sine") return Signal::sine(*hz, *amplitude);
  if (kind == "square") return Signal::square(*hz, *amplitude);
  if (kind == "sawtooth") return Signal::sawtooth(*hz, *amplitude);
  return std::nullopt;
}

} // namespace sim
