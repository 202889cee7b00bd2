// analog_frontend.h - the analog front end that the analog device models share: the
// board's own offset and gain errors per A/D input range, trim DACs that move them and
// the D/A outputs' ends, the calibration references with their true voltages, and input
// noise. A model describes its board with a FrontEndDesign (how many ranges, what each
// trim DAC moves and how far, the nominal references) and asks the FrontEnd what its
// converter makes of an input; everything else (registers, multiplexer, spans, timing
// of conversions) stays the model's.
//
// How a model uses it:
//   - A/D: work out the ideal code of the input in the signed 16-bit domain (-32768 at
//     the bottom of the span, 32768 at its top: analog::ideal_code), pass the input
//     through input() first for the noise, then ad_word(range, ideal, t) gives the word
//     the board converts: ideal × (1 + gain error + gain trims) + offset error + offset
//     trims, rounded and saturated. The gain works about mid-scale (code 0).
//   - D/A: da_volts(low, high, fraction, t) gives an output's volts for a code at
//     `fraction` (0..1) of its ideal span low..high, the ends moved by the board's own
//     end errors and the D/A trims; every output shares the ends (one reference).
//   - References: reference(i) is the true voltage of reference i; store_references()
//     writes the seven (or however many) entries into an EEPROM image as a factory that
//     measured them would.
//   - Trims: set_trim(i, value, t) when the board's trim DAC i is written; the trim's
//     output settles exponentially (kTrimSettleNs time constant) from its old level.
//
// A design built without a seed is ideal: no errors, references at their nominal
// values, trims with no effect (a board that reads exactly what its inputs are). With a
// seed, every range gets an offset of 40-100 % of offset_error_codes and a gain error
// of 40-100 % of gain_error, each of random sign; every trim a small cubic curvature of
// its own; the references deviate from nominal by up to reference_tolerance (0 V stays
// exact); the D/A ends are off by up to da_error_volts. The same seed gives the same
// board on every run and every machine.
#pragma once

#include "analog.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim::analog {

/// What a trim DAC moves.
enum class TrimTarget { None, AdOffset, AdGain, DaLow, DaHigh };

struct TrimDesign {
  TrimTarget target = TrimTarget::None;
  /// How far the trim moves its target from value 0 to value 255: A/D codes for an
  /// offset, a fraction of the reading for a gain, volts for a D/A end.
  double swing = 0;
  /// +1: a higher value raises the reading (offset), the gain, or the output's end;
  /// -1: lowers it. Value 128 is the neutral point.
  int sense = 1;
};

struct FrontEndDesign {
  /// A/D input ranges, numbered as the model likes (a setting code, a gain code).
  int ranges = 1;
  /// Largest offset error of a range, in codes of the 16-bit word.
  double offset_error_codes = 5.0;
  /// Largest gain error of a range, as a fraction.
  double gain_error = 0.005;
  /// Largest error of each D/A end, in volts.
  double da_error_volts = 0.010;
  /// The calibration references' nominal volts.
  std::vector<double> references;
  /// How far a reference's true voltage may be from its nominal one (fraction).
  double reference_tolerance = 0.001;
  /// One entry per trim DAC, by its number.
  std::vector<TrimDesign> trims;
  /// Rms volts of noise added to every input (0: none).
  double noise_rms = 0;
};

class FrontEnd {
public:
  /// Time constant of a trim DAC's output after a write: settled well within the busy
  /// time of the write.
  static constexpr uint64_t kTrimSettleNs = 1000;

  FrontEnd() = default;
  /// An ideal front end when `seed` is empty, a board of its own errors otherwise.
  FrontEnd(FrontEndDesign design, std::optional<uint64_t> seed);

  const FrontEndDesign &design() const { return design_; }
  bool ideal() const { return !seeded_; }

  // --- references ----------------------------------------------------------------------
  int references() const { return static_cast<int>(references_.size()); }
  double reference(int index) const { return references_.at(index); }
  void set_reference(int index, double volts) { references_.at(index) = volts; }
  /// Writes each reference's three-byte entry from `bytes[address]` on.
  template <size_t N> void store_references(std::array<uint8_t, N> &bytes, int address) const {
    for (size_t i = 0; i < references_.size(); ++i)
      store_reference(bytes, address + 3 * static_cast<int>(i), references_[i]);
  }

  // --- trims -----------------------------------------------------------------------------
  /// Trim DAC `index` written with `value` at `now_ns` (ignored past the design's trims).
  void set_trim(int index, uint8_t value, uint64_t now_ns);
  /// Sets every trim at once, already settled (power-up).
  void load_trims(const std::vector<uint8_t> &values);
  uint8_t trim(int index) const;
  /// Whether every trim has settled by `t_ns` (a converter word may then be cached).
  bool settled(uint64_t t_ns) const;

  // --- A/D -------------------------------------------------------------------------------
  /// The input with the front end's noise (`key` tells inputs apart: same key and time,
  /// same noise).
  double input(double volts, uint64_t key, uint64_t t_ns) const;
  /// What the converter makes of an `ideal` code on `range` at `t_ns`, unrounded.
  double ad_code(int range, double ideal, uint64_t t_ns) const;
  /// The 16-bit word: ad_code() rounded to nearest and saturated.
  uint16_t ad_word(int range, double ideal, uint64_t t_ns) const;
  /// The board's own errors of `range`, without the trims.
  double offset_error(int range) const;
  double gain_error(int range) const;

  // --- D/A -------------------------------------------------------------------------------
  /// The volts of an output whose ideal span is `low`..`high` for a code at `fraction`.
  double da_volts(double low, double high, double fraction, uint64_t t_ns) const;
  double da_low_error() const { return da_low_; }
  double da_high_error() const { return da_high_; }

private:
  struct Trim {
    uint8_t value = 128;
    double from = 0;    // the effect before the last write
    uint64_t at_ns = 0; // when it was written
    double curve = 0;   // cubic share of the characteristic
  };
  /// The target's movement for trim `t` at `value`, settled.
  double effect(const Trim &t, const TrimDesign &d, uint8_t value) const;
  /// The target's movement now, on the way from the old level to the new one.
  double effect_at(size_t index, uint64_t t_ns) const;
  /// The sum of the movements of every trim on `target`.
  double sum(TrimTarget target, uint64_t t_ns) const;

  FrontEndDesign design_;
  bool seeded_ = false;
  uint64_t noise_seed_ = 0;
  std::vector<double> offsets_, gains_, references_;
  double da_low_ = 0, da_high_ = 0;
  std::vector<Trim> trims_;
};

/// The ideal code, in the signed 16-bit domain, of `scaled` times the positive full
/// scale: bipolar -1..1 as -32768..32768, unipolar 0..1 likewise.
double ideal_code(double scaled, bool unipolar);
/// A code rounded to nearest and saturated to -32768..32767, as a 16-bit word.
uint16_t word_of_code(double code);

} // namespace sim::analog
