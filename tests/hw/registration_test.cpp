// registration_test.cpp - ISA and PCI registration and release, as the simulated
// driver layer and the interrupt service see them.
#include "support/registration.h"
#include "driver_fixture.h"

#include "hw/driver_context.h"
#include "hw/ports.h"

#include <functional>

namespace {

using brd::CardItem;
using brdtest::expect_error;
using brdtest::word_at;
using Faults = brd::SimPlatform::Faults;
using Kind = CardItem::Kind;

// Runs ISA and PCI registration and release against the simulated platform and checks the result
// from three sides: the resources held for the card, what the interrupt service knows of the
// board, and the messages sent to the service. A test takes a board from isa_board or pci_board,
// registers it and looks at it as board 0. Tests that loop over cases clear Reserved at the end of
// a pass so that the next pass can take the same slot again. Failures are switched on through the
// platform's faults, which stay on until they are reset, so they are reset before a release that
// has to succeed.
class Registration : public brdtest::DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    platform().record_messages(true);
    open();
    // Drops the messages sent while opening, so the lists compared in the tests start with those
    // of the registration.
    platform().clear_messages();
  }

  // A missing card is noted as a failure and an empty record is returned, so the caller can go on
  // reading fields without a null pointer.
  const brd::CardResources &card_of(BoardInfo *board) {
    const brd::CardResources *card = platform().card(board->DriverContext->CardHandle);
    EXPECT_NE(card, nullptr);
    static const brd::CardResources none;
    return card ? *card : none;
  }

  /// The size the library asked for, and the chunks and samples in the header.
  void expect_queue(BoardInfo *board, int index, uint32_t chunks, uint32_t samples) {
    SCOPED_TRACE(index);
    const void *queue = board->IntOperation[index].DataQueue;
    // A failed ASSERT leaves this helper but not the test that called it; the trace above adds the
    // operation's index to the message.
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(word_at(queue, 4), samples);
    EXPECT_EQ(word_at(queue, 8), chunks);
    uint32_t address = service().snapshot(0).types[index].queue_address;
    // A queue takes 24 bytes of header, then for each chunk 8 bytes and 2 per sample: 16 chunks of
    // 1024 samples make 24 + 16 * 2056 = 32920 bytes.
    EXPECT_EQ(service().shared_bytes(address), 24u + chunks * (8u + 2u * samples));
  }

  void add_pci_card(uint32_t slot, uint16_t io, int line) {
    sim::PciCard card;
    card.vendor_id = 0x494F;
    card.device_id = 0x0C50;
    card.slot = slot;
    card.function = 0;
    // The order matters, as the registration numbers ranges of a kind in the order they stand
    // here: the first I/O range becomes IoBase[0] and the one 0x40 above it IoBase[1]. The memory
    // base moves by 0x1000 per slot, so slot 5 has 0xFEB05000.
    card.resources = {{sim::PciResource::Kind::Memory, 0xFEB00000u + slot * 0x1000, 0x100},
                      {sim::PciResource::Kind::Io, io, 0x20},
                      {sim::PciResource::Kind::Io, static_cast<uint32_t>(io + 0x40), 0x08},
                      {sim::PciResource::Kind::Interrupt, static_cast<uint32_t>(line), 0}};
    machine().pci().add_card(card);
  }

  // Takes its slot through isa_board and then fills the PCI block. The IDs are those that
  // add_pci_card gives its cards, so the slot number is what tells several cards apart, and
  // io_range chooses the I/O range reported to the service.
  BoardInfo *pci_board(uint8_t type, uint8_t slot, uint8_t io_range = 0) {
    BoardInfo *board = isa_board(0);
    board->Pci.BoardType = type;
    board->Pci.Handle = brd::handle_of(board);
    board->Pci.VendorId = 0x494F;
    board->Pci.DeviceId = 0x0C50;
    board->Pci.SlotSelector = slot;
    board->Pci.IoRangeIndex = io_range;
    board->Pci.IoBase[3] = 0x1234; // stale: cleared by the registration
    return board;
  }
};

