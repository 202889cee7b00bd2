// sbc_da.cpp - D/A convert, convert scan and MIRADAIII's D/A settings.
#include "sbc_da.h"

#include "board_regs.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "sbc.h"
#include "sbc_regs.h"

namespace brd::sbc {
namespace {

bool da_idle(const BoardInfo *board) {
  return wait_reg_bit(board, kControl, kDaBusyBit, 0, kDaTimeoutMs);
}

} // namespace

// Neither checks the code nor waits: callers keep it within kDaMaxCode and poll the busy bit
// afterwards. Code 0xABC goes out as 0xBC, then 0x0A combined with the shifted channel.
void write_da(const BoardInfo *board, uint8_t channel, uint16_t code) {
  write_reg(board, kDaLow, static_cast<uint8_t>(code));
  write_reg(board, kDaHigh,
            static_cast<uint8_t>((code >> 8 & kDaDataHigh) | channel << kDaChannelShift));
}

BRDERROR da_convert(BoardInfo *board, void *record) {
  const auto *r = static_cast<const DaConvertRecord *>(record);
  if (r->Channel >= kDaChannels) return set_error(5, "INVALID NUM CHANNELS SPECIFIED");
  if (r->Code > kDaMaxCode) return set_error(5, "INVALID OUTPUT CODE SPECIFIED");
  write_da(board, r->Channel, static_cast<uint16_t>(r->Code));
  // The wait's own error is the result here, whereas the scan reports a timeout with its own text.
  return WaitForBit(reg_port(board, kControl), kDaBusyBit, 0, kDaTimeoutMs);
}

// The valid codes are written; a code out of range is reported once all are.
BRDERROR da_convert_scan(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDDASCAN *>(record);
  if (!s->OutputCodes) return set_error(5, "INVALID OUTPUT CODE SPECIFIED");
  bool skipped = false;
  for (uint8_t channel = 0; channel < kDaChannels; ++channel) {
    if (!s->ChannelEnable[channel]) continue;
    // Codes are indexed by channel, not packed: with only channels 1 and 3 enabled, entries 1 and
    // 3 are used.
    const uint32_t code = s->OutputCodes[channel];
    if (code > kDaMaxCode) {
      skipped = true;
      continue;
    }
    write_da(board, channel, static_cast<uint16_t>(code));
    // Each conversion must finish before the next code is written. A timeout ends the scan at
    // once, leaving later channels unwritten and taking precedence over a skipped code.
    if (!da_idle(board)) return set_error(20, "DACBUSY STUCK HIGH");
  }
  if (skipped) return set_error(5, "INVALID DA CODE");
  return 0;
}

// Leaves page 2 selected; the next operation that uses the window selects its own.
BRDERROR da_settings(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDDASETTINGS *>(record);
  if (s->Polarity > 1) return set_error(5, "INVALID POLARITY SPECIFIED");
  select_page(board, kPageAnalog);
  // The bits in kDaSettingsKeep are carried over from the register because it holds more than the
  // D/A settings. Polarity 0 means bipolar, 1 unipolar.
  uint8_t config = (read_reg(board, kAnalogConfig) & kDaSettingsKeep) | kDaEnable;
  if (s->Polarity == 0) config |= kDaBipolar;
  write_reg(board, kAnalogConfig, config);
  return 0;
}

} // namespace brd::sbc
