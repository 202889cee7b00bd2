// fifo_da.cpp - polled D/A output of the FIFO A/D family: single conversions, the scan
// that updates channels one by one (KORMAN) and the scans that hold the outputs until the
// last enabled channel is written, and the KORMANI's D/A configuration.
#include "fifo_da.h"

#include "board_regs.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "fifo_family.h"
#include "fifo_regs.h"

namespace brd::fifo {
namespace {

constexpr uint32_t kDaTimeoutMs = 3000;
constexpr uint32_t kMax12 = 4095;
constexpr uint32_t kMax16 = 65535;

constexpr const char *kBadChannel = "INVALID CHANNEL SPECIFIED";
constexpr const char *kBusyTimedOut = "DACBUSY BIT TIMED OUT";
constexpr const char *kBadCodePointer = "INVALID OUTPUT CODE POINTER SPECIFIED";

bool da_ready(const BoardInfo *board) {
  return wait_reg_bit(board, kBusyStatus, kDacBusyBit, 0, kDaTimeoutMs);
}

uint8_t channel_bits(unsigned channel) {
  return static_cast<uint8_t>(channel << kDaChannelShift);
}

// One channel's code into the converter: waits for it to be free before and after.
// `hold` keeps the output until a later write without it.
bool write_channel(const BoardInfo *board, unsigned channel, uint32_t code, bool wide,
                   uint8_t hold) {
  bool ready = da_ready(board);
  if (wide) {
    write_da16_data(board, code);
    write_reg(board, kDaControl, static_cast<uint8_t>(channel_bits(channel) | hold));
  } else {
    write_reg(board, kDaLow, static_cast<uint8_t>(code));
    write_reg(board, kDaControl,
              static_cast<uint8_t>(channel_bits(channel) | hold | ((code >> 8) & kDaDataHigh)));
  }
  return da_ready(board) && ready;
}

// A conversion on its own is followed by one read of the control register.
BRDERROR convert(const BoardInfo *board, unsigned channel, uint32_t code, bool wide) {
  bool done = write_channel(board, channel, code, wide, 0);
  read_reg(board, kDaControl);
  if (!done) return set_error(20, kBusyTimedOut);
  return 0;
}

// KORMANI from revision 96: enhanced features on and the configuration read before the
// code width applies. False when the board takes 12-bit codes.
bool open_kormani(const BoardInfo *board) {
  if (board->Config.FpgaRevision < kDa16BitRevision) return false;
  enhanced_features(board, true);
  select_page(board, kPageDa);
  read_reg(board, kDaConfig);
  return da_16bit(board);
}

// How the scans that update together differ.
enum class ScanCheck { Formatted, Plain };

BRDERROR scan_together(const BoardInfo *board, const BRDDASCAN *scan, bool kormani,
                       ScanCheck check) {
  if (!scan || !scan->OutputCodes) return set_error(5, kBadCodePointer);
  bool wide = false;
  if (kormani)
    wide = open_kormani(board);
  else
    enhanced_features(board, true);
  const uint32_t limit = wide ? kMax16 : kMax12;
  const uint32_t *codes = scan->OutputCodes;
  int last = 0;
  for (int c = 0; c < kDaChannels; ++c) {
    if (!scan->ChannelEnable[c]) continue;
    if (codes[c] > limit) {
      if (check == ScanCheck::Plain) return set_error(5, "INVALID D/A CODE ");
      return set_error_fmt(5, "INVALID D/A CODE %u, CHAN #%d", codes[c], c);
    }
    last = c;
  }
  // Every output but the last enabled one is held, so all change together.
  for (int c = 0; c <= last; ++c) {
    if (!scan->ChannelEnable[c]) continue;
    if (!write_channel(board, c, codes[c], wide, c == last ? 0 : kDaHold))
      return set_error(20, kBusyTimedOut);
  }
  return 0;
}

} // namespace

bool da_16bit(const BoardInfo *board) {
  return board->Config.BoardType == BRD_KORMANI && board->Config.FpgaRevision >= kDa16BitRevision &&
         board->Config.Setting51 != 0;
}

void write_da16_data(const BoardInfo *board, uint32_t code) {
  enhanced_features(board, true);
  select_page(board, kPageDa);
  write_reg(board, kDa16Low, static_cast<uint8_t>(code));
  write_reg(board, kDa16High, static_cast<uint8_t>(code >> 8));
}

BRDERROR da_convert(BoardInfo *board, void *record) {
  const auto *r = static_cast<const DaConvertRecord *>(record);
  const uint32_t code = r->Code;
  if (r->Channel >= kDaChannels) return set_error(5, kBadChannel);
  if (code > kMax12) return set_error(5, "INALID OUTPUT CODE SPECIFIED");
  return convert(board, r->Channel, code, false);
}

// Below revision 96 a code above 4095 would spill into the channel bits, so it is refused
// there as well.
BRDERROR da_convert_kormani(BoardInfo *board, void *record) {
  const auto *r = static_cast<const DaConvertRecord *>(record);
  const uint32_t code = r->Code;
  if (r->Channel >= kDaChannels) return set_error(5, kBadChannel);
  const bool wide = open_kormani(board);
  if (code > (wide ? kMax16 : kMax12)) return set_error(5, "INVALID OUTPUT CODE SPECIFIED");
  return convert(board, r->Channel, code, wide);
}

BRDERROR da_scan_each(BoardInfo *board, void *record) {
  const auto *scan = static_cast<const BRDDASCAN *>(record);
  if (!scan || !scan->OutputCodes) return set_error(5, kBadCodePointer);
  const uint32_t *codes = scan->OutputCodes;
  bool skipped = false;
  for (int c = 0; c < kDaChannels; ++c) {
    if (!scan->ChannelEnable[c]) continue;
    if (codes[c] > kMax12) {
      skipped = true; // the other channels are still written
      continue;
    }
    if (BRDERROR error = convert(board, c, codes[c], false)) return error;
  }
  if (skipped) return set_error(5, "INVALID D/A CODE");
  return 0;
}

BRDERROR da_scan_together(BoardInfo *board, void *record) {
  return scan_together(board, static_cast<const BRDDASCAN *>(record), false, ScanCheck::Formatted);
}
BRDERROR da_scan_together_kormani(BoardInfo *board, void *record) {
  return scan_together(board, static_cast<const BRDDASCAN *>(record), true, ScanCheck::Formatted);
}
BRDERROR da_scan_together_argola(BoardInfo *board, void *record) {
  return scan_together(board, static_cast<const BRDDASCAN *>(record), false, ScanCheck::Plain);
}

BRDERROR da_settings_kormani(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDDASETTINGS *>(record);
  if (!s) return set_error(2, "SOFTWARE FAILURE");
  if (s->Range >= 4 || s->Polarity >= 2) return set_error(5, "INVALID GAIN SPECIFIED");
  const auto config =
      static_cast<uint8_t>((s->Setting5 & 1) * 16 + s->Range * 2 + (s->Polarity == 1 ? 1 : 0));
  enhanced_features(board, true);
  select_page(board, kPageDa);
  write_reg(board, kDaConfig, config);
  SleepMs(5);
  return 0;
}

} // namespace brd::fifo
