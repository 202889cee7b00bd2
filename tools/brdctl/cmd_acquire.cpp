// cmd_acquire.cpp - `acquire`: an interrupt-driven, paced scan into a CSV file (time and
// volts per channel) or a raw file (the 16-bit codes as the board gave them). A buffer
// of the whole acquisition, or with --cycle a ring the library fills continuously while
// the notifications stream its blocks to the file until the requested samples are in.
#include "acquire.h"
#include "commands.h"
#include "families.h"
#include "progress_bar.h"
#include "session.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace brdctl {

// Shared with run_direct. The handler does nothing but set this flag; the acquisition loops poll
// it after each 20 ms sleep and do the cancelling and file work outside signal context.
std::atomic<bool> g_interrupted{false};
extern "C" void on_interrupt(int) {
  g_interrupted = true;
}

// The unsigned subtraction gives the right interval even when the millisecond count wraps between
// the two readings. No elapsed time gives 0 S/s instead of a division by zero.
std::string rate_text(double samples, uint32_t since_ms, uint32_t now_ms) {
  double seconds = (now_ms - since_ms) / 1000.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.0f S/s", seconds > 0 ? samples / seconds : 0.0);
  return text;
}

namespace {

// The Cycle ring's notifications: block k of the ring is complete.
struct Ring {
  // A null writer means no ring is active. next is a sample offset; it advances by block, and
  // length is a multiple of block, so it returns exactly to 0 and no block straddles the end.
  Writer *writer = nullptr;
  const uint16_t *buffer = nullptr;
  uint32_t length = 0, block = 0, next = 0;
};
Ring g_ring;

// Takes one block per notification, counting on them to come in ring order. Blocks that arrive
// once the wanted scans are written are dropped, until run cancels the operation.
void on_block(void *) {
  Ring &r = g_ring;
  if (!r.writer || r.writer->written.load() >= r.writer->wanted) return;
  r.writer->scans(r.buffer + r.next, r.block / r.writer->channels);
  r.next = (r.next + r.block) % r.length;
}

int run(AcquireOptions &o) {
  auto [low, high] = parse_channels(o.channels);
  if (low > high) usage_error("the range's low channel is above its high channel");
  if (o.rate <= 0) usage_error("acquire needs --rate above 0");
  const unsigned channels = high - low + 1u;
  if (!o.samples && !(o.duration > 0 && o.duration * o.rate <= 1e12))
    usage_error("acquire needs --samples, or --duration of at most 1e12 scans at the rate");
  // --samples wins when nonzero. A duration rounds up to a whole scan: 0.5 s at 3 Hz is 1.5, so 2
  // scans. The 1e12 bound above keeps the conversion to an integer in range.
  uint64_t scans = o.samples ? o.samples : static_cast<uint64_t>(std::ceil(o.duration * o.rate));
  if (scans > (uint64_t{1} << 40)) usage_error("acquire takes at most 2^40 scans");
  if (o.depth > 0xFFFF) usage_error("--depth is at most 65535");

  Session session(SimClock::Wall); // paced in real time unless BRDLIB_SIM_CLOCK says
  BRDHANDLE h = session.open(o.board);
  if (const DirectBoard *direct = session.direct()) return run_direct(o, *direct, low, high, scans);
  const Family &family = family_of(session.type());
  BRDADSETTINGS s = set_ad_settings(h, session.type(), o.ad, low);

  // Blocks of whole scans and whole FIFO loads: the buffer and the notifications both
  // count in them.
  const uint32_t depth = o.depth >= 0 ? static_cast<uint32_t>(o.depth) : family.fifo_depth;
  // The least common multiple makes each block end on both a scan and a FIFO load: depth 1024 with
  // 3 channels gives 3072 samples. With depth 0 a block is one scan.
  const uint64_t block = std::lcm<uint64_t>(depth ? depth : 1, channels);
  const uint64_t total = scans * channels;
  // A ring has at least 16 blocks and about 65536 samples: blocks of 3072 give 22 of them, 67584
  // samples, while blocks of 8192 give 16. A single buffer rounds up to whole blocks, so 5000
  // samples at 3072 a block take 6144.
  const uint64_t length = o.cycle ? block * std::max<uint64_t>(16, (65536 + block - 1) / block)
                                  : (total + block - 1) / block * block;
  // One buffer of the whole acquisition up to 128 MiB; longer ones stream from a ring.
  if (length > (uint64_t{1} << 26))
    usage_error("the acquisition is too long for one buffer: try --cycle");
  std::vector<uint16_t> buffer(length);

  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(o.output.c_str(), "wb"),
                                                        std::fclose);
  if (!file) throw Failure{BRDERR_SOFTWARE_FAILURE, "cannot write " + o.output};
  Writer writer;
  writer.file = file.get();
  writer.csv = o.format == "csv";
  writer.handle = h;
  writer.settings = s;
  writer.channels = channels;
  writer.wanted = scans;
  writer.header();

