// native_pci.h - the PCI bus as sysfs shows it: <root>/bus/pci/devices/DDDD:BB:SS.F
// with its vendor, device, resource and irq files, and resourceN files through which
// a memory range is mapped. The root is BRDLIB_SYSFS_ROOT, default /sys.
#pragma once

#include "platform.h"

#include <string>

namespace brd::native {

/// BRDLIB_SYSFS_ROOT, default /sys.
std::string sysfs_root();

/// The cards with these IDs, in bus order, at most PciScan::kMaxCards.
void pci_scan(const std::string &root, uint16_t vendor_id, uint16_t device_id, PciScan *found);
/// The card's I/O and memory ranges (in the order of its resource file) and its
/// interrupt; false when the card is not there.
bool pci_resources(const std::string &root, const PciLocation &where, CardResources *resources);
/// The sysfs directory of the card at `where` (domain 0), "" when there is none.
std::string pci_device_dir(const std::string &root, const PciLocation &where);
/// The index of the resource file line (resourceN) of the memory range at `base`, -1
/// when the card has none there.
int pci_resource_index(const std::string &root, const PciLocation &where, uint32_t base);

} // namespace brd::native
