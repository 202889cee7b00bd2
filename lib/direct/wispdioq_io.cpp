// wispdioq_io.cpp - the WISPDIOQ configuration EEPROM, serial-port configuration and
// edge interrupts of ports 0-2.
#include "direct_eeprom.h"
#include "direct_user_int.h"
#include "wispdioq.h"

#include "core/shared_field.h"
#include "hw/ports.h"

#include <atomic>

namespace brd::direct::wispdioq {
namespace {

// Drives the configuration EEPROM, the serial ports' configuration and the edge interrupts of
// ports 0-2. EEPROM calls work on page 0 and wait for the busy bit both before and after a
// command. Serial configuration calls work on page 1 and ask a capability bit before they write,
// while UARTs and the interrupt status register are reached at I/O ports of their own. The
// interrupt calls use registers 8-10 for clearing, configuring and enabling by switching the
// sub-page, and g_active admits one armed interrupt in the process.
constexpr uint8_t kEeRead = 0xC0, kEeWrite = 0x80;
constexpr const char *kBusyText = "EEPROM IS BUSY ";
constexpr const char *kNullData = "Pointer variable to hold data is NULL";
constexpr const char *kIntStatusText =
    "Invalid interrupt status register address: Valid Addr  values are "
    "(0x220,0x224,0x240,0x244,0x248,0x24C) ";
constexpr const char *kSerialPortText =
    "Invalid Port value specified : Valid Port  values are (0-3)";
// In register units this is 0x40, as the board stores a port address divided by 4.
constexpr uint32_t kFirstStatusPort = 0x100; // below: the board's own ranges
constexpr unsigned kUartScratch = 7;
constexpr uint8_t kServiceCode = 8;
constexpr UserSource kDigitalSource{4, 0, 0}; // interrupt type 4

// Shared by all boards: while one has its interrupt armed, arming another is refused.
std::atomic<bool> g_active{false};

// Waits with page 0 selected; a time-out leaves page 0 selected and the busy text.
bool ready(const BoardInfo *board) {
  if (wait_bit_clear(board, kEeCommand, kEeBusyBit)) return true;
  select_page(board, kPageAd);
  return false;
}

// Page 1 must be selected; on page 0 the same register number belongs to port 2.
bool capability(const BoardInfo *board, uint8_t bit) {
  return (read_reg(board, kCapabilities) >> bit) & 1;
}

// The UART at `port` answers when its scratch register keeps what is written to it.
bool uart_present(uint32_t port) {
  // Two different patterns are needed: an address that returns one fixed value could match one of
  // them, but not both. The scratch register is left at 0 on success.
  for (uint8_t pattern : {uint8_t{0xAA}, uint8_t{0x00}}) {
    PortWrite8(port + kUartScratch, pattern);
    if (PortRead8(port + kUartScratch) != pattern) return false;
  }
  return true;
}

// Page 0 and the wanted sub-page must be selected first. A null `values` writes three zeros;
// otherwise it must hold three entries.
void write_ports_0_2(const BoardInfo *board, const uint32_t *values) {
  for (unsigned i = 0; i < 3; ++i)
    write_reg(board, kSubPageRegs + i, static_cast<uint8_t>(values ? values[i] : 0));
}

} // namespace

BRDERROR eeprom_read(BoardInfo *board, uint32_t address, uint32_t *data) {
  if (!board) return set_error(5, kNullBoard);
  if (!data) return set_error(5, kNullData);
  if (address > 255) return set_error(5, "INVALID ADDRESS SPECIFIED :VALID VALUES: 0-255");
  select_page(board, kPageAd);
  // Lets an earlier operation finish before the address changes. The second wait holds the read
  // back until the data has arrived, and a time-out leaves `*data` unchanged.
  if (!ready(board)) return set_error(20, kBusyText);
  write_reg(board, kEeAddress, static_cast<uint8_t>(address));
  write_reg(board, kEeCommand, kEeRead);
  if (!ready(board)) return set_error(20, kBusyText);
  *data = read_reg(board, kEeData);
  select_page(board, kPageAd);
  return 0;
}

BRDERROR eeprom_write(BoardInfo *board, uint32_t address, uint32_t data) {
  if (!board) return set_error(5, kNullBoardInfo);
  if (address > 255)
    return set_error(5, "Invalid Address value specified : Valid Address  values are (0-255)");
  select_page(board, kPageAd);
  if (!ready(board)) return set_error(20, kBusyText);
  // The unlock bytes go out in array order, ahead of the address, data and write command.
  for (uint8_t byte : kUnlockA)
    write_reg(board, kEeUnlock, byte);
  write_reg(board, kEeAddress, static_cast<uint8_t>(address));
  write_reg(board, kEeData, static_cast<uint8_t>(data));
  write_reg(board, kEeCommand, kEeWrite);
  // Waits for the write to end, so a return of 0 means the EEPROM is idle again.
  if (!ready(board)) return set_error(20, kBusyText);
  select_page(board, kPageAd);
  return 0;
}

BRDERROR serial_port_config(BoardInfo *board, uint32_t port, uint32_t value) {
  if (!board) return set_error(5, kNullBoardInfo);
  if (port > 3) return set_error(5, kSerialPortText);
  if (value > 0x3F)
    return set_error(5, "Invalid Data value specified : Valid Data  values are (0x00-0x3F)");
  select_page(board, kPage1);
  if (!capability(board, kSerialConfigBit)) return set_error(1, "Serial ports not configurable");
  // On page 1 the port number is itself the register, 0-3.
  write_reg(board, port, static_cast<uint8_t>(value));
  select_page(board, kPageAd);
  return 0;
}

BRDERROR serial_port_address_config(BoardInfo *board, uint32_t port, uint32_t address) {
  if (!board) return set_error(5, kNullBoardInfo);
  if (port > 3) return set_error(5, kSerialPortText);
  if (address > 0x7F)
    return set_error(5, "Invalid Address value specified : Valid Address  values are (0x00-0x7F)");
  select_page(board, kPage1);
  if (!capability(board, kSerialAddrConfigBit))
    return set_error(1, "Serial ports are not configurable");
  write_reg(board, kSerialAddress + port, static_cast<uint8_t>(address));
  // The register holds the UART's base divided by 8: 0x7F stands for 0x3F8. The probe follows the
  // write, so it tests the new address.
  if (!uart_present(8 * address)) return set_error(1, "Chip is not present");
  select_page(board, kPageAd);
  return 0;
}

BRDERROR serial_int_reg_config(BoardInfo *board, uint32_t address) {
  if (!board) return set_error(5, kNullBoardInfo);
  if (address > 0xFF)
    return set_error(5, "Invalid Addr value specified : Valid Addr  values are (0x00-0xFF)");
  // Address 0x88 means port 0x220 and is accepted; 0x3F means 0xFC and is refused before any
  // register is touched.
  if (4 * address < kFirstStatusPort) return set_error(5, kIntStatusText);
  select_page(board, kPage1);
  if (!capability(board, kSerialConfigBit))
    return set_error(1, "Serial ports are not configurable");
  write_reg(board, kSerialIntAddress, static_cast<uint8_t>(address));
  select_page(board, kPageAd);
  return 0;
}

BRDERROR serial_int_reg(BoardInfo *board, uint32_t *value) {
  if (!board) return set_error(5, kNullBoard);
  if (!value) return set_error(5, kNullData);
  select_page(board, kPage1);
  // Turns the stored value back into a port, 0x88 into 0x220. A register still at 0 fails the test
  // below, so no port is read.
  uint32_t port = 4u * read_reg(board, kSerialIntAddress);
  if (port < kFirstStatusPort) return set_error(5, kIntStatusText);
  *value = PortRead8(port);
  select_page(board, kPageAd);
  return 0;
}

bool digital_interrupt_active() {
  return g_active.load();
}

// Clears, configures, starts the source and only then enables, so an edge cannot raise a request
// before its service is in place.
BRDERROR digital_interrupt(BoardInfo *board, const WISPDIOQDINT *d) {
  if (!board) return set_error(5, "BoardInfo pointer is NULL");
  if (!d) return set_error(5, "WISPDIOQDINT pointer is NULL");
  if (g_active.load())
    return set_error(16, "Interrupt is already active, concurrent interrupts are not supported!");
  select_page(board, kPageAd);
  select_sub_page(board, kSubPageClear);
  write_ports_0_2(board, nullptr);
  select_sub_page(board, kSubPageConfig);
  write_ports_0_2(board, d->IntConfig);
  // Set before the source starts, so the flag already stands when the first interrupt can come.
  store_shared(board->IntActive, uint8_t{1});
  start_source(board, kDigitalSource, d->UserFunc, kServiceCode);
  select_sub_page(board, kSubPageEnable);
  write_ports_0_2(board, d->IntEnable);
  g_active.store(true);
  select_page(board, kPageAd);
  return 0; // the sub-page stays at 2
}

// Undoes the arming from the enables down: no new edge can raise a request while the old ones are
// cleared and the source is stopped. g_active is not consulted, so cancelling with nothing armed
// performs the same steps.
BRDERROR digital_interrupt_cancel(BoardInfo *board) {
  if (!board) return set_error(5, "BoardInfo pointer is NULL");
  select_page(board, kPageAd);
  select_sub_page(board, kSubPageEnable);
  write_ports_0_2(board, nullptr);
  select_sub_page(board, kSubPageClear);
  write_ports_0_2(board, nullptr);
  stop_source(board, kDigitalSource, kServiceCode);
  // From here digital_interrupt accepts a new arming, for this board or another.
  g_active.store(false);
  select_page(board, kPageAd);
  return 0; // the sub-page stays at 3
}

} // namespace brd::direct::wispdioq
