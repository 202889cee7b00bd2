// user_int_table.cpp - the user-interrupt start of every board family as one row each:
// checks with their texts, the type chosen by IntSource, ServiceCode, the set-function
// routine that registers the callback, and the order of the steps.
//
// Families whose interrupt-source registers this library does not know (KORVAB,
// KORVELB, JANTOR, KORSIL, FENDA, TESSIN, NEDRAHEX, VORIN, OSTRAL, ROTHA, NAVILA,
// WISPDIO) run the steps without register work: no source or counter is programmed,
// and arming is left to their modules' enable hooks.
#include "user_int_table.h"

#include "fifo_regs.h"
#include "fifo_user_int.h"
#include "sbc_int.h"

namespace brd {
namespace {

using Check = UserIntCheck;
using Kind = UserIntCheck::Kind;
using When = UserIntCheck::When;
using Step = UserIntStep;

constexpr const char *kHertz = "INVALID HERTZ SPECIFIED";
constexpr const char *kDaOrUser = "D/A OR USER INTERRUPT ALREADY IN PROGRESS";
constexpr const char *kUserBusy = "USER INTERRUPT ALREADY IN PROGRESS";
constexpr uint32_t kDaOrUserTypes = 2 | 16;

constexpr Check rate_above(float hz, const char *text, When when = When::Always) {
  return {.kind = Kind::RateAbove, .text = text, .when = when, .limit = hz};
}
constexpr Check running(uint32_t mask, const char *text, When when = When::Always) {
  return {.kind = Kind::Running, .text = text, .when = when, .mask = mask};
}
constexpr Check source_above(uint8_t source, uint8_t clock, const char *text) {
  return {.kind = Kind::SourceAbove, .text = text, .max_source = source, .max_clock = clock};
}
constexpr Check check(Kind kind, const char *text) {
  return {.kind = kind, .text = text};
}

// Program the source, write IntType, IntActive, ServiceCode, register, start, arm.
constexpr UserIntSteps kArmed{
    Step::ProgramSource, Step::WriteType, Step::Activate, Step::ServiceCode,
    Step::Register,      Step::Start,     Step::Arm};
constexpr UserIntSteps kUnarmed{Step::ProgramSource, Step::WriteType, Step::Activate,
                                Step::ServiceCode,   Step::Register,  Step::Start};
// The counter is programmed after the start and is left to run on.
constexpr UserIntSteps kSbcSteps{
    Step::WriteType,   Step::ProgramSource, Step::Activate,       Step::Register,
    Step::ServiceCode, Step::Start,         Step::ProgramCounter, Step::Arm};
// The mode is stored directly; the callback is registered once the counter runs.
constexpr UserIntSteps kFifoSteps{Step::ProgramSource, Step::StoreMode, Step::ServiceCode,
                                  Step::Activate,      Step::Start,     Step::ProgramCounter,
                                  Step::WriteType,     Step::Register,  Step::Arm};
constexpr UserIntSteps kAm9513Steps{Step::WriteType, Step::Register, Step::ServiceCode,
                                    Step::Activate,  Step::Start,    Step::Arm};
// The raw board's one type is claimed before the start.
constexpr UserIntSteps kRawSteps{Step::Activate, Step::ClaimActiveInts, Step::WriteType,
                                 Step::Register, Step::Start};

} // namespace

constexpr UserIntFamily kSbcUserInt{
    .checks = {rate_above(100000, kHertz), running(kDaOrUserTypes, kDaOrUser)},
    .by_source = {{{0, 16}}},
    .other_sources = 4,
    .service_code = 0,
    .set = &kCommonSetFunction,
    .steps = kSbcSteps,
    .program_source = sbc::user_int_source,
    .program_counter = sbc::user_int_counter};

constexpr UserIntFamily kFifoUserInt{
    .checks = {rate_above(10000000, kHertz, When::Source0ClockNotExternal),
               running(kDaOrUserTypes, kDaOrUser, When::SourceNot1)},
    .by_source = {{{1, 4}}},
    .other_sources = 16,
    .service_code = fifo::kStatus, // the service reads and acknowledges requests there
    .set = &kCommonSetFunction,
    .steps = kFifoSteps,
    .program_source = fifo::user_int_source,
    .program_counter = fifo::user_int_counter};

constexpr UserIntFamily kKorvabUserInt{
    .checks = {rate_above(100000, kHertz), running(kDaOrUserTypes, kDaOrUser)},
    .by_source = {},
    .other_sources = 16,
    .service_code = 8,
    .set = &kCommonSetFunction,
    .steps = kArmed};

constexpr UserIntFamily kKorvelbUserInt{
    .checks = {rate_above(100000, kHertz, When::ClockNot1),
               running(kDaOrUserTypes, "D/A INTERRUPT OR USER INTERRUPT ALREADY IN PROGRESS")},
    .by_source = {},
    .other_sources = 16,
    .service_code = 8,
    .set = &kCommonSetFunction,
    .steps = kArmed};

// Sources other than 0 and 1 keep the caller's IntType.
constexpr UserIntFamily kJantorUserInt{
    .checks = {rate_above(10000000, kHertz), running(kDaOrUserTypes, kDaOrUser, When::Source0)},
    .by_source = {{{0, 16}, {1, 4}}},
    .other_sources = 0,
    .service_code = 15,
    .set = &kCommonSetFunction,
    .steps = kArmed};

constexpr UserIntFamily kKorsilUserInt{.checks = {rate_above(100000, kHertz, When::Source0Clock0)},
                                       .by_source = {{{1, 4}, {2, 64}}},
                                       .other_sources = 16,
                                       .service_code = 11,
                                       .set = &kCommonSetFunction,
                                       .steps = kArmed};

// Sources 0 to 8 select counters or inputs; all of them raise type 8.
constexpr UserIntFamily kFendaUserInt{.checks = {rate_above(4000000, kHertz),
                                                 source_above(8, 2, "INVALID CLK or INT SOURCE"),
                                                 running(8, kUserBusy)},
                                      .by_source = {},
                                      .other_sources = 8,
                                      .service_code = 0,
                                      .set = &kCommonSetFunction,
                                      .steps = kArmed};

// The busy test looks at type 16 although the start always takes type 8.
constexpr UserIntFamily kTessinUserInt{
    .checks = {rate_above(50000000, "INVALID FREQUENCY SPECIFIED..MAX = 50MHZ"),
               source_above(0xFF, 2,
                            "Invalid Clock Source specified. Valid values are 0=50Mhz,1=5Mhz or "
                            "2 = EXTERNAL"),
               running(16, kUserBusy)},
    .by_source = {},
    .other_sources = 8,
    .service_code = 0x71,
    .set = &kCommonSetFunction,
    .steps = kUnarmed};

// The busy test reads the caller's record: a record that started once must have its
// IntType cleared before it can start again.
constexpr UserIntFamily kNedrahexUserInt{
    .checks = {check(Kind::NullFunc, "USER FUNCTION IS NULL!"),
               rate_above(50000000, "INVALID FREQUENCY SPECIFIED! Max rate: 50000000 Hz (50MHz)"),
               check(Kind::CallerType, "USER INTERRUPT ALREADY IN PROGRESS!")},
    .by_source = {},
    .other_sources = 8,
    .service_code = 3,
    .set = &kNedrahexSetFunction,
    .steps = kUnarmed,
    .null_text = "ARGUMENT(S) CANNOT BE NULL!"};

constexpr UserIntFamily kVorinUserInt{.checks = {},
                                      .by_source = {},
                                      .other_sources = 8,
                                      .service_code = 9,
                                      .set = &kCommonSetFunction,
                                      .steps = kArmed};

constexpr UserIntFamily kAm9513UserInt{.checks = {},
                                       .by_source = {},
                                       .other_sources = 8,
                                       .service_code = 6,
                                       .set = &kAm9513SetFunction,
                                       .steps = kAm9513Steps};

// OSTRAL has no set-function command of its own; its start registers the callback
// through the common routine.
constexpr UserIntFamily kOstralUserInt{.checks = {},
                                       .by_source = {},
                                       .other_sources = 8,
                                       .service_code = 6,
                                       .set = &kCommonSetFunction,
                                       .steps = kUnarmed};

constexpr UserIntFamily kRothaUserInt{.checks = {},
                                      .by_source = {},
                                      .other_sources = 4,
                                      .service_code = 0,
                                      .set = &kCommonSetFunction,
                                      .steps = kUnarmed};

constexpr UserIntFamily kWispdioUserInt{.checks = {},
                                        .by_source = {},
                                        .other_sources = 8,
                                        .service_code = 0,
                                        .set = &kCommonSetFunction,
                                        .steps = kUnarmed};

constexpr UserIntFamily kRawUserInt{.checks = {},
                                    .by_source = {},
                                    .other_sources = 8,
                                    .service_code = 0,
                                    .set = &kRawSetFunction,
                                    .steps = kRawSteps};

} // namespace brd
