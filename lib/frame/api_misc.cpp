// api_misc.cpp - the calibration, EEPROM, trim DAC, PIC, AAC and board-level
// exports, and the FPGA revision answered from the board record.
#include "api_common.h"

#include "boards/board_list.h"
#include "core/api_records.h"

using namespace brd;
using namespace brd::api;

namespace {

// Turns each export's arguments into the record of one board command and forwards it with the
// handle, returning the error that comes back. Commands taking an address and a byte, or an array
// and its count, share the local templates here, so their exports differ only in the command code;
// other exports use the general senders from api_common.h. Records built here live on the stack
// for one call, so a result must be copied out before returning, as read_address_data does.
// brdGetFPGARev sends no command and answers from the board record.
template <uint16_t Code>
BRDERROR send_address_data(uint32_t handle, uint32_t address, uint8_t data) {
  BRDADDRDATA record{address, data};
  return send<Code>(handle, &record);
}

// Reads one byte at `address` through command `Code`; stored whatever the result.
template <uint16_t Code>
BRDERROR read_address_data(uint32_t handle, uint32_t address, uint8_t *data) {
  // Refused before sending, so a null pointer never costs a board access whose result has nowhere
  // to go.
  if (!data) return null_argument();
  // Data starts at 0, so a command that fails before filling it in gives the caller 0 and not an
  // indeterminate byte.
  BRDADDRDATA record{address, 0};
  BRDERROR err = send<Code>(handle, &record);
  *data = record.Data;
  return err;
}

// Serves both directions: the record carries the caller's own array pointer, so a get can fill
// that array and a set can read it, with only Code telling them apart. A null array is refused
// here, while count is passed on as given, 0 included.
template <uint16_t Code>
BRDERROR send_offsets(uint32_t handle, double *offsets, uint32_t count) {
  if (!offsets) return null_argument();
  OffsetsRecord record{offsets, count};
  return send<Code>(handle, &record);
}

// Board types whose initialisation reads the FPGA revision into the record.
bool has_fpga_revision(uint8_t type) {
  return descriptor_of(type).fpga_revision;
}

} // namespace

