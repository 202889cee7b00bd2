// user_int_table.h - every board family's user-interrupt start row, and the command
// table entries that hand BRDCMD_USERINT and BRDCMD_SETUSERINTERRUPTFUNCTION to the
// shared routines.
#pragma once

#include "hw/user_int.h"
#include "module.h"

namespace brd {

/// What the rows are made of: checks, texts and orders of steps that families share.
namespace user_int {

using Check = UserIntCheck;
using Kind = UserIntCheck::Kind;
using When = UserIntCheck::When;
using Step = UserIntStep;

inline constexpr const char *kHertz = "INVALID HERTZ SPECIFIED";
inline constexpr const char *kDaOrUser = "D/A OR USER INTERRUPT ALREADY IN PROGRESS";
inline constexpr const char *kUserBusy = "USER INTERRUPT ALREADY IN PROGRESS";
inline constexpr uint32_t kDaOrUserTypes = 2 | 16;

inline constexpr Check rate_above(float hz, const char *text, When when = When::Always) {
  return {.kind = Kind::RateAbove, .text = text, .when = when, .limit = hz};
}
inline constexpr Check running(uint32_t mask, const char *text, When when = When::Always) {
  return {.kind = Kind::Running, .text = text, .when = when, .mask = mask};
}
inline constexpr Check source_above(uint8_t source, uint8_t clock, const char *text) {
  return {.kind = Kind::SourceAbove, .text = text, .max_source = source, .max_clock = clock};
}
inline constexpr Check check(Kind kind, const char *text) {
  return {.kind = kind, .text = text};
}

// Program the source, write IntType, IntActive, ServiceCode, register, start, arm.
inline constexpr UserIntSteps kArmed{
    Step::ProgramSource, Step::WriteType, Step::Activate, Step::ServiceCode,
    Step::Register,      Step::Start,     Step::Arm};
inline constexpr UserIntSteps kUnarmed{Step::ProgramSource, Step::WriteType, Step::Activate,
                                       Step::ServiceCode,   Step::Register,  Step::Start};
// The counter is programmed after the start and is left to run on.
inline constexpr UserIntSteps kSbcSteps{
    Step::WriteType,   Step::ProgramSource, Step::Activate,       Step::Register,
    Step::ServiceCode, Step::Start,         Step::ProgramCounter, Step::Arm};
// The mode is stored directly; the callback is registered once the counter runs.
inline constexpr UserIntSteps kFifoSteps{Step::ProgramSource, Step::StoreMode, Step::ServiceCode,
                                         Step::Activate,      Step::Start,     Step::ProgramCounter,
                                         Step::WriteType,     Step::Register,  Step::Arm};
inline constexpr UserIntSteps kAm9513Steps{Step::WriteType, Step::Register, Step::ServiceCode,
                                           Step::Activate,  Step::Start,    Step::Arm};
// The raw board's one type is claimed before the start.
inline constexpr UserIntSteps kRawSteps{Step::Activate, Step::ClaimActiveInts, Step::WriteType,
                                        Step::Register, Step::Start};

} // namespace user_int

extern const UserIntFamily kSbcUserInt;    // ZELD, MIRADA, VANTIS, MIRADAII, QUILLA, MIRADAIII
extern const UserIntFamily kFifoUserInt;   // KORMAN, KORMANE, RUFEL, KORMANI, ARGOLA
extern const UserIntFamily kAm9513UserInt; // the AM9513 counter boards (7, 29)
extern const UserIntFamily kRothaUserInt;  // ROTHA, NAVILA

template <const UserIntFamily &F> BRDERROR user_int_op(BoardInfo *board, void *record) {
  return start_user_interrupt(board, static_cast<BRDUSERINT *>(record), F);
}
template <const SetFunctionRule &R> BRDERROR set_function_op(BoardInfo *board, void *record) {
  return set_user_function(board, static_cast<const BRDUSERINTFUNC *>(record), R);
}

/// The set-function command alone (types without a user-interrupt start).
template <const SetFunctionRule &R = kCommonSetFunction>
inline constexpr std::array<Command, 1> kSetFunctionCommand{
    {{BRDCMD_SETUSERINTERRUPTFUNCTION, set_function_op<R>}}};

/// The user-interrupt start of family F and the type's set-function routine R.
template <const UserIntFamily &F, const SetFunctionRule &R = kCommonSetFunction>
inline constexpr std::array<Command, 2> kUserIntCommands{
    {{BRDCMD_USERINT, user_int_op<F>}, {BRDCMD_SETUSERINTERRUPTFUNCTION, set_function_op<R>}}};

} // namespace brd