TEST_F(Registration, Type19RegistersTwoRangesAndAnInterruptAndTellsTheService) {
  BoardInfo *board = isa_board(19, 0x300, 5);
  ASSERT_EQ(brdtest::isa_register(board), 0) << brd::last_error_text();
  const brd::CardResources &card = card_of(board);
  // Two I/O ranges, the interrupt and the bus entry. The second range, at 0x218, lies well away
  // from the base 0x300 that the board was given.
  ASSERT_EQ(card.count, 4u);
  EXPECT_EQ(card.items[0].kind, Kind::Io);
  EXPECT_EQ(card.items[0].base, 0x300u);
  EXPECT_EQ(card.items[0].length, 8u);
  EXPECT_EQ(card.items[1].kind, Kind::Io);
  EXPECT_EQ(card.items[1].base, 0x218u);
  EXPECT_EQ(card.items[1].length, 2u);
  EXPECT_EQ(card.items[2].kind, Kind::Interrupt);
  EXPECT_EQ(card.items[2].base, 5u);
  EXPECT_EQ(card.items[3].kind, Kind::Bus);
  for (uint32_t i = 0; i < card.count; ++i)
    EXPECT_TRUE(card.items[i].sharable);

  brd::service::BoardState known = service().snapshot(0);
  ASSERT_TRUE(known.known);
  // The unary plus hands over a promoted copy, so a byte-sized field is printed as a number and
  // not as a character when the check fails.
  EXPECT_EQ(+known.info.Board, 0);
  EXPECT_EQ(+known.info.Family, 19);
  EXPECT_EQ(+known.info.IoBase, 0x300u);
  EXPECT_EQ(+known.info.MemoryAddress, 0u);
  EXPECT_EQ(+known.info.DriverHandle, brd::SimPlatform::kDriverHandle);
  EXPECT_EQ(+known.info.CardHandle, board->DriverContext->CardHandle);

  // 48 samples per chunk raised to 1024, for types 1 and 2; none for the others.
  expect_queue(board, 0, 16, 1024);
  expect_queue(board, 1, 16, 1024);
  for (int i = 2; i < 12; ++i)
    EXPECT_EQ(board->IntOperation[i].DataQueue, nullptr);

  // The interrupt is delivered to board 0.
  auto enabled = platform().enabled_interrupts();
  ASSERT_EQ(enabled.size(), 1u);
  // The entry pairs the interrupt's handle with the board it is delivered to, so the handle kept
  // in the context must be the one that was enabled.
  EXPECT_EQ(enabled.begin()->first, board->DriverContext->IntHandle);
  EXPECT_EQ(enabled.begin()->second, 0);
  EXPECT_EQ(board->DriverContext->IntEnable.Enabled, 1);
  EXPECT_EQ(board->DriverContext->IntEnable.PluginContext, 0u);

  // Messages: board info, then one queue per type (type index in bits 16-23).
  EXPECT_EQ(platform().messages(), (std::vector<uint32_t>{0x2, 0xD, 0x1000D}));
}

// Type 40's registers are all at fixed ports: those ranges alone, and no interrupt.
TEST_F(Registration, Type40RegistersItsFixedPortsOnly) {
  BoardInfo *board = isa_board(40, 0, 0);
  ASSERT_EQ(brdtest::isa_register(board), 0) << brd::last_error_text();
  const brd::CardResources &card = card_of(board);
  const std::pair<uint32_t, uint32_t> ranges[] = {{0x22, 2}, {0x67, 6}, {0x78, 3}, {0x98, 3}};
  // Four port ranges and the bus entry. The base address and interrupt passed to isa_board are
  // both 0, so the ranges must come from the type.
  ASSERT_EQ(card.count, 5u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(card.items[i].kind, Kind::Io);
    EXPECT_EQ(card.items[i].base, ranges[i].first);
    EXPECT_EQ(card.items[i].length, ranges[i].second);
    EXPECT_TRUE(card.items[i].sharable);
  }
  EXPECT_EQ(card.items[4].kind, Kind::Bus);
  // A handle of 0 stands for no interrupt; release goes by it to decide whether there is one to
  // disable.
  EXPECT_EQ(board->DriverContext->IntHandle, 0u);
  EXPECT_TRUE(platform().enabled_interrupts().empty());
  EXPECT_EQ(service().snapshot(0).info.Family, 40);
  for (const brd::IntOperation &op : board->IntOperation)
    EXPECT_EQ(op.DataQueue, nullptr);
  EXPECT_EQ(platform().messages(), (std::vector<uint32_t>{0x2})); // the board info alone
}

