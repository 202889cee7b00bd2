// api_relays_test.cpp - the relay and opto exports' redirection to digital I/O by
// board type, the TORNEL numbering, and the AM9513 single-counter control.
#include "core/api_records.h"
#include "core/errors.h"
#include "recording_router.h"

#include <functional>
#include <string>

namespace {

using brdtest::Bytes;
using brdtest::RecordBytes;
using brdtest::Recorder;

// Checks how relay, opto and counter calls are turned into board commands, by catching the record
// that reaches the router instead of driving hardware. Each table entry sets a board type, makes
// one API call and compares the command code and record bytes that the recorder kept. A reply
// function can be installed to play the board's part and fill in the record, which shows how
// results travel back to the caller. Refusal tests expect error 14 and an empty call list.
constexpr uint16_t kHandle = 5;

class Relays : public brdtest::RecordedBoard {};

// Builds the eight bytes expected of a digital I/O record: port, value, two zero bytes, bit and
// three zero bytes. Bit commands use port and bit, while port commands carry a whole byte in value
// and leave bit at 0.
Bytes dio(uint8_t port, uint8_t value, uint8_t bit) {
  return RecordBytes{}.u8(port).u8(value).u16(0).u8(bit).zeros(3);
}

// TORNEL numbers start at 1 in its own calls, so number n is bit (n - 1) mod 8 of port (n - 1) /
// 8: relay 20 is port 2, bit 3. Opto inputs sit three ports higher, so opto 9 is port 4, bit 0.
// brdSetRelay and brdGetRelay count from 0, which makes their relay 19 the same output as TORNEL
// relay 20. KORSIL gets the relay number unsplit in the port byte.
TEST_F(Relays, RedirectedByBoardType) {
  uint8_t v = 0;
  static const struct {
    const char *name;
    uint8_t type;
    // Takes an output pointer so that reads and writes fit one signature; the write cases ignore
    // it.
    std::function<BRDERROR(uint8_t *)> call;
    uint16_t code;
    Bytes bytes;
  } cases[] = {
      // TORNEL: relays 1-20 are bits of ports 0-2, brdSetRelay counts from 0.
      {"tornel relay 0 on", 17, [](uint8_t *) { return brdSetRelay(kHandle, 0, 1); }, 0x300A,
       dio(0, 1, 0)},
      {"tornel relay 19 on", 17, [](uint8_t *) { return brdSetRelay(kHandle, 19, 1); }, 0x300A,
       dio(2, 1, 3)},
      {"tornel relay 19 off", 17, [](uint8_t *) { return brdSetRelay(kHandle, 19, 0); }, 0x300A,
       dio(2, 0, 3)},
      {"tornel get relay 8", 17, [](uint8_t *out) { return brdGetRelay(kHandle, 8, out); }, 0x3005,
       dio(1, 0, 0)},
      {"tornel relay 20", 17, [](uint8_t *) { return brdTORNELSetRelay(kHandle, 20); }, 0x300A,
       dio(2, 1, 3)},
      {"tornel clear relay 9", 17, [](uint8_t *) { return brdTORNELClearRelay(kHandle, 9); },
       0x300A, dio(1, 0, 0)},
      {"tornel relay input 1", 17,
       [](uint8_t *out) { return brdTORNELRelayInput(kHandle, 1, out); }, 0x3005, dio(0, 0, 0)},
      {"tornel opto 9", 17, [](uint8_t *out) { return brdTORNELOptoInput(kHandle, 9, out); },
       0x3005, dio(4, 0, 0)},
      {"tornel opto 20", 17, [](uint8_t *out) { return brdTORNELOptoInput(kHandle, 20, out); },
       0x3005, dio(5, 0, 3)},
      {"tornel relay group", 17, [](uint8_t *) { return brdSetRelayMulti(kHandle, 2, 0x0F); },
       0x3002, dio(2, 0x0F, 0)},
      {"tornel get group", 17, [](uint8_t *out) { return brdGetRelayMulti(kHandle, 1, out); },
       0x3001, dio(1, 0, 0)},
      // NEDRA, LUVEN, HALBEN: relay r is bit r mod 8 of port r / 8.
      {"luven relay 10", 9, [](uint8_t *) { return brdSetRelay(kHandle, 10, 1); }, 0x300A,
       dio(1, 1, 2)},
      {"nedra relay 23 off", 3, [](uint8_t *) { return brdSetRelay(kHandle, 23, 0); }, 0x300A,
       dio(2, 0, 7)},
      {"halben get relay 10", 21, [](uint8_t *out) { return brdGetRelay(kHandle, 10, out); },
       0x3005, dio(1, 0, 2)},
      {"halben relay group", 21, [](uint8_t *) { return brdSetRelayMulti(kHandle, 1, 0x81); },
       0x3002, dio(1, 0x81, 0)},
      {"nedra get group", 3, [](uint8_t *out) { return brdGetRelayMulti(kHandle, 2, out); }, 0x3001,
       dio(2, 0, 0)},
      // Others have relay commands of their own.
      {"korsil relay 10", 22, [](uint8_t *) { return brdSetRelay(kHandle, 10, 1); }, 0x3064,
       dio(10, 1, 0)},
      {"korsil group", 22, [](uint8_t *) { return brdSetRelayMulti(kHandle, 1, 3); }, 0x3066,
       dio(1, 3, 0)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the calls of the previous case, because the checks below expect exactly one and look
    // at index 0.
    Recorder::reset();
    use_board(kHandle, c.type);
    // Set from the expected bytes, so that the recorded and expected records are compared over the
    // same length.
    Recorder::record_size = c.bytes.size();
    ASSERT_EQ(c.call(&v), 0);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].code, c.code);
    EXPECT_EQ(calls()[0].bytes, c.bytes);
  }
}

