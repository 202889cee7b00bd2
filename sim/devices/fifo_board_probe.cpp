// fifo_board_probe.cpp - the FIFO board model's test-facing side: setting what the
// hardware sees from outside (inputs, jumpers, stuck bits) and reading what it holds.
#include "fifo_board.h"

namespace sim {

// Gives callers outside the register interface a locked view of the board: they set inputs and
// jumpers, switch recordings on and read back state. The methods whose answer depends on elapsed
// time first call advance_to, which finishes the conversions and triggers due by now; the plain
// getters report what the last advance left. Where an advance or a new request can change the
// interrupt level, update_irq follows it. Lists are returned as copies, so the caller can walk
// them without the lock.
void FifoBoard::sync() {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  update_irq();
}

void FifoBoard::external_interrupt() {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  // The request is latched only while its source is enabled; an edge that comes while it is
  // disabled leaves nothing to report later.
  if (int_enable_ & kIntExternal) external_request_ = true;
  update_irq();
}

// Conversions dropped on a full FIFO count too, because complete() increments before it checks the
// space.
uint64_t FifoBoard::conversion_count() const {
  std::lock_guard lock(mutex_);
  return conversion_count_;
}

// The factor divides the conversion and scan times, so 0 is taken as 1. Conversions already
// pending keep the times they were given.
void FifoBoard::set_speed(uint32_t factor) {
  std::lock_guard lock(mutex_);
  speed_ = factor ? factor : 1;
}

size_t FifoBoard::threshold_samples() const {
  std::lock_guard lock(mutex_);
  return threshold_of();
}

bool FifoBoard::irq_asserted() const {
  std::lock_guard lock(mutex_);
  return line_;
}

void FifoBoard::record_da(bool on) {
  std::lock_guard lock(mutex_);
  recording_da_ = on;
}

std::vector<FifoBoard::DaUpdate> FifoBoard::da_updates() const {
  std::lock_guard lock(mutex_);
  return da_updates_;
}

// Every cached word goes, not just this channel's: the word of a differential channel also depends
// on the input 16 above it. Channel numbers wrap, so 33 sets input 1.
void FifoBoard::set_input(int channel, Signal signal) {
  std::lock_guard lock(mutex_);
  inputs_[channel & 31] = signal;
  steady_ = {};
}

void FifoBoard::set_digital_input(int port, uint8_t value) {
  std::lock_guard lock(mutex_);
  dio_in_[port & 3] = value;
}

void FifoBoard::set_aux_input(uint8_t nibble) {
  std::lock_guard lock(mutex_);
  aux_in_ = nibble & 0x0F;
}

// The cached words are keyed by range setting alone, so a change of pairing would go unnoticed if
// they were kept.
void FifoBoard::set_input_config(uint8_t bits) {
  std::lock_guard lock(mutex_);
  input_config_ = bits & 3;
  steady_ = {};
}

void FifoBoard::set_da_span(double full_scale, bool unipolar) {
  std::lock_guard lock(mutex_);
  da_full_scale_ = full_scale;
  da_unipolar_ = unipolar;
}

// No cached word needs dropping, since conversion_word neither uses nor stores one while the
// calibration mux is on.
void FifoBoard::set_reference(int index, double volts) {
  std::lock_guard lock(mutex_);
  front_.set_reference(index, volts);
}

double FifoBoard::reference(int index) const {
  std::lock_guard lock(mutex_);
  return front_.reference(index);
}

uint8_t FifoBoard::digital_output(int port) const {
  std::lock_guard lock(mutex_);
  return dio_out_[port & 3];
}

uint8_t FifoBoard::output_mask(int port) const {
  std::lock_guard lock(mutex_);
  return direction_mask(port & 3);
}

uint8_t FifoBoard::aux_output() const {
  std::lock_guard lock(mutex_);
  return aux_out_;
}

uint8_t FifoBoard::dio_config() const {
  std::lock_guard lock(mutex_);
  return dio_config_;
}

void FifoBoard::stick(Busy bit, bool stuck) {
  std::lock_guard lock(mutex_);
  stuck_[static_cast<int>(bit)] = stuck;
}

std::vector<FifoBoard::Access> FifoBoard::log() const {
  std::lock_guard lock(mutex_);
  return log_.entries();
}

uint64_t FifoBoard::log_dropped() const {
  std::lock_guard lock(mutex_);
  return log_.dropped();
}

std::vector<FifoBoard::Access> FifoBoard::faults() const {
  std::lock_guard lock(mutex_);
  return log_.faults();
}

void FifoBoard::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void FifoBoard::keep_log(bool on) {
  std::lock_guard lock(mutex_);
  log_.keep(on);
}

bool FifoBoard::enhanced() const {
  std::lock_guard lock(mutex_);
  return enhanced_;
}

uint8_t FifoBoard::page() const {
  std::lock_guard lock(mutex_);
  return page_;
}

uint8_t FifoBoard::analog_config() const {
  std::lock_guard lock(mutex_);
  return analog_;
}

uint8_t FifoBoard::interrupt_enables() const {
  std::lock_guard lock(mutex_);
  return int_enable_;
}

uint8_t FifoBoard::control() const {
  std::lock_guard lock(mutex_);
  return control_;
}

// The raw register pair, unlike threshold_samples. With 0x05 high and 0x10 low this gives 0x0510,
// while a board other than the Korman counts 0x110 = 272 pairs, or 544 samples.
uint16_t FifoBoard::threshold() const {
  std::lock_guard lock(mutex_);
  return static_cast<uint16_t>(threshold_high_ << 8 | threshold_low_);
}

uint8_t FifoBoard::eeprom(int address) const {
  std::lock_guard lock(mutex_);
  return eeprom_.read(address);
}

void FifoBoard::set_eeprom(int address, uint8_t value) {
  std::lock_guard lock(mutex_);
  eeprom_.write(address, value);
}

uint8_t FifoBoard::trim_dac(int index) const {
  std::lock_guard lock(mutex_);
  return trims_[index & 7];
}

uint8_t FifoBoard::access_key() const {
  std::lock_guard lock(mutex_);
  return key_;
}

uint8_t FifoBoard::da_config() const {
  std::lock_guard lock(mutex_);
  return da_config_;
}

FifoBoard::WaveEntry FifoBoard::wave_entry(int address) const {
  std::lock_guard lock(mutex_);
  return wave_[address % kWaveDepth];
}

uint8_t FifoBoard::wave_config() const {
  std::lock_guard lock(mutex_);
  return wave_config_;
}

std::vector<uint8_t> FifoBoard::wave_commands() const {
  std::lock_guard lock(mutex_);
  return wave_commands_;
}

double FifoBoard::da_volts(int channel) const {
  std::lock_guard lock(mutex_);
  return output_volts(channel & 3, clock_.now_ns());
}

// The code being output; one written with the hold bit stays in the DAC's input until an update.
uint32_t FifoBoard::da_code(int channel) const {
  std::lock_guard lock(mutex_);
  return dac_[channel & 3].output;
}

// Needed to scale da_code: 2048 is half the span at 12 bits but 1/32 of it at 16.
int FifoBoard::da_bits(int channel) const {
  std::lock_guard lock(mutex_);
  return dac_[channel & 3].output_bits;
}

size_t FifoBoard::fifo_level() {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  update_irq();
  return fifo_.size();
}

void FifoBoard::record_conversions(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
}

std::vector<FifoBoard::Conversion> FifoBoard::conversions() const {
  std::lock_guard lock(mutex_);
  return conversions_;
}

WatchdogState FifoBoard::watchdog() {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  return watchdog_.state();
}

void FifoBoard::on_watchdog_report(std::function<void(const std::string &)> report) {
  std::lock_guard lock(mutex_);
  watchdog_.on_report(std::move(report));
}

} // namespace sim
