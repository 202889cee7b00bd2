// holtan_board.cpp - the HOLTAN register range: its A/D registers translated onto the
// inner paged board's page 0, its D/A outputs, the hand-on of the shared registers to
// the inner board's pages, identification, presence and the machine-file entry.
#include "holtan_board.h"

#include "../machine.h"
#include "../machine_file.h"
#include "../pci_bus.h"
#include "model_keys.h"

#include <algorithm>

namespace sim {
namespace {

// Inner page 0 (TAVOR's A/D layout).
constexpr uint32_t kInnerData = 0, kInnerChannels = 2, kInnerSedi = 3, kInnerRange = 4,
                   kInnerClock = 5, kInnerScan = 6, kInnerProgInt = 7;
constexpr uint8_t kInnerStart = 0x80, kInnerRunning = 0x04;
constexpr uint32_t kInnerFifoFlags = 13;
constexpr uint8_t kInnerOverflow = 0x10, kHoltanOverflow = 0x08;

// Both ends are inclusive. An offset lands on `page` at reg + (offset - first): 50 falls in 48-59
// and becomes page 3, register 2.
struct Window {
  uint32_t first, last; // HOLTAN offsets
  uint8_t page;
  uint32_t reg; // the inner register of `first`
};
// The registers HOLTAN shares with the paged boards, at 16 x page + register.
constexpr Window kShared[] = {
    {24, 29, 1, 8},   // waveform address, channel, configuration, command, last frame
    {32, 34, 2, 0},   // digital data
    {40, 42, 2, 8},   // digital directions
    {48, 59, 3, 0},   // counters and PWM
    {64, 77, 4, 0},   // FIFO
    {112, 114, 7, 0}, // interrupt enables, requests, digital-interrupt selection
    {116, 116, 7, 4}, // LED
};

// The paged board inside takes the converters' analog errors of the line.
DirectBoardConfig inner_config(const HoltanConfig &config) {
  DirectBoardConfig c;
  c.model = DirectModel::Holtan;
  c.seed = config.seed;
  c.noise_rms = config.noise_rms;
  c.eeprom_path = config.eeprom_path;
  return c;
}

// The windows do not overlap, so the first match is the only one. Null sends the offset to the
// switch in read_locked or write_locked, where gaps such as 30 and 31 end up as unmapped.
const Window *shared(uint32_t offset) {
  for (const Window &w : kShared)
    if (offset >= w.first && offset <= w.last) return &w;
  return nullptr;
}

} // namespace

HoltanBoard::HoltanBoard(Clock &clock, HoltanConfig config, IrqLine *irq)
    : clock_(clock), id_(config.id.value_or(kHoltanId)), ad_(config.ad), da_(config.da),
      inner_(clock, inner_config(config), irq) {
  reset();
}

// Takes mutex_, which is not recursive, so code that already holds it must not call this. The
// identity, the fitted flags and the access log survive; the D/A outputs return to 0 without a
// change being recorded.
void HoltanBoard::reset() {
  std::lock_guard lock(mutex_);
  inner_.reset();
  low_ = high_ = mode_ = timing_ = config_ = 0;
  prog_int_ = 100;
  da_low_ = da_high_ = da_range_ = da_sim_ = 0;
  da_input_.fill(0);
  da_output_.fill(0);
  changes_.clear();
}

// Selecting the page and touching the register are two accesses, so the caller must hold mutex_;
// otherwise another thread could switch the page in between. The page is not put back, so each
// access has to select its own.
uint8_t HoltanBoard::inner_read(uint8_t page, uint32_t reg) {
  inner_.write(DirectBoard::kPageRegister, Width::W8, page);
  return static_cast<uint8_t>(inner_.read(reg, Width::W8));
}

void HoltanBoard::inner_write(uint8_t page, uint32_t reg, uint8_t value) {
  inner_.write(DirectBoard::kPageRegister, Width::W8, page);
  inner_.write(reg, Width::W8, value);
}

uint32_t HoltanBoard::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  if (offset == kAdCommand && width == Width::W16) { // the sample word whole
    inner_.write(DirectBoard::kPageRegister, Width::W8, DirectBoard::kPageAd);
    uint32_t value = inner_.read(kInnerData, Width::W16);
    log_.record({false, width, offset, 0, value, AccessFault::None});
    return value;
  }
  return byte_register_read(log_, offset, width, [this](uint32_t at, AccessFault &fault) {
    return read_locked(at, fault);
  });
}

void HoltanBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  byte_register_write(
      log_, offset, width, value,
      [this](uint32_t at, uint8_t byte, AccessFault &fault) { write_locked(at, byte, fault); });
}

// Only the sample register can be read as a run. For another offset the buffer is filled with
// 0xFFFF and one fault is logged, whatever the count; a good run logs one entry for each word.
void HoltanBoard::read_run(uint32_t offset, uint16_t *buffer, uint32_t count) {
  std::lock_guard lock(mutex_);
  if (offset != kAdCommand) {
    for (uint32_t i = 0; i < count; ++i)
      buffer[i] = 0xFFFF;
    log_.record({false, Width::W16, offset, 0, 0xFFFF, AccessFault::Unmapped});
    return;
  }
  inner_.write(DirectBoard::kPageRegister, Width::W8, DirectBoard::kPageAd);
  inner_.read_run(kInnerData, buffer, count);
  for (uint32_t i = 0; i < count; ++i)
    log_.record({false, Width::W16, offset, 0, buffer[i], AccessFault::None});
}

uint8_t HoltanBoard::read_locked(uint32_t offset, AccessFault &fault) {
  if (const Window *w = shared(offset)) {
    // Offset 77 gives 0 + 77 - 64 = 13 on page 4, the inner FIFO flags.
    uint8_t value = inner_read(w->page, w->reg + offset - w->first);
    // Only the FIFO flags need translating. An inner value of 0x14 reads as 0x04 | 0x08 = 0x0C,
    // and inner bit 3 is dropped.
    if (offset != kFifoFlags) return value;
    // Bits 0-2 as the paged board's; bit 3 the lost sample in place of "full".
    return static_cast<uint8_t>((value & 0x07) | (value & kInnerOverflow ? kHoltanOverflow : 0));
  }
  switch (offset) {
  case kAdCommand:
  case kAdHigh:
    return inner_read(DirectBoard::kPageAd, offset);
  case kAdStatus:
    return inner_read(DirectBoard::kPageAd, kInnerSedi); // bit 7 busy
  // The settings are read back from the copies kept here, since the inner board holds them packed
  // in a different layout.
  case kAdLow:
    return low_;
  case kAdHighCh:
    return high_;
  case kAdMode:
    return mode_;
  case kAdTiming:
    return timing_;
  case kAdProgInt:
    return prog_int_;
  case kDaLow:
    return da_low_;
  case kDaHigh:
    return da_high_;
  case kDaRange:
    return da_range_;
  case kDaSim:
    return da_sim_;
  case kDaStatus:
    return 0; // a write reaches its output at once
  case kConfig:
    return config_;
  case kBoardId:
    return id_;
  case kFpgaLow:
    return kFpgaLowValue;
  case kFpgaHigh:
    return kFpgaHighValue;
  case kAdFitted:
    return ad_ ? 0x08 : 0;
  case kDaFitted:
    return da_ ? 0x04 : 0;
  case kDaCommand:
    fault = AccessFault::WriteOnly;
    return 0xFF;
  default:
    fault = AccessFault::Unmapped;
    return 0xFF;
  }
}

// The channel range, input mode, range and timing onto the inner board's page 0.
void HoltanBoard::apply_timing() {
  // The inner registers are rewritten together from the stored copies, so a write to either
  // timing_ or prog_int_ can end here without knowing the other.
  inner_write(DirectBoard::kPageAd, kInnerScan, timing_ & 7);
  inner_write(DirectBoard::kPageAd, kInnerProgInt, prog_int_);
  // With timing_ 0x0B the scan bits are 3 and the clock is 1, so the inner clock register gets 0 |
  // 4 = 4. Clock 2 gives 6, clock 3 gives 7, and clock 0 writes a plain 0 with the running bit
  // off.
  uint8_t clock = (timing_ >> 3) & 3;
  // 0: the start command only; 1: the pacer (the inner internal clock); 2, 3: counters.
  inner_write(DirectBoard::kPageAd, kInnerClock,
              clock == 0 ? 0 : static_cast<uint8_t>((clock == 1 ? 0 : clock) | kInnerRunning));
}

