// flat_init.cpp - initialisation of the PCI digital boards NAVIMAX and ZANDER after the
// shared PCI steps, their LED and ZANDER's configuration setting.
#include "flat_board.h"

#include "core/registry.h"

#include <cstring>

namespace brd::direct::flat {
namespace {

BRDERROR no_interrupt_work(BoardInfo *, uint32_t) {
  return 0;
}

// Identification registers 123, 122, 125, 124, 127, 126, read in this order.
constexpr unsigned kIdOrder[] = {123, 122, 125, 124, 127, 126};

} // namespace

BRDERROR init(const FlatBoard &b, BRDINITPARAMS *params, ZANDERINFO *info) {
  BoardInfo *board = nullptr;
  if (BRDERROR error = pci_register_board(b.defaults, params, &board)) return error;
  if (info) {
    info->BaseAddress = board->Config.BaseAddress;
    info->IntLevel = board->Config.IntLevel;
  }
  uint8_t id = read_reg(board, kBoardId);
  if (id != b.board_id) return set_error(1, b.id_text); // InUse stays 0
  mark_in_use(board);
  uint8_t fpga = read_reg(board, kFpgaVersion);
  board->Config.FpgaRevision = static_cast<uint16_t>(id * 256 + fpga);

  // The initialisation reads the identification block once more in its own order.
  uint32_t ids[2 + std::size(kIdOrder)] = {read_reg(board, kBoardId),
                                           read_reg(board, kFpgaVersion)};
  for (size_t i = 0; i < std::size(kIdOrder); ++i)
    ids[2 + i] = read_reg(board, kIdOrder[i]);
  if (info) {
    static_assert(sizeof ids == sizeof *info - offsetof(ZANDERINFO, BoardId));
    std::memcpy(&info->BoardId, ids, sizeof ids);
  } else { // NAVIMAX
    read_reg(board, kNavimaxRead117);
    write_reg(board, kNavimaxWrite239, 0x80);
  }
  board->IntEnableHook = no_interrupt_work;
  board->IntDisableHook = no_interrupt_work;
  std::memset(board->DioShadow, 0, b.model.dio_ports);
  return 0;
}

BRDERROR led(BoardInfo *board, uint32_t value) {
  if (!board) return set_error(5, kNullArgument);
  if (value > 1) return set_error(5, "INVALID VALUE SPECIFIED : 1 = ON, 0 = OFF ");
  write_reg(board, kLed, static_cast<uint8_t>(1 - value)); // 0 lights it
  return 0;
}

// Bits 1-2 carry the complement of the setting; bit 0 is pulsed high for 2 ms.
BRDERROR zander_config(BoardInfo *board, uint32_t value, unsigned reg) {
  if (!board) return set_error(5, kNullArgument);
  if (value > 3) return set_error(5, "INVALID VALUE SPECIFIED : The valid values are 0-3");
  uint8_t c = static_cast<uint8_t>(2 * (255 - value));
  write_reg(board, reg, 0);
  write_reg(board, reg, c);
  write_reg(board, reg, static_cast<uint8_t>(c + 1));
  SleepMs(2);
  write_reg(board, reg, c);
  return 0;
}

} // namespace brd::direct::flat
