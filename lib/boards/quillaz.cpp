// quillaz.cpp - the type-40 single-board computer (no macro name; QUILLAZ in its
// messages): digital ports and a two-timer watchdog, all at fixed I/O addresses; its
// BaseAddress is not used.
#include "board_list.h"
#include "board_release.h"
#include "core/errors.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "quilla_chipset.h"
#include "two_timer_watchdog.h"

namespace brd {
namespace {

// Both timers stop when the board is let go.
BRDERROR release(uint16_t handle) {
  if (BRDERROR error = full_release(handle)) return error;
  two_timer_watchdog_disable();
  return 0;
}

// Configuration bytes: a port ID (1 or 2) and a direction flag (non-zero: output).
BRDERROR config(BoardInfo *, const uint8_t *bytes) {
  if (!bytes) return set_error(5, "Configuration Array can not be NULL!!");
  const uint8_t id = bytes[0];
  if (id == 0) return set_error(5, "Invalid Port ID. For QUILLAZ only ID 1 or 2 can be used.");
  if (id > 2) return set_error(5, "Invalid Port ID. For QUILLAZ only ID 0,1 or 2 can be used");
  quilla::chipset_direction(id, bytes[1] != 0);
  return 0;
}

// Port 0 is the chipset's first port; ports 1 and 2 both its second.
constexpr uint16_t kPortAt[3] = {quilla::kChipsetPort0, quilla::kChipsetPort1,
                                 quilla::kChipsetPort1};

} // namespace

// No address, level or presence test: the board's ports are where the chipset has them.
constexpr BoardModule kQuillaz{
    .base_low = 0, .base_high = 0xFFFF, .irq = {kAnyLevel}, .release = release};

constexpr dio::Layout kQuillazPorts = {.out = {.count = 3, .at = kPortAt},
                                       .in = {.count = 3, .at = kPortAt},
                                       .port_text = "INVALID DIO PORT..",
                                       .config = {.custom = config}};
constexpr auto kQuillazTable =
    command_table(kIsaLifecycle, dio::kCommands, kTwoTimerWatchdogCommands);
static_assert(codes_unique(kQuillazTable));
// Registered with its fixed ports and without an interrupt.
constexpr BoardDescriptor kQuillazBoard{
    .type = 40,
    .router = RouterKind::Routed,
    .module = &kQuillaz,
    .commands = kQuillazTable,
    .io = {.isa = BoardResources::Isa::FixedOnly,
           .fixed = {{{0x22, 2}, {0x67, 6}, {0x78, 3}, {0x98, 3}}},
           .family = 40},
    .dio = &kQuillazPorts};

} // namespace brd
