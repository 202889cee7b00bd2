// sbc_board_probe.cpp - the single-board computer model's test-facing side: what the
// hardware sees from outside (inputs, references, stuck bits) and what it holds.
#include "sbc_board.h"

namespace sim {

// Lets a test act on an SbcBoard from the outside and look at its state. Every method takes the
// board's mutex itself, since the helpers it calls, such as advance_to() and update_irq(), expect
// it held. Some calls first advance the model to the present clock time, so conversions, triggers
// and counter 1 counts due by then are settled; the plain getters return what the last advance
// left behind. A test that wants fresh state from those calls sync() or an advancing method first.
void SbcBoard::set_input(int channel, Signal signal) {
  std::lock_guard lock(mutex_);
  // The mask wraps the channel instead of refusing it: channel 17 sets input 1.
  inputs_[channel & 15] = signal;
}

void SbcBoard::set_digital_input(int port, uint8_t value) {
  std::lock_guard lock(mutex_);
  dio_in_[port % kPorts] = value;
}

void SbcBoard::set_reference(int index, double volts) {
  std::lock_guard lock(mutex_);
  front_.set_reference(index & 3, volts);
}

double SbcBoard::reference(int index) const {
  std::lock_guard lock(mutex_);
  return front_.reference(index & 3);
}

void SbcBoard::set_da_full_scale(double volts) {
  std::lock_guard lock(mutex_);
  da_full_scale_ = volts;
}

void SbcBoard::external_interrupt() {
  std::lock_guard lock(mutex_);
  // Everything due before the pulse is settled first, so the model sees events in time order.
  advance_to(clock_.now_ns());
  // The pulse is latched only while its enable bit is set; one that comes while it is clear is
  // dropped, not kept for a later enable.
  if (clock_ctl_ & kEnableExternal) external_request_ = true;
  update_irq();
}

void SbcBoard::set_speed(uint32_t factor) {
  std::lock_guard lock(mutex_);
  // A factor of 0 is stored as 1, so this setter never leaves a speed of 0.
  speed_ = factor ? factor : 1;
}

double SbcBoard::da_volts(int channel) const {
  std::lock_guard lock(mutex_);
  return output_volts(channel & 3, clock_.now_ns());
}

uint32_t SbcBoard::da_code(int channel) const {
  std::lock_guard lock(mutex_);
  return dac_[channel & 3];
}

void SbcBoard::record_da(bool on) {
  std::lock_guard lock(mutex_);
  recording_da_ = on;
}

std::vector<SbcBoard::DaUpdate> SbcBoard::da_updates() const {
  std::lock_guard lock(mutex_);
  return da_updates_;
}

uint8_t SbcBoard::digital_output(int port) const {
  std::lock_guard lock(mutex_);
  return dio_out_[port % kPorts];
}

uint8_t SbcBoard::output_mask(int port) const {
  std::lock_guard lock(mutex_);
  return direction_mask(port % kPorts);
}

void SbcBoard::stick(Busy bit, bool stuck) {
  std::lock_guard lock(mutex_);
  stuck_[static_cast<int>(bit)] = stuck;
}

std::vector<SbcBoard::Access> SbcBoard::log() const {
  std::lock_guard lock(mutex_);
  return log_.entries();
}

std::vector<SbcBoard::Access> SbcBoard::faults() const {
  std::lock_guard lock(mutex_);
  return log_.faults();
}

void SbcBoard::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void SbcBoard::keep_log(bool on) {
  std::lock_guard lock(mutex_);
  log_.keep(on);
}

void SbcBoard::record_conversions(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
}

std::vector<SbcBoard::Conversion> SbcBoard::conversions() {
  std::lock_guard lock(mutex_);
  // Conversions due by now are finished before the copy is taken, which is why this method is not
  // const.
  advance_to(clock_.now_ns());
  return conversions_;
}

bool SbcBoard::enhanced() const {
  std::lock_guard lock(mutex_);
  return enhanced_;
}

uint8_t SbcBoard::page() const {
  std::lock_guard lock(mutex_);
  return page_locked();
}

size_t SbcBoard::fifo_level() {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  // Advancing can carry the FIFO across its threshold, so the interrupt line is brought into step
  // before the level is reported.
  update_irq();
  return fifo_.size();
}

size_t SbcBoard::threshold_samples() const {
  std::lock_guard lock(mutex_);
  return threshold_of();
}

bool SbcBoard::extended_fifo() const {
  std::lock_guard lock(mutex_);
  // Bit 0 of the extended register counts only on models whose traits have an extended FIFO; on
  // the others the answer is false whatever the bit holds.
  return traits().extended != Extended::None && (extended_ & 1);
}

uint8_t SbcBoard::requests() {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  update_irq();
  // The result uses the enable bits of the clock control register: a source shows only while it is
  // both enabled and requesting.
  return pending_requests();
}

bool SbcBoard::overflowed() const {
  std::lock_guard lock(mutex_);
  return overflow_;
}

bool SbcBoard::irq_asserted() const {
  std::lock_guard lock(mutex_);
  // This is the level as last driven; a request that has come due since then shows after sync() or
  // requests().
  return line_;
}

uint8_t SbcBoard::clock_control() const {
  std::lock_guard lock(mutex_);
  return clock_ctl_;
}

uint8_t SbcBoard::analog_config() const {
  std::lock_guard lock(mutex_);
  return analog_;
}

uint8_t SbcBoard::eeprom(int address) const {
  std::lock_guard lock(mutex_);
  return eeprom_.read(address);
}

void SbcBoard::set_eeprom(int address, uint8_t value) {
  std::lock_guard lock(mutex_);
  eeprom_.write(address, value);
}

uint8_t SbcBoard::trim_dac(int index) const {
  std::lock_guard lock(mutex_);
  return trims_[index & 7];
}

bool SbcBoard::cal_mux() const {
  std::lock_guard lock(mutex_);
  return ee_control_ & kCalMux;
}

uint8_t SbcBoard::access_key() const {
  std::lock_guard lock(mutex_);
  return key_;
}

SbcBoard::CounterState SbcBoard::counter(int n) {
  std::lock_guard lock(mutex_);
  // One time serves both the advance and the count, so the snapshot describes a single instant.
  uint64_t now = clock_.now_ns();
  advance_to(now);
  const SbcCounter &c = counters_[n & 1];
  return {c.running(), c.mode(), c.divisor(), c.count(now), c.tick_ns(), counter_output_[n & 1]};
}

} // namespace sim
