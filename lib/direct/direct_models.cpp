// direct_models.cpp - the two paged FPGA boards as data: what TAVOR and PELLAR differ in.
#include "direct_board.h"

namespace brd::direct {
namespace {

Presence g_tavor_presence;
Presence g_pellar_presence;

} // namespace

const Model kTavor{.name = "TAVOR",
                   .presence = &g_tavor_presence,
                   .dio_ports = 3,
                   .ad_shift = 0,
                   .da_shift = 0,
                   .base_text = "INVALID BASE ADDRESS : Valid address are 0x200,0x240,0x280 and 0x300",
                   .pwm_config_null_text = "POINTER TO tavorpwm OPTIONS IS NULL",
                   .pwm_command_null_text = "POINTER TO TAVORpwm IS NULL"};

const Model kPellar{.name = "PELLAR",
                    .presence = &g_pellar_presence,
                    .dio_ports = 4,
                    .ad_shift = 4,
                    .da_shift = 3,
                    .base_text = "INVALID BASE ADDRESS",
                    .pwm_config_null_text = "POINTER TO PELLARPWM OPTIONS IS NULL",
                    .pwm_command_null_text = "POINTER TO PELLARpwm IS NULL"};

} // namespace brd::direct
