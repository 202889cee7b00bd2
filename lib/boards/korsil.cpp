// korsil.cpp - the KORSIL / KORSILB module (22): initialisation, detection and release.
#include "board_init.h"
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "user_int_table.h"

namespace brd {
namespace {

// Offset 2 has to give back the 0xA5 written to it, a pattern with both set and clear bits, so a
// bus that reads all ones or all zeros fails.
bool detect(BoardInfo *board) {
  return probe(board, echo(2, 0xA5));
}

} // namespace

// Sources 0 and 1 have their own entries in by_source, and the remaining sources take
// other_sources, which is 16 here and not the 0 that would keep the caller's type.
constexpr UserIntFamily kKorsilUserInt{
    .checks = {user_int::rate_above(100000, user_int::kHertz, UserIntCheck::When::Source0Clock0)},
    .by_source = {{{1, 4}, {2, 64}}},
    .other_sources = 16,
    .service_code = 11,
    .set = &kCommonSetFunction,
    .steps = user_int::kArmed};

constexpr auto kKorsilCommands = command_table(kEngineCommands, dio::kCommands, dio::kRelayCommands,
                                               kUserIntCommands<kKorsilUserInt>);

// The level list is a bit mask: the range from 3 to 15 is built first, then levels 8 and 13 are
// cut out. On a PC these belong to the real-time clock and the coprocessor.
constexpr BoardModule kKorsil{.base_low = 0x001,
                              .base_high = 0x7E0,
                              .irq = {levels(3, 15) & ~level(8) & ~level(13)},
                              .base_text = "INVALID BASE ADDRESS SPECIFIED (VALID 0x1C0-0x7FC)",
                              .clock_hz = 10000000,
                              .detect = detect,
                              .release = full_release};

// The input mask 0x0F keeps the low four bits of an input byte, so 0xF5 counts as 0x05.
constexpr dio::Layout kKorsilPorts = {.out = {.count = 0, .first = 5},
                                      .in = {.count = 0, .first = 5},
                                      .in_mask = 0x0F,
                                      .bit_output = dio::BitOutput::ReadBack,
                                      .relays = 3};
// The relay commands come in through kKorsilCommands, while the opto-input codes stand in the
// kNotBuilt list; a code may be in one of the two places but not in both.
constexpr auto kKorsilTable = command_table(
    kIsaLifecycle, kKorsilCommands,
    kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT,
              BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL, BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN,
              BRDCMD_DACONVERTSCANINT, BRDCMD_COUNTERSETRATE, BRDCMD_COUNTERDIRECTSET,
              BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE, BRDCMD_ADAUTOCAL, BRDCMD_ADCALVERIFY,
              BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY, BRDCMD_SETCALMUX, BRDCMD_GETREFERENCEVOLTAGES,
              BRDCMD_SETREFERENCEVOLTAGES, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_SETTRIMDAC,
              BRDCMD_OPTOINPUTBYTE, BRDCMD_OPTOINPUTBIT, BRDCMD_OPTOGETPOLARITY,
              BRDCMD_OPTOGETSTATE, BRDCMD_OPTOSETSTATE>);
static_assert(codes_unique(kKorsilTable));
// Both macro names belong to this one descriptor, so KORSIL and KORSILB share the type, the limits
// and the command table. A difference between them would need a descriptor of its own.
constexpr BoardDescriptor kKorsilBoard{.type = BRD_KORSIL,
                                       .macros = {"BRD_KORSIL", "BRD_KORSILB"},
                                       .router = RouterKind::Routed,
                                       .module = &kKorsil,
                                       .commands = kKorsilTable,
                                       .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                              .family = 22,
                                              .queue_types = 3,
                                              .queue_samples = 1024},
                                       .dio = &kKorsilPorts,
                                       .conversions = conversions_both({.cls = AdClass::Bits16}),
                                       .fpga_revision = true};

} // namespace brd
