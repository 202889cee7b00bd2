// user_int.h - user interrupt functions: the set-function routine with its variants,
// and the one user-interrupt start routine that every board family runs from a row of
// its own (checks, chosen type, ServiceCode, order of steps, source programming).
#pragma once

#include "core/board_info.h"

#include <array>
#include <cstdint>

namespace brd {

inline constexpr uint8_t kUserModeEveryEvent = 2;
inline constexpr uint32_t kUserIntType = 8;

/// How a board type's set-function routine picks the IntOperation it writes and the
/// running type that refuses a clear, with its texts.
struct SetFunctionRule {
  uint32_t record;           // type written; 0: the lowest bit of IntType
  bool clear_blocked_by_any; // a clear is refused while any bit of IntType runs,
                             // else while the written type runs
  bool checks_mode;          // modes above 2 are refused
  const char *null_text;     // null record
  const char *null_func_text;
  const char *clear_text;
};

/// The common rule with its texts, writing type `record` (0: the lowest bit of IntType).
constexpr SetFunctionRule common_set_function(uint32_t record = 0) {
  return {.record = record,
          .clear_blocked_by_any = false,
          .checks_mode = true,
          .null_text = "ARGUMENT CANNOT BE NULL!",
          .null_func_text = "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS",
          .clear_text = "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING"};
}

extern const SetFunctionRule kCommonSetFunction;   // most board types
extern const SetFunctionRule kAm9513SetFunction;   // the AM9513 counter boards: type 8
extern const SetFunctionRule kRawSetFunction;      // raw board: always type 8
extern const SetFunctionRule kNedrahexSetFunction; // own checks and texts

/// Stores Func and Mode in the IntOperation the rule selects, after its checks.
BRDERROR set_user_function(BoardInfo *board, const BRDUSERINTFUNC *f, const SetFunctionRule &rule);

/// One check of a start routine, tested in the row's order before anything is done.
struct UserIntCheck {
  enum class Kind : uint8_t {
    None,
    NullFunc,    // Func null (5)
    RateAbove,   // Rate above `limit` Hz (5)
    SourceAbove, // IntSource above max_source or ClockSource above max_clock (5)
    Running,     // a type of `mask` runs (6)
    CallerType,  // the caller's IntType is not 0 (6)
  };
  /// When the check applies, by the record's IntSource and ClockSource.
  enum class When : uint8_t {
    Always,
    Source0ClockNotExternal, // IntSource 0 and ClockSource not 2
    ClockNot1,
    Source0Clock0,
    SourceNot1,
    Source0,
  };
  Kind kind = Kind::None;
  const char *text = nullptr;
  When when = When::Always;
  float limit = 0;
  uint32_t mask = 0;
  uint8_t max_source = 0xFF;
  uint8_t max_clock = 0xFF;
};

/// The steps of a start after its checks, in the family's order.
enum class UserIntStep : uint8_t {
  End,
  ProgramSource,   // the row's source programming, before the start
  WriteType,       // the chosen mask into the caller's IntType
  Activate,        // IntActive := 1
  ClaimActiveInts, // ActiveInts := the chosen mask alone
  ServiceCode,     // the type's ServiceCode
  StoreMode,       // UserMode := 2 directly
  Register,        // Func in mode 2 through the board type's set-function routine
  Start,           // IntStart
  ProgramCounter,  // the row's counter programming, after the start
  Arm,             // IntEnableHook, whose result is returned
};
using UserIntSteps = std::array<UserIntStep, 10>;

/// Board register work of one family: (board, record, chosen mask).
using UserIntProgram = BRDERROR (*)(BoardInfo *board, const BRDUSERINT &r, uint32_t mask);

struct SourceType {
  uint8_t source;
  uint32_t mask; // 0: unused entry
};

/// One board family's user-interrupt start.
struct UserIntFamily {
  std::array<UserIntCheck, 3> checks;
  std::array<SourceType, 2> by_source; // IntSource values with a type of their own
  uint32_t other_sources;              // the type of every other source; 0 keeps IntType
  uint8_t service_code;
  const SetFunctionRule *set;
  UserIntSteps steps;
  UserIntProgram program_source = nullptr;
  UserIntProgram program_counter = nullptr;
  const char *null_text = "ARGUMENT CANNOT BE NULL!";
};

/// Runs the family's checks, chooses the type and runs its steps. A failure after the
/// checks is returned unchanged and leaves the work already done.
BRDERROR start_user_interrupt(BoardInfo *board, BRDUSERINT *r, const UserIntFamily &family);

/// The type mask a family chooses for a record (the caller's IntType where it is kept).
uint32_t user_int_type(const UserIntFamily &family, const BRDUSERINT &r);

} // namespace brd
