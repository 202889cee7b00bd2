// merlo_board.cpp - the MERLO and NAVILAB model: the two chips behind their ports, the
// digital port and interrupt enable behind the chips' 0x1F selection, and the boards'
// machine-file entries.
#include "merlo_board.h"

#include "../machine_file.h"
#include "model_keys.h"

namespace sim {

// Serves byte accesses to two counter chips, a digital port and an interrupt enable, and records
// each access in a log. The bus entry points take the mutex, check the width, read the clock once
// and pass the work to the _locked helpers, which report trouble through a fault code. The
// test-facing methods take the same mutex and go straight to the chips or the stored bytes, so
// they leave no log entry. Registration builds the same board under two model names and applies
// its clock and input keys.
MerloBoard::MerloBoard(Clock &clock) : clock_(clock) {
  chips_[0].link_pin(Am9513::Pin::Gate5, 4, clock_.now_ns());
}

uint32_t MerloBoard::read(uint32_t offset, Width width) {
  std::lock_guard held(mutex_);
  Fault fault = Fault::None;
  uint32_t value = floating_value(width);
  // A wrong width stops here, before the chips are asked, so it cannot disturb their state.
  if (width != Width::W8)
    fault = Fault::Width;
  else
    value = read_locked(offset, clock_.now_ns(), fault);
  // Replaces whatever the helper returned, so a fault reads as a floating bus; the log below
  // records the value the caller really gets.
  if (fault != Fault::None) value = floating_value(width);
  log_.record({false, width, offset, 0, value, fault});
  return value;
}

void MerloBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard held(mutex_);
  Fault fault = Fault::None;
  if (width != Width::W8)
    fault = Fault::Width;
  else
    write_locked(offset, static_cast<uint8_t>(value), clock_.now_ns(), fault);
  // Logged whether or not it faulted. The value is logged as passed in, although the board sees
  // only its low byte.
  log_.record({true, width, offset, 0, value, fault});
}

uint8_t MerloBoard::read_locked(uint32_t offset, uint64_t now, Fault &fault) {
  uint8_t byte = 0xFF;
  switch (offset) {
  case kData1:
  case kData2:
    // Dividing by kData2 (4) picks the chip: offsets 0 and 1 give 0, offsets 4 and 5 give 1.
    if (!chips_[offset / kData2].read_data(now, byte)) fault = Fault::Unmapped;
    return byte;
  case kCommand1:
  case kCommand2:
    return chips_[offset / kData2].read_status(now);
  case kDio:
    // The port answers only while chip 1's data pointer is 0x1F, so software has to set that
    // pointer first. The byte returned below is discarded by read() when this faults.
    if (chips_[0].data_pointer() != kSelectAux) fault = Fault::Locked;
    return dio_in_.value_or(dio_out_);
  case kIntEnable:
    // Applies wherever chip 2 points, unlike a write, which depends on the pointer.
    fault = Fault::WriteOnly;
    return byte;
  default:
    fault = Fault::Unmapped;
    return byte;
  }
}

void MerloBoard::write_locked(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) {
  switch (offset) {
  case kData1:
  case kData2:
    if (!chips_[offset / kData2].write_data(value, now)) fault = Fault::Unmapped;
    return;
  case kCommand1:
  case kCommand2:
    chips_[offset / kData2].write_command(value, now);
    return;
  case kDio:
    if (chips_[0].data_pointer() != kSelectAux) {
      fault = Fault::Locked;
      return;
    }
    dio_out_ = value;
    return;
  case kIntEnable:
    // This enable depends on chip 2's pointer, whereas the digital port depends on chip 1's. A
    // locked write leaves the old setting in place.
    if (chips_[1].data_pointer() != kSelectAux) {
      fault = Fault::Locked;
      return;
    }
    int_enable_ = value & 1;
    return;
  default:
    fault = Fault::Unmapped;
  }
}

void MerloBoard::drive_counter(int counter, uint64_t hz) {
  std::lock_guard held(mutex_);
  const auto wave = DigitalWave::square_hz(hz);
  const uint64_t now = clock_.now_ns();
  // Zero-based position within the chip: counter 7 is chip 2's counter 2, so n is 1. The casts
  // below need the source pins numbered from 0 and the gate pins from Gate1, both in counter
  // order.
  const int n = local(counter) - 1;
  chip_of(counter).drive_pin(static_cast<Am9513::Pin>(n), wave, now);
  chip_of(counter).drive_pin(static_cast<Am9513::Pin>(static_cast<int>(Am9513::Pin::Gate1) + n),
                             wave, now);
}

