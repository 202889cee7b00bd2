// direct_boards.cpp - the boards driven by the direct API: the generic API accepts
// their commands and does nothing (the direct exports drive them); what registration
// and the conversions know of them.
#include "boards/board_list.h"
#include "boards/descriptor.h"
#include "boards/pwm_circuit.h"
#include "flat_board.h"
#include "paged_service.h"
#include "wispdioq_service.h"

namespace brd {

constexpr BoardDescriptor kNavimaxeBoard{.type = BRD_NAVIMAXE,
                                         .macros = {"BRD_NAVIMAXE"},
                                         .router = RouterKind::NoOp,
                                         .io = {.family = 38,
                                                .routine = direct::flat::service_routine},
                                         .fpga_revision = true,
                                         .pwm = pwm_circuit::program};

constexpr BoardDescriptor kPellarBoard{.type = BRD_PELLAR,
                                       .macros = {"BRD_PELLAR"},
                                       .router = RouterKind::NoOp,
                                       .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                              .family = 41,
                                              .routine = direct::paged_service_routine,
                                              .queue_types = 1,
                                              .queue_samples = 2048},
                                       .conversions = {.to_volts = {.cls = AdClass::Bits16}}};

constexpr BoardDescriptor kVorinhexBoard{
    .type = BRD_VORINHEX,
    .macros = {"BRD_VORINHEX"},
    .router = RouterKind::NoOp,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .family = 44,
           .routine = direct::vorinhex_service_routine},
    .conversions = conversions_both({.cls = AdClass::Bits12}),
    .fpga_revision = true};

constexpr BoardDescriptor kVorinhexbBoard{.type = BRD_VORINHEXB,
                                          .macros = {"BRD_VORINHEXB"},
                                          .router = RouterKind::NoOp,
                                          .io = {.family = 45,
                                                 .routine = direct::vorinhex_service_routine},
                                          .conversions = conversions_both({.cls = AdClass::Bits12}),
                                          .fpga_revision = true};

// HOLTAN's code (it has none of its own): PCI registration with the A/D data queue, its
// interrupts served by the paged boards' routine on its flat registers.
constexpr BoardDescriptor kType47Board{.type = 47,
                                       .io = {.family = 47,
                                              .routine = direct::flat_service_routine,
                                              .queue_types = 1,
                                              .queue_samples = 2048}};

// The code a WISPDIOQ program passes: its ports and interrupt, with its own routine.
constexpr BoardDescriptor kType49Board{
    .type = 49,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .family = 49,
           .routine = direct::wispdioq::service_routine}};

} // namespace brd
