// fifo_waveform.cpp - the waveform generator: command byte, buffer depth and the two
// configuration codes, and the loading of one buffer entry. The meanings of the command
// values and codes belong to the board; they are passed through.
#include "fifo_waveform.h"

#include "board_regs.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "fifo_da.h"
#include "fifo_family.h"
#include "fifo_regs.h"

namespace brd::fifo {
namespace {

constexpr uint16_t kNoWaveformRevision = 81;
constexpr uint32_t kMaxDepth = 1024;
constexpr uint32_t kDepthStep = 64;

BRDERROR refuse_revision(const BoardInfo *board) {
  if (board->Config.FpgaRevision == kNoWaveformRevision)
    return set_error(3, "THIS FPGA REV DOES NOT SUPPORT D/A WAVE FORM");
  return 0;
}

BRDERROR null_record() {
  return set_error(5, "ARGUMENT CANNOT BE NULL!");
}

void write_address(const BoardInfo *board, uint32_t address) {
  write_reg(board, kWgAddressLow, static_cast<uint8_t>(address));
  write_reg(board, kWgAddressHigh, static_cast<uint8_t>(address >> 8));
}

} // namespace

BRDERROR wg_command(BoardInfo *board, void *record) {
  if (BRDERROR error = refuse_revision(board)) return error;
  select_page(board, kPageWaveform);
  write_reg(board, kWgCommand, static_cast<uint8_t>(*static_cast<const uint32_t *>(record)));
  return 0;
}

// A depth of 0 passes both checks and gives depth code 15, the same as 1024.
BRDERROR wg_config_set(BoardInfo *board, void *record) {
  if (BRDERROR error = refuse_revision(board)) return error;
  const auto *config = static_cast<const BRDWGCONFIG *>(record);
  if (!config) return null_record();
  if (config->Depth > kMaxDepth) return set_error(5, "WG DEPTH IS TOO LARGE (MAX = 1024)");
  if (config->Depth % kDepthStep) return set_error(5, "WG DEPTH MUST BE A MULTIPLE OF 64");
  const uint32_t value =
      (config->Depth / kDepthStep - 1) * 16 + config->Bits32 * 4 + config->Bits10;
  select_page(board, kPageWaveform);
  write_reg(board, kWgConfig, static_cast<uint8_t>(value));
  return 0;
}

BRDERROR wg_config_get(BoardInfo *board, void *record) {
  if (BRDERROR error = refuse_revision(board)) return error;
  auto *config = static_cast<BRDWGCONFIG *>(record);
  if (!config) return null_record();
  select_page(board, kPageWaveform);
  const uint8_t b = read_reg(board, kWgConfig);
  config->Depth = (b / 16u + 1) * kDepthStep;
  config->Bits32 = (b / 4u) & 3;
  config->Bits10 = b & 3u;
  return 0;
}

// No range checks: address, code and channel are the board's to interpret.
BRDERROR wg_buffer_set(BoardInfo *board, void *record) {
  if (BRDERROR error = refuse_revision(board)) return error;
  const auto *entry = static_cast<const WgBufferRecord *>(record);
  select_page(board, kPageWaveform);
  const auto channel = static_cast<uint8_t>(entry->Channel << kDaChannelShift);
  if (da_16bit(board)) {
    // The 16-bit path has no hold.
    write_da16_data(board, entry->Code);
    select_page(board, kPageWaveform);
    write_address(board, entry->Address);
    write_reg(board, kDaControl, static_cast<uint8_t>(channel + kWaveformLoad));
    return 0;
  }
  write_reg(board, kDaLow, static_cast<uint8_t>(entry->Code));
  write_reg(board, kDaControl,
            static_cast<uint8_t>(channel + entry->Hold * kDaHold + kWaveformLoad +
                                 ((entry->Code >> 8) & kDaDataHigh)));
  write_address(board, entry->Address);
  return 0;
}

} // namespace brd::fifo