bool MerloBoard::out(int counter) {
  std::lock_guard held(mutex_);
  return chip_of(counter).out(local(counter), clock_.now_ns());
}

uint16_t MerloBoard::count(int counter) {
  std::lock_guard held(mutex_);
  return chip_of(counter).count(local(counter), clock_.now_ns());
}

bool MerloBoard::armed(int counter) {
  std::lock_guard held(mutex_);
  return chip_of(counter).armed(local(counter), clock_.now_ns());
}

// Unlike out(), count() and armed(), this asks the chip without a time.
uint16_t MerloBoard::mode(int counter) const {
  std::lock_guard held(mutex_);
  return chip_of(counter).mode(local(counter));
}

uint16_t MerloBoard::load(int counter) const {
  std::lock_guard held(mutex_);
  return chip_of(counter).load(local(counter));
}

uint16_t MerloBoard::hold(int counter) const {
  std::lock_guard held(mutex_);
  return chip_of(counter).hold(local(counter));
}

uint16_t MerloBoard::alarm(int chip, int n) const {
  std::lock_guard held(mutex_);
  // Chips are numbered from 1 here but stored from 0, so chip must be 1 or 2.
  return chips_[chip - 1].alarm(n);
}

uint16_t MerloBoard::master_mode(int chip) const {
  std::lock_guard held(mutex_);
  return chips_[chip - 1].master_mode();
}

uint8_t MerloBoard::status(int chip) {
  std::lock_guard held(mutex_);
  // The same call that a read of the command port makes, but without a log entry.
  return chips_[chip - 1].read_status(clock_.now_ns());
}

uint8_t MerloBoard::digital_output() const {
  std::lock_guard held(mutex_);
  return dio_out_;
}

void MerloBoard::set_digital_input(uint8_t value) {
  std::lock_guard held(mutex_);
  // From now on reads of the port give this value; bytes written still go to dio_out_ and remain
  // visible through digital_output().
  dio_in_ = value;
}

uint8_t MerloBoard::int_enable() const {
  std::lock_guard held(mutex_);
  return int_enable_;
}

std::vector<MerloBoard::Access> MerloBoard::log() const {
  std::lock_guard held(mutex_);
  // Returns a copy made under the mutex, so the caller can walk it while accesses go on.
  return log_.entries();
}

std::vector<MerloBoard::Access> MerloBoard::faults() const {
  std::lock_guard held(mutex_);
  return log_.faults();
}

void MerloBoard::keep_log(bool on) {
  std::lock_guard held(mutex_);
  log_.keep(on);
}

void MerloBoard::clear_log() {
  std::lock_guard held(mutex_);
  log_.clear();
}

namespace {

// clkN=HZ (a whole number of Hz) for counters 1-10, din0=0xBYTE.
std::string configure(MerloBoard &board, const ModelLine &line, std::string_view model) {
  std::string error;
  for (const auto &[key, value] : line.keys) {
    if (key == "din0") {
      auto byte = keys::whole(value, 0xFF);
      if (!byte) return keys::bad_value(error, key, value), error;
      board.set_digital_input(static_cast<uint8_t>(*byte));
      continue;
    }
    // The limit is one above the counter count so that clk10 is accepted; that also lets 0
    // through, which the next line refuses.
    auto n = keys::index_of(key, "clk", MerloBoard::kCounters + 1);
    if (!n || *n == 0) return keys::unknown_key(error, key, model), error;
    auto hz = keys::whole(value, DigitalWave::kMaxHz);
    if (!hz || *hz == 0) return keys::bad_value(error, key, value), error;
    board.drive_counter(static_cast<int>(*n), *hz);
  }
  return "";
}

void register_model(ModelRegistry &registry, std::string name) {
  std::vector<std::string> names = {"irq", "din0"};
  for (int n = 1; n <= MerloBoard::kCounters; ++n)
    names.push_back("clk" + std::to_string(n));
  // The name is captured by value because the entry is used after this function has returned. It
  // serves only the error messages.
  registry.add({name, names, [name](Machine &machine, const ModelLine &line) -> std::string {
                  auto &board = machine.add_device<MerloBoard>(line.base, MerloBoard::kLength,
                                                               machine.clock());
                  return configure(board, line, name);
                }});
}

} // namespace

void register_merlo_boards(ModelRegistry &registry) {
  register_model(registry, "MERLO");
  register_model(registry, "NAVILAB");
}

} // namespace sim
