// fifo_cal_common.cpp - what the FIFO family's calibrations share: each member's own
// settings, convert and reference addresses, the reference voltages in the EEPROM, the
// A/D and D/A steps and the averaging of samples.
#include "fifo_cal.h"

#include "board_regs.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "fifo_ad.h"
#include "fifo_da.h"
#include "fifo_family.h"
#include "ref_voltage.h"

#include <cstring>
#include <string>

namespace brd::fifo::calib {
namespace {

// First EEPROM byte of the reference block. An entry takes three bytes, so seven entries fill 32
// to 52 here, and 8 to 28 from the ARGOLA's address.
constexpr uint8_t kReferenceAddress = 32;
constexpr uint8_t kArgolaReferenceAddress = 8;
constexpr uint32_t kAverageSettleMs = 5;

constexpr Member kKorman{ad_settings_korman, da_convert, kReferenceAddress, false};
constexpr Member kKormani{ad_settings_kormani, da_convert_kormani, kReferenceAddress, true};
constexpr Member kEnhanced{ad_settings, da_convert, kReferenceAddress, false};
constexpr Member kArgola{ad_settings, da_convert, kArgolaReferenceAddress, false};

} // namespace

// Board types without a case of their own get the enhanced settings with the plain D/A convert.
const Member &member_of(const BoardInfo *board) {
  switch (board->Config.BoardType) {
  case BRD_KORMAN:
    return kKorman;
  case BRD_KORMANI:
    return kKormani;
  case BRD_ARGOLA:
    return kArgola;
  default:
    return kEnhanced;
  }
}

BRDERROR not_supported() {
  return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

BRDERROR refuse_older(const BoardInfo *board) {
  return uses_older_eeprom(board) ? not_supported() : 0;
}

// Entry i starts at first + 3 * i, so with first = 32 entry 2 is read from bytes 38 to 40. A
// failed read returns at once and leaves the later elements of `out` untouched.
BRDERROR read_references(const BoardInfo *board, References *out) {
  const uint8_t first = member_of(board).references;
  for (int i = 0; i < kReferences; ++i) {
    brd::cal::RefVoltageEntry entry{};
    for (int b = 0; b < 3; ++b)
      if (BRDERROR error = read_eeprom(board, static_cast<uint8_t>(first + 3 * i + b), &entry[b]))
        return error;
    (*out)[i] = brd::cal::decode_reference(entry);
  }
  return 0;
}

void store_references(const References &refs, void *field) {
  std::memcpy(field, refs.data(), sizeof refs);
}

// Bits 0-1 of `code` are the gain, bit 2 the polarity and bit 3 the range: 13 (binary 1101) gives
// gain 1, polarity 1, range 1.
BRDERROR set_ad(BoardInfo *board, uint8_t code, uint8_t channel, bool load_cal) {
  BRDADSETTINGS s{};
  s.CurrentChannel = channel;
  s.Gain = code & 3;
  s.Range = (code >> 3) & 1;
  s.Polarity = (code >> 2) & 1;
  s.LoadCal = load_cal ? 1 : 0;
  return member_of(board).settings(board, &s);
}

BRDERROR set_da0(BoardInfo *board, uint32_t code) {
  DaConvertRecord r{0, code};
  return member_of(board).convert(board, &r);
}

// The mean is zeroed first, so a failure leaves 0 there; da_cal_verify relies on this when it
// ignores errors.
BRDERROR average(BoardInfo *board, int n, float *mean) {
  *mean = 0;
  if (n <= 0) return set_error(2, "SOFTWARE FAILURE"); // no samples, no mean
  // Samples queued before the last change of output or trim must not enter the mean, so the reset
  // comes before the wait and the sampling.
  reset_ad_fifo(board);
  SleepMs(kAverageSettleMs);
  int64_t sum = 0;
  if (BRDERROR error = brd::cal::sum_of(n, [&](int16_t *v) { return ad_sample(board, v); }, &sum))
    return error;
  *mean = static_cast<float>(sum) / static_cast<float>(n);
  return 0;
}

// `value` must fit a byte. binary_search keeps to this: its steps 64, 32, ... 1 add up to 127, so
// from 128 it stays within 1 to 255.
BRDERROR trim(BoardInfo *board, uint8_t dac, int value) {
  if (write_trim(board, dac, static_cast<uint8_t>(value))) return as_software_failure();
  return 0;
}

// Call it directly after the failing step, since it takes the text from the last error.
BRDERROR as_software_failure() {
  std::string text = last_error_text(); // copied: set_error rewrites the buffer it is in
  return set_error(2, text.c_str());
}

} // namespace brd::fifo::calib

namespace brd::fifo {

// The caller's array is written only once all seven entries have been read.
BRDERROR get_references_command(BoardInfo *board, double *references) {
  calib::References refs{};
  BRDERROR error = calib::read_references(board, &refs);
  if (!error) calib::store_references(refs, references);
  return error;
}

// Every voltage is checked before any byte is written, so a refused set leaves the
// stored references whole.
BRDERROR set_references_command(BoardInfo *board, const double *values) {
  double references[kReferences];
  // The check and the encoding both work on this copy.
  std::memcpy(references, values, sizeof references);
  if (BRDERROR error = brd::cal::check_references(references, kReferences)) return error;
  const uint8_t first = calib::member_of(board).references;
  for (int i = 0; i < kReferences; ++i) {
    brd::cal::RefVoltageEntry entry{};
    brd::cal::encode_reference(references[i], &entry);
    // Same three-byte layout as read_references. A failed write ends the loop, with the entries
    // before it already replaced.
    for (int b = 0; b < 3; ++b)
      if (BRDERROR error = write_eeprom(board, static_cast<uint8_t>(first + 3 * i + b), entry[b]))
        return error;
  }
  return 0;
}

} // namespace brd::fifo
