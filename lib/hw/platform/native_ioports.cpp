// native_ioports.cpp - reading the kernel's table of I/O port holders. Lines are
// "  0060-0060 : keyboard", indented two spaces per level of nesting.
#include "native_ioports.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace brd::native {
namespace {

struct Entry {
  size_t depth;
  uint32_t first, last;
  std::string name;
};

bool parse(const std::string &line, Entry *entry) {
  size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) return false;
  size_t dash = line.find('-', indent);
  size_t colon = line.find(" : ", indent);
  if (dash == std::string::npos || colon == std::string::npos || dash > colon) return false;
  char *end = nullptr;
  std::string first = line.substr(indent, dash - indent);
  std::string last = line.substr(dash + 1, colon - dash - 1);
  unsigned long a = std::strtoul(first.c_str(), &end, 16);
  if (first.empty() || *end) return false;
  unsigned long b = std::strtoul(last.c_str(), &end, 16);
  if (last.empty() || *end || b < a) return false;
  entry->depth = indent / 2;
  entry->first = static_cast<uint32_t>(a);
  entry->last = static_cast<uint32_t>(b);
  entry->name = line.substr(colon + 3);
  return true;
}

// What the PCI core enters for itself: a bus's window ("PCI Bus 0000:00") and a card's
// range under the card's address ("0000:02:00.0"). A driver that takes the card's range
// shows below that entry under its own name.
bool bus_entry(const std::string &name) {
  if (name.rfind("PCI Bus", 0) == 0) return true;
  unsigned domain, bus, slot, function;
  char tail;
  return std::sscanf(name.c_str(), "%x:%x:%x.%x%c", &domain, &bus, &slot, &function, &tail) == 4;
}

} // namespace

std::string ioports_path() {
  const char *path = std::getenv("BRDLIB_IOPORTS");
  return path && *path ? path : "/proc/ioports";
}

std::string ioports_holder(const std::string &table_path, uint32_t base, uint32_t length) {
  if (length == 0) return "";
  std::ifstream table(table_path);
  std::vector<Entry> entries;
  for (std::string line; std::getline(table, line);) {
    Entry e;
    if (parse(line, &e)) entries.push_back(e);
  }
  uint64_t last = uint64_t{base} + length - 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry &e = entries[i];
    bool container = i + 1 < entries.size() && entries[i + 1].depth > e.depth;
    bool hidden = e.first == 0 && e.last == 0;
    if (container || hidden || bus_entry(e.name)) continue;
    if (e.first <= last && e.last >= base) return e.name;
  }
  return "";
}

} // namespace brd::native