TEST_F(Registration, RangeLengthsAndInterruptsByType) {
  struct Case {
    uint8_t type;
    uint32_t length;
    bool interrupt;
  };
  const Case cases[] = {{11, 16, false}, {3, 8, false}, {24, 8, false},
                        {20, 32, true},  {12, 8, true}, {49, 8, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int{c.type});
    // Each case is given interrupt 7, yet the first three types register none: the type decides,
    // not the configured level.
    BoardInfo *board = isa_board(c.type, 0x280, 7);
    ASSERT_EQ(brdtest::isa_register(board), 0) << brd::last_error_text();
    const brd::CardResources &card = card_of(board);
    EXPECT_EQ(card.items[0].length, c.length);
    // One I/O range and the bus entry make 2; an interrupt adds the third.
    EXPECT_EQ(card.count, c.interrupt ? 3u : 2u);
    EXPECT_EQ(board->DriverContext->IntHandle != 0, c.interrupt);
    EXPECT_EQ(platform().enabled_interrupts().size(), c.interrupt ? 1u : 0u);
    ASSERT_EQ(brd::BoardRelease(board), 0);
    board->Reserved = 0;
  }
}

TEST_F(Registration, TheRawTypeTakesItsLengthFromTheInitialisationBlock) {
  BoardInfo *board = isa_board(127, 0x340, 10);
  // 40 is unlike the 8, 16 and 32 that the other types get, so it can only have come from the
  // configuration.
  board->Config.RangeLength = 40;
  ASSERT_EQ(brdtest::isa_register(board), 0);
  EXPECT_EQ(card_of(board).items[0].length, 40u);
  EXPECT_EQ(service().snapshot(0).info.Family, 127);
}

TEST_F(Registration, VariantsAreKnownToTheServiceByTheirFamily) {
  struct Case {
    uint8_t type, family;
  };
  // The service is told the family and not the type: 27, 34 and 36 go in as 12, and 25, 28, 33 and
  // 42 as 19, while 12, 0 and 16 stand for themselves. A routine set for a family therefore serves
  // its variants too.
  const Case cases[] = {{27, 12}, {34, 12},  {36, 12}, {25, 19}, {33, 19}, {42, 19},
                        {28, 19}, {39, 127}, {12, 12}, {0, 0},   {16, 16}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int{c.type});
    BoardInfo *board = isa_board(c.type);
    ASSERT_EQ(brdtest::isa_register(board), 0);
    EXPECT_EQ(service().snapshot(0).info.Family, c.family);
    ASSERT_EQ(brd::BoardRelease(board), 0);
    board->Reserved = 0;
  }
}

TEST_F(Registration, QuillaGetsTwoQueuesOf1024Samples) {
  BoardInfo *board = isa_board(35);
  ASSERT_EQ(brdtest::isa_register(board), 0);
  expect_queue(board, 0, 16, 1024);
  expect_queue(board, 1, 16, 1024);
}

TEST_F(Registration, TypesWithoutAnIsaRegistrationAreRefusedAndLeaveNoContext) {
  // Types 26 and 37 are among these although the PCI tests below register them: the way of
  // registering has to fit the type.
  for (uint8_t type : {2, 5, 26, 37, 38, 45, 47, 50, 125, 128, 255}) {
    SCOPED_TRACE(int{type});
    BoardInfo *board = isa_board(type);
    expect_error(brdtest::isa_register(board), 14, "INVALID BOARD TYPE SPECIFIED");
    // With no context left there is nothing to release, so the pass just gives the slot back.
    EXPECT_EQ(board->DriverContext, nullptr);
    board->Reserved = 0;
  }
  EXPECT_EQ(platform().card_count(), 0u);
  EXPECT_TRUE(platform().messages().empty());
}

// The TEST type, and NUVIK, which is on a serial line and not on the bus.
TEST_F(Registration, TheTestTypeGetsAContextAndALockButNothingIsRegistered) {
  for (uint8_t type : {126, 43}) {
    SCOPED_TRACE(int{type});
    BoardInfo *board = isa_board(type);
    ASSERT_EQ(brdtest::isa_register(board), 0);
    ASSERT_NE(board->DriverContext, nullptr);
    ASSERT_NE(board->DriverContext->Lock, nullptr);
    // LockBoard and UnlockBoard return 0 even when there is no lock and record the failure in the
    // last error alone. It is cleared here and checked after both calls, because the return values
    // would prove nothing.
    brd::set_error(0, "");
    EXPECT_EQ(brd::LockBoard(0), 0);
    EXPECT_EQ(brd::UnlockBoard(0), 0);
    EXPECT_EQ(brd::last_error_code(), 0); // the lock worked
    EXPECT_EQ(platform().card_count(), 0u);
    EXPECT_TRUE(platform().messages().empty());
    EXPECT_FALSE(service().snapshot(0).known);
    EXPECT_EQ(brd::BoardRelease(board), 0);
    EXPECT_EQ(board->DriverContext, nullptr);
    board->Reserved = 0;
    platform().clear_messages(); // the release's message to the service
  }
}

