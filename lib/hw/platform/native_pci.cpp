// native_pci.cpp - PCI enumeration from sysfs.
#include "native_pci.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <vector>

namespace brd::native {
namespace {

// Reads PCI cards out of sysfs text files. A scan turns directory names into locations and keeps
// those whose vendor and device files match; the other calls turn a location back into its
// directory and read the files there afresh, so no state is held between calls. The position of a
// line in a card's resource file matters throughout, because it is also the number of the
// resourceN file used for mapping.
constexpr uint64_t kResourceIo = 0x100;  // IORESOURCE_IO
constexpr uint64_t kResourceMem = 0x200; // IORESOURCE_MEM
constexpr int kBars = 6;                 // the ranges a card registers; then its ROM

std::string devices_dir(const std::string &root) {
  return root + "/bus/pci/devices";
}

// Base 0 lets one reader serve both styles of number: "0x10" gives 16 and "11" gives 11. A missing
// or empty file, or text that starts with no number, gives false.
bool read_number(const std::string &path, unsigned long *value) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text)) return false;
  char *end = nullptr;
  *value = std::strtoul(text.c_str(), &end, 0);
  return end != text.c_str();
}

// "0000:00:1f.3": domain, bus, device, function.
bool parse_name(const std::string &name, PciLocation *where) {
  unsigned domain = 0, bus = 0, slot = 0, function = 0;
  char tail = 0;
  // The extra %c catches trailing text: "0000:00:1f.3" converts exactly four fields, while the
  // same name with a letter after it converts five and is refused.
  if (std::sscanf(name.c_str(), "%x:%x:%x.%x%c", &domain, &bus, &slot, &function, &tail) != 4)
    return false;
  *where = {bus, slot, function};
  return true;
}

struct Line {
  uint64_t start, end, flags;
};

std::vector<Line> resource_lines(const std::string &dir) {
  std::vector<Line> lines;
  std::ifstream in(dir + "/resource");
  for (std::string text; std::getline(in, text);) {
    Line l{};
    // A line that does not parse is kept as zeros, not dropped, so that later lines keep their
    // index.
    if (std::sscanf(text.c_str(), "%" SCNx64 " %" SCNx64 " %" SCNx64, &l.start, &l.end, &l.flags) != 3)
      l = Line{};
    lines.push_back(l);
  }
  return lines;
}

} // namespace

std::string sysfs_root() {
  const char *root = std::getenv("BRDLIB_SYSFS_ROOT");
  return root && *root ? root : "/sys";
}

void pci_scan(const std::string &root, uint16_t vendor_id, uint16_t device_id, PciScan *found) {
  found->count = 0;
  std::vector<std::string> names;
  if (DIR *dir = opendir(devices_dir(root).c_str())) {
    while (dirent *e = readdir(dir))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end()); // fixed-width hex: bus order
  for (const std::string &name : names) {
    PciLocation where;
    unsigned long vendor = 0, device = 0;
    std::string dir = devices_dir(root) + "/" + name;
    if (!parse_name(name, &where) || !read_number(dir + "/vendor", &vendor) ||
        !read_number(dir + "/device", &device))
      continue;
    if (vendor != vendor_id || device != device_id) continue;
    if (found->count == PciScan::kMaxCards) break;
    found->cards[found->count++] = where;
  }
}

std::string pci_device_dir(const std::string &root, const PciLocation &where) {
  char name[32];
  std::snprintf(name, sizeof name, "0000:%02x:%02x.%x", where.bus & 0xFF, where.slot & 0x1F,
                where.function & 0x7);
  std::string dir = devices_dir(root) + "/" + name;
  std::ifstream probe(dir + "/vendor");
  // Opening the vendor file is the test that the card exists; callers take the empty string as
  // absence.
  return probe ? dir : "";
}

bool pci_resources(const std::string &root, const PciLocation &where, CardResources *resources) {
  *resources = CardResources{};
  std::string dir = pci_device_dir(root, where);
  if (dir.empty()) return false;
  std::vector<Line> lines = resource_lines(dir);
  for (int i = 0; i < kBars && i < static_cast<int>(lines.size()); ++i) {
    const Line &l = lines[i];
    // An all-zero line is an unused range; skipping it also keeps the inclusive length below from
    // becoming 1.
    if (l.end < l.start || (l.start == 0 && l.end == 0)) continue;
    CardItem item;
    if (l.flags & kResourceIo)
      item.kind = CardItem::Kind::Io;
    else if (l.flags & kResourceMem)
      item.kind = CardItem::Kind::Memory;
    else
      continue;
    item.base = static_cast<uint32_t>(l.start);
    // The end address is inclusive: 0xE000 to 0xE0FF gives a length of 0x100.
    item.length = static_cast<uint32_t>(l.end - l.start + 1);
    resources->add(item);
  }
  unsigned long irq = 0;
  // An irq of 0 adds no interrupt item, and the call still succeeds.
  if (read_number(dir + "/irq", &irq) && irq != 0) {
    CardItem item;
    item.kind = CardItem::Kind::Interrupt;
    item.base = static_cast<uint32_t>(irq);
    resources->add(item);
  }
  return true;
}

int pci_resource_index(const std::string &root, const PciLocation &where, uint32_t base) {
  std::string dir = pci_device_dir(root, where);
  if (dir.empty()) return -1;
  std::vector<Line> lines = resource_lines(dir);
  // Gives the line's index in the file, not its place among the items collected by pci_resources,
  // which leaves out unused lines.
  for (int i = 0; i < kBars && i < static_cast<int>(lines.size()); ++i)
    if ((lines[i].flags & kResourceMem) && lines[i].start == base) return i;
  return -1;
}

} // namespace brd::native