  BRDINTXFER x{};
  x.NumConversions = static_cast<uint32_t>(length);
  x.ConversionRate = static_cast<float>(o.rate);
  x.Cycle = o.cycle;
  x.InternalClock = 1;
  x.LowChannel = low;
  x.HighChannel = high;
  x.SampleBuffer = buffer.data();
  x.FifoEnable = depth != 0;
  x.FifoDepth = static_cast<uint16_t>(depth);
  x.DumpThreshold = static_cast<uint32_t>(block);
  x.SbcOption = family.sbc_option;
  if (o.cycle) {
    // The ring must be filled in before the function is registered and the scan starts, since the
    // first notification already reads it.
    g_ring = {&writer, buffer.data(), static_cast<uint32_t>(length), static_cast<uint32_t>(block),
              0};
    BRDUSERINTFUNC f{on_block, 1, 0};
    check(brdSetUserInterruptFunctionType(h, &f, 1));
  }
  // The flag is cleared before the handlers go in, and they go in before the scan starts, so an
  // early Ctrl-C still ends in the orderly cancel below.
  g_interrupted = false;
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  check(brdADScanInt(h, &x));
  writer.rate = x.ActualRate > 0 ? x.ActualRate : o.rate;

  ProgressBar bar("acquire");
  uint32_t start = 0, now = 0;
  brdGetTime(&start);
  BRDOPSTATUS status{};
  uint64_t done = 0;
  for (;;) {
    brdSleep(20);
    check(brdGetStatus(h, &status));
    brdGetTime(&now);
    // Cycle progress is what has reached the writer. A single buffer goes by the board's
    // transfers, capped at total because the rounded-up buffer can take more than was asked for.
    done = o.cycle ? writer.written.load() * channels
                   : std::min<uint64_t>(status.TotalTransfers, total);
    bar.update(static_cast<double>(done), static_cast<double>(total),
               std::to_string(done) + "/" + std::to_string(total) + " samples  " +
                   rate_text(static_cast<double>(status.TotalTransfers), start, now) + "  " +
                   std::to_string(status.Overflows) + " overflows");
    bool finished = o.cycle ? writer.written.load() >= scans : !(status.OpTypes & 1);
    if (finished || g_interrupted) break;
  }
  bar.finish();
  // Still set for a ring, which does not end by itself, and for a buffer stopped by a signal.
  if (status.OpTypes & 1) check(brdCancelOp(h));
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // Done after the cancel: a late notification then finds a null writer and returns, instead of
  // using objects local to this function.
  g_ring = {};
  // The whole scans the buffer holds (all of them unless interrupted).
  if (!o.cycle)
    writer.scans(buffer.data(), std::min<uint64_t>(status.TotalTransfers, total) / channels);
  check(writer.error);
  // Flushing here brings out write errors, such as a full disk, that would otherwise surface in
  // fclose, whose result the unique_ptr discards.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
    throw Failure{BRDERR_SOFTWARE_FAILURE, "cannot write " + o.output};
  std::fprintf(stderr, "acquire: %llu scans of %u channels at %.6g Hz to %s, %u overflows\n",
               static_cast<unsigned long long>(writer.written.load()), channels, writer.rate,
               o.output.c_str(), status.Overflows);
  // Thrown last, so the file is complete and the summary printed even though the command reports
  // failure.
  if (status.Overflows) throw Failure{BRDERR_OVERFLOW, "FIFO OVERFLOW"};
  return g_interrupted ? 130 : 0;
}

} // namespace

void add_acquire(CLI::App &app, int &status) {
  auto *cmd = app.add_subcommand("acquire", "interrupt-driven paced scan to a CSV or raw file");
  auto o = std::make_shared<AcquireOptions>();
  add_board_options(cmd, o->board);
  cmd->add_option("-c,--channels", o->channels, "channel range (0-7)");
  cmd->add_option("-r,--rate", o->rate, "scans per second")->required();
  auto *samples =
      cmd->add_option("-n,--samples", o->samples, "scans to take (samples per channel)");
  cmd->add_option("-d,--duration", o->duration, "seconds to acquire")->excludes(samples);
  cmd->add_flag("--cycle", o->cycle,
                "continuous Cycle mode, streamed to the file until it holds the scans");
  cmd->add_option("-o,--output", o->output, "file to write")->required();
  cmd->add_option("-f,--format", o->format, "csv (time and volts) or raw (16-bit codes)")
      ->check(CLI::IsMember({"csv", "raw"}));
  add_ad_options(cmd, o->ad);
  cmd->add_option("--depth", o->depth, "samples per interrupt (default: the family's; 0: no FIFO)");
  cmd->callback([o, &status] { status = run(*o); });
}

} // namespace brdctl
