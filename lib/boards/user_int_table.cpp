// user_int_table.cpp - the user-interrupt start rows that several board types share:
// checks with their texts, the type chosen by IntSource, ServiceCode, the set-function
// routine that registers the callback, and the order of the steps. A board's own row
// is in its module's file.
//
// Families whose interrupt-source registers this library does not know (every row below
// without a program_source) run the steps without register work: no source or counter
// is programmed, and arming is left to their modules' enable hooks.
#include "user_int_table.h"

#include "fifo_regs.h"
#include "fifo_user_int.h"
#include "sbc_int.h"

namespace brd {
using namespace user_int;

constexpr UserIntFamily kSbcUserInt{.checks = {rate_above(100000, kHertz),
                                               running(sbc::kNotAdTypes, kDaOrUser),
                                               running(sbc::kAdType, sbc::kAdBusy)},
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

constexpr UserIntFamily kAm9513UserInt{.checks = {},
                                       .by_source = {},
                                       .other_sources = 8,
                                       .service_code = 6,
                                       .set = &kAm9513SetFunction,
                                       .steps = kAm9513Steps};

constexpr UserIntFamily kRothaUserInt{.checks = {},
                                      .by_source = {},
                                      .other_sources = 4,
                                      .service_code = 0,
                                      .set = &kCommonSetFunction,
                                      .steps = kUnarmed};

} // namespace brd
