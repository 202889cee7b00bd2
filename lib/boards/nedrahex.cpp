// nedrahex.cpp - the NEDRAHEX module (39): initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "user_int_table.h"

namespace brd {

// The busy test reads the caller's record: a record that started once must have its
// IntType cleared before it can start again.
constexpr UserIntFamily kNedrahexUserInt{
    .checks = {user_int::check(UserIntCheck::Kind::NullFunc, "USER FUNCTION IS NULL!"),
               user_int::rate_above(50000000,
                                    "INVALID FREQUENCY SPECIFIED! Max rate: 50000000 Hz (50MHz)"),
               user_int::check(UserIntCheck::Kind::CallerType,
                               "USER INTERRUPT ALREADY IN PROGRESS!")},
    .by_source = {},
    .other_sources = 8,
    .service_code = 3,
    .set = &kNedrahexSetFunction,
    .steps = user_int::kUnarmed,
    .null_text = "ARGUMENT(S) CANNOT BE NULL!"};

// Gives the board its user interrupt, the one operation it has beyond initialisation and release.
// A start command passes from route through this table to the checks in kNedrahexUserInt, and
// kNedrahexSetFunction serves both that row and the command pieces joined here.
constexpr auto kCommands = kUserIntCommands<kNedrahexUserInt, kNedrahexSetFunction>;

// A count of 1 means that the level is read from IntLevel, and kAnyLevel lets every value through;
// the base address is the only limit that can refuse a block.
constexpr BoardModule kNedrahex{.base_low = 0x240,
                                .base_high = 0x3C0,
                                .irq = {kAnyLevel},
                                .base_text = kBaseTextBrief,
                                .release = simple_release};

// When one of the not_built operations is written, take its code out of this list as the new entry
// goes in, or codes_unique stops the build.
constexpr auto kNedrahexTable = command_table(
    kIsaLifecycle, kCommands,
    kNotBuilt<BRDCMD_DIOOUTPUTBIT, BRDCMD_SETRELAY, BRDCMD_GETRELAY, BRDCMD_SETRELAYMULTI,
              BRDCMD_GETRELAYMULTI, BRDCMD_BOARDRESET, BRDCMD_COMMAND, BRDCMD_INTERRUPTCONFIG,
              BRDCMD_OPTOINPUTBYTE, BRDCMD_OPTOINPUTBIT>);
static_assert(codes_unique(kNedrahexTable));
// The resources carry 127 as family, not the type number, so do not derive one from the other.
constexpr BoardDescriptor kNedrahexBoard{.type = BRD_NEDRAHEX,
                                         .macros = {"BRD_NEDRAHEX"},
                                         .router = RouterKind::Routed,
                                         .module = &kNedrahex,
                                         .commands = kNedrahexTable,
                                         .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                                .family = 127,
                                                .routine = service::user_interrupt_routine}};

} // namespace brd
