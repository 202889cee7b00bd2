// am9513.cpp - the AM9513A: command decoding, the data pointer, and the counters moved
// lazily from event to event.
#include "am9513.h"

#include <algorithm>

namespace sim {
namespace {

// Master mode register.
constexpr uint16_t kMmBcd = 0x8000;        // MM15: F2-F5 divide by 10, else by 16
constexpr uint16_t kMmNoSequence = 0x4000; // MM14: the data pointer stays
constexpr uint16_t kMmBus16 = 0x2000;      // MM13: 16-bit data bus
constexpr uint16_t kMmFoutOff = 0x1000;    // MM12
constexpr uint16_t kMmCompare2 = 0x0008;   // MM3: OUT2 is comparator 2
constexpr uint16_t kMmCompare1 = 0x0004;   // MM2: OUT1 is comparator 1

// Counter mode register.
constexpr uint16_t kCmSpecialGate = 0x0080; // CM7
constexpr uint16_t kCmAlternate = 0x0040;   // CM6: reload from load and hold in turn
constexpr uint16_t kCmRepeat = 0x0020;      // CM5
constexpr uint16_t kCmBcd = 0x0010;         // CM4
constexpr uint16_t kCmUp = 0x0008;          // CM3

// Gating codes (CM15-13).
constexpr int kGateNone = 0, kGateTc = 1, kGateLowLevel = 5, kGateRising = 6; // 7: falling edges
// Output codes (CM2-0).
constexpr int kOutTcHigh = 1, kOutToggle = 2, kOutTcLow = 5;
// Source codes (CM11-8).
constexpr int kSourceTc = 0, kSourceF1 = 11;

constexpr uint64_t kF1PeriodNs = 1000000000u / Am9513::kOscillatorHz;
constexpr int kMaxCascade = Am9513::kCounters; // a ring of cascaded counters stops here

uint32_t bcd_value(uint16_t raw) {
  return (raw >> 12 & 15) * 1000u + (raw >> 8 & 15) * 100u + (raw >> 4 & 15) * 10u + (raw & 15);
}
uint16_t bcd_raw(uint32_t v) {
  return static_cast<uint16_t>((v / 1000 % 10) << 12 | (v / 100 % 10) << 8 | (v / 10 % 10) << 4 |
                               v % 10);
}

} // namespace

// --- registers -------------------------------------------------------------------------

// Counters disarmed with the reset mode, every register and toggle output cleared.
void Am9513::master_reset() {
  counters_.fill(Counter{});
  alarm_ = {};
  master_ = 0;
  pointer_ = 0x01;
  high_byte_next_ = false;
}

// The register the data pointer names; null for the status element and bad pointers.
uint16_t *Am9513::pointed() {
  const int group = pointer_ & 7, element = pointer_ >> 3 & 3;
  if (group >= 1 && group <= kCounters) {
    Counter &k = counters_[group - 1];
    if (element == 0) return &k.mode;
    return element == 1 ? &k.load : &k.hold; // element 3: the hold cycle
  }
  if (group != 7 || element == 3) return nullptr;
  return element == 2 ? &master_ : &alarm_[element];
}

void Am9513::move_pointer() {
  if (master_ & kMmNoSequence) return;
  const int group = pointer_ & 7, element = pointer_ >> 3 & 3;
  if (group == 7) {
    pointer_ = static_cast<uint8_t>(((element + 1) % 3) << 3 | 7);
    return;
  }
  if (element == 3) { // hold cycle: the next counter's hold register
    pointer_ = static_cast<uint8_t>(3 << 3 | (group % kCounters + 1));
    return;
  }
  if (element < 2) {
    pointer_ = static_cast<uint8_t>((element + 1) << 3 | group);
    return;
  }
  pointer_ = static_cast<uint8_t>(group % kCounters + 1);
}

bool Am9513::write_data(uint8_t byte, uint64_t now) {
  advance(now);
  uint16_t *reg = pointed();
  if (!reg) return false;
  if (master_ & kMmBus16) {
    *reg = static_cast<uint16_t>(0xFF00 | byte); // the board's high data lines float high
    move_pointer();
  } else if (!high_byte_next_) {
    *reg = static_cast<uint16_t>((*reg & 0xFF00) | byte);
    high_byte_next_ = true;
  } else {
    *reg = static_cast<uint16_t>((*reg & 0x00FF) | byte << 8);
    high_byte_next_ = false;
    move_pointer();
  }
  settle(now);
  return true;
}

bool Am9513::read_data(uint64_t now, uint8_t &byte) {
  advance(now);
  const uint16_t *reg = pointed();
  if (!reg) return false;
  if (master_ & kMmBus16) {
    byte = static_cast<uint8_t>(*reg);
    move_pointer();
  } else if (!high_byte_next_) {
    byte = static_cast<uint8_t>(*reg);
    high_byte_next_ = true;
  } else {
    byte = static_cast<uint8_t>(*reg >> 8);
    high_byte_next_ = false;
    move_pointer();
  }
  return true;
}

uint8_t Am9513::read_status(uint64_t now) {
  advance(now);
  uint8_t status = high_byte_next_ ? 1 : 0;
  for (int i = 0; i < kCounters; ++i)
    if (out_level(i, now)) status |= static_cast<uint8_t>(2u << i);
  return status;
}

void Am9513::write_command(uint8_t command, uint64_t now) {
  advance(now);
  const int n = command & 7; // a counter number in the single-counter commands
  if (command == 0xFF) {
    master_reset();
  } else if (command < 0x20) { // load data pointer; groups 0 and 6 do not exist
    if (n != 0 && n != 6) {
      pointer_ = command;
      high_byte_next_ = false;
    }
  } else if (command < 0xE0) {
    multi(static_cast<uint8_t>(command >> 5), command & 0x1F);
  } else if (command < 0xF0) {
    const bool set = command & 0x08;
    if (n >= 1 && n <= kCounters) {
      c(n).toggle = set;
    } else {
      const uint16_t bit = n == 0 ? kMmNoSequence : n == 6 ? kMmFoutOff : kMmBus16;
      master_ = static_cast<uint16_t>(set ? master_ | bit : master_ & ~bit);
    }
  } else if (command <= 0xF5 && n >= 1) {
    count_edge(n - 1, now, 0); // a step counts whether or not the counter is armed
  }                            // 0xF8, 0xF9 (prefetch) and the undefined codes change nothing here
  settle(now);
}

void Am9513::multi(uint8_t action, uint8_t mask) {
  for (int i = 0; i < kCounters; ++i) {
    if (!(mask & (1u << i))) continue;
    Counter &k = counters_[i];
    const bool load = action == 2 || action == 3, arm = action == 1 || action == 3;
    const bool save = action == 4 || action == 5, disarm = action == 4 || action == 6;
    if (load) {
      k.value = k.load;
      k.phase = Phase::Load;
    }
    if (save) k.hold = k.value;
    if (disarm) k.armed = false;
    if (arm && !k.armed) {
      k.armed = true;
      k.triggered = false;
    }
  }
}

// --- inputs ----------------------------------------------------------------------------

int Am9513::gate_pin(int i) const {
  const int g = gating(i);
  if (g == kGateNone || g == kGateTc) return -1;
  int gate = i;
  if (g == 2) gate = (i + 1) % kCounters;
  if (g == 3) gate = (i + kCounters - 1) % kCounters;
  return static_cast<int>(Pin::Gate1) + gate;
}

int Am9513::source_pin(int i) const {
  const int s = source(i);
  return s >= 1 && s <= 10 ? s - 1 : -1; // SRC1-5, then GATE1-5
}

bool Am9513::source_is_static(int i) const {
  const int s = source(i);
  if (s >= kSourceF1) return true;
  return s != kSourceTc && pin_link_[source_pin(i)] == 0;
}

DigitalWave Am9513::source_wave(int i) const {
  const int s = source(i);
  if (s >= kSourceF1) {
    uint64_t period = kF1PeriodNs;
    for (int k = kSourceF1; k < s; ++k)
      period *= master_ & kMmBcd ? 10 : 16;
    return DigitalWave::period_ns(period);
  }
  if (s == kSourceTc || pin_link_[source_pin(i)]) return DigitalWave::constant(false);
  return pins_[source_pin(i)];
}

bool Am9513::pin_level(int pin, uint64_t now) const {
  if (pin_link_[pin]) return out_level(pin_link_[pin] - 1, now);
  return pins_[pin].level_at(now);
}

bool Am9513::tc_active(int i, uint64_t now) const {
  const Counter &k = counters_[i];
  return k.tc_ns != UINT64_MAX && k.tc_ns <= now && now < k.tc_until;
}

// Whether level gating lets counter i count just after `now`.
bool Am9513::gate_active(int i, uint64_t now) const {
  const int g = gating(i);
  if (g == kGateNone) return true;
  if (g == kGateTc) return tc_active((i + kCounters - 1) % kCounters, now);
  const bool level = pin_level(gate_pin(i), now);
  return g == kGateLowLevel ? !level : level;
}

bool Am9513::edge_gated(int i) const {
  return gating(i) >= kGateRising;
}

bool Am9513::counting(int i, uint64_t now) const {
  const Counter &k = counters_[i];
  if (!k.armed) return false;
  return edge_gated(i) ? k.triggered : gate_active(i, now);
}

// Another counter or a linked pin sees counter i's terminal counts or output.
bool Am9513::has_watchers(int i) const {
  const int next = (i + 1) % kCounters;
  if (source(next) == kSourceTc || gating(next) == kGateTc) return true;
  for (int p = 0; p < kPins; ++p) {
    if (pin_link_[p] != i + 1) continue;
    for (int j = 0; j < kCounters; ++j)
      if (gate_pin(j) == p || source_pin(j) == p) return true;
  }
  return false;
}

bool Am9513::out_level(int i, uint64_t now) const {
  const Counter &k = counters_[i];
  const int output = k.mode & 7;
  const bool compare = (i == 0 && (master_ & kMmCompare1)) || (i == 1 && (master_ & kMmCompare2));
  if (compare) {
    const bool equal = k.value == alarm_[i];
    return output == kOutTcLow ? !equal : equal;
  }
  switch (output) {
  case kOutTcHigh:
    return tc_active(i, now);
  case kOutToggle:
    return k.toggle;
  case kOutTcLow:
    return !tc_active(i, now);
  default: // low, high impedance, and the undefined codes
    return false;
  }
}

// --- counting --------------------------------------------------------------------------

uint32_t Am9513::modulus(int i) const {
  return counters_[i].mode & kCmBcd ? 10000u : 65536u;
}

// Counted edges from `value` to the terminal count.
uint32_t Am9513::to_tc(int i, uint16_t value) const {
  const uint32_t v = counters_[i].mode & kCmBcd ? bcd_value(value) % 10000u : value;
  if (counters_[i].mode & kCmUp) return modulus(i) - v;
  return v == 0 ? modulus(i) : v;
}

uint16_t Am9513::stepped(int i, uint16_t value, uint32_t steps) const {
  const bool bcd = counters_[i].mode & kCmBcd;
  const uint32_t m = modulus(i);
  const uint32_t v = bcd ? bcd_value(value) % m : value;
  const uint32_t s = steps % m;
  const uint32_t next = counters_[i].mode & kCmUp ? (v + s) % m : (v + m - s) % m;
  return bcd ? bcd_raw(next) : static_cast<uint16_t>(next);
}

// The reload at a terminal count; false when the counter stops counting there.
bool Am9513::reload(int i) {
  Counter &k = counters_[i];
  const bool alternate = k.mode & kCmAlternate;
  if (alternate && k.phase == Phase::Load) {
    k.value = k.hold;
    k.phase = Phase::Hold;
  } else {
    k.value = k.load;
    k.phase = Phase::Load;
  }
  k.toggle = !k.toggle;
  const bool cycle_end = k.phase == Phase::Load;
  if (cycle_end && !(k.mode & kCmRepeat)) k.armed = false;
  if (cycle_end && edge_gated(i)) k.triggered = false; // waits for the next trigger
  // A level gate does not change within the stretch being counted.
  return k.armed && (!edge_gated(i) || k.triggered);
}

// Counts `edges` edges on a counter whose inputs do not change meanwhile. Whole cycles
// of a repeating counter are skipped at once.
Am9513::Stop Am9513::run(int i, uint64_t edges) {
  Counter &k = counters_[i];
  Stop stop;
  uint64_t done = 0;
  while (edges > 0) {
    const uint32_t r = to_tc(i, k.value);
    if (edges < r) {
      k.value = stepped(i, k.value, static_cast<uint32_t>(edges));
      return stop;
    }
    edges -= r;
    done += r;
    ++stop.tcs;
    stop.last_tc = done;
    if (!reload(i)) return stop;
    const bool alternate = k.mode & kCmAlternate;
    const uint64_t cycle =
        alternate ? uint64_t{to_tc(i, k.hold)} + to_tc(i, k.load) : to_tc(i, k.load);
    if (edges < cycle) continue;
    const uint64_t cycles = edges / cycle; // each ends where it began
    edges -= cycles * cycle;
    done += cycles * cycle;
    stop.tcs += alternate ? 2 * cycles : cycles;
    stop.last_tc = done;
    if (!alternate && cycles % 2) k.toggle = !k.toggle;
  }
  return stop;
}

// One edge passed on from another counter, or a step command.
void Am9513::count_edge(int i, uint64_t now, int depth) {
  Counter &k = counters_[i];
  if (k.tc_until == UINT64_MAX) k.tc_until = now; // a TC passed on lasts until the next edge
  if (to_tc(i, k.value) > 1) {
    k.value = stepped(i, k.value, 1);
    return;
  }
  reload(i);
  k.tc_ns = now;
  k.tc_until = UINT64_MAX;
  if (source_is_static(i)) {
    const DigitalWave wave = source_wave(i);
    const bool rising = !counts_falling(i);
    k.tc_until = wave.edge_time(wave.edges(now, rising) + 1, rising);
  }
  after_tc(i, now, depth);
}

void Am9513::after_tc(int i, uint64_t now, int depth) {
  if (depth >= kMaxCascade) return;
  const int next = (i + 1) % kCounters;
  if (source(next) == kSourceTc && counting(next, now)) count_edge(next, now, depth + 1);
  pass_output(i, now, depth);
}

// An active edge on an edge-gated counter's gate.
void Am9513::gate_edge(int i) {
  Counter &k = counters_[i];
  if (!k.armed) return;
  if (!k.triggered) {
    k.triggered = true;
    return;
  }
  if (!(k.mode & kCmSpecialGate)) return; // not retriggered
  k.hold = k.value;                       // the hardware save
  k.value = k.load;
  k.phase = Phase::Load;
}

void Am9513::pin_changed(int pin, bool rising, uint64_t now, int depth) {
  for (int j = 0; j < kCounters; ++j) {
    if (gate_pin(j) == pin && edge_gated(j) && (gating(j) == kGateRising) == rising) gate_edge(j);
    if (source_pin(j) == pin && counting(j, now) && rising != counts_falling(j) &&
        depth < kMaxCascade)
      count_edge(j, now, depth + 1);
  }
}

void Am9513::pass_output(int i, uint64_t now, int depth) {
  Counter &k = counters_[i];
  const bool level = out_level(i, now);
  if (level == k.out_seen) return;
  k.out_seen = level;
  for (int p = 0; p < kPins; ++p)
    if (pin_link_[p] == i + 1) pin_changed(p, level, now, depth);
}

void Am9513::settle(uint64_t now) {
  for (int i = 0; i < kCounters; ++i)
    pass_output(i, now, 0);
}

// The next time after `after` at which counter i needs attention: a gate edge that
// matters to it, or, when others watch it, its next terminal count or the end of one.
uint64_t Am9513::next_event(int i, uint64_t after) const {
  const Counter &k = counters_[i];
  uint64_t next = UINT64_MAX;
  const int pin = gate_pin(i);
  if (k.armed && pin >= 0 && !pin_link_[pin]) {
    const DigitalWave &gate = pins_[pin];
    if (!edge_gated(i)) {
      next = gate.next_change(after);
    } else if (!k.triggered || (k.mode & kCmSpecialGate)) {
      const bool rising = gating(i) == kGateRising;
      next = gate.edge_time(gate.edges(after, rising) + 1, rising);
    }
  }
  if (!has_watchers(i)) return next;
  if (counting(i, after) && source_is_static(i)) {
    const DigitalWave wave = source_wave(i);
    const bool rising = !counts_falling(i);
    next = std::min(next, wave.edge_time(wave.edges(after, rising) + to_tc(i, k.value), rising));
  }
  if (k.tc_until != UINT64_MAX && k.tc_until > after) next = std::min(next, k.tc_until);
  return next;
}

// Counts the static sources over (from, to]; the inputs do not change in between. The
// result has bit i set for each counter whose last terminal count fell at `to`.
uint8_t Am9513::advance_counters(uint64_t from, uint64_t to) {
  uint8_t at_end = 0;
  bool active[kCounters]; // taken before any counter moves: one's TC may gate another
  for (int i = 0; i < kCounters; ++i)
    active[i] = counting(i, from) && source_is_static(i);
  for (int i = 0; i < kCounters; ++i) {
    if (!active[i]) continue;
    const DigitalWave wave = source_wave(i);
    const bool rising = !counts_falling(i);
    const uint64_t before = wave.edges(from, rising);
    const uint64_t edges = wave.edges(to, rising) - before;
    if (edges == 0) continue;
    Counter &k = counters_[i];
    const Stop stop = run(i, edges);
    if (stop.tcs == 0) continue;
    k.tc_ns = wave.edge_time(before + stop.last_tc, rising);
    k.tc_until = wave.edge_time(before + stop.last_tc + 1, rising);
    if (k.tc_ns == to) at_end |= static_cast<uint8_t>(1u << i);
  }
  return at_end;
}

void Am9513::advance(uint64_t now) {
  while (now_ < now) {
    uint64_t t = now;
    for (int i = 0; i < kCounters; ++i)
      t = std::min(t, next_event(i, now_));
    const uint64_t from = now_;
    const uint8_t at_end = advance_counters(from, t);
    now_ = t;
    // Terminal counts at t reach the counters and pins that watch them, then the gate
    // edges at t reach the edge-gated counters.
    for (int i = 0; i < kCounters; ++i)
      if (at_end & (1u << i)) after_tc(i, t, 0);
    settle(t);
    for (int i = 0; i < kCounters; ++i) {
      const int pin = gate_pin(i);
      if (!counters_[i].armed || !edge_gated(i) || pin < 0 || pin_link_[pin]) continue;
      const bool rising = gating(i) == kGateRising;
      if (pins_[pin].edges(t, rising) > pins_[pin].edges(from, rising)) gate_edge(i);
    }
  }
}

// --- pins and the test-facing side -----------------------------------------------------

void Am9513::drive_pin(Pin pin, DigitalWave wave, uint64_t now) {
  advance(now);
  pins_[static_cast<int>(pin)] = wave;
  pin_link_[static_cast<int>(pin)] = 0;
  settle(now);
}

void Am9513::link_pin(Pin pin, int counter, uint64_t now) {
  advance(now);
  pin_link_[static_cast<int>(pin)] = static_cast<int8_t>(counter);
  settle(now);
}

bool Am9513::out(int counter, uint64_t now) {
  advance(now);
  return out_level(counter - 1, now);
}

uint16_t Am9513::count(int counter, uint64_t now) {
  advance(now);
  return c(counter).value;
}

bool Am9513::armed(int counter, uint64_t now) {
  advance(now);
  return c(counter).armed;
}

} // namespace sim
