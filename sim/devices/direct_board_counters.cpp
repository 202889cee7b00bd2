// direct_board_counters.cpp - the eight 32-bit counters and four 24-bit PWM generators
// of the TAVOR and PELLAR model, counting their clock on the simulated time.
#include "direct_board.h"

namespace sim {
namespace {

constexpr uint64_t kWrap = uint64_t{1} << 32;

// Counter commands (page 3 register 5, bits 7-4).
enum : uint8_t {
  kLoad = 1,
  kDirection = 2,
  kEnable = 4,
  kLatch = 5,
  kSource = 6,
  kReload = 7,
  kOutput = 8,
  kPulseWidth = 9,
  kReset = 15,
};
// PWM commands (page 3 register 11, bits 7-4).
enum : uint8_t {
  kPwmStop = 0,
  kPwmLoad = 1,
  kPwmPolarity = 2,
  kPwmOutput = 3,
  kPwmReset = 4,
  kPwmEnable2 = 5,
  kPwmClock = 6,
  kPwmStart = 7,
};

// Ticks from a count to the next terminal count, and between terminal counts.
uint64_t ticks_to_terminal(uint32_t count, bool up, uint64_t period) {
  if (up) return kWrap - count;
  return count ? count : period;
}
uint64_t period_of(uint32_t load, bool up) {
  if (up) return kWrap - load;
  return load ? load : kWrap;
}

uint32_t le32(const std::array<uint8_t, 4> &b) {
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

} // namespace

uint64_t DirectBoard::tick_ns(uint8_t source) {
  switch (source) {
  case 2:
    return kTick50MHzNs;
  case 3:
    return kTick1MHzNs;
  default:
    return 0; // the external clock pins, which nothing drives here
  }
}

// Down counters count to 0, up counters past 0xFFFFFFFF: that is the terminal count,
// after which a reloading counter starts again from its load value and another stops.
void DirectBoard::advance_counter(Counter &c, uint64_t now) {
  uint64_t tick = tick_ns(c.source);
  if (!c.enabled || tick == 0 || now <= c.since) {
    if (now > c.since) c.since = now;
    return;
  }
  uint64_t ticks = (now - c.since) / tick;
  c.since += ticks * tick;
  uint64_t period = period_of(c.load, c.up);
  uint64_t first = ticks_to_terminal(c.count, c.up, period);
  if (ticks < first) {
    c.count = static_cast<uint32_t>(c.up ? c.count + ticks : c.count - ticks);
    return;
  }
  if (!c.reload) {
    ++c.terminals;
    c.count = c.up ? 0xFFFFFFFFu : 0;
    c.enabled = false;
    return;
  }
  uint64_t after = ticks - first;
  c.terminals += 1 + after / period;
  uint64_t into = after % period;
  c.count = static_cast<uint32_t>(c.up ? c.load + into : (c.load ? c.load : kWrap) - into);
}

std::optional<uint64_t> DirectBoard::counter_terminal_locked(int n, uint64_t k) const {
  const Counter &c = counters_[n % kCounters];
  uint64_t tick = tick_ns(c.source);
  if (!c.enabled || tick == 0 || k == 0) return std::nullopt;
  uint64_t period = period_of(c.load, c.up);
  uint64_t first = ticks_to_terminal(c.count, c.up, period);
  if (k > 1 && !c.reload) return std::nullopt;
  return c.since + (first + (k - 1) * period) * tick;
}

void DirectBoard::counter_command(uint8_t value, uint64_t now) {
  if (counter_select_ >= kCounters) return; // no such counter
  Counter &c = counters_[counter_select_];
  uint8_t data = value & 0x0F;
  switch (value >> 4) {
  case kLoad:
    c.load = le32(counter_data_);
    c.count = c.load;
    c.since = now;
    break;
  case kDirection:
    c.up = data & 1;
    break;
  case kEnable:
    c.enabled = data & 1;
    c.since = now;
    break;
  case kLatch:
    for (int i = 0; i < 4; ++i)
      counter_data_[i] = static_cast<uint8_t>(c.count >> (8 * i));
    break;
  case kSource:
    c.source = data;
    c.since = now;
    break;
  case kReload:
    c.reload = data & 1;
    break;
  case kOutput:
    c.output = data;
    break;
  case kPulseWidth:
    c.pulse_width = data;
    break;
  case kReset: {
    uint64_t terminals = c.terminals;
    c = Counter{};
    c.since = now;
    c.terminals = terminals;
    break;
  }
  default: // 0 and 3: nothing the model shows
    break;
  }
  converters_changed(); // the A/D clock may count on a counter
}

void DirectBoard::pwm_command(uint8_t value, uint64_t now) {
  uint8_t command = value >> 4;
  bool bit = value & 0x08;
  int n = value & 0x07;
  if (command == kPwmReset && bit) { // all of them
    pwms_.fill(Pwm{});
    return;
  }
  if (n >= kPwms) return;
  Pwm &p = pwms_[n];
  uint32_t data = pwm_data_[0] | pwm_data_[1] << 8 | pwm_data_[2] << 16;
  switch (command) {
  case kPwmStop:
    if (bit) p.running = false;
    break;
  case kPwmLoad:
    (bit ? p.duty : p.period) = data;
    break;
  case kPwmPolarity:
    p.polarity = bit;
    break;
  case kPwmOutput:
    p.output = bit;
    break;
  case kPwmReset:
    p = Pwm{};
    break;
  case kPwmEnable2:
    p.enable2 = bit;
    break;
  case kPwmClock:
    p.slow = bit;
    break;
  case kPwmStart:
    p.running = true;
    p.started = now;
    break;
  default:
    break;
  }
}

// --- test-facing side --------------------------------------------------------------

DirectBoard::CounterState DirectBoard::counter(int n) {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  const Counter &c = counters_[n % kCounters];
  return {c.load,    c.count, c.source, c.output,   c.pulse_width,
          c.enabled, c.up,    c.reload, c.terminals};
}

double DirectBoard::counter_rate_hz(int n) {
  std::lock_guard lock(mutex_);
  const Counter &c = counters_[n % kCounters];
  uint64_t tick = tick_ns(c.source);
  if (!c.enabled || !c.reload || tick == 0) return 0;
  return 1e9 / (static_cast<double>(period_of(c.load, c.up)) * tick);
}

std::optional<uint64_t> DirectBoard::counter_terminal_ns(int n, uint64_t k) {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  return counter_terminal_locked(n, k);
}

DirectBoard::PwmState DirectBoard::pwm(int n) const {
  std::lock_guard lock(mutex_);
  const Pwm &p = pwms_[n % kPwms];
  return {p.period, p.duty, p.running, p.polarity, p.output, p.enable2, p.slow};
}

uint64_t DirectBoard::pwm_period_ns(int n) const {
  std::lock_guard lock(mutex_);
  const Pwm &p = pwms_[n % kPwms];
  return uint64_t{p.period} * (p.slow ? kTick1MHzNs : kTick50MHzNs);
}

uint64_t DirectBoard::pwm_high_ns(int n) const {
  std::lock_guard lock(mutex_);
  const Pwm &p = pwms_[n % kPwms];
  return uint64_t{p.duty} * (p.slow ? kTick1MHzNs : kTick50MHzNs);
}

// Each period starts with the duty count active; polarity 1 makes active low.
bool DirectBoard::pwm_level(int n, uint64_t ns) const {
  std::lock_guard lock(mutex_);
  const Pwm &p = pwms_[n % kPwms];
  if (!p.running || !p.output || p.period == 0 || ns < p.started) return false;
  uint64_t tick = p.slow ? kTick1MHzNs : kTick50MHzNs;
  bool active = ((ns - p.started) / tick) % p.period < p.duty;
  return active != p.polarity;
}

} // namespace sim
