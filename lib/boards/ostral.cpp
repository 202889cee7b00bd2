// ostral.cpp - the OSTRAL module (26), a PCI board: initialisation from the PCI bus,
// release, and the user interrupt.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "user_int_table.h"

namespace brd {

// No checks and no source to program; the board has no set-function command of its own,
// so the start registers the callback through the common routine.
constexpr UserIntFamily kOstralUserInt{.checks = {},
                                       .by_source = {},
                                       .other_sources = 8,
                                       .service_code = 6,
                                       .set = &kCommonSetFunction,
                                       .steps = user_int::kUnarmed};

// No detection: the card was found by its IDs. No vendor default comes with a device
// ID of its own for this board, so the caller names the card.
constexpr BoardModule kOstral{.base_low = 0, .base_high = 0, .irq = {0}, .release = full_release};

// The board's digital ports, its word, interrupt-driven and bit I/O and its counters
// are not at offsets this library knows: those commands are accepted and answered as
// any command without an operation, with 4, touching no register.
constexpr auto kOstralTable = command_table(
    kPciLifecycle, kEngineCommands,
    std::array{Command{BRDCMD_USERINT, user_int_op<kOstralUserInt>}},
    kNotBuilt<BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTWORD,
              BRDCMD_DIOOUTPUTWORD, BRDCMD_DIOINPUTBIT, BRDCMD_DIOINPUTINT, BRDCMD_DIOOUTPUTINT,
              BRDCMD_DIOOUTPUTBIT, BRDCMD_COUNTERSETRATE, BRDCMD_COUNTERDIRECTSET,
              BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE>);
static_assert(codes_unique(kOstralTable));

// The service cannot read or clear the board's interrupt source: it posts one event per
// interrupt to the types that run callback-only.
constexpr BoardDescriptor kOstralBoard{.type = BRD_OSTRAL,
                                       .macros = {"BRD_OSTRAL"},
                                       .router = RouterKind::Routed,
                                       .module = &kOstral,
                                       .commands = kOstralTable,
                                       .io = {.family = 26,
                                              .routine = service::user_interrupt_routine,
                                              .queue_types = 160,
                                              .queue_samples = 2048}};

} // namespace brd
