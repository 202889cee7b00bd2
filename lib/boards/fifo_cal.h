// fifo_cal.h - auto-calibration and calibration verify of the FIFO A/D family: the
// reference voltages in the EEPROM, the A/D offset and gain searches over trim DACs 0-3
// against the references the calibration multiplexer puts on the inputs, the D/A end
// searches over trim DACs 4-7 through D/A output 0 looped back to input 7, and the
// commands that reach them; also the calibration controller of the newer members.
#pragma once

#include "core/typed_op.h"
#include "fifo_eeprom.h"
#include "module.h"

#include <array>
#include <cstdint>

namespace brd::fifo {

inline constexpr int kReferences = 7;

// Commands.
BRDERROR ad_auto_cal(BoardInfo *board, BRDAUTOCAL *cal);
BRDERROR ad_cal_verify(BoardInfo *board, BRDADCALPARAMS *cal);
BRDERROR da_auto_cal(BoardInfo *board, BRDAUTOCAL *cal);
BRDERROR da_cal_verify(BoardInfo *board, BRDDACALPARAMS *cal);
BRDERROR get_references_command(BoardInfo *board, double *references); // seven
BRDERROR set_references_command(BoardInfo *board, const double *references);

// The calibration controller (page 4).
BRDERROR aac_command(BoardInfo *board, const uint32_t *value);
BRDERROR aac_get_status(BoardInfo *board, void *record); // five uint32
BRDERROR pic_outp(BoardInfo *board, const BRDADDRDATA *record);
BRDERROR pic_inp(BoardInfo *board, BRDADDRDATA *record);
BRDERROR pic_prog_enable(BoardInfo *board, const uint32_t *value);
BRDERROR pic_prog_set(BoardInfo *board, const PicProgRecord *record);
BRDERROR pic_prog_get(BoardInfo *board, uint32_t *value);

namespace calib {

/// How the members' calibrations differ: their own settings, convert and references.
struct Member {
  Operation settings;  // A/D settings (BRDADSETTINGS *)
  Operation convert;   // D/A convert (DaConvertRecord *)
  uint8_t references;  // EEPROM address of the first reference entry
  bool da_width_check; // KORMANI: the D/A configuration tells 16-bit converters
};
const Member &member_of(const BoardInfo *board);

/// KORMANs below revision 48 and the KORMANI's 16-bit D/A have calibration procedures
/// of their own that this library does not run: error 4.
BRDERROR not_supported();
/// The older KORMAN's procedures (error 4 there, 0 elsewhere).
BRDERROR refuse_older(const BoardInfo *board);

using References = std::array<double, kReferences>;
/// The seven reference voltages from the EEPROM.
BRDERROR read_references(const BoardInfo *board, References *out);
/// Copies them into a record's field, which packing may leave unaligned.
void store_references(const References &refs, void *field);
/// A/D settings of configuration code `code` on `channel`.
BRDERROR set_ad(BoardInfo *board, uint8_t code, uint8_t channel, bool load_cal);
/// D/A output 0 := code.
BRDERROR set_da0(BoardInfo *board, uint32_t code);
/// FIFO reset, 5 ms, then the mean of `n` samples (n > 0).
BRDERROR average(BoardInfo *board, int n, float *mean);
/// A failure of a step that the procedure reports as a software failure: error 2 with
/// the step's own text.
BRDERROR as_software_failure();

inline constexpr uint8_t kMidScale = 128;
/// Trim DAC `dac` := value; a time-out is a software failure (error 2).
BRDERROR trim(BoardInfo *board, uint8_t dac, int value);

/// Eight halving steps from mid-scale over trim DAC `dac`; the value that measured
/// closest (the earliest on ties) is written last and kept in `found`. `measure_error`
/// gives the error of the value just written and which way to step: +1 up, -1 down.
template <typename Measure>
BRDERROR binary_search(BoardInfo *board, uint8_t dac, uint8_t *found, Measure measure_error) {
  int value = kMidScale, step = 64, best = kMidScale;
  float best_error = 0;
  for (int round = 0; round < 8; ++round, step /= 2) {
    if (BRDERROR error = trim(board, dac, value)) return error;
    float error = 0;
    int way = 0;
    if (BRDERROR e = measure_error(&error, &way)) return e;
    if (round == 0 || error < best_error) {
      best_error = error;
      best = value;
    }
    value += way * step;
  }
  *found = static_cast<uint8_t>(best);
  return trim(board, dac, best);
}

} // namespace calib

inline constexpr std::array<Command, 10> kCalCommands{{
    {BRDCMD_ADAUTOCAL, typed_op<BRDCMD_ADAUTOCAL, ad_auto_cal>},
    {BRDCMD_ADCALVERIFY, typed_op<BRDCMD_ADCALVERIFY, ad_cal_verify>},
    {BRDCMD_DAAUTOCAL, typed_op<BRDCMD_DAAUTOCAL, da_auto_cal>},
    {BRDCMD_DACALVERIFY, typed_op<BRDCMD_DACALVERIFY, da_cal_verify>},
    {BRDCMD_SETCALMUX, typed_op<BRDCMD_SETCALMUX, set_cal_mux_command>},
    {BRDCMD_GETREFERENCEVOLTAGES, typed_op<BRDCMD_GETREFERENCEVOLTAGES, get_references_command>},
    {BRDCMD_SETREFERENCEVOLTAGES, typed_op<BRDCMD_SETREFERENCEVOLTAGES, set_references_command>},
    {BRDCMD_GETEEPROM, typed_op<BRDCMD_GETEEPROM, get_eeprom_command>},
    {BRDCMD_SETEEPROM, typed_op<BRDCMD_SETEEPROM, set_eeprom_command>},
    {BRDCMD_SETTRIMDAC, typed_op<BRDCMD_SETTRIMDAC, set_trim_dac_command>},
}};

inline constexpr std::array<Command, 7> kControllerCommands{{
    {BRDCMD_AACCOMMAND, typed_op<BRDCMD_AACCOMMAND, aac_command>},
    {BRDCMD_AACGETSTATUS, typed_op<BRDCMD_AACGETSTATUS, aac_get_status>},
    {BRDCMD_PICOUTP, typed_op<BRDCMD_PICOUTP, pic_outp>},
    {BRDCMD_PICINP, typed_op<BRDCMD_PICINP, pic_inp>},
    {BRDCMD_PICPROGENABLE, typed_op<BRDCMD_PICPROGENABLE, pic_prog_enable>},
    {BRDCMD_PICPROGSET, typed_op<BRDCMD_PICPROGSET, pic_prog_set>},
    {BRDCMD_PICPROGGET, typed_op<BRDCMD_PICPROGGET, pic_prog_get>},
}};

} // namespace brd::fifo
