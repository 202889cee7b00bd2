// fuzz_api.cpp - libFuzzer target: the C API driven by a byte program on a simulated
// machine with a KORMAN (0x300, irq 5), a KORMANI (0x320, irq 7) and a raw board over a
// test FIFO (0x380, irq 10), on virtual time and without threads, so that every input
// runs the same way every time and no input waits wall time.
//
// The program is a sequence of steps: one byte chooses the export (or a deed of the
// machine: time passing, interrupts delivered, a pulse, a busy bit that stops
// clearing), then come the handle byte and the export's arguments and record bytes.
// Every buffer the library may read or write is a caller's buffer of exactly the size
// the call implies, between guard regions (see fuzz_support.h); interrupt-driven
// operations get sample buffers that live until the library is closed.
//
// State that would carry one input's result into the next is set back before each
// input: the library is closed (brdFree) and a new platform and machine installed,
// the last-error record is returned to its state at load, the callback's action and
// the buffers of the last input are dropped.
#include "fuzz_support.h"

#include "brdlib.h"
#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "hw/platform/sim_platform.h"
#include "hw/service/service.h"
#include "sim/devices/fifo_board.h"
#include "sim/devices/test_fifo.h"
#include "sim/machine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

using brdfuzz::Guarded;
using brdfuzz::Reader;
using brdfuzz::Record;

// Caller-side bounds: what the program may ask stays within what one input can do in
// a few milliseconds (the library's own limits are not touched by them).
constexpr uint32_t kMaxConversions = 16384; // samples of one interrupt-driven buffer
constexpr uint32_t kMaxSleepMs = 20;
constexpr uint32_t kMaxWaitMs = 50;
constexpr int kMaxAverages = 32;
constexpr uint32_t kMaxPortWords = 1024;
constexpr size_t kMaxSampleBuffers = 32;
constexpr int kMaxSteps = 64;
constexpr size_t kCallerRecord = 64; // board-specific records: more than any board reads
// Simulated time a program may use: about one 3000 ms time-out of a busy bit that stays
// set. A second of it with a pacer running costs about a second of simulation.
constexpr uint64_t kVirtualBudgetNs = 4000000000u;

struct Machine {
  brd::SimPlatform *platform = nullptr;
  sim::FifoBoard *korman = nullptr;
  sim::FifoBoard *kormani = nullptr;
  sim::TestFifo *test_fifo = nullptr;
};

struct Context {
  Machine machine;
  std::array<BRDHANDLE, 3> handles{};
  std::vector<std::unique_ptr<Guarded>> sample_buffers; // live until the library closes
  uint8_t callback_action = 0;
  uint32_t callback_handle = 0;
  int callback_depth = 0;
};

Context *g_context = nullptr;
bool g_trace = false;

void callback(void *) {
  Context &c = *g_context;
  if (c.callback_depth > 0) return;
  ++c.callback_depth;
  BRDOPSTATUS status;
  // Any export may be called here but brdFree, which cannot stop the event thread from
  // the event thread itself.
  switch (c.callback_action % 5) {
  case 1:
    brdGetStatus(c.callback_handle, &status);
    break;
  case 2:
    brdCancelOpType(c.callback_handle, 1u << (c.callback_action / 5 % 12));
    break;
  case 3:
    brdCancelOp(c.callback_handle);
    break;
  case 4:
    brdFreeBoard(c.callback_handle);
    break;
  default:
    break;
  }
  --c.callback_depth;
}

uint32_t handle(Context &c, Reader &in) {
  uint8_t sel = in.u8();
  if (sel < 0xC0) return c.handles[sel % c.handles.size()];
  if (sel < 0xE0) return sel & 0x1F; // free slots and slots above 15
  return 0xFFFF0000u | c.handles[sel % c.handles.size()]; // high bits name no slot
}

// A buffer an operation may still be filling is never freed before the library closes;
// past the limit the call gets none.
uint16_t *sample_buffer(Context &c, uint32_t samples) {
  if (c.sample_buffers.size() == kMaxSampleBuffers) return nullptr;
  c.sample_buffers.push_back(std::make_unique<Guarded>(samples * sizeof(uint16_t)));
  return c.sample_buffers.back()->as<uint16_t>();
}

