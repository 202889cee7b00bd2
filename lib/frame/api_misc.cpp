// api_misc.cpp - the calibration, EEPROM, trim DAC, PIC, AAC and board-level
// exports, and the FPGA revision answered from the board record.
#include "api_common.h"

#include "boards/board_list.h"
#include "core/api_records.h"

using namespace brd;
using namespace brd::api;

namespace {

BRDERROR send_address_data(uint32_t handle, uint16_t code, uint32_t address, uint8_t data) {
  BRDADDRDATA record{address, data};
  return send(handle, code, &record);
}

// Reads one byte at `address` through `code`; stored whatever the result.
BRDERROR read_address_data(uint32_t handle, uint16_t code, uint32_t address, uint8_t *data) {
  if (!data) return null_argument();
  BRDADDRDATA record{address, 0};
  BRDERROR err = send(handle, code, &record);
  *data = record.Data;
  return err;
}

BRDERROR send_offsets(uint32_t handle, uint16_t code, double *offsets, uint32_t count) {
  OffsetsRecord record{offsets, count};
  return send(handle, code, &record);
}

// Board types whose initialisation reads the FPGA revision into the record.
bool has_fpga_revision(uint8_t type) {
  return descriptor_of(type).fpga_revision;
}

} // namespace

extern "C" {

BRDERROR brdADAutoCal(uint32_t handle, BRDAUTOCAL *cal) {
  return send(handle, BRDCMD_ADAUTOCAL, cal);
}

BRDERROR brdADCalVerify(uint32_t handle, BRDADCALPARAMS *cal) {
  return send(handle, BRDCMD_ADCALVERIFY, cal);
}

BRDERROR brdDAAutoCal(uint32_t handle, BRDAUTOCAL *cal) {
  return send(handle, BRDCMD_DAAUTOCAL, cal);
}

BRDERROR brdDACalVerify(uint32_t handle, BRDDACALPARAMS *cal) {
  return send(handle, BRDCMD_DACALVERIFY, cal);
}

BRDERROR brdSetCalMux(uint32_t handle, uint32_t on) {
  return send_value(handle, BRDCMD_SETCALMUX, on);
}

BRDERROR brdGetReferenceVoltages(uint32_t handle, double *references) {
  return send(handle, BRDCMD_GETREFERENCEVOLTAGES, references);
}

BRDERROR brdSetReferenceVoltages(uint32_t handle, double *references) {
  return send(handle, BRDCMD_SETREFERENCEVOLTAGES, references);
}

BRDERROR brdDAGetOffsets(uint32_t handle, double *offsets, uint32_t count) {
  return send_offsets(handle, BRDCMD_DAGETOFFSETS, offsets, count);
}

BRDERROR brdDASetOffsets(uint32_t handle, double *offsets, uint32_t count) {
  return send_offsets(handle, BRDCMD_DASETOFFSETS, offsets, count);
}

// Same code as brdPICProgGet; the boards that accept it read the record their way.
BRDERROR brdDAMonitorSelect(uint32_t handle, uint32_t value) {
  return send_value(handle, BRDCMD_DAMONITORSELECT, value);
}

BRDERROR brdRestoreCalibration(uint32_t handle) {
  return send(handle, BRDCMD_RESTORECALIBRATION, nullptr);
}

BRDERROR brdGetEEPROM(uint32_t handle, uint32_t address, uint8_t *value) {
  return read_address_data(handle, BRDCMD_GETEEPROM, address, value);
}

BRDERROR brdSetEEPROM(uint32_t handle, uint32_t address, uint8_t value) {
  return send_address_data(handle, BRDCMD_SETEEPROM, address, value);
}

BRDERROR brdSetTrimDac(uint32_t handle, uint32_t trim_dac, uint8_t value) {
  return send_address_data(handle, BRDCMD_SETTRIMDAC, trim_dac, value);
}

BRDERROR brdPICOutp(uint32_t handle, uint32_t address, uint8_t value) {
  return send_address_data(handle, BRDCMD_PICOUTP, address, value);
}

BRDERROR brdPICInp(uint32_t handle, uint32_t address, uint8_t *value) {
  return read_address_data(handle, BRDCMD_PICINP, address, value);
}

BRDERROR brdPICProgEnable(uint32_t handle, uint32_t value) {
  return send_value(handle, BRDCMD_PICPROGENABLE, value);
}

BRDERROR brdPICProgSet(uint32_t handle, uint32_t a, uint32_t b, uint32_t c) {
  PicProgRecord record{{a, b, c}};
  return send(handle, BRDCMD_PICPROGSET, &record);
}

BRDERROR brdPICProgGet(uint32_t handle, void *record) {
  return send(handle, BRDCMD_PICPROGGET, record);
}

BRDERROR brdAACCommand(uint32_t handle, uint32_t value) {
  return send_value(handle, BRDCMD_AACCOMMAND, value);
}

BRDERROR brdAACGetStatus(uint32_t handle, void *record) {
  return send(handle, BRDCMD_AACGETSTATUS, record);
}

BRDERROR brdWISPDIOGetState(uint32_t handle, void *record) {
  return send(handle, BRDCMD_WISPDIOGETSTATE, record);
}

BRDERROR brdWISPDIOSetState(uint32_t handle, void *record) {
  return send(handle, BRDCMD_WISPDIOSETSTATE, record);
}

BRDERROR brdWISPDIOResetInt(uint32_t handle, void *record) {
  return send(handle, BRDCMD_WISPDIORESETINT, record);
}

BRDERROR brdEnhancedFeaturesEnable(uint32_t handle, uint32_t value) {
  return send_value(handle, BRDCMD_ENHANCEDFEATURESENABLE, value);
}

BRDERROR brdInterruptControl(uint32_t handle, void *record) {
  return send(handle, BRDCMD_INTERRUPTCONTROL, record);
}

BRDERROR brdCapabilitiesRead(uint32_t handle, void *record) {
  return send(handle, BRDCMD_CAPABILITIESREAD, record);
}

BRDERROR brdFPCommand(uint32_t handle, uint32_t value) {
  return send_value(handle, BRDCMD_FPCOMMAND, value);
}

BRDERROR brdBoardReset(uint32_t handle, uint32_t value) {
  return send_value(handle, BRDCMD_BOARDRESET, value);
}

BRDERROR brdGetBoardConfig(uint32_t handle, void *record) {
  return send(handle, BRDCMD_GETBOARDCONFIG, record);
}

BRDERROR brdCommand(uint32_t handle, uint8_t a, uint8_t b) {
  CommandRecord record{a, b};
  return send(handle, BRDCMD_COMMAND, &record);
}

BRDERROR brdInterruptConfig(uint32_t handle, uint32_t value) {
  return send_value(handle, BRDCMD_INTERRUPTCONFIG, value);
}

BRDERROR brdSetPage(uint32_t handle, uint32_t page) {
  return send_value(handle, BRDCMD_SETPAGE, page);
}

BRDERROR brdGetFPGARev(uint32_t handle, uint16_t *revision) {
  if (!revision) return null_argument();
  *revision = 0xFFFF;
  BoardInfo *board = board_of(handle);
  if (!board) return set_error(14, kInvalidBoardType);
  if (!has_fpga_revision(board->Config.BoardType))
    return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  *revision = board->Config.FpgaRevision;
  return 0;
}

} // extern "C"
