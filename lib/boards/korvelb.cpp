// korvelb.cpp - the KORVELB module (16): initialisation with its range table chosen by
// FPGA revision, detection and release.
#include "korvelb.h"

#include "counter_8254.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "hw/board_state.h"

#include "board_init.h"
#include "board_list.h"
#include "board_release.h"
#include "fifo_family.h"
#include "user_int_table.h"

namespace brd::korvelb {

// A code is accepted when its bit is set. The two masks differ in bits 3 and 15: shifting 0xFF0F
// right by 3 leaves a low bit of 1, the same shift of 0x7F07 leaves 0, so code 3 needs the newer
// table.
constexpr AdRangeTable kNewerRanges{0xFF0F}; // codes 0-3 and 8-15
constexpr AdRangeTable kOlderRanges{0x7F07}; // codes 0-2 and 8-14

namespace {

bool detect(BoardInfo *board) {
  return probe_nibble(board, fifo::kAnalogConfig);
}

void defaults(BoardInfo *board) {
  // Has to come first, because the choice below depends on the revision held in the board's
  // configuration.
  fifo::read_fpga_revision(board);
  // The limit itself counts as newer: revision 39 takes the newer table, 38 the older one.
  bool newer = board->Config.FpgaRevision >= kNewerRangesRevision;
  // The flag is stored as 1 or 0 for later use. A board without a state record loses just this
  // flag; the range table is still set below.
  if (State *state = board_state<State>(board)) state->newer_ranges = newer;
  // The board record points at one of two constants that live as long as the program, so nothing
  // is allocated and release must not free the pointer.
  board->RangeTable = newer ? &kNewerRanges : &kOlderRanges;
}

} // namespace
} // namespace brd::korvelb

namespace brd {

// With by_source empty, no source has an entry of its own and other_sources applies throughout.
// The rate check carries the condition ClockNot1, so it does not cover every request.
constexpr UserIntFamily kKorvelbUserInt{
    .checks = {user_int::rate_above(100000, user_int::kHertz, UserIntCheck::When::ClockNot1),
               user_int::running(user_int::kDaOrUserTypes,
                                 "D/A INTERRUPT OR USER INTERRUPT ALREADY IN PROGRESS")},
    .by_source = {},
    .other_sources = 16,
    .service_code = 8,
    .set = &kCommonSetFunction,
    .steps = user_int::kArmed};

constexpr auto kKorvelbCommands = command_table(kEngineCommands, dio::kCommands, i8254::kCommands,
                                                kUserIntCommands<kKorvelbUserInt>);

// detect and defaults sit in an unnamed namespace inside korvelb, and the qualified names still
// reach them from here. The level mask leaves out 8 and 13 from the range 3 to 15.
constexpr BoardModule kKorvelb{.base_low = 0x220,
                               .base_high = 0x400,
                               .irq = {levels(3, 15) & ~level(8) & ~level(13)},
                               .clock_hz = 10000000,
                               .detect = korvelb::detect,
                               .defaults = korvelb::defaults,
                               .release = full_release};

constexpr dio::Layout kKorvelbPorts = dio::korva_like();
constexpr i8254::Timer kKorvelbTimer = i8254::korva_timer();
// Three codes are removed from the shared lists: DIO configuration, pause and resume. They do not
// come back under kNotBuilt, so this table has no entry for them.
constexpr auto kKorvelbTable = command_table(
    kIsaLifecycle, without<BRDCMD_DIOSETCONFIG, BRDCMD_PAUSEOP, BRDCMD_RESUMEOP>(kKorvelbCommands),
    kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT,
              BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL, BRDCMD_ADSETSCAN, BRDCMD_DACONVERT,
              BRDCMD_DACONVERTSCAN, BRDCMD_DACONVERTSCANINT, BRDCMD_ADAUTOCAL, BRDCMD_ADCALVERIFY,
              BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY, BRDCMD_SETCALMUX, BRDCMD_GETREFERENCEVOLTAGES,
              BRDCMD_SETREFERENCEVOLTAGES, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_SETTRIMDAC>);
static_assert(codes_unique(kKorvelbTable));
// The state entry must name the same type that defaults asks for, korvelb::State, since the
// newer-range flag is kept there.
constexpr BoardDescriptor kKorvelbBoard{.type = BRD_KORVELB,
                                        .macros = {"BRD_KORVELB"},
                                        .router = RouterKind::Routed,
                                        .module = &kKorvelb,
                                        .commands = kKorvelbTable,
                                        .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                               .family = 16,
                                               .queue_types = 3,
                                               .queue_samples = 256,
                                               .state = &kBoardState<korvelb::State>},
                                        .dio = &kKorvelbPorts,
                                        .timer = &kKorvelbTimer,
                                        .conversions = conversions_both({.cls = AdClass::Bits16}),
                                        .fpga_revision = true};

} // namespace brd
