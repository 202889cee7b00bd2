// direct_board_analog.cpp - the converter side of the TAVOR and PELLAR model. For now
// its registers keep what is written and read it back; no conversion is made.
#include "direct_board_analog.h"

#include "direct_board.h"

namespace sim {
namespace {

int page_slot(uint8_t page) {
  return page == DirectBoard::kPageFifo ? 2 : page; // pages 0, 1, 4
}

} // namespace

DirectBoardAnalog::DirectBoardAnalog(DirectBoard &board) : board_(board) {}

bool DirectBoardAnalog::owns(uint8_t page, uint32_t reg, bool write) {
  if (page == DirectBoard::kPageAd || page == DirectBoard::kPageDa ||
      page == DirectBoard::kPageFifo)
    return true;
  return page == DirectBoard::kPageEeprom && reg == DirectBoard::kEeStatus && write;
}

uint32_t DirectBoardAnalog::read(uint8_t page, uint32_t reg, Width, uint64_t, AccessFault &) {
  if (page == DirectBoard::kPageEeprom) return 0;
  return regs_[page_slot(page) * 16 + reg];
}

void DirectBoardAnalog::write(uint8_t page, uint32_t reg, Width, uint32_t value, uint64_t,
                              AccessFault &) {
  if (page == DirectBoard::kPageEeprom) return; // the calibration multiplexer
  regs_[page_slot(page) * 16 + reg] = static_cast<uint8_t>(value);
}

void DirectBoardAnalog::reset() {
  regs_.fill(0);
}

void DirectBoardAnalog::advance_to(uint64_t) {}

uint64_t DirectBoardAnalog::next_event_ns(uint64_t) {
  return Device::kNever;
}

bool DirectBoardAnalog::ad_request() const {
  return false;
}

void DirectBoardAnalog::set_input(int channel, Signal signal) {
  inputs_[channel % kChannels] = signal;
}

} // namespace sim
