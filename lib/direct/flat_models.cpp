// flat_models.cpp - NAVIMAX and ZANDER as data: their rows of the direct model table and
// what their PCI initialisation, counters and user interrupts differ in.
#include "direct_dio.h"
#include "flat_board.h"

namespace brd::direct {
namespace {

// Indexed by port number, in step with the direction and mask tables below. Ports 6-11 continue at
// 96, so port 7 has its data in register 97 and its direction in 105.
constexpr uint8_t kNavimaxData[] = {32, 33, 34, 35, 36, 37, 96, 97, 98, 99, 100, 101};
constexpr uint8_t kNavimaxDirection[] = {40, 41, 42, 43, 44, 45, 104, 105, 106, 107, 108, 109};
// Ports 0, 1, 3 and 6-11 are set as a whole (bit 0), port 2 by halves, 4 and 5 by line.
constexpr uint8_t kNavimaxMasks[] = {1, 1, 3, 1, 0xFF, 0xFF, 1, 1, 1, 1, 1, 1};
constexpr uint8_t kZanderData[] = {32, 33, 34, 35, 36, 37};
constexpr uint8_t kZanderDirection[] = {40, 41, 42, 43, 44, 45};
// All bits are set because each line of a ZANDER port has its own direction bit.
constexpr uint8_t kZanderMasks[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr const char *kZanderPorts =
    "INVALID PORT SPECIFIED. VALID VALUES: 0- A, 1 - B, 2 - C, 3 - D, 4- E, 5 - F";

// A PWM output drives line n of port 5, which must be an output first.
void zander_pwm_line(BoardInfo *board, uint32_t pwm) {
  // The present directions are read first so that the other lines of port 5 keep theirs.
  uint8_t directions = read_reg(board, flat::kZanderPort5Direction);
  // PWM 2 adds mask 0x04, so directions 0x01 become 0x05.
  dio_config(kZander, board, 5, directions | (1u << (pwm & 7)));
}

} // namespace

// The user-interrupt sources are not in this row but in kNavimaxBoard below. The port tables must
// have as many entries as dio_ports.
const Model kNavimax{.name = "NAVIMAX",
                     .presence = nullptr,
                     .dio_ports = 12,
                     .ad_shift = 0,
                     .da_shift = 0,
                     .base_text = nullptr,
                     .pwm_config_null_text = "POINTER TO PWM OPTIONS IS NULL",
                     .pwm_command_null_text = "POINTER TO NAVIMAXPWM IS NULL",
                     .dio_config_port_text = "INVALID PORT SPECIFIED",
                     .dio_bit_port_text =
                         "INVALID PORT SPECIFIED. VALID VALUES: 0- A, 1 - B, 2 - C, 3 - D, 4- E, "
                         "5 - F, 6 - G, 7 - H, 8 - J, 9 - K, 10 - L, 11- M",
                     .port0_whole = false,
                     .user_sources = nullptr,
                     .flat = true,
                     .timer_base = flat::kTimerBase,
                     .dio_data_regs = kNavimaxData,
                     .dio_dir_regs = kNavimaxDirection,
                     .dio_dir_masks = kNavimaxMasks,
                     .dio_port_text = nullptr,
                     .pwm_null_board_text = kNullBoardInfo,
                     .pwm_stop_all = false,
                     .pwm_output_hook = nullptr};

// Unlike NAVIMAX, this row has an output hook, because its PWM outputs share the lines of port 5.
const Model kZander{.name = "ZANDER",
                    .presence = nullptr,
                    .dio_ports = 6,
                    .ad_shift = 0,
                    .da_shift = 0,
                    .base_text = nullptr,
                    .pwm_config_null_text = "POINTER TO PWM OPTIONS IS NULL",
                    .pwm_command_null_text = "POINTER TO ZANDERPWM IS NULL",
                    .dio_config_port_text = kZanderPorts,
                    .dio_bit_port_text = kZanderPorts,
                    .port0_whole = false,
                    .user_sources = nullptr,
                    .flat = true,
                    .timer_base = flat::kTimerBase,
                    .dio_data_regs = kZanderData,
                    .dio_dir_regs = kZanderDirection,
                    .dio_dir_masks = kZanderMasks,
                    .dio_port_text = kZanderPorts,
                    .pwm_null_board_text = kNullBoardInfo,
                    .pwm_stop_all = true,
                    .pwm_output_hook = zander_pwm_line};

namespace flat {
namespace {

// One flag serves every board of the model in the process. user_int_run sets it, user_int_cancel
// clears it, and user_int_config refuses with error 16 while it is set.
std::atomic<bool> g_navimax_active{false};
std::atomic<bool> g_zander_active{false};

// Enable bits 1-5 of register 112 are interrupt types 4, 0x100, 0x200, 0x400, 0x800.
constexpr UserSource kNavimaxSources[] = {
    {0x100, 2, 0}, {0x200, 3, 0}, {0x400, 4, 0}, {0x800, 5, 0}, {4, 1, 0}};
// The index is the source number. Sources 0 and 5 name the same type and enable bit, so cancelling
// one also disarms the other.
constexpr UserSource kZanderSources[] = {{0x800, 5, 0}, {4, 1, 0},     {0x100, 2, 0},
                                         {0x200, 3, 0}, {0x400, 4, 0}, {0x800, 5, 0}};

// The divisor is in the data registers before 0x10 loads it into the selected counter. The fixed
// 0x20 and 0x71 make a rate counter count down and reload, whatever the record says.
constexpr Step kNavimaxSetRate[] = {{Op::Select},    {Op::RateSource}, {Op::Divisor},
                                    {Op::Select},    {Op::Cmd, 0x10},  {Op::Cmd, 0x20},
                                    {Op::Cmd, 0x30}, {Op::Cmd, 0x71},  {Op::Group},
                                    {Op::Cmd, 0x41}, {Op::End}};
// Here direction, clock source and reload come from the record, and CounterData takes the place of
// a divisor.
constexpr Step kNavimaxConfig[] = {{Op::Data},      {Op::Select}, {Op::Cmd, 0x10}, {Op::Direction},
                                   {Op::Cmd, 0x30}, {Op::Source}, {Op::Reload},    {Op::Group},
                                   {Op::Cmd, 0x41}, {Op::End}};
// The reset 0xF0 comes before the other commands, so it cannot undo a setting made by this
// sequence. OutputOne adds its two bytes only for OutputEnable 1.
constexpr Step kZanderSetRate[] = {{Op::Divisor},    {Op::Select},    {Op::Cmd, 0xF0},
                                   {Op::Cmd, 0x10},  {Op::Cmd, 0x20}, {Op::Cmd, 0x30},
                                   {Op::RateSource}, {Op::OutputOne}, {Op::Cmd, 0x71},
                                   {Op::Cmd, 0x41},  {Op::End}};
// OutputOwn skips the output bytes when the counter counts up or its source is not 2 or 3, even if
// OutputEnable is 1.
constexpr Step kZanderConfig[] = {
    {Op::Data},   {Op::Select},    {Op::Cmd, 0xF0}, {Op::Cmd, 0x10}, {Op::Direction}, {Op::Reload},
    {Op::Source}, {Op::Cmd, 0x30}, {Op::OutputOwn}, {Op::Cmd, 0x41}, {Op::End}};

} // namespace

// IntActive is set by the configuration and cleared by the cancel. Mode 1 is refused for each
// source, as mode0_all_sources is set.
const FlatBoard kNavimaxBoard{.model = kNavimax,
                              .defaults = {0x6D2F, 0x0900},
                              .board_id = 10,
                              .id_text = "Could not perform Read operation to the Board",
                              .set_rate = kNavimaxSetRate,
                              .config = kNavimaxConfig,
                              .stores_commands = true,
                              .sources = kNavimaxSources,
                              .max_source = 4,
                              .active = &g_navimax_active,
                              .config_marks_active = true,
                              .mode0_all_sources = true};

// Here the run sets IntActive and the cancel leaves it alone. Mode 1 is refused with source 0 but
// accepted with source 3.
const FlatBoard kZanderBoard{
    .model = kZander,
    .defaults = {0x2E91, 0x0B00},
    .board_id = 11,
    .id_text = "board not present or Could not perform Read operation to the Board",
    .set_rate = kZanderSetRate,
    .config = kZanderConfig,
    .stores_commands = false,
    .sources = kZanderSources,
    .max_source = 5,
    .active = &g_zander_active,
    .config_marks_active = false,
    .mode0_all_sources = false};

} // namespace flat
} // namespace brd::direct
