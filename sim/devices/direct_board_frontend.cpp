// direct_board_frontend.cpp - the paged FPGA boards' offset and gain errors, their trims
// and references: what the converters of direct_board_analog make of their volts.
#include "direct_board_frontend.h"

#include "analog.h"
#include "direct_board_analog.h"

#include <cmath>
#include <vector>

namespace sim {
namespace {

using analog::TrimDesign;
using analog::TrimTarget;

constexpr uint64_t kSettled = UINT64_MAX; // outputs are looked at long after a trim load
/// A bipolar range's negative reference (-0.96 of full scale), in codes above the bottom.
constexpr double kPivotCodes = 0.04 * 32768;

// A/D: up to 6 codes of offset and 0.3 % of gain per range. The coarse offset trim
// spans 32 codes, the fine one 2; the coarse full-scale trim 1 % of the reading, the
// fine one 0.05 %.
analog::FrontEndDesign ad_design(double noise_rms) {
  analog::FrontEndDesign d;
  d.ranges = DirectFrontEnd::kRanges;
  d.offset_error_codes = 6;
  d.gain_error = 0.003;
  d.da_error_volts = 0;
  d.references.assign(std::begin(DirectFrontEnd::kNominal), std::end(DirectFrontEnd::kNominal));
  d.reference_tolerance = 0.002;
  d.trims.assign(DirectFrontEnd::kTrims, TrimDesign{});
  d.trims[0] = {TrimTarget::AdOffset, 32, 1};
  d.trims[1] = {TrimTarget::AdOffset, 2, 1};
  d.trims[2] = {TrimTarget::AdGain, 0.01, -1};
  d.trims[3] = {TrimTarget::AdGain, 0.0005, -1};
  d.noise_rms = noise_rms;
  return d;
}

// D/A group: its ends off by up to 0.1 % of the half span, in half spans; the coarse
// trims span 0.4 %, the fine ones 0.02 %. Full scale (the high end) comes first, then
// the offset (the low end).
analog::FrontEndDesign da_design(int first_trim) {
  analog::FrontEndDesign d;
  d.ranges = 1;
  d.offset_error_codes = 0;
  d.gain_error = 0;
  d.da_error_volts = 0.001;
  d.trims.assign(DirectFrontEnd::kTrims, TrimDesign{});
  d.trims[first_trim] = {TrimTarget::DaHigh, 0.004, -1};
  d.trims[first_trim + 1] = {TrimTarget::DaHigh, 0.0002, -1};
  d.trims[first_trim + 2] = {TrimTarget::DaLow, 0.004, -1};
  d.trims[first_trim + 3] = {TrimTarget::DaLow, 0.0002, -1};
  return d;
}

std::optional<uint64_t> derived(std::optional<uint64_t> seed, uint64_t part) {
  if (!seed) return std::nullopt;
  return *seed * 3 + part;
}

} // namespace

DirectFrontEnd::DirectFrontEnd(DirectFrontEndConfig config)
    : seeded_(config.seed.has_value()), noise_rms_(config.noise_rms),
      ad_(ad_design(config.noise_rms), config.seed),
      da_{analog::FrontEnd(da_design(4), derived(config.seed, 1)),
          analog::FrontEnd(da_design(8), derived(config.seed, 2))} {}

double DirectFrontEnd::reference(int channel, bool polarity) const {
  channel &= 7;
  if (channel == 0) return ad_.reference(0); // zero either way
  if (channel >= 6) return 0;                // nothing wired
  return ad_.reference(polarity ? 8 + channel : channel);
}

void DirectFrontEnd::set_reference(int channel, double volts) {
  if (channel < 0 || channel > 5) return;
  ad_.set_reference(channel, volts);
  if (channel > 0) ad_.set_reference(8 + channel, -volts);
}

void DirectFrontEnd::store_references(std::array<uint8_t, 512> &bytes) const {
  for (int i = 0; i < kReferences; ++i)
    if (i != 6 && i != 7 && i != 14 && i != 15)
      analog::store_reference(bytes, kReferenceAddress + 3 * i, ad_.reference(i));
}

void DirectFrontEnd::set_trim(int index, uint8_t value, uint64_t now_ns) {
  ad_.set_trim(index, value, now_ns);
  for (analog::FrontEnd &g : da_)
    g.set_trim(index, value, now_ns);
}

void DirectFrontEnd::load_trims(const std::array<uint8_t, kTrims> &values) {
  std::vector<uint8_t> all(values.begin(), values.end());
  ad_.load_trims(all);
  for (analog::FrontEnd &g : da_)
    g.load_trims(all);
}

uint16_t DirectFrontEnd::ad_word(int range, double volts, uint64_t key, uint64_t t_ns) const {
  range &= 7;
  double v = ad_.input(volts, key, t_ns);
  // Codes counted from the offset calibration point, where the gain pivots.
  double pivot = range & 4 ? 0.0 : kPivotCodes;
  double from_pivot = (v - bottom_of(range)) / span_of(range) * 65536.0 - pivot;
  double code = ad_.ad_code(range, from_pivot, t_ns) + pivot - 32768.0;
  if (range & 4) code += std::fabs(ad_.offset_error(range)) - ad_.offset_error(range);
  return analog::word_of_code(code);
}

double DirectFrontEnd::da_out(int group, double low, double high, double volts) const {
  if (!seeded_ || !(high > low)) return volts;
  double fraction = (volts - low) / (high - low);
  double n = da_[group & 1].da_volts(-1, 1, fraction, kSettled);
  return low + (high - low) * (n + 1) / 2;
}

// --- the converter side's hold of it -------------------------------------------------

void DirectBoardAnalog::use_front_end(DirectFrontEndConfig config) {
  std::lock_guard lock(mutex_);
  front_ = DirectFrontEnd(config);
}

void DirectBoardAnalog::set_trim(int index, uint8_t value, uint64_t now) {
  std::lock_guard lock(mutex_);
  front_.set_trim(index, value, now);
}

void DirectBoardAnalog::load_trims(const std::array<uint8_t, DirectFrontEnd::kTrims> &values) {
  std::lock_guard lock(mutex_);
  front_.load_trims(values);
}

} // namespace sim