extern "C" {

BRDERROR brdADAutoCal(uint32_t handle, BRDAUTOCAL *cal) {
  return send_record<BRDCMD_ADAUTOCAL>(handle, cal);
}

BRDERROR brdADCalVerify(uint32_t handle, BRDADCALPARAMS *cal) {
  return send_record<BRDCMD_ADCALVERIFY>(handle, cal);
}

BRDERROR brdDAAutoCal(uint32_t handle, BRDAUTOCAL *cal) {
  return send_record<BRDCMD_DAAUTOCAL>(handle, cal);
}

BRDERROR brdDACalVerify(uint32_t handle, BRDDACALPARAMS *cal) {
  return send_record<BRDCMD_DACALVERIFY>(handle, cal);
}

BRDERROR brdSetCalMux(uint32_t handle, uint32_t on) {
  return send_value<BRDCMD_SETCALMUX>(handle, on);
}

// Only the pointer goes along, without a count, so the array must be as long as the board's
// command expects; brdDAGetOffsets, by contrast, sends its count.
BRDERROR brdGetReferenceVoltages(uint32_t handle, double *references) {
  return send_record<BRDCMD_GETREFERENCEVOLTAGES>(handle, references);
}

BRDERROR brdSetReferenceVoltages(uint32_t handle, double *references) {
  return send_record<BRDCMD_SETREFERENCEVOLTAGES>(handle, references);
}

BRDERROR brdDAGetOffsets(uint32_t handle, double *offsets, uint32_t count) {
  return send_offsets<BRDCMD_DAGETOFFSETS>(handle, offsets, count);
}

BRDERROR brdDASetOffsets(uint32_t handle, double *offsets, uint32_t count) {
  return send_offsets<BRDCMD_DASETOFFSETS>(handle, offsets, count);
}

// Same code as brdPICProgGet; one uint32 either way: type 37 reads its monitor
// selection there, the FIFO family stores its PIC program state there.
BRDERROR brdDAMonitorSelect(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_DAMONITORSELECT>(handle, value);
}

BRDERROR brdRestoreCalibration(uint32_t handle) {
  return send<BRDCMD_RESTORECALIBRATION>(handle);
}

BRDERROR brdGetEEPROM(uint32_t handle, uint32_t address, uint8_t *value) {
  return read_address_data<BRDCMD_GETEEPROM>(handle, address, value);
}

BRDERROR brdSetEEPROM(uint32_t handle, uint32_t address, uint8_t value) {
  return send_address_data<BRDCMD_SETEEPROM>(handle, address, value);
}

// The DAC number travels in the record's address field: trim_dac 2 with value 128 is sent as {2,
// 128}.
BRDERROR brdSetTrimDac(uint32_t handle, uint32_t trim_dac, uint8_t value) {
  return send_address_data<BRDCMD_SETTRIMDAC>(handle, trim_dac, value);
}

BRDERROR brdPICOutp(uint32_t handle, uint32_t address, uint8_t value) {
  return send_address_data<BRDCMD_PICOUTP>(handle, address, value);
}

BRDERROR brdPICInp(uint32_t handle, uint32_t address, uint8_t *value) {
  return read_address_data<BRDCMD_PICINP>(handle, address, value);
}

BRDERROR brdPICProgEnable(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_PICPROGENABLE>(handle, value);
}

BRDERROR brdPICProgSet(uint32_t handle, uint32_t a, uint32_t b, uint32_t c) {
  // The inner braces fill the record's first member with a, b and c in that order; swapping them
  // changes what the board receives.
  PicProgRecord record{{a, b, c}};
  return send<BRDCMD_PICPROGSET>(handle, &record);
}

// The code is brdDAMonitorSelect's too, so its record is typed: the board stores the
// program state as one uint32 in the caller's record.
BRDERROR brdPICProgGet(uint32_t handle, void *record) {
  return send_record<BRDCMD_PICPROGGET>(handle, static_cast<uint32_t *>(record));
}

BRDERROR brdAACCommand(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_AACCOMMAND>(handle, value);
}

// With a void pointer the compiler cannot check the layout, so the caller must pass the structure
// that the board's command works on. The same holds for the other exports below that take a void
// record.
BRDERROR brdAACGetStatus(uint32_t handle, void *record) {
  return send_record<BRDCMD_AACGETSTATUS>(handle, record);
}

BRDERROR brdWISPDIOGetState(uint32_t handle, void *record) {
  return send_record<BRDCMD_WISPDIOGETSTATE>(handle, record);
}

BRDERROR brdWISPDIOSetState(uint32_t handle, void *record) {
  return send_record<BRDCMD_WISPDIOSETSTATE>(handle, record);
}

BRDERROR brdWISPDIOResetInt(uint32_t handle, void *record) {
  return send_record<BRDCMD_WISPDIORESETINT>(handle, record);
}

BRDERROR brdEnhancedFeaturesEnable(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_ENHANCEDFEATURESENABLE>(handle, value);
}

BRDERROR brdInterruptControl(uint32_t handle, void *record) {
  return send_record<BRDCMD_INTERRUPTCONTROL>(handle, record);
}

BRDERROR brdCapabilitiesRead(uint32_t handle, void *record) {
  return send_record<BRDCMD_CAPABILITIESREAD>(handle, record);
}

BRDERROR brdFPCommand(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_FPCOMMAND>(handle, value);
}

BRDERROR brdBoardReset(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_BOARDRESET>(handle, value);
}

BRDERROR brdGetBoardConfig(uint32_t handle, void *record) {
  return send_record<BRDCMD_GETBOARDCONFIG>(handle, record);
}

BRDERROR brdCommand(uint32_t handle, uint8_t a, uint8_t b) {
  CommandRecord record{a, b};
  return send<BRDCMD_COMMAND>(handle, &record);
}

BRDERROR brdInterruptConfig(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_INTERRUPTCONFIG>(handle, value);
}

BRDERROR brdSetPage(uint32_t handle, uint32_t page) {
  return send_value<BRDCMD_SETPAGE>(handle, page);
}

BRDERROR brdGetFPGARev(uint32_t handle, uint16_t *revision) {
  if (!revision) return null_argument();
  *revision = 0xFFFF;
  // The output already holds 0xFFFF here, so both refusals below leave that value with the caller;
  // it is replaced only once the type is known to have a revision.
  BoardInfo *board = board_of(handle);
  // Must come before the type test, which reads the board's configuration through this pointer.
  if (!board) return set_error(14, kInvalidBoardType);
  // Error 4 separates a board that exists but whose type has no revision in its record from error
  // 14, where there is no board record at all.
  if (!has_fpga_revision(board->Config.BoardType))
    return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  *revision = board->Config.FpgaRevision;
  return 0;
}

} // extern "C"
