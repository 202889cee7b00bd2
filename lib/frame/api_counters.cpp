// api_counters.cpp - the 82C54 counter, AM9513 counter and watchdog exports.
#include "api_common.h"
#include "core/api_records.h"

using namespace brd;
using namespace brd::api;

namespace {

// Counter mask bit of a chip-local counter number counted from 1. Numbers outside
// the chip's byte-wide mask give an empty mask, which the board then sees as such.
uint8_t counter_mask(int local) {
  // Counter 1 gives 0x01, 3 gives 0x04 and 8 gives 0x80. The range test has to come before the
  // shift, since a negative shift count is undefined.
  return local >= 1 && local <= 8 ? static_cast<uint8_t>(1u << (local - 1)) : 0;
}

// Loading and holding registers differ only in the command code, so both exports share this body.
// The counter number goes on unchecked. The record is a local, so its address is good only until
// `send` returns.
template <uint16_t Code>
BRDERROR send_register(uint32_t handle, uint8_t counter, uint16_t value) {
  Am9513RegisterRecord record{counter, 0, value};
  return send<Code>(handle, &record);
}

} // namespace

extern "C" {

// `send_value` accepts only the exact record type, so `rate` has to stay a float; a double here
// would not compile.
BRDERROR brdCounterSetRate(uint32_t handle, float rate) {
  return send_value<BRDCMD_COUNTERSETRATE>(handle, rate);
}

BRDERROR brdCounterSetRateSingle(uint32_t handle, float rate, uint32_t counter) {
  CounterRateRecord record{rate, counter};
  return send<BRDCMD_COUNTERSETRATESINGLE>(handle, &record);
}

// The export takes data before counter, while `counter_record` takes counter before data. Both are
// integers, so swapping them would compile without an error.
BRDERROR brdCounterDirectSet(uint32_t handle, uint8_t control, uint32_t data, uint8_t counter) {
  BRDCR cr = counter_record(control, counter, data);
  return send<BRDCMD_COUNTERDIRECTSET>(handle, &cr);
}

BRDERROR brdCounterRead(uint32_t handle, BRDCR *counter) {
  return send_record<BRDCMD_COUNTERREAD>(handle, counter);
}

BRDERROR brdCounterFunction(uint32_t handle, BRDCR *counter) {
  return send_record<BRDCMD_COUNTERFUNCTION>(handle, counter);
}

BRDERROR brdMERLOReset(uint32_t handle) {
  return send<BRDCMD_MERLORESET>(handle);
}

// The untyped pointer gives the compiler nothing to check, so the caller must pass the layout the
// command expects. Only null is refused.
BRDERROR brdMERLOSetMMR(uint32_t handle, void *record) {
  return send_record<BRDCMD_MERLOSETMMR>(handle, record);
}

BRDERROR brdMERLOSetCMR(uint32_t handle, void *record) {
  return send_record<BRDCMD_MERLOSETCMR>(handle, record);
}

// The status bytes are optional; the control record is not.
BRDERROR brdMERLOCounterControl(uint32_t handle, BRDMERLOMULTICTRL *control, uint8_t *status) {
  if (!control) return null_argument();
  // A null `status` travels on inside the record.
  Am9513ControlRecord record{control, status};
  return send<BRDCMD_MERLOCOUNTERCONTROL>(handle, &record);
}

// Counters 1-5 are on chip 1 (group 1), 6-10 on chip 2 (group 2).
BRDERROR brdMERLOSingleCounterControl(uint32_t handle, uint8_t counter, uint8_t action) {
  BRDMERLOMULTICTRL control{};
  // Counter 7 becomes local counter 2 of the second chip, mask 0x02. Counter 0 lands in group 1
  // with an empty mask. The group not chosen keeps the zero action and mask it was initialised
  // with.
  if (counter < 6) {
    control.Group1Action = action;
    control.Group1Mask = counter_mask(counter);
  } else {
    control.Group2Action = action;
    control.Group2Mask = counter_mask(counter - 5);
  }
  uint8_t status[2] = {}; // the board stores both chips' status bytes
  return brdMERLOCounterControl(handle, &control, status);
}

BRDERROR brdMERLOSetLoadRegister(uint32_t handle, uint8_t counter, uint16_t value) {
  return send_register<BRDCMD_MERLOSETLOADREGISTER>(handle, counter, value);
}

BRDERROR brdMERLOSetHoldRegister(uint32_t handle, uint8_t counter, uint16_t value) {
  return send_register<BRDCMD_MERLOSETHOLDREGISTER>(handle, counter, value);
}

BRDERROR brdMERLOReadHoldRegister(uint32_t handle, uint8_t counter, uint16_t *value) {
  if (!value) return null_argument();
  // The value starts at 0 because it is copied to the caller even after an error; a command that
  // fails before filling the record therefore yields 0.
  Am9513RegisterRecord record{counter, 0, 0};
  BRDERROR err = send<BRDCMD_MERLOREADHOLDREGISTER>(handle, &record);
  *value = record.Value;
  return err;
}

BRDERROR brdMERLOSpecialCounterFunction(uint32_t handle, void *record) {
  return send_record<BRDCMD_MERLOSPECIALCOUNTERFUNCTION>(handle, record);
}

BRDERROR brdMERLOMeasureFrequency(uint32_t handle, uint8_t gate_interval, uint8_t input_source,
                                  float *frequency) {
  if (!frequency) return null_argument();
  // `Result` is preset to 0 for the same reason as in the hold register read: the caller's float
  // is written whatever the command returns.
  Am9513FrequencyRecord record{gate_interval, input_source, {}, 0.0f};
  BRDERROR err = send<BRDCMD_MERLOMEASUREFREQUENCY>(handle, &record);
  *frequency = record.Result;
  return err;
}

BRDERROR brdMERLOMeasurePeriod(uint32_t handle, uint8_t time_base, float *period) {
  if (!period) return null_argument();
  // The time base is the second field; the first is sent as 0.
  Am9513PeriodRecord record{0, time_base, {}, 0.0f};
  BRDERROR err = send<BRDCMD_MERLOMEASUREPERIOD>(handle, &record);
  *period = record.Result;
  return err;
}

BRDERROR brdMERLOPulseWidthModulation(uint32_t handle, BRDMERLOPWM *pwm) {
  return send_record<BRDCMD_MERLOPULSEWIDTHMODULATION>(handle, pwm);
}

BRDERROR brdWatchdogEnable(uint32_t handle, uint16_t timer1, uint8_t timer2, int32_t options) {
  // Only the low byte of `options` is kept, so 0x101 arrives as 1. The cast is needed because
  // brace initialisation rejects a narrowing conversion.
  BRDWDPARAMS params{timer1, timer2, static_cast<uint8_t>(options)};
  return send<BRDCMD_WATCHDOGENABLE>(handle, &params);
}

BRDERROR brdWatchdogDisable(uint32_t handle) {
  return send<BRDCMD_WATCHDOGDISABLE>(handle);
}

BRDERROR brdWatchdogTrigger(uint32_t handle) {
  return send<BRDCMD_WATCHDOGTRIGGER>(handle);
}

} // extern "C"
