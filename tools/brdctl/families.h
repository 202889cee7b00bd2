// families.h - what brdctl knows of each board family beyond what the library answers:
// one row per family. A family the table lacks still works through the generic
// defaults; the library refuses what its boards cannot do.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace brdctl {

/// The counters a family's `counter` command drives.
enum class CounterChip : uint8_t {
  Pacer,  // the generic rate, load and read calls
  Am9513, // the AM9513's frequency and period measurements
};

struct Family {
  const char *name;
  std::span<const uint8_t> types;
  uint8_t ad_range;                      // BRDADSETTINGS.Range of the widest span (the default)
  uint16_t fifo_depth;                   // samples per interrupt of an acquisition; 0: no FIFO
  uint8_t sbc_option;                    // BRDINTXFER.SbcOption of an acquisition
  std::span<const uint8_t> ad_cal_modes; // modes an A/D verify reports, one by one
  std::span<const uint8_t> da_cal_modes; // D/A modes; none: one run without a mode
  double da_range;                       // BRDAUTOCAL.DaRange and BRDDACALPARAMS.DaRange (volts)
  CounterChip counters = CounterChip::Pacer;
};

/// The row of a type code; the generic row when no family lists it.
const Family &family_of(uint8_t type);

} // namespace brdctl
