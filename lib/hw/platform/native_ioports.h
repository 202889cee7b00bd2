// native_ioports.h - who holds which I/O ports, from the kernel's table (/proc/ioports,
// or BRDLIB_IOPORTS): a range a kernel driver holds is not the library's to take.
#pragma once

#include <cstdint>
#include <string>

namespace brd::native {

/// The path of the kernel's table: BRDLIB_IOPORTS, default /proc/ioports.
std::string ioports_path();

/// The name of a kernel driver that holds a port of [base, base + length), or "" when
/// none does (or the table cannot be read). Entries that only contain others (a bus's
/// window, a bridge) hold nothing themselves, nor do those the PCI core makes for a bus
/// or a card's range; entries the kernel shows as 0000-0000 to a process without
/// privilege tell nothing.
std::string ioports_holder(const std::string &table_path, uint32_t base, uint32_t length);

} // namespace brd::native
