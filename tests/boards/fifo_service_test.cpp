// fifo_service_test.cpp - every member of the FIFO family registers with its family code
// and the family's service routine, and once registered a test's override replaces the
// routine and gives it back.
#include "boards/board_list.h"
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

TEST(FifoService, EveryMemberRegistersWithItsFamilyAndTheRoutine) {
  const struct {
    uint8_t type, family;
  } members[] = {{BRD_KORMAN, kKormanFamily},
                 {BRD_KORMANE, kKormanFamily},
                 {BRD_KORMANI, kKormanFamily},
                 {BRD_ARGOLA, kKormanFamily},
                 {BRD_RUFEL, kRufelFamily}};
  for (const auto &m : members) {
    const brd::BoardResources &io = brd::descriptor_of(m.type).io;
    EXPECT_EQ(io.family, m.family) << +m.type;
    EXPECT_EQ(io.routine, &service_routine) << +m.type;
  }
}

TEST(FifoService, AnOverrideReturnsItAndNullRestoresIt) {
  brd::service::register_family_routine(kKormanFamily, service_routine);
  brd::service::register_family_routine(kRufelFamily, service_routine);
  EXPECT_EQ(set_routine(kRufelFamily, fifo_block_routine), &service_routine);
  EXPECT_EQ(routine_for(kRufelFamily), &fifo_block_routine);
  EXPECT_EQ(routine_for(kKormanFamily), &service_routine);
  EXPECT_EQ(set_routine(kRufelFamily, nullptr), &fifo_block_routine);
  EXPECT_EQ(routine_for(kRufelFamily), &service_routine);
}

} // namespace
