// wispdioq.cpp - WISPDIOQ initialisation and release, its model row, LED, lock bits,
// pull-up/down, raw registers and the sub-page.
#include "wispdioq.h"

#include "boards/board_init.h"
#include "boards/board_release.h"
#include "boards/descriptor.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/int_engine.h"

#include <cstdio>
#include <cstring>

namespace brd::direct {
namespace {

constexpr uint8_t kPorts[] = {0, 1, 2, 3, 4, 5};
constexpr const char *kPortText = "INVALID DIO PORT NUMBER SPECIFIED.  VALID VALUES: 0 - 5";

// DioDirect (page 1 register 10 bit 5) says where the ports are: with it, data on page
// 0 and directions on page 2; without it, both on page 0 with the data inverted.
DioPages wispdioq_pages(const BoardInfo *board) {
  select_page(board, wispdioq::kPage1);
  bool direct = (read_reg(board, wispdioq::kCapabilities) >> wispdioq::kDioDirectBit) & 1;
  select_page(board, kPageAd);
  return {kPageAd, direct ? wispdioq::kPage2 : kPageAd, !direct};
}

} // namespace

const Model kWispdioq{.name = "WISPDIOQ",
                      .presence = nullptr,
                      .dio_ports = 6,
                      .ad_shift = 0,
                      .da_shift = 0,
                      .base_text = nullptr,
                      .pwm_config_null_text = nullptr,
                      .pwm_command_null_text = nullptr,
                      .dio_config_port_text = kPortText,
                      .dio_bit_port_text = kPortText,
                      .port0_whole = false,
                      .user_sources = nullptr,
                      .dio_data_regs = kPorts,
                      .dio_dir_regs = kPorts,
                      .dio_port_text = kPortText,
                      .dio_pages = wispdioq_pages,
                      .dio_bit_value_text = "VALUE ARGUMENT MUST BE 0-1!",
                      .dio_all_null_text = "Config pointer is NULL!"};

namespace wispdioq {
namespace {

constexpr uint8_t kBoardIdValue = 0x10;
constexpr uint8_t kMaxPage = 2;

BRDERROR no_interrupt_work(BoardInfo *, uint32_t) {
  return 0;
}

uint32_t bit_of(uint8_t value, uint8_t bit) {
  return (value >> bit) & 1;
}

} // namespace

void select_sub_page(const BoardInfo *board, uint8_t sub_page) {
  uint8_t value = read_reg(board, kLockSubPage);
  write_reg(board, kLockSubPage, static_cast<uint8_t>((value & 0x3F) | (sub_page << 6)));
}

BRDERROR init(BRDINITPARAMS *params, WISPDIOQINFO *info) {
  if (!params || !info) return set_error(5, kNullArgument);
  BoardInfo *board = nullptr;
  if (BRDERROR error = reserve_slot(params, &board)) return error;
  std::memcpy(&board->Config, params, sizeof board->Config);
  board->IntActive = 0;

  // The caller's type decides the registration; the board decodes all sixteen ports.
  BoardResources resources = descriptor_of(params->BoardType).io;
  resources.io_length = kPortSpan;
  if (BRDERROR error = IsaRegister(board, resources)) return error; // the slot stays reserved

  select_page(board, kPage1);
  uint8_t id = read_reg(board, kBoardId);
  if (id != kBoardIdValue) {
    std::printf("Expected Board ID value = 0x10 , Read value = 0x%x \n", id);
    std::fflush(stdout);
    return set_error(1, "Board not present or Could not perform Read operation with Board");
  }
  info->BoardId = id;
  info->IdReg13 = read_reg(board, 13);
  info->IdReg14 = read_reg(board, 14);
  info->IdReg12 = read_reg(board, 12);
  uint8_t caps = read_reg(board, kCapabilities);
  info->SerialAddrConfig = bit_of(caps, kSerialAddrConfigBit);
  info->DioDirect = bit_of(caps, kDioDirectBit);
  info->SerialConfig = bit_of(caps, kSerialConfigBit);

  std::memset(board->DioShadow, 0, kWispdioq.dio_ports);
  board->IntEnableHook = no_interrupt_work;
  board->IntDisableHook = no_interrupt_work;
  select_page(board, kPageAd);
  // InUse stays 0: the generic API does not take this handle. Its events are its own
  // from here on, not while the record above was being filled.
  mark_registered(board);
  return 0;
}

// A release that cannot undo the registration keeps the slot, so that the caller
// hears of it and can free the board again.
BRDERROR free_board(BRDHANDLE handle) {
  return simple_release(handle);
}

BRDERROR led(BoardInfo *board, uint32_t state) {
  if (!board) return set_error(5, kNullBoard);
  if (state > 1) return set_error(5, "Valid values are State=0 or State=1");
  select_page(board, kPage1);
  write_reg(board, kCapabilities, static_cast<uint8_t>(state));
  select_page(board, kPageAd);
  return 0;
}

// Values up to 0x3F pass, whatever the text says: one lock bit for each of six ports.
BRDERROR dio_lock(BoardInfo *board, uint32_t lock) {
  if (!board) return set_error(5, kNullBoard);
  if (lock > 0x3F) return set_error(5, "INVALID DIO LOCK SPECIFIED.  VALID VALUES: 0X00 - 0x1F");
  select_page(board, kPageAd);
  uint8_t value = read_reg(board, kLockSubPage);
  write_reg(board, kLockSubPage, static_cast<uint8_t>((value & 0xC0) | lock));
  return 0;
}

BRDERROR dio_config_pud(BoardInfo *board, uint32_t value) {
  if (!board) return set_error(5, kNullBoard);
  select_page(board, kPage1);
  write_reg(board, kPullUpDown, static_cast<uint8_t>(value));
  select_page(board, kPageAd);
  return 0;
}

namespace {

BRDERROR check_raw(const BoardInfo *board, uint32_t page, uint32_t reg) {
  if (!board) return set_error(5, kNullBoard);
  if (page > kMaxPage)
    return set_error(5, "INVALID PAGE VALUE SPECIFIED : The valid Page values are 0x0-0x02");
  if (reg > 15)
    return set_error(5, "INVALID REGISTER VALUE SPECIFIED : The valid Register values are 0x0-0xF");
  return 0;
}

} // namespace

BRDERROR register_write(BoardInfo *board, uint32_t page, uint32_t reg, uint32_t value) {
  if (BRDERROR rc = check_raw(board, page, reg)) return rc;
  select_page(board, static_cast<uint8_t>(page));
  write_reg(board, reg, static_cast<uint8_t>(value));
  select_page(board, kPageAd);
  return 0;
}

BRDERROR register_read(BoardInfo *board, uint32_t page, uint32_t reg, uint32_t *value) {
  if (BRDERROR rc = check_raw(board, page, reg)) return rc;
  if (!value) return set_error(5, kNullBoard);
  select_page(board, static_cast<uint8_t>(page));
  *value = read_reg(board, reg);
  select_page(board, kPageAd);
  return 0;
}

BRDERROR set_sub_page(BoardInfo *board, uint32_t sub_page) {
  if (!board) return set_error(5, kNullBoard);
  if (sub_page > 3)
    return set_error(5, "Invalid Sub Page Number value specified : Valid sub page numbers values "
                        "are (1-3)");
  select_page(board, kPageAd);
  select_sub_page(board, static_cast<uint8_t>(sub_page));
  return 0;
}

} // namespace wispdioq
} // namespace brd::direct
