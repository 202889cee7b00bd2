// cmd_acquire_direct.cpp - `acquire` on a direct board: counter 0 paces the scans at the
// rate (the A/D clocked by it, one trigger converting the whole channel range), the
// board's interrupt acquisition fills a buffer of the whole acquisition, or with
// --cycle a ring that the caller's thread streams to the file as the status shows it
// filled.
#include "acquire.h"
#include "cmd_direct.h"
#include "progress_bar.h"

#include <cmath>
#include <csignal>
#include <memory>
#include <vector>

namespace brdctl {

namespace {

constexpr uint32_t kMaxThreshold = 2048; // the FIFO's depth
constexpr int kPacer = 0;                // the counter that paces; A/D clock 2 counts it

// The pacer at `rate` scans per second; what it runs at, the divisor being whole ticks.
double start_pacer(const DirectBoard &b, double rate) {
  TAVORCOUNTER c{};
  c.CounterNumber = kPacer;
  c.Rate = static_cast<float>(rate);
  check(b.model->counter_set_rate(b.info, &c));
  const double clock = c.ClockSource == 2 ? 50e6 : 1e6; // 5 Hz and up: 50 MHz
  const double divisor = std::trunc(clock / c.Rate);
  if (divisor < 2) usage_error("the rate is above what the board's counter divides");
  return clock / divisor;
}

// Samples per interrupt: whole scans, 256 samples or fewer; for one buffer a number of
// scans that divides the acquisition, so that a slow one does not run on to fill a
// last interrupt's worth of scans nobody asked for.
uint32_t default_threshold(unsigned channels, uint64_t scans, bool cycle) {
  uint64_t k = std::max(1u, 256 / channels);
  if (!cycle)
    while (scans % k)
      --k;
  return static_cast<uint32_t>(k * channels);
}

} // namespace

int run_direct(AcquireOptions &o, const DirectBoard &b, uint8_t low, uint8_t high, uint64_t scans) {
  const DirectModel &m = *b.model;
  require(b, m.ad_int != nullptr, "interrupt acquisition");
  const unsigned channels = high - low + 1u;
  const uint32_t threshold =
      o.depth >= 0 ? static_cast<uint32_t>(o.depth) : default_threshold(channels, scans, o.cycle);
  if (threshold > kMaxThreshold || threshold % channels)
    usage_error("--depth of a direct board is whole scans of at most 2048 samples");
  const uint64_t block = threshold ? threshold : channels;
  const uint64_t total = scans * channels;
  const uint64_t length = o.cycle ? block * std::max<uint64_t>(16, (65536 + block - 1) / block)
                                  : (total + block - 1) / block * block;
  if (length > (uint64_t{1} << 26))
    usage_error("the acquisition is too long for one buffer: try --cycle");

  TAVORADSETTINGS s = direct_ad_settings(o.ad, low, high);
  check(m.ad_set_settings(b.info, &s));
  Writer writer;
  writer.rate = start_pacer(b, o.rate);
  check(m.ad_set_clock(b.info, 2));
  std::vector<int16_t> buffer(length);

  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(o.output.c_str(), "wb"),
                                                        std::fclose);
  if (!file) throw Failure{BRDERR_SOFTWARE_FAILURE, "cannot write " + o.output};
  writer.file = file.get();
  writer.csv = o.format == "csv";
  writer.direct = true;
  writer.settings.CurrentChannel = low;
  writer.settings.Gain = static_cast<uint8_t>(s.Gain);
  writer.settings.Polarity = static_cast<uint8_t>(s.Polarity);
  writer.channels = channels;
  writer.wanted = scans;
  writer.header();

  TAVORADINT request{
      threshold != 0, static_cast<int32_t>(threshold), o.cycle, 2, static_cast<int32_t>(length),
      buffer.data()};
  g_interrupted = false;
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  check(m.ad_int(b.info, &request));
  const auto *samples = reinterpret_cast<const uint16_t *>(buffer.data());

  ProgressBar bar("acquire");
  uint32_t start = 0, now = 0;
  brdGetTime(&start);
  TAVORADINTSTATUS status{};
  uint64_t delivered = 0, consumed = 0; // samples: the board's count widened, and written
  uint32_t last_total = 0;
  BRDERROR failed = 0;
  for (;;) {
    brdSleep(20);
    failed = m.ad_int_status(b.info, &status);
    if (failed) break;
    delivered += status.TotalTransfers - last_total; // the board's count wraps at 2^32
    last_total = status.TotalTransfers;
    brdGetTime(&now);
    if (o.cycle) {
      // A block is the writer's once the board is a block clear of it.
      if (delivered - consumed > length - block) {
        failed = BRDERR_DATA_OVERRUN_BUFFER;
        break;
      }
      while (consumed + block <= delivered && writer.written.load() < scans) {
        writer.scans(samples + consumed % length, block / channels);
        consumed += block;
      }
    }
    const uint64_t done = o.cycle ? writer.written.load() * channels : std::min(delivered, total);
    bar.update(static_cast<double>(done), static_cast<double>(total),
               std::to_string(done) + "/" + std::to_string(total) + " samples  " +
                   rate_text(static_cast<double>(delivered), start, now));
    bool finished = o.cycle ? writer.written.load() >= scans : delivered >= length;
    if (finished || g_interrupted) break;
  }
  bar.finish();
  // A buffer filled ends the acquisition; a ring, or one stopped early, is cancelled.
  if (o.cycle || delivered < length) m.ad_int_cancel(b.info);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (failed == BRDERR_DATA_OVERRUN_BUFFER)
    throw Failure{failed, "the board overran the ring before it was written: try a lower rate"};
  check(failed);
  if (!o.cycle) writer.scans(samples, std::min(delivered, total) / channels);
  if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
    throw Failure{BRDERR_SOFTWARE_FAILURE, "cannot write " + o.output};
  std::fprintf(stderr, "acquire: %llu scans of %u channels at %.6g Hz to %s\n",
               static_cast<unsigned long long>(writer.written.load()), channels, writer.rate,
               o.output.c_str());
  return g_interrupted ? 130 : 0;
}

} // namespace brdctl