void HoltanBoard::write_locked(uint32_t offset, uint8_t value, AccessFault &fault) {
  if (const Window *w = shared(offset)) {
    inner_write(w->page, w->reg + offset - w->first, value);
    return;
  }
  switch (offset) {
  case kAdCommand:
    if (value == 1) inner_write(DirectBoard::kPageAd, kInnerData, kInnerStart);
    return; // 4: the settings written before, applied as they came
  case kAdLow:
  case kAdHighCh:
    (offset == kAdLow ? low_ : high_) = value & 7;
    // The inner board keeps both channels in one byte, so writing one resends the other: low 2 and
    // high 5 give 0x52.
    inner_write(DirectBoard::kPageAd, kInnerChannels, static_cast<uint8_t>(high_ << 4 | low_));
    return;
  case kAdMode:
    mode_ = value & 0x0F;
    inner_write(DirectBoard::kPageAd, kInnerSedi, (value >> 2) & 1);
    // Mode bit 1 moves to inner bit 2 and mode bit 0 stays in place, so mode 3 writes 5.
    inner_write(DirectBoard::kPageAd, kInnerRange,
                static_cast<uint8_t>(((value >> 1) & 1) * 4 + (value & 1)));
    return;
  case kAdTiming:
    timing_ = value & 0x1F;
    apply_timing();
    return;
  case kAdProgInt:
    prog_int_ = value;
    apply_timing();
    return;
  case kDaLow:
  case kDaHigh:
    (offset == kDaLow ? da_low_ : da_high_) = value;
    // The byte also goes to inner register 0 or 1 of the D/A page. None of the outputs kept here
    // moves until a D/A command uses the stored pair.
    inner_write(DirectBoard::kPageDa, offset - kDaLow, value); // the waveform entry code
    return;
  case kDaCommand:
    da_command(value);
    return;
  case kDaRange:
    da_range_ = value & 1;
    return;
  case kDaSim:
    da_sim_ = value & 1;
    return;
  case kDaStatus:
    // Copies every channel's stored word to its output, even where the code is the same. Other
    // values are ignored.
    if (value == kDaUpdateAll)
      for (int ch = 0; ch < kDaChannels; ++ch)
        set_output(ch, da_input_[ch]);
    return;
  case kConfig:
    config_ = value;
    return;
  default:
    fault = offset == kBoardId || offset == kAdFitted || offset == kDaFitted
                ? AccessFault::ReadOnly
                : AccessFault::Unmapped;
    return;
  }
}

// 0x10 + (1 << channel) writes the data word to one channel; the start-up words 0x40,
// 0x60 and 0x70 set the converter up and change no output.
void HoltanBoard::da_command(uint8_t value) {
  if ((value & 0xF0) != kDaWrite) return;
  for (int ch = 0; ch < kDaChannels; ++ch) {
    // Exactly one low bit must be set: 0x14 selects channel 2, while 0x13 matches no channel and
    // writes nothing.
    if ((value & 0x0F) != 1 << ch) continue;
    da_input_[ch] = static_cast<uint16_t>(da_high_ << 8 | da_low_);
    // With da_sim_ set the word waits in da_input_ until kDaUpdateAll is written to kDaStatus, so
    // several outputs can change together.
    if (!da_sim_) set_output(ch, da_input_[ch]);
  }
}

// The caller holds mutex_. The output code is stored in any case, but the history stops growing at
// kChangeLimit entries.
void HoltanBoard::set_output(int channel, uint16_t code) {
  da_output_[channel] = code;
  if (changes_.size() < DirectBoardAnalog::kChangeLimit)
    changes_.push_back({clock_.now_ns(), static_cast<uint8_t>(channel), code});
}

void HoltanBoard::set_input(int channel, Signal signal) {
  inner_.analog().set_input(channel % kAdChannels, signal);
}

std::vector<DirectBoardAnalog::OutputChange> HoltanBoard::output_changes() const {
  std::vector<DirectBoardAnalog::OutputChange> all;
  {
    std::lock_guard lock(mutex_);
    all = changes_;
  }
  std::vector<DirectBoardAnalog::OutputChange> frames = inner_.analog().output_changes();
  all.insert(all.end(), frames.begin(), frames.end());
  // A stable sort keeps the changes recorded here ahead of waveform frames with the same time, so
  // da_code takes the frame as the later one.
  std::stable_sort(all.begin(), all.end(),
                   [](const auto &a, const auto &b) { return a.ns < b.ns; });
  return all;
}

// Searches the merged history from the newest entry back; a channel with no recorded change gives
// 0. The lock is taken inside output_changes, so it must not be held here.
uint16_t HoltanBoard::da_code(int channel) const {
  const auto all = output_changes();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->channel == channel % kDaChannels) return it->code;
  return 0;
}

