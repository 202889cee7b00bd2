// driver_connection_test.cpp - opening and closing the driver connection, and every
// way the open can fail.
#include "driver_fixture.h"

#include "hw/platform/native_platform.h"
#include "hw/service/plugin_messages.h"

#include <functional>
#include <vector>

namespace {

using brdtest::expect_error;
using brdtest::word_at;
using Faults = brd::SimPlatform::Faults;

// Opens and shuts down the driver connection on a simulated platform and checks the return code,
// the stored error text and the messages sent. Faults are set on the platform before an open, and
// most failed opens still need a shutdown before the next attempt. The fixture switches message
// recording on after the base setup, so that an open's messages can be read back in order. The
// last two tests use no fixture: one installs the native platform itself, the other drives an
// event thread directly.
class DriverConnection : public brdtest::DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    platform().record_messages(true);
  }
};

constexpr const char *kOpenTwice = "WD HAS BEEN OPENED BY ANOTHER THREAD";

TEST_F(DriverConnection, OpensTheServiceTheEventQueueAndTheThreadOnce) {
  open();
  // The event queue: 1024 events, signalled through the event thread's semaphore.
  std::vector<uint32_t> sent = platform().messages();
  // Stops the test on a wrong count, since the indexing below would otherwise read past the
  // vector.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], 13u); // create shared buffer, no board, no type
  EXPECT_EQ(sent[1], 11u); // set event signal handle
  const void *events = brd::ConnectionEventQueue();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(word_at(events, 8), 1024u);
  ASSERT_NE(brd::ConnectionEventThread(), nullptr);
  EXPECT_EQ(service().event_semaphore(), brd::ConnectionEventThread()->semaphore());
  EXPECT_EQ(brd::ConnectionHandle(), brd::SimPlatform::kDriverHandle);

  expect_error(brd::DriverOpen(), 2, kOpenTwice);

  EXPECT_EQ(brd::DriverShutdown(), 0);
  EXPECT_EQ(brd::ConnectionHandle(), brd::kInvalidDriverHandle);
  EXPECT_EQ(brd::ConnectionEventThread(), nullptr);
  EXPECT_EQ(platform().service(), nullptr);
  open(); // and again after the shutdown
}

TEST_F(DriverConnection, EveryFailureOfTheOpenHasItsCodeAndText) {
  struct Case {
    const char *name;
    // Changes the platform's faults in place, so a case names only the field that differs from a
    // clean machine.
    std::function<void(Faults &)> inject;
    BRDERROR code;
    const char *text;
  };
  const Case cases[] = {
      {"driver missing", [](Faults &f) { f.driver_handle = 0; }, 17,
       "BRDLIB driver is not installed"},
      {"version 504", [](Faults &f) { f.version = 504; }, 18, "INVALID WINDRIVER VERSION"},
      {"version unreadable", [](Faults &f) { f.version_unreadable = true; }, 18,
       "INVALID WINDRIVER VERSION"},
      {"plug-in missing", [](Faults &f) { f.plugin_missing = true; }, 21,
       "KERNEL PLUGIN INITIALIZATION FAILURE"},
      {"event queue refused", [](Faults &f) { f.refuse(13); }, 2,
       "ERROR IN BRDPLUG_CREATE_SHARED_BUFFER"},
      {"thread not started", [](Faults &f) { f.event_thread_fails = true; }, 2,
       "EVENT QUEUE CREATION FAILED"},
      {"no semaphore", [](Faults &f) { f.no_semaphore = true; }, 2,
       "EVENT QUEUE SIGNAL HANDLE ERROR"},
      {"signal refused", [](Faults &f) { f.refuse(11); }, 2,
       "ERROR IN BRDPLUG_SET_EVENT_SIGNAL_HANDLE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from no faults, so each case fails for its own reason alone.
    platform().faults() = Faults{};
    c.inject(platform().faults());
    expect_error(brd::DriverOpen(), c.code, c.text);
    // The connection counts as open until it is shut down.
    platform().faults() = Faults{};
    // With the fault already gone, this error can come only from the state the failed open left
    // behind.
    expect_error(brd::DriverOpen(), 2, kOpenTwice);
    // Without this shutdown the next case would get code 2 and the open-twice text instead of its
    // own error.
    EXPECT_EQ(brd::DriverShutdown(), 0);
  }
}

TEST_F(DriverConnection, AnInvalidHandleLeavesTheConnectionClosed) {
  platform().faults().driver_handle = brd::kInvalidDriverHandle;
  expect_error(brd::DriverOpen(), 17, "INVALID WINDRIVER HANDLE RETURNED");
  // The same error again, not the open-twice one, shows that no shutdown is needed here, unlike
  // after the failures in the table above.
  expect_error(brd::DriverOpen(), 17, "INVALID WINDRIVER HANDLE RETURNED");
  platform().faults().driver_handle = brd::SimPlatform::kDriverHandle;
  open();
}

// The accepting side of the version limit: 504 is refused in the table above.
TEST_F(DriverConnection, Version505IsAccepted) {
  platform().faults().version = 505;
  open();
}

TEST(NativeDriverConnection, TheDriverIsNotInstalled) {
  brd::install_platform(std::make_unique<brd::NativePlatform>());
  expect_error(brd::DriverOpen(), 17, "BRDLIB driver is not installed");
  EXPECT_EQ(brd::DriverShutdown(), 0);
  brd::install_platform(nullptr);
}

TEST(EventThread, RunsTheCallbackOncePerReleaseAndAtMost1024Pending) {
  static int calls;
  // The static counter lets a lambda without captures reach it, but it keeps its value if the test
  // is repeated in one process.
  calls = 0;
  auto thread =
      brd::EventThread::start([](void *) { ++calls; }, nullptr, brd::EventThread::Mode::Manual);
  ASSERT_NE(thread, nullptr);
  // Nothing runs the callback until pump() is called, so the releases pile up to the limit.
  for (int i = 0; i < 1024; ++i)
    ASSERT_TRUE(brd::release_event_semaphore(thread->semaphore()));
  EXPECT_FALSE(brd::release_event_semaphore(thread->semaphore())); // the 1025th
  EXPECT_EQ(thread->pump(), 1024u);
  EXPECT_EQ(calls, 1024);
  // Copied out first, because the thread pointer is null after the reset.
  uint32_t handle = thread->semaphore();
  thread.reset();
  EXPECT_FALSE(brd::release_event_semaphore(handle)); // closed: not found, no harm
}

} // namespace