TEST_F(Registration, EveryFailureOfIsaRegistrationHasItsCodeAndText) {
  struct Case {
    const char *name;
    std::function<void(Faults &)> inject;
    BRDERROR code;
    const char *text;
    bool context_left;
  };
  // The cases follow the steps of a registration: the card, the board info (message 2), the data
  // queue (message 13, or 0xD), then the interrupt. Only a refused card leaves no context; from
  // then on a failure leaves the context in place for the release to clean up.
  const Case cases[] = {
      {"card refused", [](Faults &f) { f.card_refused = true; }, 19,
       "WINDRIVER BOARD INITIALIZATION FAILURE", false},
      {"board info refused", [](Faults &f) { f.refuse(2); }, 2, "ERROR IN BRDPLUG_SET_BOARD_INFO",
       true},
      {"data queue refused", [](Faults &f) { f.refuse(13); }, 2,
       "ERROR IN BRDPLUG_GET_DATA_SHARED_BUFFER", true},
      {"queue without address", [](Faults &f) { f.queue_without_address = true; }, 2,
       "DATA QUEUE CREATION FAILED", true},
      {"interrupt refused", [](Faults &f) { f.int_enable_refused = true; }, 2,
       "WD_IntEnable FAILED", true},
      {"enabled flag not set", [](Faults &f) { f.int_enable_flag_unset = true; }, 2,
       "WD_IntEnable ENABLE FLAG FAILED", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    platform().faults() = Faults{};
    c.inject(platform().faults());
    BoardInfo *board = isa_board(12);
    expect_error(brdtest::isa_register(board), c.code, c.text);
    EXPECT_EQ(board->DriverContext != nullptr, c.context_left);
    // What a failed registration leaves, the board's release takes back.
    platform().faults() = Faults{};
    // The faults are off again by now, so this must succeed however far the registration got,
    // including the first case, where there is no context and release has nothing to do.
    EXPECT_EQ(brd::BoardRelease(board), 0);
    EXPECT_EQ(board->DriverContext, nullptr);
    EXPECT_EQ(platform().card_count(), 0u);
    EXPECT_TRUE(platform().enabled_interrupts().empty());
    board->Reserved = 0;
  }
}

TEST_F(Registration, PciTakesTheCardInTheSelectedSlotAndFillsItsResources) {
  add_pci_card(3, 0xE000, 18);
  add_pci_card(5, 0xD000, 19);
  // Both cards carry the same IDs and the one in slot 3 was added first, so taking the first match
  // would give 0xE000 and interrupt 18 instead of the values below.
  BoardInfo *board = pci_board(37, 5, 1);
  ASSERT_EQ(brdtest::pci_register(board), 0) << brd::last_error_text();
  EXPECT_EQ(+board->Pci.MemoryBase[0], 0xFEB05000u);
  EXPECT_EQ(+board->Pci.MemoryMapped[0], 0xFEB05000u); // the simulator maps 1:1
  EXPECT_EQ(+board->Pci.IoBase[0], 0xD000u);
  EXPECT_EQ(+board->Pci.IoBase[1], 0xD040u);
  EXPECT_EQ(+board->Pci.IoBase[3], 0u);
  EXPECT_EQ(+board->Pci.Interrupt[0], 19u);
  // The general configuration is filled from the PCI block, so code that reads Config finds the
  // type and handle there for a PCI board too.
  EXPECT_EQ(+board->Config.BoardType, 37);
  EXPECT_EQ(+board->Config.Handle, 0);

  brd::service::BoardState known = service().snapshot(0);
  EXPECT_EQ(+known.info.Family, 37);
  EXPECT_EQ(+known.info.IoBase, 0xD040u); // I/O range index 1
  EXPECT_EQ(+known.info.MemoryAddress, 0xFEB05000u);
  EXPECT_EQ(+known.info.Slot, 5u);
  EXPECT_EQ(+known.info.Bus, 0u);
  EXPECT_EQ(+known.info.Function, 0u);

  // One queue, type 1, of 16 chunks of 16384 samples: 152 + 32 x 16384 bytes.
  expect_queue(board, 0, 16, 16384);
  // The same size as in expect_queue, written out: 24 + 16 * 8 = 152 bytes of headers and 16 * 2 *
  // 16384 of samples, 524440 in total.
  EXPECT_EQ(service().shared_bytes(known.types[0].queue_address), 152u + 32u * 16384u);
  for (int i = 1; i < 12; ++i)
    EXPECT_EQ(board->IntOperation[i].DataQueue, nullptr);
  EXPECT_EQ(platform().enabled_interrupts().size(), 1u);
}

TEST_F(Registration, EveryFailureOfPciRegistrationHasItsCodeAndText) {
  add_pci_card(3, 0xE000, 18);
  // This card matches by its IDs and sits in slot 9 but has no resources, which gives the same
  // error as an empty slot.
  sim::PciCard bare;
  bare.vendor_id = 0x494F;
  bare.device_id = 0x0C50;
  bare.slot = 9;
  machine().pci().add_card(bare);
  struct Case {
    const char *name;
    uint16_t device;
    uint8_t slot;
    bool card_refused;
    BRDERROR code;
    const char *text;
  };
  // An unknown ID is error 2, while a known ID in the wrong slot is 14: the search by ID comes
  // first and the slot is picked from its results.
  const Case cases[] = {
      {"no card with the IDs", 0x0C51, 3, false, 2, "BRDLIB driver unable to find PCI card"},
      {"no card in the slot", 0x0C50, 4, false, 14, "INVALID BOARD TYPE SPECIFIED"},
      {"card without resources", 0x0C50, 9, false, 14, "INVALID BOARD TYPE SPECIFIED"},
      {"resources refused", 0x0C50, 3, true, 19, "WINDRIVER BOARD INITIALIZATION FAILURE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned on each pass, so a refusal holds for its own case alone.
    platform().faults().card_refused = c.card_refused;
    BoardInfo *board = pci_board(26, c.slot);
    board->Pci.DeviceId = c.device;
    expect_error(brdtest::pci_register(board), c.code, c.text);
    // None of these failures leaves a context, so unlike the later ISA failures they need no
    // release.
    EXPECT_EQ(board->DriverContext, nullptr);
    EXPECT_EQ(+board->Pci.IoBase[3], 0u); // resource fields cleared first
    board->Reserved = 0;
  }
  EXPECT_EQ(platform().card_count(), 0u);
}

TEST_F(Registration, ReleaseForgetsTheBoardAndFreesEverything) {
  BoardInfo *board = isa_board(12);
  ASSERT_EQ(brdtest::isa_register(board), 0);
  // Leaves the release's own message as the sole entry in the list compared below.
  platform().clear_messages();
  EXPECT_EQ(brd::BoardRelease(board), 0);
  EXPECT_EQ(board->DriverContext, nullptr);
  EXPECT_EQ(platform().card_count(), 0u);
  EXPECT_TRUE(platform().enabled_interrupts().empty());
  EXPECT_FALSE(service().snapshot(0).known);
  EXPECT_EQ(platform().messages(), (std::vector<uint32_t>{12})); // release board 0
  EXPECT_NE(board->IntOperation[0].DataQueue, nullptr);          // queues are never released here
  EXPECT_EQ(brd::BoardRelease(board), 0);                        // no context: nothing to do
}

TEST_F(Registration, ReleaseFailuresKeepTheRegistration) {
  struct Case {
    std::function<void(Faults &)> inject;
    const char *text;
  };
  // In the second case the disable is accepted but the enabled flag stays set; release reports
  // that with the same text that registration uses for a flag that was not set.
  const Case cases[] = {
      {[](Faults &f) { f.int_disable_refused = true; }, "WD_IntDisable FAILED"},
      {[](Faults &f) { f.int_disable_flag_stays = true; }, "WD_IntEnable ENABLE FLAG FAILED"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    BoardInfo *board = isa_board(12);
    ASSERT_EQ(brdtest::isa_register(board), 0);
    // The faults go in after the registration, which therefore succeeds and leaves an interrupt
    // for the release to fail on.
    platform().faults() = Faults{};
    c.inject(platform().faults());
    expect_error(brd::BoardRelease(board), 2, c.text);
    // A failed disable stops the release before it frees anything: the context and the card stay,
    // so the same call can be repeated and succeeds once the fault is gone.
    EXPECT_NE(board->DriverContext, nullptr);
    EXPECT_EQ(platform().card_count(), 1u);
    platform().faults() = Faults{};
    EXPECT_EQ(brd::BoardRelease(board), 0);
    board->Reserved = 0;
  }
}

TEST_F(Registration, ReleaseOfABoardWithoutAnInterruptSkipsTheDisable) {
  // Type 11 registers no interrupt, so its handle is 0 and the fault set below is never met.
  BoardInfo *board = isa_board(11);
  ASSERT_EQ(brdtest::isa_register(board), 0);
  platform().faults().int_disable_refused = true; // would fail if it were tried
  EXPECT_EQ(brd::BoardRelease(board), 0);
  EXPECT_EQ(board->DriverContext, nullptr);
}

} // namespace
