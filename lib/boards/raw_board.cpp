// raw_board.cpp - the raw board module: registration of the caller's range as given,
// release, the user interrupt on type 8 and its one callback.
#include "raw_board.h"
#include "board_list.h"
#include "descriptor.h"

#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/int_engine.h"
#include "user_int_table.h"

namespace brd {
namespace {

// Operations that have finished are stopped; the release of the registration ends
// the others in the interrupt service.
BRDERROR raw_release(uint16_t handle) {
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  for (int bit = 0; bit < kIntTypes; ++bit) {
    uint32_t mask = uint32_t{1} << bit;
    if (board->ActiveInts & mask) IntStop(board, mask);
  }
  // A registration that cannot be undone keeps the board, so that its context and
  // lock are not lost with the slot.
  if (BRDERROR rc = BoardRelease(board)) return rc;
  release_slot(board);
  return 0;
}

constexpr UserIntFamily kRawUserInt{.checks = {},
                                    .by_source = {},
                                    .other_sources = 8,
                                    .service_code = 0,
                                    .set = &kRawSetFunction,
                                    .steps = user_int::kRawSteps};

constexpr auto kCommands =
    command_table(std::array{Command{BRDCMD_CANCELOPTYPE, engine_cancel_type}},
                  kUserIntCommands<kRawUserInt, kRawSetFunction>);
static_assert(codes_unique(kCommands));

} // namespace

// Base address, range length and interrupt level are taken as given.
constexpr BoardModule kRaw{
    .base_low = 0, .base_high = 0xFFFF, .irq = {kAnyLevel}, .release = raw_release};

constexpr auto kRawTable = command_table(kIsaLifecycle, kCommands);
static_assert(codes_unique(kRawTable));
constexpr BoardDescriptor kRawBoard{.type = 127,
                                    .router = RouterKind::Routed,
                                    .module = &kRaw,
                                    .commands = kRawTable,
                                    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                           .io_length = 0,
                                           .family = 127,
                                           .routine = service::user_interrupt_routine}};

} // namespace brd
