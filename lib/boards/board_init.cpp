// board_init.cpp - limits, slot, copy, registration, detection and defaults: the
// initialisation every generic-API board module runs with its own parameters.
#include "board_init.h"

#include "board_regs.h"
#include "board_release.h"
#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver.h"

#include <cstring>

namespace brd {
namespace {

// Bytes 57, 58 and 59 of the block: the boards with more than one interrupt level.
constexpr unsigned kFirstExtraLevel = 1; // index in Settings56 (block offset 56)

bool level_ok(uint32_t allowed, unsigned level) {
  return allowed == kAnyLevel || (level < 32 && ((allowed >> level) & 1));
}

bool both_unset(const uint8_t *levels) {
  return levels[0] == 0 && levels[1] == 0;
}

bool levels_ok(const IrqRule &rule, const BRDINITPARAMS &params) {
  if (rule.count <= 1) return level_ok(rule.allowed, params.IntLevel);
  uint8_t levels[3];
  std::memcpy(levels, &params.Settings56[kFirstExtraLevel], sizeof levels);
  if (rule.count == 2 && both_unset(levels)) levels[0] = levels[1] = params.IntLevel;
  for (unsigned i = 0; i < rule.count; ++i)
    if (!level_ok(rule.allowed, levels[i])) return false;
  return true;
}

// A pair of unset levels means that both sources use the board's IntLevel.
void share_int_level(const IrqRule &rule, BoardConfig &config) {
  uint8_t *levels = &config.Settings56[kFirstExtraLevel];
  if (rule.count == 2 && both_unset(levels)) levels[0] = levels[1] = config.IntLevel;
}

// The steps after registration that every initialisation shares.
BRDERROR finish_init(const BoardModule &module, BoardInfo *board, uint16_t slot) {
  if (module.detect && !module.detect(board)) {
    module.release(slot);
    return set_error(1, "HARDWARE FAILURE");
  }
  reset_interrupt_state(board);
  install_hooks(board, module.hooks);
  if (module.defaults) module.defaults(board);
  mark_in_use(board);
  return 0;
}

// A registration that failed part-way leaves its context; the slot is about to be
// freed, so nothing could release it later.
BRDERROR undo_registration(BoardInfo *board, BRDERROR error) {
  LastErrorKept kept;
  BoardRelease(board);
  return error;
}

} // namespace

// Reads and writes the caller's block in its PCI layout.
static_assert(sizeof(BRDINITPARAMS) == sizeof(PciConfig));
PciConfig pci_layout(const BRDINITPARAMS *params) {
  PciConfig pci;
  std::memcpy(&pci, params, sizeof pci);
  return pci;
}
void store_pci_layout(BRDINITPARAMS *params, const PciConfig &pci) {
  std::memcpy(params, &pci, sizeof pci);
}

void return_pci_resources(BoardInfo *board, BRDINITPARAMS *params) {
  PciConfig pci = pci_layout(params);
  std::memcpy(pci.MemoryBase, board->Pci.MemoryBase, sizeof pci.MemoryBase);
  std::memcpy(pci.MemoryMapped, board->Pci.MemoryMapped, sizeof pci.MemoryMapped);
  std::memcpy(pci.IoBase, board->Pci.IoBase, sizeof pci.IoBase);
  std::memcpy(pci.Interrupt, board->Pci.Interrupt, sizeof pci.Interrupt);
  store_pci_layout(params, pci);
  board->Config.BaseAddress = static_cast<uint16_t>(board->Pci.IoBase[0]);
  board->Config.IntLevel = static_cast<uint8_t>(board->Pci.Interrupt[0]);
}

bool probe(const BoardInfo *board, const Probe &p) {
  write_reg(board, p.write_offset, p.value);
  return (read_reg(board, p.read_offset) & p.mask) == p.expect;
}

bool probe_nibble(const BoardInfo *board, uint8_t offset) {
  uint8_t kept = read_reg(board, offset);
  if (!probe(board, {offset, 0x0A, offset, 0x0F, 0x0A})) return false;
  write_reg(board, offset, kept);
  return true;
}

void install_hooks(BoardInfo *board, const HookSet &hooks) {
  board->IntEnableHook = hooks.enable;
  board->IntDisableHook = hooks.disable;
  board->OverflowCheckHook = hooks.overflow;
  board->ChannelHook = reinterpret_cast<void *>(hooks.channel);
  board->LowChannel = kNoChannel;
  board->HighChannel = kNoChannel;
}

void reset_interrupt_state(BoardInfo *board) {
  board->IntActive = 0;
  board->ActiveInts = 0;
  for (IntOperation &op : board->IntOperation) {
    op.Transfers = 0;
    op.TotalTransfers = 0;
    op.UserFunc = nullptr;
    op.UserMode = 0;
  }
}

BRDERROR reserve_slot(BRDINITPARAMS *params, BoardInfo **board) {
  uint16_t slot = allocate_slot();
  if (slot == kNoSlot) return set_error(15, "MAXIMUM NUMBER OF BOARDS REACHED");
  params->Handle = slot;
  *board = board_info(slot);
  if (!*board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  clear_reserved_slot(*board);
  return 0;
}

BRDERROR init_board(const BoardModule &module, const BoardResources &resources,
                    BRDINITPARAMS *params) {
  if (params->BaseAddress < module.base_low || params->BaseAddress > module.base_high)
    return set_error(5, module.base_text);
  if (!levels_ok(module.irq, *params)) return set_error(5, module.irq_text);
  // Before the copy, so the board gets this clock whatever the caller gave.
  if (module.clock_hz) params->ClockFrequency = module.clock_hz;

  BoardInfo *board = nullptr;
  if (BRDERROR error = reserve_slot(params, &board)) return error; // until the command returns
  uint16_t slot = params->Handle;
  std::memcpy(&board->Config, params, sizeof board->Config);
  share_int_level(module.irq, board->Config);

  if (BRDERROR error = IsaRegister(board, resources)) return undo_registration(board, error);
  return finish_init(module, board, slot);
}

BRDERROR init_pci_board(const BoardModule &module, const BoardResources &resources,
                        BRDINITPARAMS *params) {
  BoardInfo *board = nullptr;
  if (BRDERROR error = reserve_slot(params, &board)) return error;
  uint16_t slot = params->Handle;

  PciConfig pci = pci_layout(params);
  if (pci.VendorId == 0) {
    pci.VendorId = kPciVendorId;
    if (module.pci_device_id) pci.DeviceId = module.pci_device_id;
    pci.IoRangeIndex = 0;
    store_pci_layout(params, pci);
  }
  board->Pci = pci;
  if (BRDERROR error = PciRegister(board, resources)) return undo_registration(board, error);

  return_pci_resources(board, params);
  return finish_init(module, board, slot);
}

} // namespace brd
