// korva.cpp - the KORVA (4) and KORVAB (15) modules: a KORVA initialisation that finds
// a KORVAB makes the board a KORVAB; limits, detections and release.
#include "korva.h"

#include "counter_8254.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "hw/board_state.h"

#include "board_init.h"
#include "board_list.h"
#include "board_regs.h"
#include "board_release.h"
#include "user_int_table.h"

namespace brd {
namespace {

constexpr unsigned kScratch = 2;
constexpr unsigned kIntLevelReg = 9; // bits 4-6: the interrupt level
constexpr unsigned kVariantReg = 10; // a KORVAB reads back 0x33
constexpr unsigned kStatus = 11;     // KORVA: bit 4 asks for the settle wait
constexpr uint8_t kVariantProbe = 0x33;
// Used in two places, the KORVAB module and korva_defaults, so that a board gets the same clock
// whichever way it became a KORVAB.
constexpr uint32_t kKorvabClockHz = 10000000;

bool int_level_echoes(const BoardInfo *board) {
  // Moves the level into bits 4-6: level 5 gives 0x50 and level 7 gives 0x70. The mask drops what
  // does not fit, so a level of 8 would give 0. The cast is needed because the shift works in int.
  uint8_t field = static_cast<uint8_t>((board->Config.IntLevel << 4) & 0x70);
  // Comparing under 0x70 leaves the register's other bits out of the test, as they need not match
  // what was written.
  return probe(board, {kIntLevelReg, field, kIntLevelReg, 0x70, field});
}

bool is_korvab(const BoardInfo *board) {
  return probe(board, echo(kVariantReg, kVariantProbe));
}

// The level test comes first and applies to both variants. The variant test must precede the
// scratch test, because a board that passes it is accepted as a KORVAB without touching the
// scratch register.
bool korva_detect(BoardInfo *board) {
  if (!int_level_echoes(board)) return false;
  if (is_korvab(board)) {
    // This changes the caller's board record, and korva_defaults branches on it later. Detection
    // therefore has to run before the defaults, or a KORVAB would be set up as a KORVA.
    board->Config.BoardType = BRD_KORVAB;
    return true;
  }
  // Reached when offset 10 did not echo 0x33, so the board can only be a plain KORVA, which has to
  // echo 0xA5 at offset 2.
  return probe(board, echo(kScratch, 0xA5));
}

// The nibble probe is skipped when the variant register does not echo. Unlike korva_detect, this
// neither tests the interrupt level nor changes the board type.
bool korvab_detect(BoardInfo *board) {
  return is_korvab(board) && probe_nibble(board, 11);
}

// An empty set, with its members at their defaults. It has a name so that the KORVAB module and
// korva_defaults install the same hooks.
constexpr HookSet kKorvabHooks = {};

constexpr UserIntFamily kKorvabUserInt{
    .checks = {user_int::rate_above(100000, user_int::kHertz),
               user_int::running(user_int::kDaOrUserTypes, user_int::kDaOrUser)},
    .by_source = {},
    .other_sources = 16,
    .service_code = 8,
    .set = &kCommonSetFunction,
    .steps = user_int::kArmed};

// The two variants differ in the last list: a KORVA gets the plain set-function command, a KORVAB
// the user interrupt commands with its own rules.
constexpr auto kKorvaCommands =
    command_table(kEngineCommands, dio::kCommands, i8254::kCommands, kSetFunctionCommand<>);
constexpr auto kKorvabCommands = command_table(kEngineCommands, dio::kCommands, i8254::kCommands,
                                               kUserIntCommands<kKorvabUserInt>);

// A board that detection turned into a KORVAB still runs through the KORVA module, which names no
// hooks or clock. They are filled in here to match what the KORVAB module states.
void korva_defaults(BoardInfo *board) {
  if (board->Config.BoardType == BRD_KORVAB) {
    install_hooks(board, kKorvabHooks);
    board->Config.ClockFrequency = kKorvabClockHz;
    // Leaves before the state is used: korva::State belongs to the KORVA descriptor, and the
    // KORVAB descriptor names no state.
    return;
  }
  // Without a state record the wait flag is skipped and initialisation goes on. Otherwise bit 4 is
  // moved down and isolated: a status of 0x1F gives 1, 0xE0 gives 0.
  if (korva::State *state = board_state<korva::State>(board))
    state->settle_wait = (read_reg(board, kStatus) >> 4) & 1;
}

} // namespace

constexpr BoardModule kKorva{.base_low = 0x220,
                             .base_high = 0x3E0,
                             .irq = {levels(2, 7)},
                             .detect = korva_detect,
                             .defaults = korva_defaults,
                             .release = full_release};

constexpr dio::Layout kKorvaPorts = dio::korva_like();
constexpr i8254::Timer kKorvaTimer = i8254::korva_timer();
// The DIO configuration command is taken out of the shared list and not named under kNotBuilt
// either, so its code is absent from this table.
constexpr auto kKorvaTable =
    command_table(kIsaLifecycle, without<BRDCMD_DIOSETCONFIG>(kKorvaCommands),
                  kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN,
                            BRDCMD_ADSAMPLEINT, BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL,
                            BRDCMD_ADSETSCAN, BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN>);
static_assert(codes_unique(kKorvaTable));
constexpr BoardDescriptor kKorvaBoard{.type = BRD_KORVA,
                                      .macros = {"BRD_KORVA"},
                                      .router = RouterKind::Routed,
                                      .module = &kKorva,
                                      .commands = kKorvaTable,
                                      .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                             .family = 4,
                                             .queue_types = 3,
                                             .queue_samples = 256,
                                             .state = &kBoardState<korva::State>},
                                      .dio = &kKorvaPorts,
                                      .timer = &kKorvaTimer,
                                      .conversions = {.to_volts = {.cls = AdClass::Bits12},
                                                      .to_code = {.cls = AdClass::Bits12},
                                                      .polarity_spans_10v = true,
                                                      .codes_12bit = true}};

