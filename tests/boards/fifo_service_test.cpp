// fifo_service_test.cpp - the FIFO family's service routine is in force for its family
// codes as soon as the library is loaded, and a test's override replaces it and gives it
// back.
#include "boards/fifo_service.h"
#include "hw/service/routines.h"

#include <gtest/gtest.h>

namespace {

using brd::fifo::service_routine;
using brd::service::fifo_block_routine;
using brd::service::routine_for;
using brd::service::set_routine;

constexpr uint8_t kKormanFamily = 12; // KORMAN, and KORMANE, KORMANI and ARGOLA
constexpr uint8_t kRufelFamily = 32;

TEST(FifoService, IsTheRoutineOfBothFamilyCodes) {
  EXPECT_EQ(routine_for(kKormanFamily), &service_routine);
  EXPECT_EQ(routine_for(kRufelFamily), &service_routine);
}

TEST(FifoService, AnOverrideReturnsItAndNullRestoresIt) {
  EXPECT_EQ(set_routine(kRufelFamily, fifo_block_routine), &service_routine);
  EXPECT_EQ(routine_for(kRufelFamily), &fifo_block_routine);
  EXPECT_EQ(routine_for(kKormanFamily), &service_routine);
  EXPECT_EQ(set_routine(kRufelFamily, nullptr), &fifo_block_routine);
  EXPECT_EQ(routine_for(kRufelFamily), &service_routine);
}

} // namespace
