// paged_exports.cpp - the TAVOR and PELLAR exports of the board pattern: initialisation,
// release, page, LED, EEPROM, reference voltages and trim DACs. Each pair is one shared
// operation; the initialisations differ by their steps and info records.
#include "direct_analog_hooks.h"
#include "direct_eeprom.h"
#include "direct_init.h"

namespace brd::direct {
namespace {

void fill_tavor(void *out, const Identity &id) {
  auto *info = static_cast<TAVORINFO *>(out);
  info->BoardId = id.board_id;
  info->FpgaVersion = id.fpga;
  info->IdReg13 = id.reg13;
  info->IdReg9 = id.reg9;
  info->IdReg8 = id.reg8;
  info->IdReg10 = id.reg10;
  info->ADPresent = id.ad;
  info->DAPresent = id.da;
}

void fill_pellar(void *out, const Identity &id) {
  auto *info = static_cast<PELLARINFO *>(out);
  info->BoardId = id.board_id;
  info->FpgaVersion = id.fpga;
  info->Zero5 = 0;
  info->IdReg13 = id.reg13;
  info->IdReg9 = id.reg9;
  info->IdReg8 = id.reg8;
  info->Zero9 = 0;
  info->IdReg10 = id.reg10;
  info->ADPresent = id.ad;
  info->DAPresent = id.da;
}

constexpr InitSteps kTavorInit{.required_id = 0,
                               .writes_level = false,
                               .no_daq_text = "The DAQ circuit is not present in this Tavor board",
                               .converter_startup = tavor_converter_startup,
                               .fill = fill_tavor};

constexpr uint8_t kPellarId = 0xD0; // page 7 register 12 of a PELLAR
constexpr InitSteps kPellarInit{.required_id = kPellarId,
                                .writes_level = true,
                                .no_daq_text = nullptr,
                                .converter_startup = nullptr,
                                .fill = fill_pellar};

} // namespace
} // namespace brd::direct

using namespace brd::direct;

extern "C" {

BRDERROR TAVORInitBoard(BRDINITPARAMS *params, TAVORINFO *info) {
  return init_board(kTavor, kTavorInit, params, info);
}
BRDERROR PELLARInitBoard(BRDINITPARAMS *params, PELLARINFO *info) {
  return init_board(kPellar, kPellarInit, params, info);
}
BRDERROR TAVORFreeBoard(BRDHANDLE handle) {
  return free_board(handle);
}
BRDERROR PELLARFreeBoard(BRDHANDLE handle) {
  return free_board(handle);
}

BRDERROR TAVORSetPage(BoardInfo *board, uint8_t page) {
  return set_page(board, page);
}
BRDERROR PELLARSetPage(BoardInfo *board, uint8_t page) {
  return set_page(board, page);
}
BRDERROR TAVORLED(BoardInfo *board, uint32_t enable) {
  return set_led(board, enable);
}
BRDERROR PELLARLED(BoardInfo *board, uint32_t enable) {
  return set_led(board, enable);
}

BRDERROR TAVOREEPROMRead(BoardInfo *board, uint32_t address, uint32_t *data) {
  return eeprom_read(board, address, data);
}
BRDERROR PELLAREEPROMRead(BoardInfo *board, uint32_t address, uint32_t *data) {
  return eeprom_read(board, address, data);
}
BRDERROR TAVOREEPROMWrite(BoardInfo *board, int32_t address, uint32_t data) {
  return eeprom_write(board, address, data);
}
BRDERROR PELLAREEPROMWrite(BoardInfo *board, int32_t address, uint32_t data) {
  return eeprom_write(board, address, data);
}
BRDERROR TAVOREEPROMWriteX(BoardInfo *board, uint32_t address, uint32_t data) {
  return eeprom_write_x(board, address, data);
}
BRDERROR PELLAREEPROMWriteX(BoardInfo *board, uint32_t address, uint32_t data) {
  return eeprom_write_x(board, address, data);
}
BRDERROR TAVORSetTrimDAC(BoardInfo *board, uint32_t trim_dac, uint32_t value) {
  return set_trim_dac(board, trim_dac, value);
}
BRDERROR PELLARSetTrimDAC(BoardInfo *board, uint32_t trim_dac, uint32_t value) {
  return set_trim_dac(board, trim_dac, value);
}
BRDERROR TAVORGetReferenceVoltages(BoardInfo *board, float *volts) {
  return get_reference_voltages(board, volts);
}
BRDERROR PELLARGetReferenceVoltages(BoardInfo *board, float *volts) {
  return get_reference_voltages(board, volts);
}
BRDERROR TAVORSetReferenceVoltages(BoardInfo *board, float *volts) {
  return set_reference_voltages(board, volts);
}
BRDERROR PELLARSetReferenceVoltages(BoardInfo *board, float *volts) {
  return set_reference_voltages(board, volts);
}

} // extern "C"
