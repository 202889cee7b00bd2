// acquire.h - what the acquisitions of the generic and of the direct boards share: the
// command line, the file writer and the progress text.
#pragma once

#include "session.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace brdctl {

struct AcquireOptions {
  BoardOptions board;
  AdOptions ad;
  std::string channels = "0";
  double rate = 0;
  uint64_t samples = 0;
  double duration = 0;
  bool cycle = false;
  std::string output;
  std::string format = "csv";
  int depth = -1;
};

// The file and what has gone into it; written on the caller's thread, or in Cycle mode
// on the library's event thread by the notification callback.
struct Writer {
  std::FILE *file = nullptr;
  bool csv = true;
  uint32_t handle = 0;
  BRDADSETTINGS settings{};
  bool direct = false; // volts of a direct board's ranges (settings' Gain and Polarity)
  unsigned channels = 1;
  double rate = 1;
  uint64_t wanted = 0; // scans
  std::atomic<uint64_t> written{0};
  BRDERROR error = 0;

  void header() {
    if (!csv) return;
    std::fprintf(file, "time_s");
    for (unsigned c = 0; c < channels; ++c)
      std::fprintf(file, ",ch%u", settings.CurrentChannel + c);
    std::fprintf(file, "\n");
  }
  // Whole scans from `samples`, as many as are still wanted.
  void scans(const uint16_t *samples, uint64_t count) {
    uint64_t done = written.load();
    count = std::min(count, wanted - done);
    if (!csv) {
      std::fwrite(samples, sizeof(uint16_t), count * channels, file);
    } else {
      for (uint64_t s = 0; s < count; ++s) {
        std::fprintf(file, "%.9f", static_cast<double>(done + s) / rate);
        for (unsigned c = 0; c < channels; ++c) {
          const auto code = static_cast<int16_t>(samples[s * channels + c]);
          double volts = 0;
          if (direct) {
            volts = direct_volts(code, settings.Gain, settings.Polarity);
          } else {
            BRDERROR err = brdADCodeToVoltage(handle, settings, code, &volts);
            if (err && !error) error = err;
          }
          std::fprintf(file, ",%.6f", volts);
        }
        std::fprintf(file, "\n");
      }
    }
    written.store(done + count);
  }
};

/// Set by SIGINT and SIGTERM while an acquisition runs.
extern std::atomic<bool> g_interrupted;
extern "C" void on_interrupt(int);
/// "12345 S/s" of `samples` between two brdGetTime readings.
std::string rate_text(double samples, uint32_t since_ms, uint32_t now_ms);

/// A direct board's acquisition of scans low..high (the board open in `session`).
int run_direct(AcquireOptions &o, const DirectBoard &board, uint8_t low, uint8_t high,
               uint64_t scans);

} // namespace brdctl
