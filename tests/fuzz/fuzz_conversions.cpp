// fuzz_conversions.cpp - libFuzzer target: the four code/voltage conversion exports on
// a board of any type code (slot 0 in use with the input's type; the handle may name
// another slot or none), with settings, codes and voltages from the input.
//
// Besides the sanitizers it checks what the conversions promise whatever the input: the
// result and the last error agree (a success leaves the record as it was), a result is
// one of the codes they document, a stored A/D code of a 12-bit type lies in 0..4095,
// and a code turned into volts is a number.
#include "brdlib.h"
#include "fuzz_support.h"

#include "core/errors.h"
#include "core/registry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fail(const char *what, int type) {
  std::fprintf(stderr, "fuzz: %s (type %d)\n", what, type);
  std::abort();
}

// The last error agrees with the result: recorded as it is, or untouched on success.
void check_result(BRDERROR rc, int type, bool may_fail) {
  if (rc == 0) {
    if (brd::last_error_code() != 0xEE) fail("a success changed the last error", type);
    return;
  }
  if (!may_fail) fail("a D/A code to volts failed", type);
  if (rc != 4 && rc != 5 && rc != 14) fail("a result the conversions do not give", type);
  if (brd::last_error_code() != rc) fail("the last error does not agree with the result", type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  brdfuzz::Reader in(data, size);
  brd::clear_registry();
  const uint8_t type = in.u8();
  BoardInfo *board = brd::board_info(0);
  board->InUse = 1;
  board->Config.BoardType = type;
  const uint8_t sel = in.u8();
  const uint32_t handle = sel < 0xF0 ? 0 : sel & 0x1F; // slot 0, another slot or none

  BRDADSETTINGS ad;
  BRDDASETTINGS da;
  in.bytes(&ad, sizeof ad);
  in.bytes(&da, sizeof da);
  const int16_t ad_code = static_cast<int16_t>(in.u16());
  const uint32_t da_code = in.u32();
  const double volts_ad = in.f64();
  const double volts_da = in.f64();

  brdfuzz::Guarded volts(sizeof(double)), code16(sizeof(int16_t)), code32(sizeof(uint32_t));
  brd::set_error(0xEE, "untouched");
  BRDERROR rc = brdADCodeToVoltage(handle, ad, ad_code, volts.as<double>());
  check_result(rc, type, true);
  if (rc == 0 && std::isnan(*volts.as<double>())) fail("an A/D code gave no number", type);

  brd::set_error(0xEE, "untouched");
  *code16.as<int16_t>() = 0x5A5A;
  rc = brdVoltageToADCode(handle, ad, volts_ad, code16.as<int16_t>());
  check_result(rc, type, true);
  bool twelve_bit = type == BRD_KORVA || type == BRD_KORVAB || type == BRD_TESSIN;
  int16_t stored = *code16.as<int16_t>();
  if (rc == 0 && handle == 0 && twelve_bit && (stored < 0 || stored > 4095))
    fail("a 12-bit A/D code out of 0..4095", type);

  brd::set_error(0xEE, "untouched");
  rc = brdDACodeToVoltage(handle, da, da_code, volts.as<double>());
  check_result(rc, type, handle >= brd::kMaxBoards);

  brd::set_error(0xEE, "untouched");
  rc = brdVoltageToDACode(handle, da, volts_da, code32.as<uint32_t>());
  check_result(rc, type, true);

  brd::clear_registry();
  brd::set_error(0, "");
  return 0;
}