// The record's own pointer fields are the caller's: buffers of the sizes the record names.
void fix_transfer(Context &c, Reader &in, BRDINTXFER *x) {
  x->NumConversions %= kMaxConversions + 1;
  x->SampleBuffer = in.u8() & 1 ? sample_buffer(c, x->NumConversions) : nullptr;
}

// Samples a scan writes as the boards document it: low to high; a reversed range either
// exchanged or, on the FIFO family, wrapping from channel 31 to channel 0.
uint32_t scan_width(const BRDADSCAN *scan) {
  int low = scan->LowChannel, high = scan->HighChannel;
  if (high >= low) return static_cast<uint32_t>(high - low + 1);
  return static_cast<uint32_t>(std::max(low - high + 1, high - low + 33));
}

// The FIFO boards' busy bits, one of which may be made to stay set.
constexpr sim::FifoBoard::Busy kBusy[] = {
    sim::FifoBoard::Busy::Sts,    sim::FifoBoard::Busy::Wait,    sim::FifoBoard::Busy::DacBusy,
    sim::FifoBoard::Busy::Eeprom, sim::FifoBoard::Busy::TrimDac, sim::FifoBoard::Busy::Controller};

sim::FifoBoard *fifo_board(Context &c, Reader &in) {
  return in.u8() & 1 ? c.machine.kormani : c.machine.korman;
}

// Interrupts delivered and events handled until neither has anything left (bounded:
// a continuous acquisition always has more).
void settle(Context &c) {
  for (int round = 0; round < 64; ++round) {
    uint32_t serviced = c.machine.platform->run_interrupts();
    brd::EventThread *thread = brd::ConnectionEventThread();
    uint32_t handled = thread ? thread->pump() : 0;
    if (!serviced && !handled) return;
  }
}

// A FIFO board whose counter 0 interrupts faster than the service of one interrupt
// takes (a few microseconds of port accesses) keeps the simulated interrupt delivery
// busy for ever: on virtual time nothing ends a sleep while every interrupt is claimed
// again at once. Such a program ends there, before the next step can sleep.
constexpr uint64_t kShortestCounter0Ns = 20000;

bool counter0_storms(sim::FifoBoard &board) {
  if (!(board.interrupt_enables() & sim::FifoBoard::kIntCounter0)) return false;
  const sim::I8254 &timer = board.timer();
  std::optional<uint64_t> first = timer.next_edge_ns(0, board.now_ns());
  if (!first) return false;
  std::optional<uint64_t> second = timer.next_edge_ns(0, *first);
  return second && *second - *first < kShortestCounter0Ns;
}

bool storm_armed(Context &c) {
  return counter0_storms(*c.machine.korman) || counter0_storms(*c.machine.kormani);
}

using Step = void (*)(Context &, Reader &);

#define STEP(...) [](Context &c, Reader &in) { (void)c; (void)in; __VA_ARGS__; }

