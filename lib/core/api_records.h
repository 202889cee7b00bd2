// api_records.h - the records the generic exports build from their arguments and
// hand to the boards; the board modules read them in exactly this layout.
#pragma once

#include "brdlib.h"

#include <cstddef>
#include <cstdint>

namespace brd {

#pragma pack(push, 1)

/// brdDAConvert.
struct DaConvertRecord {
  uint8_t Channel;
  uint32_t Code;
};

/// brdDAFunction.
struct DaFunctionRecord {
  uint16_t Value;
  uint8_t Option;
};

/// brdCounterSetRateSingle.
struct CounterRateRecord {
  float Rate;
  uint32_t Counter;
};

/// brdMERLOCounterControl: the caller's two pointers.
struct Am9513ControlRecord {
  BRDMERLOMULTICTRL *Control;
  uint8_t *Status; // two bytes, or null
};

/// Load and hold registers of the AM9513 counters.
struct Am9513RegisterRecord {
  uint8_t Counter;
  uint8_t Unused1;
  uint16_t Value;
};

/// brdMERLOMeasureFrequency.
struct Am9513FrequencyRecord {
  uint8_t GateInterval;
  uint8_t InputSource;
  uint8_t Unused2[2];
  float Result;
};

/// brdMERLOMeasurePeriod.
struct Am9513PeriodRecord {
  uint8_t Unused0;
  uint8_t TimeBase;
  uint8_t Unused2[2];
  float Result;
};

/// brdPWMConfig: the 16-bit argument split into its two bytes, low first.
struct PwmConfigRecord {
  uint8_t A;
  uint8_t BLow;
  uint8_t BHigh;
  uint8_t C;
};

/// brdDAGetOffsets and brdDASetOffsets.
struct OffsetsRecord {
  double *Offsets;
  uint32_t Count;
};

/// brdPICProgSet.
struct PicProgRecord {
  uint32_t Value[3];
};

/// brdWGBufferSet, in argument order.
struct WgBufferRecord {
  uint32_t Address;
  uint32_t Code;
  uint32_t Channel;
  uint32_t Hold;
};

/// brdCommand.
struct CommandRecord {
  uint8_t A;
  uint8_t B;
};

#pragma pack(pop)

/// A counter record with its control byte, counter number and data; the read-back
/// entries are 0.
inline BRDCR counter_record(uint8_t control, uint8_t counter, uint32_t data) {
  BRDCR cr{};
  cr.CtrCtrl = control;
  cr.CtrNum = counter;
  cr.CtrData = data;
  return cr;
}

static_assert(sizeof(DaConvertRecord) == 5);
static_assert(sizeof(DaFunctionRecord) == 3);
static_assert(sizeof(CounterRateRecord) == 8);
static_assert(sizeof(Am9513RegisterRecord) == 4);
static_assert(offsetof(Am9513FrequencyRecord, Result) == 4);
static_assert(offsetof(Am9513PeriodRecord, Result) == 4);
static_assert(sizeof(PwmConfigRecord) == 4);
static_assert(sizeof(WgBufferRecord) == 16);

} // namespace brd
