// analog_frontend.cpp - the board's own analog errors, the trims that move them, the
// true references and the input noise.
#include "analog_frontend.h"

#include "../signal.h"

#include <cmath>

namespace sim::analog {

namespace {

/// A small deterministic generator (splitmix64): the same seed gives the same board on
/// every standard library.
class Draw {
public:
  explicit Draw(uint64_t seed) : state_(seed) {}
  /// Uniform in [0, 1).
  double unit() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits over 2^53 convert to a double exactly, so the result stays below 1.
    return static_cast<double>(z >> 11) / 9007199254740992.0;
  }
  /// A magnitude of 40-100 % of `largest`, of random sign.
  double error(double largest) {
    // Takes two draws, size first and then sign; swapping them would give every seed another
    // board.
    double m = largest * (0.4 + 0.6 * unit());
    return unit() < 0.5 ? -m : m;
  }

private:
  uint64_t state_;
};

} // namespace

double ideal_code(double scaled, bool unipolar) {
  return unipolar ? scaled * 65536.0 - 32768.0 : scaled * 32768.0;
}

uint16_t word_of_code(double code) {
  double f = code + 0.5; // floored below
  // NaN fails both comparisons below and would reach the integer cast, where its conversion is
  // undefined.
  if (!std::isfinite(f)) return 0;
  if (f >= 32768.0) return 0x7FFF; // saturates at full scale
  if (f < -32768.0) return 0x8000;
  // Code -2.7 gives f = -2.2, which the cast makes -2 and the decrement -3, the nearest code.
  auto k = static_cast<int32_t>(f); // towards zero; one less for a negative fraction
  if (k > f) --k;
  return static_cast<uint16_t>(static_cast<int16_t>(k));
}

FrontEnd::FrontEnd(FrontEndDesign design, std::optional<uint64_t> seed)
    : design_(std::move(design)), seeded_(seed.has_value()), noise_seed_(seed.value_or(0)) {
  int ranges = design_.ranges > 0 ? design_.ranges : 1;
  offsets_.assign(ranges, 0.0);
  gains_.assign(ranges, 0.0);
  references_ = design_.references;
  trims_.assign(design_.trims.size(), Trim{});
  if (!seeded_) return;
  // The errors come from one sequence, so the order of the draws below is part of what a seed
  // means: an added or moved draw changes everything drawn after it.
  Draw draw(*seed * 0x2545F4914F6CDD1Dull + 1);
  for (int r = 0; r < ranges; ++r) {
    offsets_[r] = draw.error(design_.offset_error_codes);
    gains_[r] = draw.error(design_.gain_error);
  }
  for (double &v : references_) { // the factory measured them to 10 µV
    // A 0 V reference takes no draw. The rounding step is the unit of encode_reference's fraction.
    if (v != 0) v = std::round(v * (1 + draw.error(design_.reference_tolerance)) * 1e5) / 1e5;
  }
  da_low_ = draw.error(design_.da_error_volts);
  da_high_ = draw.error(design_.da_error_volts);
  for (Trim &t : trims_)
    t.curve = 0.02 + 0.06 * draw.unit();
}

// u + c u^3 over u in -1..1 rises everywhere for c > -1/3: monotonic, slightly bent.
double FrontEnd::effect(const Trim &t, const TrimDesign &d, uint8_t value) const {
  if (!seeded_) return 0;
  // u runs from -1 at value 0 through 0 at 128 to 0.992 at 255. Dividing by 1 + curve keeps the
  // value 0 end at exactly half the swing, whatever the curve.
  double u = (value - 128) / 128.0;
  return d.sense * d.swing / 2 * (u + t.curve * u * u * u) / (1 + t.curve);
}

double FrontEnd::effect_at(size_t index, uint64_t t_ns) const {
  const Trim &t = trims_[index];
  double target = effect(t, design_.trims[index], t.value);
  // After 20 time constants about 2e-9 of the step is left; it is dropped here, and settled() uses
  // the same limit.
  if (t_ns >= t.at_ns + 20 * kTrimSettleNs) return target;
  double elapsed = t_ns > t.at_ns ? static_cast<double>(t_ns - t.at_ns) : 0.0;
  return target + (t.from - target) * std::exp(-elapsed / kTrimSettleNs);
}

double FrontEnd::sum(TrimTarget target, uint64_t t_ns) const {
  double s = 0;
  for (size_t i = 0; i < trims_.size(); ++i)
    if (design_.trims[i].target == target) s += effect_at(i, t_ns);
  return s;
}

void FrontEnd::set_trim(int index, uint8_t value, uint64_t now_ns) {
  if (index < 0 || static_cast<size_t>(index) >= trims_.size()) return;
  Trim &t = trims_[index];
  // Taken before value and at_ns change, because effect_at reads both; a write during settling
  // thus goes on from the level reached so far.
  t.from = effect_at(index, now_ns);
  t.value = value;
  t.at_ns = now_ns;
}

void FrontEnd::load_trims(const std::vector<uint8_t> &values) {
  for (size_t i = 0; i < trims_.size() && i < values.size(); ++i) {
    trims_[i].value = values[i];
    trims_[i].at_ns = 0;
    trims_[i].from = effect(trims_[i], design_.trims[i], values[i]);
  }
}

uint8_t FrontEnd::trim(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= trims_.size()) return 0;
  return trims_[index].value;
}

bool FrontEnd::settled(uint64_t t_ns) const {
  for (const Trim &t : trims_)
    if (t_ns < t.at_ns + 20 * kTrimSettleNs) return false;
  return true;
}

double FrontEnd::input(double volts, uint64_t key, uint64_t t_ns) const {
  if (design_.noise_rms <= 0) return volts;
  // Keys below 1024 keep the noise seeds of different boards apart. An unseeded board uses noise
  // seed 0 and still gets noise when the design asks for it.
  return volts + Signal::noise(design_.noise_rms, noise_seed_ * 1024 + key + 7).at(t_ns);
}

double FrontEnd::offset_error(int range) const {
  return range >= 0 && static_cast<size_t>(range) < offsets_.size() ? offsets_[range] : 0;
}

double FrontEnd::gain_error(int range) const {
  return range >= 0 && static_cast<size_t>(range) < gains_.size() ? gains_[range] : 0;
}

double FrontEnd::ad_code(int range, double ideal, uint64_t t_ns) const {
  if (!seeded_) return ideal;
  // With a gain error of 0.005, an offset error of 5 and neutral trims, ideal 16384 becomes
  // 16470.92.
  double gain = 1 + gain_error(range) + sum(TrimTarget::AdGain, t_ns);
  return ideal * gain + offset_error(range) + sum(TrimTarget::AdOffset, t_ns);
}

uint16_t FrontEnd::ad_word(int range, double ideal, uint64_t t_ns) const {
  return word_of_code(ad_code(range, ideal, t_ns));
}

double FrontEnd::da_volts(double low, double high, double fraction, uint64_t t_ns) const {
  if (!seeded_) return low + (high - low) * fraction;
  // The errors move the ends, so at mid-span the output shifts by their mean.
  double lo = low + da_low_ + sum(TrimTarget::DaLow, t_ns);
  double hi = high + da_high_ + sum(TrimTarget::DaHigh, t_ns);
  return lo + (hi - lo) * fraction;
}

} // namespace sim::analog
