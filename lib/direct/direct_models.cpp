// direct_models.cpp - the two paged FPGA boards as data: what TAVOR and PELLAR differ in.
#include "direct_board.h"

namespace brd::direct {
namespace {

// Holds the constant rows that let shared code serve both boards: initialisation, digital ports
// and user interrupts take a model and read its limits, shifts, texts and sources. The presence
// records are the changeable part; initialisation stores the converter flags there and require_ad
// and require_da test them. There is one record per model, so boards of the same model share it.
Presence g_tavor_presence;
Presence g_pellar_presence;

// Source 0 of TAVOR is the A/D operation itself (callback only); source 1 has none.
constexpr UserSource kTavorSources[] = {
    {1, 0, 0}, {0, 0, 0}, {0x400, 2, 0}, {0x800, 3, 0}, {4, 4, 1}};
// Indexed by the caller's Source, which is checked against 2 beforehand; the bound and this table
// must change together. Sources 1 and 2 have equal rows and so drive the same interrupt operation.
constexpr UserSource kPellarSources[] = {{0x400, 3, 0}, {4, 2, 1}, {4, 2, 1}};

} // namespace

const Model kTavor{
    .name = "TAVOR",
    .presence = &g_tavor_presence,
    .dio_ports = 3,
    .ad_shift = 0,
    .da_shift = 0,
    .base_text = "INVALID BASE ADDRESS : Valid address are 0x200,0x240,0x280 and 0x300",
    .pwm_config_null_text = "POINTER TO tavorpwm OPTIONS IS NULL",
    .pwm_command_null_text = "POINTER TO TAVORpwm IS NULL",
    .dio_config_port_text = "INVALID DIO PORT NUMBER SPECIFIED.  VALID VALUES: 0 - 2",
    .dio_bit_port_text = "INVALID PORT SPECIFIED. VALID VALUES: 0- A, 1 - B, 2 - C",
    .port0_whole = true,
    .user_sources = kTavorSources};

// The shifts drop the low bits of the presence registers: an A/D reading of 0x30 is kept as 3, and
// any nonzero result counts as fitted.
const Model kPellar{.name = "PELLAR",
                    .presence = &g_pellar_presence,
                    .dio_ports = 4,
                    .ad_shift = 4,
                    .da_shift = 3,
                    .base_text = "INVALID BASE ADDRESS",
                    .pwm_config_null_text = "POINTER TO PELLARPWM OPTIONS IS NULL",
                    .pwm_command_null_text = "POINTER TO PELLARpwm IS NULL",
                    .dio_config_port_text =
                        "INVALID DIO PORT NUMBER SPECIFIED.  VALID VALUES: 0 - 3",
                    .dio_bit_port_text = "INVALID PORT SPECIFIED",
                    .port0_whole = false,
                    .user_sources = kPellarSources};

} // namespace brd::direct