const Step kSteps[] = {
    // The machine.
    STEP(brdSleep(in.u8() % (kMaxSleepMs + 1)); settle(c)),
    STEP(settle(c)),
    STEP(fifo_board(c, in)->external_interrupt(); settle(c)),
    STEP(fifo_board(c, in)->stick(kBusy[in.u8() % 6], in.u8() & 1)),
    STEP(c.machine.test_fifo->push_sequence(in.u16() % 4097); settle(c)),
    STEP(if (brd::service::Service *s = c.machine.platform->service())
             s->inject_event(in.u8() % 17, in.u8() % 13, in.u8() % 11, in.u16());
         settle(c)),
    STEP(c.callback_action = in.u8(); c.callback_handle = handle(c, in)),
    // Lifecycle.
    STEP(brdInit(in.u8() & 1 ? BRDLIB_HEADER_VERSION : in.u16())),
    STEP(brdFree(); c.sample_buffers.clear()),
    STEP({
      static const uint8_t types[] = {BRD_KORMAN, BRD_KORMANI, BRDTYPE_RAW, BRD_KORMANE,
                                      BRD_RUFEL,  BRD_ARGOLA,  BRD_TORNEL};
      uint8_t pick = in.u8();
      uint8_t type = pick < 0xE0 ? types[pick % 7] : in.u8();
      Record<BRDINITPARAMS> block(in);
      Guarded out(sizeof(BRDHANDLE));
      if (in.u8() & 1)
        brdPCIInitBoard(type, block.get(), out.as<BRDHANDLE>());
      else
        brdInitBoard(type, block.get(), out.as<BRDHANDLE>());
    }),
    STEP(brdFreeBoard(handle(c, in))),
    STEP({
      Guarded name(17);
      in.bytes(name.data(), 16);
      name.data()[16] = 0;
      Guarded code(1);
      brdGetBoardMacro(name.as<char>(), code.data());
    }),
    // Errors, registry, ports, time.
    STEP({
      Record<BRDLASTERROR> last(in);
      brdGetLastError(last.get());
    }),
    STEP(brdGetErrorString(in.u8())),
    STEP(BRDGetBoardInfo(in.u16())),
    STEP({
      uint32_t port = in.u16();
      Guarded v(4);
      switch (in.u8() % 8) {
      case 0: brdInp(port, v.data()); break;
      case 1: brdInpw(port, v.as<uint16_t>()); break;
      case 2: brdInpl(port, v.as<uint32_t>()); break;
      case 3: brdOutp(port, in.u32()); break;
      case 4: brdOutpw(port, in.u32()); break;
      case 5: brdOutpl(port, in.u32()); break;
      default: {
        uint32_t count = in.u16() % (kMaxPortWords + 1) | uint32_t{in.u8()} << 16;
        Guarded words((count & 0xFFFF) * 2);
        in.bytes(words.data(), words.size());
        if (in.u8() & 1)
          brdInpws(port, words.as<uint16_t>(), count);
        else
          brdOutpws(port, words.as<uint16_t>(), count);
      }
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      uint16_t offset = in.u16();
      Guarded v(1);
      if (in.u8() & 1)
        brdRegisterRead(h, offset, v.data());
      else
        brdRegisterWrite(h, offset, in.u8());
    }),
    STEP({
      BoardInfo *board = in.u8() & 1 ? BRDGetBoardInfo(in.u8() % 16) : nullptr;
      uint32_t page = in.u8() % 18, reg = in.u8() % 18;
      Guarded v(4);
      if (in.u8() & 1)
        BRDRegisterRead(board, page, reg, v.as<uint32_t>());
      else
        BRDRegisterWrite(board, page, reg, in.u32());
    }),
    STEP(BRDWaitForBit(in.u16(), in.u8() % 10, in.u8() % 3, in.u8() % (kMaxWaitMs + 1))),
    STEP({
      Guarded t(4);
      brdGetTime(t.as<uint32_t>());
      brdSetSystemPriority(in.u32());
    }),
    // Interrupt operations and user interrupt functions.
    STEP({
      uint32_t h = handle(c, in);
      Guarded s(sizeof(BRDOPSTATUS));
      brdGetStatus(h, s.as<BRDOPSTATUS>());
    }),
    STEP({
      uint32_t h = handle(c, in);
      brdCancelOpType(h, in.u8() & 1 ? 1u << in.u8() % 12 : in.u32());
    }),
    STEP(brdCancelOp(handle(c, in))),
    STEP({
      uint32_t h = handle(c, in);
      if (in.u8() & 1)
        brdPauseOp(h);
      else
        brdResumeOp(h);
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDUSERINTFUNC> f(in);
      f->Func = in.u8() & 1 ? callback : nullptr;
      switch (in.u8() % 4) {
      case 0: brdSetUserInterruptFunction(h, f.get()); break;
      case 1: brdSetUserInterruptFunctionType(h, f.get(), in.u8() & 1 ? 1u << in.u8() % 12 : in.u32()); break;
      case 2: brdClearUserInterruptFunction(h); break;
      default: brdClearUserInterruptFunctionType(h, in.u32()); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDUSERINT> u(in);
      BRDUSERFUNC f = in.u8() & 1 ? callback : nullptr;
      if (in.u8() & 1) {
        brdUserInt(h, u.get(), f);
      } else {
        u->Func = f;
        brdUserIntVB(h, u.get());
      }
    }),
    // A/D.
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDADSETTINGS> s(in);
      brdADSetSettings(h, s.get());
    }),
    STEP({
      uint32_t h = handle(c, in);
      brdADSetChannel(h, in.u8(), in.u8());
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDADSCAN> s(in);
      s->SampleValues = nullptr;
      brdADSetScan(h, s.get());
    }),
    STEP({
      uint32_t h = handle(c, in);
      Guarded v(2);
      brdADSample(h, v.as<int16_t>());
    }),
    STEP({
      uint32_t h = handle(c, in);
      Guarded v(8);
      brdADSampleAvg(h, v.as<double>(), static_cast<int8_t>(in.u8()) % (kMaxAverages + 1));
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDADSCAN> s(in);
      Guarded samples(scan_width(s.get()) * sizeof(int16_t));
      brdADScan(h, s.get(), samples.as<int16_t>());
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDADSCAN> s(in);
      int n = int{s->HighChannel} - int{s->LowChannel} + 1;
      Guarded averages((n > 0 ? n : 0) * sizeof(double));
      brdADScanAvg(h, s.get(), averages.as<double>(), static_cast<int8_t>(in.u8()) % 9);
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDINTXFER> x(in);
      fix_transfer(c, in, x.get());
      if (in.u8() & 1)
        brdADSampleInt(h, x.get());
      else
        brdADScanInt(h, x.get());
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDGAINTABLE> g(in);
      brdADSetGainTable(h, g.get());
      brdADSampleSleep(h, in.u32());
    }),
    // D/A and waveform generator.
    STEP({
      uint32_t h = handle(c, in);
      brdDAConvert(h, in.u8(), in.u32());
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDDASCAN> s(in);
      Guarded codes(16 * sizeof(uint32_t));
      in.bytes(codes.data(), codes.size());
      s->OutputCodes = in.u8() & 1 ? codes.as<uint32_t>() : nullptr;
      brdDAConvertScan(h, s.get());
    }),
    // The record is never null here: the FIFO family's refusal of a null one is being
    // mended in the board layer.
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDINTXFER> x(in);
      fix_transfer(c, in, x.get());
      brdDAConvertScanInt(h, x.get());
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDDASETTINGS> s(in);
      brdDASetSettings(h, s.get());
      brdDASetPolarity(h, in.u8());
    }),
    STEP({
      uint32_t h = handle(c, in);
      brdDAFunction(h, in.u16(), in.u8());
      brdDAUpdate(h);
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDWGCONFIG> w(in);
      switch (in.u8() % 4) {
      case 0: brdWGCommand(h, in.u32()); break;
      case 1: brdWGConfigSet(h, w.get()); break;
      case 2: brdWGConfigGet(h, w.get()); break;
      default: brdWGBufferSet(h, in.u32(), in.u32(), in.u32(), in.u32()); break;
      }
    }),
    // Code and voltage conversions.
    STEP({
      uint32_t h = handle(c, in);
      BRDADSETTINGS ad;
      BRDDASETTINGS da;
      in.bytes(&ad, sizeof ad);
      in.bytes(&da, sizeof da);
      Guarded v(8), k(4);
      brdADCodeToVoltage(h, ad, static_cast<int16_t>(in.u16()), v.as<double>());
      brdVoltageToADCode(h, ad, in.f64(), k.as<int16_t>());
      brdDACodeToVoltage(h, da, in.u32(), v.as<double>());
      brdVoltageToDACode(h, da, in.f64(), k.as<uint32_t>());
    }),
    // Digital I/O, relays and opto inputs.
    STEP({
      uint32_t h = handle(c, in);
      Guarded config(4);
      in.bytes(config.data(), config.size());
      brdDIOSetConfig(h, config.data());
    }),
    STEP({
      uint32_t h = handle(c, in);
      uint8_t port = in.u8();
      Guarded v(2);
      switch (in.u8() % 6) {
      case 0: brdDIOGetConfig(h, v.data()); break;
      case 1: brdDIOGetPortConfig(h, port, v.data()); break;
      case 2: brdDIOInputByte(h, port, v.data()); break;
      case 3: brdDIOInputWord(h, port, v.as<uint16_t>()); break;
      case 4: brdDIOInputBit(h, port, in.u8(), v.data()); break;
      default: brdKORMANDIOInputByte(h, port, in.u8() & 1 ? v.data() : nullptr); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      uint8_t port = in.u8(), a = in.u8(), b = in.u8();
      switch (in.u8() % 8) {
      case 0: brdDIOSetPortConfig(h, port, a); break;
      case 1: brdDIOOutputByte(h, port, a); break;
      case 2: brdDIOOutputWord(h, port, static_cast<uint16_t>(a | b << 8)); break;
      case 3: brdDIOOutputBit(h, port, a, b); break;
      case 4: brdDIOSetBit(h, port, a); break;
      case 5: brdDIOClearBit(h, port, a); break;
      case 6: brdKORMANDIOOutputByte(h, port, a); break;
      default: brdDIOCtrMode(h, in.u32()); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      Guarded record(kCallerRecord);
      in.bytes(record.data(), record.size());
      switch (in.u8() % 5) {
      case 0: brdDIOInputInt(h, record.data()); break;
      case 1: brdDIOOutputInt(h, record.data()); break;
      case 2: brdOptoGetPolarity(h, record.data()); break;
      case 3: brdOptoGetState(h, record.data()); break;
      default: brdOptoSetState(h, record.data()); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      uint8_t n = in.u8(), value = in.u8();
      Guarded v(1);
      switch (in.u8() % 10) {
      case 0: brdSetRelay(h, n, value); break;
      case 1: brdGetRelay(h, n, v.data()); break;
      case 2: brdSetRelayMulti(h, n, value); break;
      case 3: brdGetRelayMulti(h, n, v.data()); break;
      case 4: brdTORNELSetRelay(h, n); break;
      case 5: brdTORNELClearRelay(h, n); break;
      case 6: brdTORNELRelayInput(h, n, v.data()); break;
      case 7: brdTORNELOptoInput(h, n, v.data()); break;
      case 8: brdOptoInputByte(h, n, v.data()); break;
      default: brdOptoInputBit(h, n, value, v.data()); break;
      }
    }),
    // Counters.
    STEP({
      uint32_t h = handle(c, in);
      switch (in.u8() % 3) {
      case 0: brdCounterSetRate(h, in.f32()); break;
      case 1: brdCounterSetRateSingle(h, in.f32(), in.u32()); break;
      default: brdCounterDirectSet(h, in.u8(), in.u32(), in.u8()); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDCR> cr(in);
      if (in.u8() & 1)
        brdCounterRead(h, cr.get());
      else
        brdCounterFunction(h, cr.get());
    }),
    STEP({
      uint32_t h = handle(c, in);
      Guarded record(kCallerRecord);
      in.bytes(record.data(), record.size());
      Record<BRDMERLOMULTICTRL> control(in);
      Record<BRDMERLOPWM> pwm(in);
      Guarded out(4);
      switch (in.u8() % 12) {
      case 0: brdMERLOReset(h); break;
      case 1: brdMERLOSetMMR(h, record.data()); break;
      case 2: brdMERLOSetCMR(h, record.data()); break;
      case 3: brdMERLOCounterControl(h, control.get(), in.u8() & 1 ? out.data() : nullptr); break;
      case 4: brdMERLOSingleCounterControl(h, in.u8(), in.u8()); break;
      case 5: brdMERLOSetLoadRegister(h, in.u8(), in.u16()); break;
      case 6: brdMERLOSetHoldRegister(h, in.u8(), in.u16()); break;
      case 7: brdMERLOReadHoldRegister(h, in.u8(), out.as<uint16_t>()); break;
      case 8: brdMERLOSpecialCounterFunction(h, record.data()); break;
      case 9: brdMERLOMeasureFrequency(h, in.u8(), in.u8(), out.as<float>()); break;
      case 10: brdMERLOMeasurePeriod(h, in.u8(), out.as<float>()); break;
      default: brdMERLOPulseWidthModulation(h, pwm.get()); break;
      }
    }),
    // Watchdog and PWM.
    STEP({
      uint32_t h = handle(c, in);
      switch (in.u8() % 3) {
      case 0: brdWatchdogEnable(h, in.u16(), in.u8(), static_cast<int32_t>(in.u32())); break;
      case 1: brdWatchdogDisable(h); break;
      default: brdWatchdogTrigger(h); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDPWM> pwm(in);
      Guarded record(kCallerRecord);
      switch (in.u8() % 6) {
      case 0: brdPWMLoad(h, in.u8(), in.u8(), in.u32()); break;
      case 1: brdPWMConfig(h, in.u8(), in.u16(), in.u8()); break;
      case 2: brdPWMClear(h, in.u32()); break;
      case 3: brdPWMCommand(h, record.data()); break;
      case 4: brdPWMFunction(h, pwm.get()); break;
      default: brdPWMFnc(h, pwm.get()); break;
      }
    }),
    // Calibration, EEPROM, trim DACs, PIC and AAC.
    STEP({
      uint32_t h = handle(c, in);
      Record<BRDAUTOCAL> auto_cal(in);
      Record<BRDADCALPARAMS> ad(in);
      Record<BRDDACALPARAMS> da(in);
      switch (in.u8() % 4) {
      case 0: brdADAutoCal(h, auto_cal.get()); break;
      case 1: brdADCalVerify(h, ad.get()); break;
      case 2: brdDAAutoCal(h, auto_cal.get()); break;
      default: brdDACalVerify(h, da.get()); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      Guarded references(7 * sizeof(double));
      in.bytes(references.data(), references.size());
      uint32_t count = in.u8() % 17;
      Guarded offsets(count * sizeof(double));
      in.bytes(offsets.data(), offsets.size());
      switch (in.u8() % 7) {
      case 0: brdSetCalMux(h, in.u32()); break;
      case 1: brdGetReferenceVoltages(h, references.as<double>()); break;
      case 2: brdSetReferenceVoltages(h, references.as<double>()); break;
      case 3: brdDAGetOffsets(h, offsets.as<double>(), count); break;
      case 4: brdDASetOffsets(h, offsets.as<double>(), count); break;
      case 5: brdDAMonitorSelect(h, in.u32()); break;
      default: brdRestoreCalibration(h); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      uint32_t address = in.u32();
      Guarded v(1);
      switch (in.u8() % 6) {
      case 0: brdGetEEPROM(h, address, v.data()); break;
      case 1: brdSetEEPROM(h, address, in.u8()); break;
      case 2: brdSetTrimDac(h, address, in.u8()); break;
      case 3: brdPICOutp(h, address, in.u8()); break;
      case 4: brdPICInp(h, address, v.data()); break;
      default: brdPICProgEnable(h, address); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      Guarded record(kCallerRecord);
      switch (in.u8() % 4) {
      case 0: brdPICProgSet(h, in.u32(), in.u32(), in.u32()); break;
      case 1: brdPICProgGet(h, record.data()); break;
      case 2: brdAACCommand(h, in.u32()); break;
      default: brdAACGetStatus(h, record.data()); break;
      }
    }),
    // Board-level commands.
    STEP({
      uint32_t h = handle(c, in);
      Guarded record(kCallerRecord);
      in.bytes(record.data(), record.size());
      switch (in.u8() % 7) {
      case 0: brdWISPDIOGetState(h, record.data()); break;
      case 1: brdWISPDIOSetState(h, record.data()); break;
      case 2: brdWISPDIOResetInt(h, record.data()); break;
      case 3: brdInterruptControl(h, record.data()); break;
      case 4: brdCapabilitiesRead(h, record.data()); break;
      case 5: brdGetBoardConfig(h, record.data()); break;
      default: brdGetFPGARev(h, reinterpret_cast<uint16_t *>(record.data())); break;
      }
    }),
    STEP({
      uint32_t h = handle(c, in);
      uint32_t value = in.u32();
      switch (in.u8() % 6) {
      case 0: brdEnhancedFeaturesEnable(h, value); break;
      case 1: brdFPCommand(h, value); break;
      case 2: brdBoardReset(h, value); break;
      case 3: brdCommand(h, in.u8(), in.u8()); break;
      case 4: brdInterruptConfig(h, value); break;
      default: brdSetPage(h, value); break;
      }
    }),
};

#undef STEP

constexpr size_t kStepCount = sizeof kSteps / sizeof kSteps[0];

// A new machine on virtual time, the library open on it and its three boards
// initialised, as every input finds them.
void open(Context &c) {
  brd::set_error(0, ""); // the last-error record as at load
  auto machine = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
  sim::Machine &m = *machine;
  c.machine.korman = &m.add_device<sim::FifoBoard>(
      0x300, sim::FifoBoard::kLength, m.clock(),
      sim::FifoBoardConfig{sim::FifoMember::Korman, std::nullopt}, &m.irq_line(5));
  c.machine.kormani = &m.add_device<sim::FifoBoard>(
      0x320, sim::FifoBoard::kLength, m.clock(),
      sim::FifoBoardConfig{sim::FifoMember::Kormani, std::nullopt}, &m.irq_line(7));
  c.machine.test_fifo =
      &m.add_device<sim::TestFifo>(0x380, sim::TestFifo::kLength, m.irq_line(10), 4096u);
  c.machine.korman->keep_log(false);
  c.machine.kormani->keep_log(false);
  auto platform = std::make_unique<brd::SimPlatform>(std::move(machine));
  platform->set_threads(false);
  c.machine.platform = platform.get();
  brd::install_platform(std::move(platform));

  if (brdInit(BRDLIB_HEADER_VERSION) != 0) std::abort();
  struct Board {
    uint8_t type;
    uint16_t base;
    uint8_t irq;
  };
  const Board boards[] = {{BRD_KORMAN, 0x300, 5}, {BRD_KORMANI, 0x320, 7}, {BRDTYPE_RAW, 0x380, 10}};
  for (size_t i = 0; i < c.handles.size(); ++i) {
    BRDINITPARAMS block{};
    block.BaseAddress = boards[i].base;
    block.IntLevel = boards[i].irq;
    block.RangeLength = sim::TestFifo::kLength;
    if (brdInitBoard(boards[i].type, &block, &c.handles[i]) != 0) std::abort();
  }
}

void close(Context &c) {
  // The boards answer again, so that closing costs no time-outs of its own.
  for (sim::FifoBoard *board : {c.machine.korman, c.machine.kormani})
    for (sim::FifoBoard::Busy bit : kBusy)
      board->stick(bit, false);
  brdFree();
  brd::install_platform(nullptr);
  c.sample_buffers.clear(); // checks their guards; the library no longer holds them
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *trace = std::getenv("BRDFUZZ_TRACE");
  g_trace = trace && *trace == '1';
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Context context;
  g_context = &context;
  open(context);
  Reader in(data, size);
  sim::Clock &clock = context.machine.platform->machine().clock();
  for (int step = 0; step < kMaxSteps && !in.done() && !storm_armed(context) &&
                     clock.now_ns() < kVirtualBudgetNs;
       ++step) {
    uint8_t op = in.u8();
    kSteps[op % kStepCount](context, in);
    if (g_trace)
      std::fprintf(stderr, "fuzz: step %d: %zu, last error %d \"%s\"\n", step, op % kStepCount,
                   brd::last_error_code(), brd::last_error_text());
  }
  close(context);
  g_context = nullptr;
  return 0;
}
