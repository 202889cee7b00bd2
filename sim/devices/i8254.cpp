// i8254.cpp - the 82C54 counters, computed in closed form from their pulse counts.
#include "i8254.h"

#include <algorithm>

namespace sim {

namespace {
constexpr uint64_t kNsPerSecond = 1000000000u;
constexpr uint64_t kMaxHz = kNsPerSecond; // keeps the pulse arithmetic inside 64 bits

bool periodic(uint8_t mode) {
  return mode == 2 || mode == 3;
}
} // namespace

// --- one counter ------------------------------------------------------------------------

void I8254Counter::reset() {
  *this = I8254Counter();
}

// Looks ahead to the pending run without making it current, so const queries can ask about later
// pulses and change nothing.
const I8254Counter::Run &I8254Counter::run_at(uint64_t pulses) const {
  return next_.active && pulses >= next_.load ? next_ : run_;
}

// Methods that reprogram or reload the counter call this first so that run_ is the run in force.
// The old run's edges are counted before it is overwritten, including the one at next_.load, which
// ends its last period.
void I8254Counter::commit(uint64_t pulses) {
  if (!next_.active || pulses < next_.load) return;
  edges_before_ += run_edges(run_, next_.load);
  run_ = next_;
  next_ = {};
}

void I8254Counter::restart(uint64_t load, uint32_t n) {
  // Stops at load - 1 because the new run takes over at `load`; an edge the old run had due there
  // never happens.
  edges_before_ += run_edges(run_, load - 1);
  run_ = {true, load, n};
  next_ = {};
  null_until_ = load;
}

void I8254Counter::control(uint8_t word, uint64_t pulses) {
  commit(pulses);
  // Must come before mode_ changes, as run_edges counts by the current mode.
  edges_before_ += run_edges(run_, pulses);
  run_ = {};
  next_ = {};
  control_ = word & 0x3F;
  rw_ = (word >> 4) & 3;
  uint8_t mode = (word >> 1) & 7;
  mode_ = mode >= 6 ? mode - 4 : mode;
  bcd_ = word & 1;
  programmed_ = true;
  idle_out_ = mode_ != 0; // mode 0 drives OUT low until terminal count
  write_msb_next_ = read_msb_next_ = false;
  count_written_ = false;
  // No real pulse number reaches this, so the null-count bit stays set until a count is loaded.
  null_until_ = UINT64_MAX;
  latched_count_.reset();
  latched_status_.reset();
}

void I8254Counter::write(uint8_t byte, uint64_t pulses) {
  if (!programmed_) return;
  commit(pulses);
  uint16_t raw = 0;
  switch (rw_) {
  case 1:
    raw = byte;
    break;
  case 2:
    raw = static_cast<uint16_t>(byte << 8);
    break;
  default:
    // The low byte is only held; the running count goes on undisturbed until the high byte
    // completes the pair.
    if (!write_msb_next_) {
      write_lsb_ = byte;
      write_msb_next_ = true;
      return;
    }
    write_msb_next_ = false;
    raw = static_cast<uint16_t>(write_lsb_ | byte << 8);
  }
  count_register_ = steps(raw);
  count_written_ = true;
  if (mode_ == 1 || mode_ == 5) { // the new count waits for a gate trigger
    null_until_ = UINT64_MAX;
    return;
  }
  if (periodic(mode_) && run_.active && pulses >= run_.load) {
    // A running rate generator takes a new count at the end of its current period.
    uint64_t periods = (pulses - run_.load) / run_.n + 1;
    // Loaded at pulse 1 with n 10, a write at pulse 25 gives 24 / 10 + 1 = 3 periods and a load at
    // 31. Another write before then replaces next_.
    next_ = {true, run_.load + periods * run_.n, count_register_};
    null_until_ = next_.load;
    return;
  }
  restart(pulses + 1, count_register_); // loaded on the next clock pulse
}

void I8254Counter::gate_trigger(uint64_t pulses) {
  if (!count_written_ || !(mode_ == 1 || mode_ == 5 || periodic(mode_))) return;
  commit(pulses);
  restart(pulses + 1, count_register_);
}

void I8254Counter::latch_count(uint64_t pulses) {
  if (!latched_count_) latched_count_ = count(pulses);
}

void I8254Counter::latch_status(uint64_t pulses) {
  if (!latched_status_) latched_status_ = status(pulses);
}

uint8_t I8254Counter::read(uint64_t pulses) {
  if (latched_status_) { // a latched status is read before a latched count
    uint8_t s = *latched_status_;
    latched_status_.reset();
    return s;
  }
  uint16_t value = latched_count_ ? *latched_count_ : count(pulses);
  bool last = true;
  uint8_t byte = 0;
  switch (rw_) {
  case 1:
    byte = value & 0xFF;
    break;
  case 2:
    byte = value >> 8;
    break;
  default:
    byte = read_msb_next_ ? value >> 8 : value & 0xFF;
    // A latched count is freed only after its last byte: 0x1234 reads as 0x34, then 0x12, then
    // live again.
    last = read_msb_next_;
    read_msb_next_ = !read_msb_next_;
  }
  if (last) latched_count_.reset();
  return byte;
}

bool I8254Counter::out(uint64_t pulses) const {
  const Run &r = run_at(pulses);
  if (!r.active) return idle_out_;
  if (pulses < r.load) return mode_ != 0;
  uint64_t e = pulses - r.load;
  switch (mode_) {
  case 0:
  case 1:
    return e >= r.n;
  case 2:
    return e % r.n != r.n - 1u; // low for the pulse at which the count is 1
  case 3:
    return e % r.n < (r.n + 1u) / 2;
  default:
    return e != r.n; // modes 4, 5: low for one pulse at terminal count
  }
}

uint16_t I8254Counter::count(uint64_t pulses) const {
  const Run &r = run_at(pulses);
  if (!r.active) return count_written_ ? encode(count_register_) : 0;
  if (pulses < r.load) return encode(r.n);
  uint64_t e = pulses - r.load;
  switch (mode_) {
  case 2:
    return encode(static_cast<uint32_t>(r.n - e % r.n));
  case 3: { // counts down by two through each half period
    uint64_t ph = e % r.n, high = (r.n + 1u) / 2, even = r.n - (r.n & 1u);
    // With n 5, high is 3 and even is 4, so the count reads 4, 2, 0 while OUT is high and 4, 2
    // while it is low.
    uint64_t step = ph < high ? ph : ph - high;
    return encode(static_cast<uint32_t>(even - std::min(even, 2 * step)));
  }
  default: {
    // These modes keep counting past zero. Adding m avoids going below zero in unsigned
    // arithmetic: n 3 at e 4 gives 65535 in binary, 9999 in BCD.
    uint64_t m = modulus();
    return encode(static_cast<uint32_t>((r.n + m - e % m) % m));
  }
  }
}

uint8_t I8254Counter::status(uint64_t pulses) const {
  return static_cast<uint8_t>((out(pulses) ? 0x80 : 0) | (pulses < null_until_ ? 0x40 : 0) |
                              control_);
}

// Counts rising edges of OUT from the load through `pulses`. Modes 4 and 5 go low at load + n and
// rise one pulse later, hence the extra 1.
uint64_t I8254Counter::run_edges(const Run &run, uint64_t pulses) const {
  if (!run.active || pulses < run.load) return 0;
  uint64_t e = pulses - run.load;
  if (periodic(mode_)) return e / run.n;
  if (mode_ <= 1) return e >= run.n ? 1 : 0;
  return e >= run.n + 1u ? 1 : 0;
}

// The inverse of run_edges, with j starting at 1; the two must agree or cascaded counts and their
// times drift apart.
std::optional<uint64_t> I8254Counter::run_edge_pulse(const Run &run, uint64_t j) const {
  if (!run.active || j == 0) return std::nullopt;
  if (periodic(mode_)) return run.load + j * run.n;
  if (j > 1) return std::nullopt;
  return run.load + run.n + (mode_ <= 1 ? 0 : 1);
}

uint64_t I8254Counter::edges_through(uint64_t pulses) const {
  if (next_.active && pulses >= next_.load)
    return edges_before_ + run_edges(run_, next_.load) + run_edges(next_, pulses);
  return edges_before_ + run_edges(run_, pulses);
}

std::optional<uint64_t> I8254Counter::edge_pulse(uint64_t k) const {
  if (k <= edges_before_) return std::nullopt; // before the current run: not kept
  uint64_t j = k - edges_before_;
  if (next_.active) {
    // Edges up to the pending load belong to the old run, the later ones to next_, counted again
    // from 1.
    uint64_t before_next = run_edges(run_, next_.load);
    if (j > before_next) return run_edge_pulse(next_, j - before_next);
  }
  return run_edge_pulse(run_, j);
}

uint32_t I8254Counter::steps(uint16_t raw) const {
  if (!bcd_) return raw == 0 ? 65536u : raw;
  uint32_t d =
      ((raw >> 12) & 15) * 1000u + ((raw >> 8) & 15) * 100u + ((raw >> 4) & 15) * 10u + (raw & 15);
  // Digits above 9 are possible in raw input: 0xFFFF adds up to 16665 and is cut to 6665.
  d %= 10000u;
  return d == 0 ? 10000u : d;
}

uint16_t I8254Counter::encode(uint32_t steps) const {
  steps %= modulus();
  if (!bcd_) return static_cast<uint16_t>(steps);
  return static_cast<uint16_t>((steps / 1000) << 12 | (steps / 100 % 10) << 8 |
                               (steps / 10 % 10) << 4 | steps % 10);
}

// --- three counters and their clocks ---------------------------------------------------

void I8254::set_clock(int counter, uint64_t hz, uint64_t now_ns) {
  Source &s = sources_[counter];
  // Must be taken under the old rate, before origin_ns and hz change, so that a newly set rate
  // carries on from the pulses already counted.
  s.origin_pulses = pulses(counter, now_ns);
  s.origin_ns = now_ns;
  s.hz = std::min(hz, kMaxHz);
}

uint64_t I8254::pulses(int counter, uint64_t now_ns) const {
  const Source &s = sources_[counter];
  // A rate of 0 means counter 0 stands still and the others count the OUT edges of the counter
  // before them.
  if (s.hz == 0)
    return counter == 0 ? s.origin_pulses
                        : counters_[counter - 1].edges_through(pulses(counter - 1, now_ns));
  if (now_ns <= s.origin_ns) return s.origin_pulses;
  uint64_t dt = now_ns - s.origin_ns;
  // Whole seconds and the remainder are multiplied apart to avoid overflow: 1.5 s at 2 MHz is
  // 2000000 + 1000000 pulses.
  return s.origin_pulses + dt / kNsPerSecond * s.hz + dt % kNsPerSecond * s.hz / kNsPerSecond;
}

std::optional<uint64_t> I8254::pulse_time_ns(int counter, uint64_t pulse) const {
  const Source &s = sources_[counter];
  if (s.hz == 0) {
    if (counter == 0) return std::nullopt;
    auto edge = counters_[counter - 1].edge_pulse(pulse);
    if (!edge) return std::nullopt;
    return pulse_time_ns(counter - 1, *edge);
  }
  if (pulse <= s.origin_pulses) return s.origin_ns;
  uint64_t dp = pulse - s.origin_pulses;
  uint64_t whole = dp / s.hz, rest = dp % s.hz;
  // Rounds up so that pulses() has reached the pulse at the returned time: pulse 1 at 3 Hz is
  // 333333334 ns, as 333333333 still gives 0.
  return s.origin_ns + whole * kNsPerSecond + (rest * kNsPerSecond + s.hz - 1) / s.hz;
}

void I8254::write(uint32_t reg, uint8_t value, uint64_t now_ns) {
  if (reg < 3) {
    counters_[reg].write(value, pulses(static_cast<int>(reg), now_ns));
    return;
  }
  if (reg != 3) return;
  int select = value >> 6;
  if (select == 3) { // read-back: bit 5 low latches counts, bit 4 low latches status
    for (int c = 0; c < 3; ++c) {
      // Bits 1 to 3 pick the counters: 0xE2 latches the status of counter 0 alone.
      if (!(value & (2 << c))) continue;
      uint64_t p = pulses(c, now_ns);
      if (!(value & 0x20)) counters_[c].latch_count(p);
      if (!(value & 0x10)) counters_[c].latch_status(p);
    }
    return;
  }
  uint64_t p = pulses(select, now_ns);
  // Bits 4-5 at 0 latch the count and leave the mode alone: 0x40 does so for counter 1.
  if (((value >> 4) & 3) == 0) {
    counters_[select].latch_count(p);
    return;
  }
  counters_[select].control(value, p);
}

uint8_t I8254::read(uint32_t reg, uint64_t now_ns) {
  if (reg >= 3) return 0xFF;
  return counters_[reg].read(pulses(static_cast<int>(reg), now_ns));
}

void I8254::gate_trigger(int counter, uint64_t now_ns) {
  counters_[counter].gate_trigger(pulses(counter, now_ns));
}

// The clock sources and their pulse totals are kept.
void I8254::reset() {
  for (auto &c : counters_)
    c.reset();
}

bool I8254::out(int counter, uint64_t now_ns) const {
  return counters_[counter].out(pulses(counter, now_ns));
}

uint16_t I8254::count(int counter, uint64_t now_ns) const {
  return counters_[counter].count(pulses(counter, now_ns));
}

uint8_t I8254::status(int counter, uint64_t now_ns) const {
  return counters_[counter].status(pulses(counter, now_ns));
}

uint64_t I8254::edges(int counter, uint64_t now_ns) const {
  return counters_[counter].edges_through(pulses(counter, now_ns));
}

std::optional<uint64_t> I8254::next_edge_ns(int counter, uint64_t after_ns) const {
  // Edges at after_ns itself are already counted, so the result is the following one, or empty
  // when a one-shot run has finished.
  return edge_time_ns(counter, edges(counter, after_ns) + 1);
}

std::optional<uint64_t> I8254::edge_time_ns(int counter, uint64_t k) const {
  auto pulse = counters_[counter].edge_pulse(k);
  if (!pulse) return std::nullopt;
  return pulse_time_ns(counter, *pulse);
}

} // namespace sim