// Serves a board that is initialised as a KORVAB from the start. Hooks and clock come from the
// module itself, so no defaults function is needed.
constexpr BoardModule kKorvab{.base_low = 0x220,
                              .base_high = 0x3E0,
                              .irq = {levels(2, 7)},
                              .clock_hz = kKorvabClockHz,
                              .detect = korvab_detect,
                              .hooks = kKorvabHooks,
                              .release = full_release};

constexpr dio::Layout kKorvabPorts = dio::korva_like();
constexpr i8254::Timer kKorvabTimer = i8254::korva_timer();
constexpr auto kKorvabTable = command_table(
    kIsaLifecycle, without<BRDCMD_DIOSETCONFIG>(kKorvabCommands),
    kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT,
              BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL, BRDCMD_ADSETSCAN, BRDCMD_DACONVERT,
              BRDCMD_DACONVERTSCAN, BRDCMD_DACONVERTSCANINT, BRDCMD_ADAUTOCAL, BRDCMD_ADCALVERIFY,
              BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY, BRDCMD_SETCALMUX, BRDCMD_GETREFERENCEVOLTAGES,
              BRDCMD_SETREFERENCEVOLTAGES, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_SETTRIMDAC>);
static_assert(codes_unique(kKorvabTable));
// Carries no state entry, unlike the KORVA descriptor; code shared by the two boards must not
// count on a korva::State being there.
constexpr BoardDescriptor kKorvabBoard{.type = BRD_KORVAB,
                                       .macros = {"BRD_KORVAB"},
                                       .router = RouterKind::Routed,
                                       .module = &kKorvab,
                                       .commands = kKorvabTable,
                                       .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                              .family = 15,
                                              .queue_types = 3,
                                              .queue_samples = 256},
                                       .dio = &kKorvabPorts,
                                       .timer = &kKorvabTimer,
                                       .conversions = {.to_volts = {.cls = AdClass::Bits12},
                                                       .to_code = {.cls = AdClass::Bits12},
                                                       .polarity_spans_10v = true,
                                                       .codes_12bit = true},
                                       .fpga_revision = true};

} // namespace brd
