// fuzz_machine_file.cpp - libFuzzer target: the machine-file parser. The input is the
// file's text; a machine it accepts is then brought up to time and each FIFO board it
// names converts every one of its channels, so that the values the parser let through
// reach the models.
#include "sim/devices/fifo_board.h"
#include "sim/machine.h"
#include "sim/machine_file.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// The messages of refused lines are not wanted on the fuzzer's output.
std::FILE *g_sink = nullptr;

// The I/O bases of the FIFO board lines, read as the parser reads them.
std::vector<uint32_t> fifo_bases(std::string_view text) {
  std::vector<uint32_t> bases;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    std::string_view words[2];
    size_t n = 0, i = 0;
    while (n < 2 && i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
        ++i;
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        ++i;
      if (i > start) words[n++] = line.substr(start, i - start);
    }
    if (n < 2 || !sim::fifo_member_by_name(words[0])) continue;
    if (auto base = sim::parse_unsigned(words[1])) bases.push_back(*base);
  }
  return bases;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_sink = std::fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  sim::Machine machine(sim::Clock::Mode::Virtual);
  if (!sim::load_machine_text(text, "fuzz.machine", machine, g_sink ? g_sink : stderr)) return 0;
  machine.sync();
  (void)machine.next_event_ns();
  sim::IoSpace &io = machine.io();
  for (uint32_t base : fifo_bases(text)) {
    for (uint8_t channel = 0; channel < sim::FifoBoard::kChannels; ++channel) {
      io.out8(base + sim::FifoBoard::kLowChan, channel);
      io.out8(base + sim::FifoBoard::kHighChan, channel);
      io.out8(base + sim::FifoBoard::kData, 0); // start one conversion
      machine.clock().advance_ns(100000);
      (void)io.in16(base + sim::FifoBoard::kData);
    }
  }
  return 0;
}