TEST_F(Relays, ReadBackComesThroughTheDigitalRecord) {
  use_board(kHandle, 17);
  // Stands in for the board by storing 1 in the record. As v starts at 0, the 1 read below can
  // only have been copied back from that record.
  Recorder::reply = [](uint16_t, void *record) -> BRDERROR {
    static_cast<BRDDIOPARAMS *>(record)->Value = 1;
    return 0;
  };
  uint8_t v = 0;
  ASSERT_EQ(brdGetRelay(kHandle, 19, &v), 0);
  EXPECT_EQ(v, 1);
}

// The generic calls accept 0 to 19 and the TORNEL calls 1 to 20, so the first number refused at
// the top is 20 for the former and 21 for the latter. Opto calls share error 14 but have their own
// text.
TEST_F(Relays, TornelNumbersOutside1To20AreRefused) {
  use_board(kHandle, 17);
  uint8_t v = 0;
  static const struct {
    const char *name;
    std::function<BRDERROR(uint8_t *)> call;
    const char *text;
  } cases[] = {
      {"brdSetRelay 20", [](uint8_t *) { return brdSetRelay(kHandle, 20, 1); },
       "INVALID RELAY PORT"},
      {"brdSetRelay 255", [](uint8_t *) { return brdSetRelay(kHandle, 255, 0); },
       "INVALID RELAY PORT"}, // 255 + 1 wraps to 0
      {"brdGetRelay 20", [](uint8_t *out) { return brdGetRelay(kHandle, 20, out); },
       "INVALID RELAY PORT"},
      {"brdTORNELSetRelay 0", [](uint8_t *) { return brdTORNELSetRelay(kHandle, 0); },
       "INVALID RELAY PORT"},
      {"brdTORNELClearRelay 21", [](uint8_t *) { return brdTORNELClearRelay(kHandle, 21); },
       "INVALID RELAY PORT"},
      {"brdTORNELRelayInput 21", [](uint8_t *out) { return brdTORNELRelayInput(kHandle, 21, out); },
       "INVALID RELAY PORT"},
      {"brdTORNELOptoInput 0", [](uint8_t *out) { return brdTORNELOptoInput(kHandle, 0, out); },
       "INVALID OPTO PORT"},
      {"brdTORNELOptoInput 21", [](uint8_t *out) { return brdTORNELOptoInput(kHandle, 21, out); },
       "INVALID OPTO PORT"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(&v), 14);
    EXPECT_EQ(brd::last_error_code(), 14);
    EXPECT_STREQ(brd::last_error_text(), c.text);
  }
  // Checked once after the loop, as nothing clears the list between cases: no refused number may
  // have reached the router.
  EXPECT_TRUE(calls().empty());
}

TEST_F(Relays, Handle16IsRefusedBeforeAnythingIsSent) {
  uint8_t v = 0;
  const char *text = "INVALID BOARD TYPE SPECIFIED";
  EXPECT_EQ(brdSetRelay(16, 0, 1), 14);
  EXPECT_STREQ(brd::last_error_text(), text);
  EXPECT_EQ(brdGetRelay(16, 0, &v), 14);
  EXPECT_EQ(brdSetRelayMulti(16, 0, 1), 14);
  EXPECT_EQ(brdGetRelayMulti(16, 0, &v), 14);
  EXPECT_STREQ(brd::last_error_text(), text);
  EXPECT_TRUE(calls().empty());
}

// Counters 1 to 5 belong to group 1 and 6 to 10 to group 2, each as one mask bit counted from the
// start of its group: counter 3 gives 1 << 2 = 0x04 and counter 7 gives 1 << 1 = 0x02. The action
// byte goes only to the chosen group, and the other group's action and mask stay 0.
TEST_F(Relays, MerloSingleCounterControlBuildsTheGroupCommand) {
  use_board(kHandle, 7);
  static const struct {
    uint8_t counter;
    BRDMERLOMULTICTRL sent;
  } cases[] = {
      {3, {0x20, 0x04, 0, 0}}, {1, {0x20, 0x01, 0, 0}}, {5, {0x20, 0x10, 0, 0}},
      {6, {0, 0, 0x20, 0x01}}, {7, {0, 0, 0x20, 0x02}}, {10, {0, 0, 0x20, 0x10}},
      {0, {0x20, 0, 0, 0}}, // no counter 0: an empty mask
  };
  BRDMERLOMULTICTRL seen{};
  Recorder::reply = [&seen](uint16_t, void *record) -> BRDERROR {
    auto *control = static_cast<brd::Am9513ControlRecord *>(record);
    // The record holds a pointer to the control structure, so its own bytes would show only an
    // address. The structure is copied here, while the call is still running.
    seen = *control->Control;
    // Even a single-counter call gets two status bytes written, so the export has to supply room
    // for both.
    control->Status[0] = 0x11; // the board writes both status bytes
    control->Status[1] = 0x22;
    return 0;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("counter " + std::to_string(c.counter));
    // Clears only the call list, since a wider reset could also remove the reply installed above,
    // which the later cases still need.
    Recorder::calls.clear();
    ASSERT_EQ(brdMERLOSingleCounterControl(kHandle, c.counter, 0x20), 0);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].code, 0x4002);
    EXPECT_EQ(seen.Group1Action, c.sent.Group1Action);
    EXPECT_EQ(seen.Group1Mask, c.sent.Group1Mask);
    EXPECT_EQ(seen.Group2Action, c.sent.Group2Action);
    EXPECT_EQ(seen.Group2Mask, c.sent.Group2Mask);
  }
}

} // namespace
