// paged_exports.cpp - the TAVOR and PELLAR exports of the board pattern: initialisation,
// release, page, LED, EEPROM, reference voltages and trim DACs. Each pair is one shared
// operation; the initialisations differ by their steps and info records.
#include "direct_analog_hooks.h"
#include "direct_eeprom.h"
#include "direct_exports.h"
#include "direct_init.h"

namespace brd::direct {
namespace {

// Initialises and releases boards and forwards the page, LED, EEPROM, trim DAC and reference
// voltage calls. For initialisation, an export hands init_board its model, its InitSteps and the
// caller's record; the fill step then copies the board's Identity into that record. The record
// travels as an untyped pointer, so each InitSteps must be used with the record type its fill
// function casts to. A mismatch would write the 52-byte PELLAR layout over a 44-byte TAVOR record.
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

// The two Zero fields are always cleared and shift the fields after them, so this record cannot be
// filled by fill_tavor.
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
// Unlike TAVOR, it demands a specific identity and has no converter startup step or message for a
// missing DAQ circuit.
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
// Release takes the handle, the other calls the board pointer. None of these calls names the
// model, so both exports of a pair run the same operation with the same arguments.
BRD_DIRECT_EXPORTS(FreeBoard, (BRDHANDLE handle), free_board(handle))
BRD_DIRECT_EXPORTS(SetPage, (BoardInfo * board, uint8_t page), set_page(board, page))
BRD_DIRECT_EXPORTS(LED, (BoardInfo * board, uint32_t enable), set_led(board, enable))
BRD_DIRECT_EXPORTS(EEPROMRead, (BoardInfo * board, uint32_t address, uint32_t *data),
                   eeprom_read(board, address, data))
BRD_DIRECT_EXPORTS(EEPROMWrite, (BoardInfo * board, int32_t address, uint32_t data),
                   eeprom_write(board, address, data))
BRD_DIRECT_EXPORTS(EEPROMWriteX, (BoardInfo * board, uint32_t address, uint32_t data),
                   eeprom_write_x(board, address, data))
BRD_DIRECT_EXPORTS(SetTrimDAC, (BoardInfo * board, uint32_t trim_dac, uint32_t value),
                   set_trim_dac(board, trim_dac, value))
BRD_DIRECT_EXPORTS(GetReferenceVoltages, (BoardInfo * board, float *volts),
                   get_reference_voltages(board, volts))
BRD_DIRECT_EXPORTS(SetReferenceVoltages, (BoardInfo * board, float *volts),
                   set_reference_voltages(board, volts))

} // extern "C"
