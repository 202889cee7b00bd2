// user_int_table.h - every board family's user-interrupt start row, and the command
// table entries that hand BRDCMD_USERINT and BRDCMD_SETUSERINTERRUPTFUNCTION to the
// shared routines.
#pragma once

#include "hw/user_int.h"
#include "module.h"

namespace brd {

extern const UserIntFamily kSbcUserInt;      // ZELD, MIRADA, VANTIS, MIRADAII, QUILLA, MIRADAIII
extern const UserIntFamily kFifoUserInt;     // KORMAN, KORMANE, RUFEL, KORMANI, ARGOLA
extern const UserIntFamily kKorvabUserInt;   // 15
extern const UserIntFamily kKorvelbUserInt;  // 16
extern const UserIntFamily kJantorUserInt;   // 20
extern const UserIntFamily kKorsilUserInt;   // 22
extern const UserIntFamily kFendaUserInt;    // 10
extern const UserIntFamily kTessinUserInt;   // 37
extern const UserIntFamily kNedrahexUserInt; // 39
extern const UserIntFamily kVorinUserInt;    // 1
extern const UserIntFamily kAm9513UserInt;   // the AM9513 counter boards (7, 29)
extern const UserIntFamily kOstralUserInt;   // 26
extern const UserIntFamily kRothaUserInt;    // ROTHA, NAVILA
extern const UserIntFamily kWispdioUserInt;  // 13
extern const UserIntFamily kRawUserInt;      // 127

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
