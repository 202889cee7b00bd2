// selwin.cpp - the SELWIN / WISPOPTO / DIO82C55 module (24): initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"

namespace brd {

// Constant records tie this board type to its ISA address limits, one digital port layout and a
// command table built only from the lifecycle and digital I/O commands. The descriptor keeps
// pointers to the module and the layout, so both must be defined before it.
constexpr BoardModule kSelwin{
    .base_low = 0x200, .base_high = 0x3C0, .irq = {kAnyLevel}, .release = simple_release};

// The same three ports serve as outputs and inputs; the single configuration register follows them
// at offset 3, as on an 82C55 with its ports at 0 to 2.
constexpr dio::Layout kSelwinPorts = {.out = dio::ports(3, 0),
                                      .in = dio::ports(3, 0),
                                      .port_text = dio::kPortNumber,
                                      .bit_text = dio::kPort,
                                      .config = {.offset = 3, .count = 1}};
constexpr auto kSelwinTable = command_table(kIsaLifecycle, dio::kCommands);
static_assert(codes_unique(kSelwinTable));
constexpr BoardDescriptor kSelwinBoard{.type = BRD_SELWIN,
                                       .macros = {"BRD_SELWIN", "BRD_WISPOPTO", "BRD_DIO82C55"},
                                       .router = RouterKind::Routed,
                                       .module = &kSelwin,
                                       .commands = kSelwinTable,
                                       .io = {.isa = BoardResources::Isa::Io, .family = 24},
                                       .dio = &kSelwinPorts};

} // namespace brd
