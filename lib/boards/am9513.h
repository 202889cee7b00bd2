// am9513.h - the two AM9513A counter chips of the MERLO and NAVILAB boards: master mode,
// counter mode, load, hold and alarm registers, the multi-counter commands, and the
// frequency measurement, period measurement and PWM generator built on them; the MERLO's
// digital I/O byte behind the chips' 0x1F selection.
#pragma once

#include "core/typed_op.h"
#include "module.h"

#include <array>
#include <cstdint>

namespace brd::am9513 {

/// Chip 1's ports at offsets 0 (data) and 1 (command, status), chip 2's at 4 and 5.
inline constexpr unsigned kData1 = 0, kCommand1 = 1, kData2 = 4, kCommand2 = 5;
inline constexpr unsigned kDio = 3;       // digital I/O byte, selected on chip 1
inline constexpr unsigned kIntEnable = 6; // 1 on, 0 off, selected on chip 2
inline constexpr uint8_t kSelectAux = 0x1F;

/// Master reset of both chips, then load of every counter and the pointer at counter 5's
/// hold register.
void reset_chips(BoardInfo *board);
/// The interrupt enable behind chip 2's selection.
void set_int_enable(const BoardInfo *board, bool on);

// Commands.
BRDERROR reset(BoardInfo *board);
BRDERROR set_master_mode(BoardInfo *board, void *record);  // BRDMERLOMASTERMODE
BRDERROR set_counter_mode(BoardInfo *board, void *record); // BRDMERLOCOUNTERMODE
BRDERROR counter_control(BoardInfo *board, const Am9513ControlRecord *record);
BRDERROR set_load(BoardInfo *board, const Am9513RegisterRecord *record);
BRDERROR set_hold(BoardInfo *board, const Am9513RegisterRecord *record);
BRDERROR read_hold(BoardInfo *board, Am9513RegisterRecord *record);
BRDERROR special_function(BoardInfo *board, void *record); // BRDMERLOSPECIALFUNCTION
BRDERROR measure_frequency(BoardInfo *board, Am9513FrequencyRecord *record);
BRDERROR measure_period(BoardInfo *board, Am9513PeriodRecord *record);
BRDERROR pulse_width_modulation(BoardInfo *board, BRDMERLOPWM *pwm);
BRDERROR pwm_function(BoardInfo *board, const BRDPWM *pwm);

/// The AM9513 commands of both boards.
inline constexpr std::array<Command, 12> kCommands{{
    {BRDCMD_MERLOSETMMR, typed_op<BRDCMD_MERLOSETMMR, set_master_mode>},
    {BRDCMD_MERLOSETCMR, typed_op<BRDCMD_MERLOSETCMR, set_counter_mode>},
    {BRDCMD_MERLOCOUNTERCONTROL, typed_op<BRDCMD_MERLOCOUNTERCONTROL, counter_control>},
    {BRDCMD_MERLOSETLOADREGISTER, typed_op<BRDCMD_MERLOSETLOADREGISTER, set_load>},
    {BRDCMD_MERLOSETHOLDREGISTER, typed_op<BRDCMD_MERLOSETHOLDREGISTER, set_hold>},
    {BRDCMD_MERLOREADHOLDREGISTER, typed_op<BRDCMD_MERLOREADHOLDREGISTER, read_hold>},
    {BRDCMD_MERLOSPECIALCOUNTERFUNCTION,
     typed_op<BRDCMD_MERLOSPECIALCOUNTERFUNCTION, special_function>},
    {BRDCMD_MERLOMEASUREFREQUENCY, typed_op<BRDCMD_MERLOMEASUREFREQUENCY, measure_frequency>},
    {BRDCMD_MERLOMEASUREPERIOD, typed_op<BRDCMD_MERLOMEASUREPERIOD, measure_period>},
    {BRDCMD_MERLORESET, typed_op<BRDCMD_MERLORESET, reset>},
    {BRDCMD_MERLOPULSEWIDTHMODULATION,
     typed_op<BRDCMD_MERLOPULSEWIDTHMODULATION, pulse_width_modulation>},
    {BRDCMD_PWMFUNCTION, typed_op<BRDCMD_PWMFUNCTION, pwm_function>},
}};

// The MERLO's digital I/O byte; the port number is not used.
BRDERROR dio_input_byte(BoardInfo *board, BRDDIOPARAMS *dio);
BRDERROR dio_output_byte(BoardInfo *board, const BRDDIOPARAMS *dio);
BRDERROR dio_input_bit(BoardInfo *board, BRDDIOPARAMS *dio);
BRDERROR dio_output_bit(BoardInfo *board, const BRDDIOPARAMS *dio);

inline constexpr std::array<Command, 4> kDioCommands{{
    {BRDCMD_DIOINPUTBYTE, typed_op<BRDCMD_DIOINPUTBYTE, dio_input_byte>},
    {BRDCMD_DIOOUTPUTBYTE, typed_op<BRDCMD_DIOOUTPUTBYTE, dio_output_byte>},
    {BRDCMD_DIOINPUTBIT, typed_op<BRDCMD_DIOINPUTBIT, dio_input_bit>},
    {BRDCMD_DIOOUTPUTBIT, typed_op<BRDCMD_DIOOUTPUTBIT, dio_output_bit>},
}};

} // namespace brd::am9513