double HoltanBoard::da_volts(int channel) const {
  std::lock_guard lock(mutex_);
  // The range is applied when asked, so changing it rescales all four outputs at once: code 0x8000
  // is 2.5 V on the low range and 5 V on the high one.
  const double full = da_range_ ? 10.0 : 5.0;
  return full * da_output_[channel % kDaChannels] / 65536.0;
}

uint8_t HoltanBoard::config_register() const {
  std::lock_guard lock(mutex_);
  return config_;
}

void HoltanBoard::keep_log(bool on) {
  std::lock_guard lock(mutex_);
  log_.keep(on);
}
std::vector<LoggedAccess> HoltanBoard::log() const {
  std::lock_guard lock(mutex_);
  return log_.entries();
}
std::vector<LoggedAccess> HoltanBoard::faults() const {
  std::lock_guard lock(mutex_);
  return log_.faults();
}
void HoltanBoard::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

HoltanBoard &add_holtan_board(Machine &machine, uint32_t base, uint32_t slot, int irq,
                              HoltanConfig config) {
  // Null leaves the inner board without an interrupt line; the PCI entry below still gets the
  // negative number.
  IrqLine *line = irq >= 0 ? &machine.irq_line(irq) : nullptr;
  auto &board =
      machine.add_device<HoltanBoard>(base, HoltanBoard::kLength, machine.clock(), config, line);
  machine.pci().add_card(
      io_card(HoltanBoard::kVendor, HoltanBoard::kDevice, slot, base, HoltanBoard::kLength, irq));
  return board;
}

// The names list and the branches in `make` must be kept in step: a listed key that no branch
// takes ends in the unknown-key error. `irq` and `slot` are read from the parsed line, not in the
// key loop.
void register_holtan_board(ModelRegistry &registry) {
  std::vector<std::string> names = {"irq", "slot", "id", "ad", "da"};
  for (const std::string &k : keys::analog_key_names())
    names.push_back(k);
  for (const std::string &k : keys::numbered("ain", HoltanBoard::kAdChannels))
    names.push_back(k);
  for (const std::string &k : keys::numbered("din", 3))
    names.push_back(k);
  // Returns an empty string on success and the error text otherwise. Values are first gathered in
  // locals, so a bad key leaves the machine without a new board.
  auto make = [](Machine &machine, const ModelLine &line) -> std::string {
    HoltanConfig config;
    std::array<std::optional<Signal>, HoltanBoard::kAdChannels> inputs{};
    std::array<std::optional<uint8_t>, 3> digital{};
    std::string error;
    for (const auto &[key, value] : line.keys) {
      if (auto n = keys::index_of(key, "ain", HoltanBoard::kAdChannels)) {
        auto signal = parse_signal(value, *n + 1);
        if (!signal) return keys::bad_value(error, key, value), error;
        inputs[*n] = *signal;
      } else if (auto p = keys::index_of(key, "din", 3)) {
        auto byte = keys::whole(value, 0xFF);
        if (!byte) return keys::bad_value(error, key, value), error;
        digital[*p] = static_cast<uint8_t>(*byte);
      } else if (key == "id") {
        auto byte = keys::whole(value, 0xFF);
        if (!byte) return keys::bad_value(error, key, value), error;
        config.id = static_cast<uint8_t>(*byte);
      } else if (key == "ad" || key == "da") {
        auto flag = keys::whole(value, 1);
        if (!flag || value.size() != 1) return keys::bad_value(error, key, value), error;
        (key == "ad" ? config.ad : config.da) = *flag == 1;
      } else {
        bool taken = false;
        // A false return means a bad value, while `taken` says whether the key was an analog one
        // at all.
        if (!keys::analog_key_into(config, key, value, taken, error)) return error;
        if (!taken) return keys::unknown_key(error, key, "HOLTAN"), error;
      }
    }
    int irq = line.irq ? static_cast<int>(*line.irq) : -1;
    HoltanBoard &board = add_holtan_board(machine, line.base, line.slot.value_or(0), irq, config);
    if (!board.inner().eeprom_error().empty()) return board.inner().eeprom_error();
    for (int c = 0; c < HoltanBoard::kAdChannels; ++c)
      if (inputs[c]) board.set_input(c, *inputs[c]);
    for (int p = 0; p < 3; ++p)
      if (digital[p]) board.inner().set_digital_input(p, *digital[p]);
    return "";
  };
  registry.add({"HOLTAN", std::move(names), make});
}

} // namespace sim
