// api_analog.cpp - the A/D, D/A and waveform-generator exports, and the two that
// average samples and scans in this layer.
#include "api_common.h"
#include "core/api_records.h"

using namespace brd;
using namespace brd::api;

namespace {

// The widest scan any board accepts; brdADScanAvg collects into a buffer this long.
constexpr int kMaxScanChannels = 32;

int scan_width(const BRDADSCAN &scan) {
  int n = int{scan.HighChannel} - int{scan.LowChannel};
  return (n < 0 ? -n : n) + 1;
}

} // namespace

extern "C" {

BRDERROR brdADSetSettings(uint32_t handle, BRDADSETTINGS *settings) {
  if (!settings) return null_argument();
  return send<BRDCMD_ADSETSETTINGS>(handle, settings);
}

BRDERROR brdADSetChannel(uint32_t handle, uint8_t low_channel, uint8_t high_channel) {
  BRDADSCAN scan{};
  scan.LowChannel = low_channel;
  scan.HighChannel = high_channel;
  return send<BRDCMD_ADSETCHANNEL>(handle, &scan);
}

BRDERROR brdADSetScan(uint32_t handle, BRDADSCAN *scan) {
  if (!scan) return null_argument();
  return send<BRDCMD_ADSETSCAN>(handle, scan);
}

BRDERROR brdADSample(uint32_t handle, int16_t *sample) {
  if (!sample) return null_argument();
  return send<BRDCMD_ADSAMPLE>(handle, sample);
}

BRDERROR brdADSampleAvg(uint32_t handle, double *average, int32_t count) {
  if (!average) return null_argument();
  double sum = 0.0;
  *average = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    int16_t sample = 0;
    if (BRDERROR err = send<BRDCMD_ADSAMPLE>(handle, &sample)) return err;
    sum += sample;
  }
  // A count of 0 stores 0/0 (not a number), a negative one -0.0, as documented.
  *average = sum / count;
  return 0;
}

BRDERROR brdADScan(uint32_t handle, BRDADSCAN *scan, int16_t *samples) {
  if (!scan || !samples) return set_error(5, kNullArguments);
  scan->SampleValues = samples;
  return send<BRDCMD_ADSCAN>(handle, scan);
}

BRDERROR brdADScanAvg(uint32_t handle, BRDADSCAN *scan, double *averages, int32_t count) {
  if (!scan || !averages) return set_error(5, kNullArguments);
  // Boards that exchange reversed channels scan the swapped range, so both
  // directions must fit the buffer.
  if (scan_width(*scan) > kMaxScanChannels)
    return set_error(5, "SCAN RANGE TOO WIDE: AVERAGING TAKES AT MOST 32 CHANNELS");
  // n is taken before the first scan, which may exchange the channels.
  const int n = int{scan->HighChannel} - int{scan->LowChannel} + 1;
  for (int i = 0; i < n; ++i)
    averages[i] = 0.0;
  int16_t samples[kMaxScanChannels] = {};
  scan->SampleValues = samples;
  for (int32_t pass = 0; pass < count; ++pass) {
    if (BRDERROR err = send<BRDCMD_ADSCAN>(handle, scan)) {
      scan->SampleValues = nullptr;
      return err;
    }
    for (int i = 0; i < n; ++i)
      averages[i] += samples[i];
  }
  for (int i = 0; i < n; ++i)
    averages[i] /= count;
  scan->SampleValues = nullptr;
  return 0;
}

BRDERROR brdADSampleInt(uint32_t handle, BRDINTXFER *transfer) {
  if (!transfer) return null_argument();
  return send<BRDCMD_ADSAMPLEINT>(handle, transfer);
}

BRDERROR brdADScanInt(uint32_t handle, BRDINTXFER *transfer) {
  if (!transfer) return null_argument();
  return send<BRDCMD_ADSCANINT>(handle, transfer);
}

BRDERROR brdADSetGainTable(uint32_t handle, BRDGAINTABLE *table) {
  if (!table) return null_argument();
  return send<BRDCMD_ADSETGAINTABLE>(handle, table);
}

BRDERROR brdADSampleSleep(uint32_t, uint32_t) {
  return 0;
}

BRDERROR brdDAConvert(uint32_t handle, uint8_t channel, uint32_t code) {
  DaConvertRecord record{channel, code};
  return send<BRDCMD_DACONVERT>(handle, &record);
}

// The boards check the fields of the D/A records; brdDAConvertScanInt passes even a
// null record on for the board to refuse.
BRDERROR brdDAConvertScan(uint32_t handle, BRDDASCAN *scan) {
  return send_record<BRDCMD_DACONVERTSCAN>(handle, scan);
}

// Refused here as the A/D interrupt set-ups are: every board's D/A set-up reads the
// record before anything else.
BRDERROR brdDAConvertScanInt(uint32_t handle, BRDINTXFER *transfer) {
  if (!transfer) return null_argument();
  return send<BRDCMD_DACONVERTSCANINT>(handle, transfer);
}

BRDERROR brdDASetSettings(uint32_t handle, BRDDASETTINGS *settings) {
  return send_record<BRDCMD_DASETSETTINGS>(handle, settings);
}

BRDERROR brdDASetPolarity(uint32_t handle, uint8_t polarity) {
  BRDDASETTINGS settings{};
  settings.Polarity = polarity;
  settings.LoadCal = 1;
  return send<BRDCMD_DASETSETTINGS>(handle, &settings);
}

BRDERROR brdDAFunction(uint32_t handle, uint16_t value, uint8_t option) {
  DaFunctionRecord record{value, option};
  return send<BRDCMD_DAFUNCTION>(handle, &record);
}

BRDERROR brdDAUpdate(uint32_t handle) {
  return send<BRDCMD_DAUPDATE>(handle);
}

BRDERROR brdWGCommand(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_WGCOMMAND>(handle, value);
}

BRDERROR brdWGConfigSet(uint32_t handle, BRDWGCONFIG *config) {
  return send_record<BRDCMD_WGCONFIGSET>(handle, config);
}

BRDERROR brdWGConfigGet(uint32_t handle, BRDWGCONFIG *config) {
  return send_record<BRDCMD_WGCONFIGGET>(handle, config);
}

BRDERROR brdWGBufferSet(uint32_t handle, uint32_t address, uint32_t code, uint32_t channel,
                        uint32_t hold) {
  WgBufferRecord record{address, code, channel, hold};
  return send<BRDCMD_WGBUFFERSET>(handle, &record);
}

} // extern "C"
