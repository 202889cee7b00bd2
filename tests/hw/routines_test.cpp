// routines_test.cpp - the table of service routines by family: what a module registers
// is in force unless a test overrides it; the raw board's routine needs no module.
#include "hw/service/routines.h"

#include <gtest/gtest.h>

namespace {

using namespace brd::service;

constexpr uint8_t kRawFamily = 127;
constexpr uint8_t kUnusedFamily = 250; // no board type has this family code

TEST(Routines, ARegistrationMakesTheFamilysRoutineKnown) {
  register_family_routine(kRawFamily, user_interrupt_routine);
  EXPECT_EQ(routine_for(kRawFamily), &user_interrupt_routine);
}

TEST(Routines, AFamilyWithoutRoutineHasNone) {
  EXPECT_EQ(routine_for(kUnusedFamily), nullptr);
  EXPECT_EQ(set_routine(kUnusedFamily, nullptr), nullptr);
}

TEST(Routines, ARegisteredRoutineIsInForceBelowAnOverride) {
  register_family_routine(kUnusedFamily, fifo_block_routine);
  EXPECT_EQ(routine_for(kUnusedFamily), &fifo_block_routine);
  EXPECT_EQ(set_routine(kUnusedFamily, user_interrupt_routine), &fifo_block_routine);
  // A registration made while an override is in force stays below it.
  register_family_routine(kUnusedFamily, user_interrupt_routine);
  register_family_routine(kUnusedFamily, fifo_block_routine);
  EXPECT_EQ(routine_for(kUnusedFamily), &user_interrupt_routine);
  EXPECT_EQ(set_routine(kUnusedFamily, nullptr), &user_interrupt_routine);
  EXPECT_EQ(routine_for(kUnusedFamily), &fifo_block_routine);
  register_family_routine(kUnusedFamily, nullptr);
  EXPECT_EQ(routine_for(kUnusedFamily), nullptr);
}

} // namespace
