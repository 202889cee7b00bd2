// user_int.cpp - the set-function routine and its variants, and the shared user-interrupt
// start that runs a family's row.
#include "user_int.h"

#include "int_engine.h"

#include "core/errors.h"
#include "core/shared_field.h"

namespace brd {
namespace {

// Runs a board's user-interrupt start from a table row, and stores user functions in the board's
// IntOperation records. start_user_interrupt tests the row's checks, chooses a type mask, finds
// the record of its lowest bit and performs the row's steps in order. The Register step hands over
// to set_user_function, whose rule decides which record is written. Checks change nothing, so a
// refusal there leaves board and caller's record untouched.
constexpr uint32_t kTypeMask = (1u << kIntTypes) - 1;
constexpr const char *kInvalidType = "INVALID INTERRUPT TYPE SPECIFIED";

/// The IntOperation of a mask's lowest bit; null when no bit names one of the twelve.
IntOperation *operation_of(BoardInfo *board, uint32_t mask) {
  // Isolates the lowest set bit: mask 0x0A gives 2, so index 1. A zero mask gives 0 and returns
  // below, before __builtin_ctz, whose result for 0 is undefined.
  uint32_t lowest = mask & -mask;
  if (!(lowest & kTypeMask)) return nullptr;
  return &board->IntOperation[__builtin_ctz(lowest)];
}

bool applies(UserIntCheck::When when, const BRDUSERINT &r) {
  using When = UserIntCheck::When;
  switch (when) {
  case When::Always:
    return true;
  case When::Source0ClockNotExternal:
    return r.IntSource == 0 && r.ClockSource != 2;
  case When::ClockNot1:
    return r.ClockSource != 1;
  case When::Source0Clock0:
    return r.IntSource == 0 && r.ClockSource == 0;
  case When::SourceNot1:
    return r.IntSource != 1;
  case When::Source0:
    return r.IntSource == 0;
  }
  return false;
}

bool fails(const UserIntCheck &check, const BoardInfo *board, const BRDUSERINT &r) {
  using Kind = UserIntCheck::Kind;
  // A check whose condition does not hold counts as passed.
  if (!applies(check.when, r)) return false;
  switch (check.kind) {
  case Kind::None:
    return false;
  case Kind::NullFunc:
    return r.Func == nullptr;
  case Kind::RateAbove:
    return r.Rate > check.limit;
  case Kind::SourceAbove:
    return r.IntSource > check.max_source || r.ClockSource > check.max_clock;
  case Kind::Running:
    return (board->ActiveInts & check.mask) != 0;
  case Kind::CallerType:
    return r.IntType != 0;
  }
  return false;
}

BRDERROR check_code(UserIntCheck::Kind kind) {
  using Kind = UserIntCheck::Kind;
  // State conflicts (a running type, a preset IntType) give 6; bad arguments give 5.
  return kind == Kind::Running || kind == Kind::CallerType ? 6 : 5;
}

BRDERROR run_step(UserIntStep step, BoardInfo *board, BRDUSERINT *r, const UserIntFamily &family,
                  uint32_t mask, IntOperation &op) {
  switch (step) {
  case UserIntStep::End:
    return 0;
  case UserIntStep::ProgramSource:
    return family.program_source ? family.program_source(board, *r, mask) : 0;
  case UserIntStep::WriteType:
    // The record keeps this mask after the start, so passing it again unchanged to a row with a
    // CallerType check is refused with 6.
    r->IntType = mask;
    return 0;
  case UserIntStep::Activate:
    store_shared(board->IntActive, uint8_t{1});
    return 0;
  case UserIntStep::ClaimActiveInts:
    // Replaces the whole mask: ActiveInts 3 with mask 8 becomes 8, not 11.
    store_shared(board->ActiveInts, mask);
    return 0;
  case UserIntStep::ServiceCode:
    op.ServiceCode = family.service_code;
    return 0;
  case UserIntStep::StoreMode:
    store_shared(op.UserMode, uint8_t{kUserModeEveryEvent});
    return 0;
  case UserIntStep::Register: {
    // Mode 2 makes the set routine refuse a null Func even if the row has no NullFunc check. A
    // rule with a fixed record writes that type, whatever mask was chosen.
    BRDUSERINTFUNC f{r->Func, kUserModeEveryEvent, mask};
    return set_user_function(board, &f, *family.set);
  }
  case UserIntStep::Start:
    return IntStart(board, mask);
  case UserIntStep::ProgramCounter:
    return family.program_counter ? family.program_counter(board, *r, mask) : 0;
  case UserIntStep::Arm:
    return board->IntEnableHook ? board->IntEnableHook(board, mask) : 0;
  }
  return 0;
}

} // namespace

constexpr SetFunctionRule kCommonSetFunction = common_set_function();
// Writes type 8 like the raw rule, but IntType 0x0A also lets a running type 2 refuse the clear.
constexpr SetFunctionRule kAm9513SetFunction = [] {
  SetFunctionRule rule = common_set_function(kUserIntType);
  rule.clear_blocked_by_any = true;
  return rule;
}();
constexpr SetFunctionRule kRawSetFunction = common_set_function(kUserIntType);
// A mode above 2 is stored as given and then behaves like 1.
constexpr SetFunctionRule kNedrahexSetFunction{.record = 0,
                                               .clear_blocked_by_any = true,
                                               .checks_mode = false,
                                               .null_text = "ARGUMENT(S) CANNOT BE NULL!",
                                               .null_func_text = "USER INTERRUPT ROUTINE IS NULL!",
                                               .clear_text =
                                                   "CANNOT CLEAR USERINT WHILE STILL RUNNING!"};

BRDERROR set_user_function(BoardInfo *board, const BRDUSERINTFUNC *f, const SetFunctionRule &rule) {
  if (!board || !f) return set_error(5, rule.null_text);
  if (rule.checks_mode && f->Mode > 2) return set_error(5, "INVALID INTERRUPT MODE");
  // Mode 0 is the clear, the one mode that may come with a null Func.
  if (!f->Func && f->Mode != 0) return set_error(5, rule.null_func_text);
  uint32_t written = rule.record ? rule.record : uint32_t{f->IntType};
  // With record 0 and IntType 0x0C, type 4 is written; a clear is blocked by type 4 alone, or by 4
  // or 8 under clear_blocked_by_any.
  uint32_t blocking = rule.clear_blocked_by_any ? uint32_t{f->IntType} : written & -written;
  if (f->Mode == 0 && (board->ActiveInts & blocking)) return set_error(5, rule.clear_text);
  // A type outside the twelve has no record to write.
  IntOperation *op = operation_of(board, written);
  if (!op) return set_error(5, kInvalidType);
  // The event thread reads these at every event; direct-API boards write them
  // without the board lock.
  store_shared(op->UserFunc, f->Func);
  store_shared(op->UserMode, f->Mode);
  return 0;
}

uint32_t user_int_type(const UserIntFamily &family, const BRDUSERINT &r) {
  // The first match wins. Entries with mask 0 are skipped, since a zero-filled one would otherwise
  // match source 0.
  for (const SourceType &entry : family.by_source)
    if (entry.mask && entry.source == r.IntSource) return entry.mask;
  return family.other_sources ? family.other_sources : uint32_t{r.IntType};
}

BRDERROR start_user_interrupt(BoardInfo *board, BRDUSERINT *r, const UserIntFamily &family) {
  if (!board || !r) return set_error(5, family.null_text);
  // The first failing check decides the error, so the row's order matters.
  for (const UserIntCheck &check : family.checks)
    if (fails(check, board, *r)) return set_error(check_code(check.kind), check.text);

  uint32_t mask = user_int_type(family, *r);
  // With several bits in the mask, op is the lowest type's record, while the steps still get the
  // whole mask.
  IntOperation *op = operation_of(board, mask);
  if (!op) return set_error(5, kInvalidType); // a kept IntType that names no type
  for (UserIntStep step : family.steps) {
    // End is 0, so the unfilled tail of a shorter row stops here; a row of ten steps needs no End.
    if (step == UserIntStep::End) break;
    if (BRDERROR rc = run_step(step, board, r, family, mask, *op)) return rc;
  }
  return 0;
}

} // namespace brd
