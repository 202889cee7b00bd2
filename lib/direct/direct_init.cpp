// direct_init.cpp - the initialisation steps the paged FPGA boards share, their release,
// the page register and the LED.
#include "direct_init.h"

#include "boards/board_init.h"
#include "boards/board_release.h"
#include "boards/descriptor.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/int_engine.h"

#include <cstring>

namespace brd::direct {
namespace {

constexpr const char *kIrqText =
    "Invalid Interrupt number specified. The valid values are 5,7,9 and 15 ";

bool base_ok(uint16_t base) {
  return base == 0x200 || base == 0x240 || base == 0x280 || base == 0x300;
}

// The level code of page 7 register 2, by interrupt level; levels were checked before.
uint8_t level_code(uint8_t level) {
  switch (level) {
  case 7:
    return 0;
  case 5:
    return 1;
  case 9:
    return 2;
  default:
    return 3; // 15
  }
}

BRDERROR no_interrupt_work(BoardInfo *, uint32_t) {
  return 0;
}

// The board is registered under the caller's type with that type's resources, but over
// the whole span it decodes (the page register is at +15).
BoardResources resources_for(uint8_t type) {
  BoardResources resources = descriptor_of(type).io;
  if (resources.io_length) resources.io_length = kPortSpan;
  return resources;
}

} // namespace

BRDERROR require_ad(const Model &model, const char *text) {
  return model.presence->ad.load(std::memory_order_relaxed) ? 0 : set_error(3, text);
}

BRDERROR require_da(const Model &model, const char *text) {
  return model.presence->da.load(std::memory_order_relaxed) ? 0 : set_error(3, text);
}

BRDERROR register_paged(BRDINITPARAMS *params, BoardInfo **out) {
  BoardInfo *board = nullptr;
  if (BRDERROR error = reserve_slot(params, &board)) return error;
  std::memcpy(&board->Config, params, sizeof board->Config);
  board->IntActive = 0;

  // From here on a failure keeps the slot reserved: the caller frees it with the handle.
  if (BRDERROR error = IsaRegister(board, resources_for(params->BoardType))) return error;
  board->IntEnableHook = no_interrupt_work;
  board->IntDisableHook = no_interrupt_work;
  IntResetOperations(board);
  *out = board;
  return 0;
}

BRDERROR init_board(const Model &model, const InitSteps &steps, BRDINITPARAMS *params, void *info) {
  if (!params || !info) return set_error(5, kNullArgument);
  if (!base_ok(params->BaseAddress)) return set_error(5, model.base_text);
  uint8_t level = params->IntLevel;
  if (level != 5 && level != 7 && level != 9 && level != 15) return set_error(5, kIrqText);

  BoardInfo *board = nullptr;
  if (BRDERROR error = register_paged(params, &board)) return error;

  select_page(board, kPageControl);
  if (steps.required_id && read_reg(board, kBoardId) != steps.required_id)
    return set_error(1, "Could not perform Read operation to the Board");
  mark_in_use(board);
  std::memset(board->DioShadow, 0, model.dio_ports);

  Identity id{};
  id.board_id = read_reg(board, kBoardId);
  id.fpga = read_reg(board, kFpgaVersion);
  board->Config.FpgaRevision = static_cast<uint16_t>(id.board_id * 256 + id.fpga);
  id.reg13 = read_reg(board, kIdReg13);
  id.reg9 = read_reg(board, kIdReg9);
  id.reg8 = read_reg(board, kIdReg8);
  id.reg10 = read_reg(board, kIdReg10);
  if (steps.writes_level)
    write_reg(board, kIntSelect, level_code(level));
  else
    write_reg(board, kControl3, 0);

  select_page(board, kPagePresence);
  id.ad = read_reg(board, kAdFitted) >> model.ad_shift;
  id.da = read_reg(board, kDaFitted) >> model.da_shift;
  model.presence->ad.store(id.ad, std::memory_order_relaxed);
  model.presence->da.store(id.da, std::memory_order_relaxed);
  steps.fill(info, id);

  if (steps.no_daq_text && id.ad == 0 && id.da == 0) {
    select_page(board, kPageAd);
    return set_error(3, steps.no_daq_text);
  }
  if (steps.converter_startup) {
    select_page(board, kPageDa);
    if (id.da && steps.converter_startup(board)) return 2; // the wait's error stays recorded
  }
  select_page(board, kPageAd);
  return 0;
}

BRDERROR free_board(BRDHANDLE handle) {
  return full_release(handle);
}

BRDERROR set_page(BoardInfo *board, uint8_t page) {
  if (page > kMaxPage) return 5; // nothing recorded
  if (!board) return set_error(5, kNullArgument);
  select_page(board, page);
  return 0;
}

BRDERROR set_led(BoardInfo *board, uint32_t enable, bool as_given) {
  if (!board) return set_error(5, kNullArgument);
  if (enable > 1) return set_error(5, "Valid values are Enable=0 or Enable=1");
  select_page(board, kPageControl);
  write_reg(board, kLed, static_cast<uint8_t>(as_given ? enable : enable ? 0 : 1)); // 0 lights it
  select_page(board, kPageAd);
  return 0;
}

} // namespace brd::direct
