// descriptor_test.cpp - what every board descriptor must hold together: a module for
// the lifecycle commands it routes, the digital layout or timer its operations need,
// and names that no two types share.
#include "boards/board_list.h"
#include "boards/counter_8254.h"
#include "boards/dio_ports.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool has_op(const brd::BoardDescriptor &d, brd::Operation op) {
  for (const brd::Command &c : d.commands)
    if (c.op == op) return true;
  return false;
}

TEST(Descriptors, OperationsFindWhatTheyNeed) {
  for (const brd::BoardDescriptor *d : brd::board_descriptors()) {
    SCOPED_TRACE(+d->type);
    if (has_op(*d, brd::init_command) || has_op(*d, brd::free_command)) {
      EXPECT_NE(d->module, nullptr);
    }
    for (brd::Operation op :
         {brd::dio::input_byte, brd::dio::output_byte, brd::dio::set_config, brd::dio::set_relay})
      if (has_op(*d, op)) {
        EXPECT_NE(d->dio, nullptr);
      }
    for (brd::Operation op :
         {brd::i8254::set_rate, brd::i8254::read, brd::i8254::direct_set_command})
      if (has_op(*d, op)) {
        EXPECT_NE(d->timer, nullptr);
      }
  }
}

TEST(Descriptors, MacroNamesBelongToOneTypeEach) {
  std::set<std::string> names;
  for (const brd::BoardDescriptor *d : brd::board_descriptors())
    for (const char *macro : d->macros)
      if (macro) {
        EXPECT_TRUE(names.insert(macro).second) << macro;
      }
  EXPECT_EQ(names.size(), 52u); // every macro name of the public header
}

TEST(Descriptors, AnUndescribedTypeHasNothing) {
  const brd::BoardDescriptor &d = brd::descriptor_of(200);
  EXPECT_EQ(d.router, brd::RouterKind::None);
  EXPECT_TRUE(d.commands.empty());
  EXPECT_EQ(d.io.isa, brd::BoardResources::Isa::Refused);
  EXPECT_EQ(d.dio, nullptr);
  EXPECT_EQ(d.timer, nullptr);
}

} // namespace
