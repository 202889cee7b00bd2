// sim_platform_messages_test.cpp - the simulated platform keeps the service's message
// words only when asked, and no more than its cap.
#include "hw/platform/sim_platform.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SimPlatformMessages, KeptOnlyWhenSwitchedOnAndUpToTheCap) {
  brd::SimPlatform platform(std::make_unique<sim::Machine>());
  // No plug-in is open: each call is refused, and still a message sent.
  EXPECT_EQ(platform.plugin_call(0, 0x10004, nullptr), 1u);
  EXPECT_TRUE(platform.messages().empty());
  EXPECT_EQ(platform.messages_dropped(), 0u);

  platform.record_messages(true);
  const uint32_t extra = 3;
  for (uint32_t i = 0; i < brd::SimPlatform::kMessageLimit + extra; ++i)
    platform.plugin_call(0, i << 8, nullptr);
  std::vector<uint32_t> kept = platform.messages();
  ASSERT_EQ(kept.size(), brd::SimPlatform::kMessageLimit);
  EXPECT_EQ(kept.front(), 0u); // the first ones stay, the later ones are counted
  EXPECT_EQ(kept.back(), (brd::SimPlatform::kMessageLimit - 1) << 8);
  EXPECT_EQ(platform.messages_dropped(), extra);

  platform.clear_messages();
  EXPECT_EQ(platform.messages_dropped(), 0u);
  platform.plugin_call(0, 12, nullptr);
  EXPECT_EQ(platform.messages(), (std::vector<uint32_t>{12}));
  platform.record_messages(false);
  platform.plugin_call(0, 13, nullptr);
  EXPECT_EQ(platform.messages().size(), 1u);
}

} // namespace
