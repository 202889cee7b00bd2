// direct_board_frontend.h - the analog front end of the paged FPGA boards (TAVOR,
// PELLAR): the A/D's own offset and gain errors per range (index polarity x 4 + gain),
// moved by trim DACs 0-3; the two D/A groups' own end errors, moved by trim DACs 4-7
// (group A, TAVOR's four outputs) and 8-11 (group B); the references of the
// calibration multiplexer, whose true voltages the factory stored in the EEPROM.
//
// The A/D gain works about the point where the offset is calibrated (the negative
// reference of a bipolar range, -0.96 of full scale; zero of a unipolar one), so that
// trimming the full scale leaves the offset point where the offset trims put it. A unipolar range's
// own offset is positive: its zero is never below the converter's lowest code.
//
// Trim senses, as the board's trims work: a higher offset trim raises the reading; a
// higher full-scale trim lowers it; a higher D/A trim lowers its end of the output.
#pragma once

#include "analog_frontend.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sim {

struct DirectFrontEndConfig {
  std::optional<uint64_t> seed; // none: an ideal board
  double noise_rms = 0;         // volts on every input
};

class DirectFrontEnd {
public:
  static constexpr int kRanges = 8;
  static constexpr int kTrims = 12;
  static constexpr int kReferences = 16;
  /// Nominal references by EEPROM entry: 0 the zero reference, 1-4 those of
  /// multiplexer channels 1-4, 9-12 the same channels inverted (polarity 1); 5 and 13
  /// belong to channel 5; entries 6, 7, 14 and 15 are not stored.
  static constexpr double kNominal[kReferences] = {0,   1.2, 2.4,  4.8,  9.6,  0.6,  0, 0,
                                                   0,  -1.2, -2.4, -4.8, -9.6, -0.6, 0, 0};
  static constexpr int kReferenceAddress = 32; // entry i at 32 + 3i

  explicit DirectFrontEnd(DirectFrontEndConfig config = {});

  bool ideal() const { return !seeded_ && noise_rms_ <= 0; }
  /// What multiplexer channel `channel` carries, inverted with `polarity` 1.
  double reference(int channel, bool polarity) const;
  /// Sets the true voltage of a channel's reference (its inverted one follows).
  void set_reference(int channel, double volts);
  /// Writes the stored entries' bytes into a factory EEPROM image.
  void store_references(std::array<uint8_t, 512> &bytes) const;

  void set_trim(int index, uint8_t value, uint64_t now_ns);
  /// Every trim at once, settled (power-up).
  void load_trims(const std::array<uint8_t, kTrims> &values);

  /// The 16-bit word of `volts` on range `range` (index polarity x 4 + gain) at `t_ns`;
  /// `key` tells the inputs' noise apart.
  uint16_t ad_word(int range, double volts, uint64_t key, uint64_t t_ns) const;
  /// An output that would ideally be `volts`, on an ideal span `low`..`high` of D/A
  /// group `group` (0: A, 1: B), with the group's end errors and trims.
  double da_out(int group, double low, double high, double volts) const;

  /// The parts, for tests.
  const analog::FrontEnd &ad() const { return ad_; }
  const analog::FrontEnd &da(int group) const { return da_[group & 1]; }

private:
  static double span_of(int range) { return (range & 4 ? 10.0 : 20.0) / (1 << (range & 3)); }
  static double bottom_of(int range) { return range & 4 ? 0.0 : -span_of(range) / 2; }

  bool seeded_;
  double noise_rms_;
  analog::FrontEnd ad_;
  std::array<analog::FrontEnd, 2> da_;
};

} // namespace sim
