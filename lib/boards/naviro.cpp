// naviro.cpp - the NAVIRO module (31): two interrupt levels of any value; initialisation
// and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"

namespace brd {

// Describes a board that can be initialised and released but has no working operation in between.
// Unlike a mask of levels, kAnyLevel refuses no value in either level byte.
constexpr BoardModule kNaviro{.base_low = 0x40,
                              .base_high = 0x3C0,
                              .irq = {kAnyLevel, 2},
                              .release = full_release_int_inactive};

// The engine's commands are not joined in, so even BRDCMD_PAUSEOP is answered with 4.
constexpr auto kNaviroTable = command_table(
    kIsaLifecycle, kNotBuilt<BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE,
                             BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT>);
static_assert(codes_unique(kNaviroTable));
constexpr BoardDescriptor kNaviroBoard{
    .type = BRD_NAVIRO,
    .macros = {"BRD_NAVIRO"},
    .router = RouterKind::Routed,
    .module = &kNaviro,
    .commands = kNaviroTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 31}};

} // namespace brd
