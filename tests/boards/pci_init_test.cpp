// pci_init_test.cpp - initialising the PCI boards (TESSIN, OSTRAL) from the PCI bus
// through their routers: the card found by IDs and slot, the defaults a block without
// a vendor gets, the resources handed back, the failures and the slot they leave free;
// and the release.
#include "pci_fixture.h"

#include "hw/driver_context.h"
#include "hw/service/plugin_messages.h"
#include "hw/service/service.h"

namespace {

using brdtest::expect_error;
using brdtest::pci_block;
using brdtest::pci_view;
using brdtest::PciCardSpec;
using brdtest::user_callback_count;

// Adds a look at the interrupt service's own record of a board, so that a test can compare the two
// sides: what the library keeps in BoardInfo and what the service was told.
class PciInit : public brdtest::PciBoardTest {
protected:
  // The handle is narrowed to 8 bits, so 0xFFFF from a failed init would ask for board 255; pass a
  // real slot number.
  brd::service::BoardState known(uint16_t handle) { return service().snapshot(uint8_t(handle)); }
};

TEST_F(PciInit, FindsTheCardAndHandsBackItsResources) {
  card({.slot = 4, .io = 0xE000, .second_io = 0xE100, .memory = 0xFEB04000, .irq = 11});
  BRDINITPARAMS block = pci_block(4); // no vendor: TESSIN's defaults
  ASSERT_EQ(init(BRD_TESSIN, block), 0) << brd::last_error_text();

  // The init command writes its results into the block it was given, read here through the PCI
  // view. The unary plus turns a packed field into a plain value, which the macros can bind by
  // reference and print as a number.
  const BRDPCIINITPARAMS out = pci_view(block);
  EXPECT_EQ(+out.Handle, 0);
  EXPECT_EQ(+out.VendorId, 0x6D2F);
  EXPECT_EQ(+out.DeviceId, 0x0800);
  EXPECT_EQ(+out.IoRangeIndex, 0);
  EXPECT_EQ(+out.SlotSelector, 4);
  EXPECT_EQ(+out.MemoryBase[0], 0xFEB04000u);
  EXPECT_EQ(+out.MemoryMapped[0], 0xFEB04000u); // the simulator maps 1:1
  // Ranges the card does not have come back as 0, here the second memory range and the third I/O
  // range.
  EXPECT_EQ(+out.MemoryBase[1], 0u);
  EXPECT_EQ(+out.IoBase[0], 0xE000u);
  EXPECT_EQ(+out.IoBase[1], 0xE100u);
  EXPECT_EQ(+out.IoBase[2], 0u);
  EXPECT_EQ(+out.Interrupt[0], 11u);

  BoardInfo *board = brd::board_info(0);
  EXPECT_EQ(board->InUse, 1);
  EXPECT_EQ(board->Reserved, 0);
  EXPECT_EQ(+board->Config.BoardType, BRD_TESSIN);
  EXPECT_EQ(+board->Config.Handle, 0);
  EXPECT_EQ(+board->Config.BaseAddress, 0xE000);
  EXPECT_EQ(+board->Config.IntLevel, 11);
  EXPECT_EQ(+board->Pci.VendorId, 0x6D2F);
  EXPECT_EQ(+board->Pci.DeviceId, 0x0800);
  EXPECT_EQ(board->IntActive, 0);
  EXPECT_EQ(board->ActiveInts, 0u);
  EXPECT_EQ(board->LowChannel, 199);

  // Registered with the service as family 37, one data queue (type 1), interrupt on.
  const brd::service::BoardState state = known(0);
  EXPECT_TRUE(state.known);
  EXPECT_EQ(+state.info.Family, 37);
  EXPECT_EQ(+state.info.IoBase, 0xE000u);
  EXPECT_EQ(+state.info.Slot, 4u);
  // Index i belongs to interrupt type 1 << i, so type 1 has index 0.
  EXPECT_NE(board->IntOperation[0].DataQueue, nullptr);
  for (int i = 1; i < brd::kIntTypes; ++i)
    EXPECT_EQ(board->IntOperation[i].DataQueue, nullptr) << i;
  ASSERT_NE(board->DriverContext, nullptr);
  EXPECT_TRUE(board->DriverContext->IntEnable.Enabled);
  EXPECT_TRUE(regs().log().empty()); // nothing to detect: no register is touched
}

TEST_F(PciInit, DefaultsOnlyWithoutAVendorAndTheServiceGetsTheChosenRange) {
  // Both cards stay on the bus for the whole test, so each row has to pick its own by IDs and
  // slot.
  card({.device = 0x0800, .slot = 4, .io = 0xE000, .second_io = 0xE100});
  card({.device = 0x0C26, .slot = 2, .io = 0xD000, .second_io = 0xD100});
  // In the first row neither device 0x1234 nor index 1 may survive: the block comes back with
  // 0x0800 and 0. With the vendor given, index 1 is kept and the service gets 0xE100, while
  // Config.BaseAddress stays at the first range, 0xE000.
  static const struct {
    uint8_t type, slot;
    uint16_t vendor, device;
    uint8_t index;
    uint16_t out_vendor, out_device;
    uint8_t out_index;
    uint32_t service_io, base;
  } cases[] = {
      // No vendor: the maker's vendor, TESSIN's device ID and range 0 replace the caller's.
      {37, 4, 0, 0x1234, 1, 0x6D2F, 0x0800, 0, 0xE000, 0xE000},
      {37, 4, 0x6D2F, 0x0800, 1, 0x6D2F, 0x0800, 1, 0xE100, 0xE000},
      // OSTRAL has no default device ID: the caller's is kept.
      {26, 2, 0, 0x0C26, 1, 0x6D2F, 0x0C26, 0, 0xD000, 0xD000},
      {26, 2, 0x6D2F, 0x0C26, 1, 0x6D2F, 0x0C26, 1, 0xD100, 0xD000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " vendor " << c.vendor);
    BRDINITPARAMS block = pci_block(c.slot, c.vendor, c.device, c.index);
    ASSERT_EQ(init(c.type, block), 0) << brd::last_error_text();
    const BRDPCIINITPARAMS out = pci_view(block);
    EXPECT_EQ(+out.VendorId, c.out_vendor);
    EXPECT_EQ(+out.DeviceId, c.out_device);
    EXPECT_EQ(+out.IoRangeIndex, c.out_index);
    EXPECT_EQ(+known(out.Handle).info.IoBase, c.service_io);
    EXPECT_EQ(+brd::board_info(out.Handle)->Config.BaseAddress, c.base);
    // Gives the slot and the card back before the next row initialises the same card again.
    EXPECT_EQ(command(out.Handle, BRDCMD_FREEBOARD), 0);
  }
}

TEST_F(PciInit, OstralGetsItsTwoDigitalTransferQueues) {
  BoardInfo *board = this->board(BRD_OSTRAL);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(+known(0).info.Family, 26);
  // Indexes 5 and 7 are types 1 << 5 = 32 and 1 << 7 = 128; the other types must have no queue.
  for (int i = 0; i < brd::kIntTypes; ++i)
    EXPECT_EQ(board->IntOperation[i].DataQueue != nullptr, i == 5 || i == 7) << i;
}

TEST_F(PciInit, FailuresLeaveNoBoardAndTheSlotFree) {
  card({.device = 0x0800, .slot = 4});
  using Faults = brd::SimPlatform::Faults;
  // Rows with a null fault fail through the block itself; the others name the right card and have
  // the simulated platform refuse one step. IDs that match no card give 2, whereas matching IDs
  // with the wrong slot give 14.
  static const struct {
    const char *what;
    uint8_t type, slot;
    uint16_t vendor, device;
    void (*fault)(Faults &);
    BRDERROR code;
    const char *text;
  } cases[] = {
      {"no card with the IDs", 37, 4, 0x6D2F, 0x0801, nullptr, 2,
       "BRDLIB driver unable to find PCI card"},
      {"OSTRAL names no device", 26, 4, 0, 0, nullptr, 2, "BRDLIB driver unable to find PCI card"},
      {"card in another slot", 37, 5, 0, 0, nullptr, 14, "INVALID BOARD TYPE SPECIFIED"},
      {"card refused", 37, 4, 0, 0, [](Faults &f) { f.card_refused = true; }, 19,
       "WINDRIVER BOARD INITIALIZATION FAILURE"},
      {"service refuses the board", 37, 4, 0, 0,
       [](Faults &f) { f.refuse(brd::BRDPLUG_SET_BOARD_INFO); }, 2,
       "ERROR IN BRDPLUG_SET_BOARD_INFO"},
      {"interrupt not enabled", 37, 4, 0, 0, [](Faults &f) { f.int_enable_refused = true; }, 2,
       "WD_IntEnable FAILED"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each row without the refusal the row before it set.
    platform().faults() = Faults{};
    if (c.fault) c.fault(platform().faults());
    BRDINITPARAMS block = pci_block(c.slot, c.vendor, c.device);
    expect_error(init(c.type, block), c.code, c.text);
    // Handle 0 in row after row also shows that the previous failure gave the slot back.
    EXPECT_EQ(+block.Handle, 0); // the slot it had
    BoardInfo *board = brd::board_info(0);
    EXPECT_EQ(board->InUse, 0);
    EXPECT_EQ(board->Reserved, 0);
    EXPECT_EQ(board->DriverContext, nullptr); // a registration that failed part-way is undone
    EXPECT_FALSE(known(0).known);
    EXPECT_EQ(platform().card_count(), 0u);
  }
  // The last row's refused interrupt enable is still set and would fail this init too.
  platform().faults() = Faults{};
  BRDINITPARAMS block = pci_block(4);
  EXPECT_EQ(init(BRD_TESSIN, block), 0) << brd::last_error_text();
  EXPECT_EQ(+block.Handle, 0);
  // The log has not been cleared since the card was added, so this covers the failed attempts as
  // well as the successful one.
  EXPECT_TRUE(regs().log().empty());
}

TEST_F(PciInit, NoFreeSlotRegistersNothing) {
  card();
  // A reservation alone, with InUse still 0, is enough to make a slot unavailable.
  for (uint16_t h = 0; h < brd::kMaxBoards; ++h)
    brd::board_info(h)->Reserved = 1;
  BRDINITPARAMS block = pci_block(4);
  expect_error(init(BRD_TESSIN, block), 15, "MAXIMUM NUMBER OF BOARDS REACHED");
  // Unlike the failures after a slot was taken, which leave its number in the block, this one
  // leaves 0xFFFF.
  EXPECT_EQ(+block.Handle, 0xFFFF);
  EXPECT_EQ(platform().card_count(), 0u);
  // TearDown frees boards that are InUse and passes over mere reservations, so they are taken back
  // here.
  for (uint16_t h = 0; h < brd::kMaxBoards; ++h)
    brd::board_info(h)->Reserved = 0;
}

// A running user interrupt is stopped, the registration released and the slot freed;
// the board's registers (its watchdog among them) are left as they are.
TEST_F(PciInit, ReleaseStopsWhatRunsAndFreesTheSlot) {
  for (uint8_t type : {BRD_TESSIN, BRD_OSTRAL}) {
    SCOPED_TRACE(int(type));
    BoardInfo *board = this->board(type);
    ASSERT_NE(board, nullptr);
    const uint16_t handle = brd::handle_of(board);
    BRDUSERINT r{};
    r.Func = user_callback_count;
    ASSERT_EQ(command(handle, BRDCMD_USERINT, &r), 0) << brd::last_error_text();
    ASSERT_EQ(board->ActiveInts, 8u);
    // Type 8 is index 3, as 1 << 3 = 8. The interrupt must be running on both sides here, or the
    // checks after the release would prove nothing.
    ASSERT_TRUE(known(handle).types[3].enabled);

    // Freed without a cancel first, so the release itself has to stop the interrupt.
    EXPECT_EQ(command(handle, BRDCMD_FREEBOARD), 0) << brd::last_error_text();
    EXPECT_EQ(board->InUse, 0);
    EXPECT_EQ(board->Reserved, 0);
    EXPECT_EQ(board->ActiveInts, 0u);
    EXPECT_EQ(board->DriverContext, nullptr);
    EXPECT_FALSE(known(handle).known);
    EXPECT_EQ(platform().card_count(), 0u);
    // Init had already enabled the card's interrupt, so the release must disable it as well as
    // stop the user interrupt.
    EXPECT_TRUE(platform().enabled_interrupts().empty());
    // The log was cleared after init, so this spans the user interrupt's start and the release; it
    // checks writes and would let a read pass.
    EXPECT_TRUE(regs().writes().empty());
  }
}

} // namespace
