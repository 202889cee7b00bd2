"""The Board class, its errors and the library's opening and closing."""

import ctypes
import os
import threading
import time
from collections import namedtuple
from ctypes import byref, c_double, c_int16, c_uint8, c_uint16, c_uint32

import numpy as np

from . import _native as n

AD_TYPE = 1  # the A/D interrupt type
# The FIFO family (KORMAN, KORMANE, KORMANI, RUFEL, ARGOLA): +-10 V is Range 1, and its
# FIFO interrupts at 256 samples; the other boards' widest span is Range 0.
_FIFO_FAMILY = (12, 27, 34, 32, 36)


class BrdError(Exception):
    """A failed call: `code` is the library's error code, `text` its message."""

    def __init__(self, code, text, call=""):
        super().__init__("%s%s (error %d)" % (call + ": " if call else "", text, code))
        self.code = code
        self.text = text
        self.call = call


def _check(err, call):
    if err:
        last = n.LASTERROR()
        n.library().brdGetLastError(byref(last))
        text = last.Text.decode("latin-1") if last.Code == err and last.Text else ""
        raise BrdError(err, text, call)


def _call(name, *args):
    _check(getattr(n.library(), name)(*args), name)


def use_simulated_machine(machine=None, clock=None, trace=None):
    """Runs the next opening of the library on the simulated machine: the boards of the
    machine file `machine`, the clock "real" or "virtual", the port trace on or off."""
    os.environ["BRDLIB_PLATFORM"] = "sim"
    for name, value in (("BRDLIB_SIM_MACHINE", machine), ("BRDLIB_SIM_CLOCK", clock),
                        ("BRDLIB_SIM_TRACE", None if trace is None else str(int(bool(trace))))):
        if value is not None:
            os.environ[name] = str(value)


# The library is open while any Board is; the first opens it, the last closes it.
_open_lock = threading.Lock()
_open_boards = 0


def _acquire_library():
    global _open_boards
    with _open_lock:
        if _open_boards == 0:
            _call("brdInit", n.HEADER_VERSION)
        _open_boards += 1


def _release_library():
    global _open_boards
    with _open_lock:
        _open_boards -= 1
        if _open_boards == 0:
            n.library().brdFree()


# Every ctypes function handed to the library stays alive: a report or callback under
# way on the event thread may still call one that has just been replaced.
_kept_functions = []


def set_progress_function(func):
    """func(operation, step, steps), or None: the progress of long operations (1-4 the
    A/D and D/A auto-calibrations and verifies, 5 an interrupt-driven acquisition)."""
    if func is None:
        n.library().brdSetProgressFunction(ctypes.cast(None, n.PROGRESSFUNC), None)
        return
    wrapper = n.PROGRESSFUNC(lambda op, step, steps, _context: func(op, step, steps))
    _kept_functions.append(wrapper)
    n.library().brdSetProgressFunction(wrapper, None)


Status = namedtuple("Status", "op_types transfers total_transfers da_transfers "
                              "da_total_transfers overflows")


def board_type(name_or_code):
    """The type code of 12, "KORMAN" or "BRD_KORMAN"."""
    if isinstance(name_or_code, int):
        return name_or_code
    name = name_or_code if name_or_code.upper().startswith("BRD_") else "BRD_" + name_or_code
    code = c_uint8(0)
    _call("brdGetBoardMacro", name.encode(), byref(code))
    return code.value


class Acquisition:
    """A running interrupt-driven acquisition into `buffer` (a numpy uint16 array the
    library writes into until the acquisition ends or is cancelled)."""

    def __init__(self, board, buffer, channels, record):
        self.board = board
        self.buffer = buffer
        self.channels = channels
        self.samples = record.NumConversions
        self.actual_rate = record.ActualRate
        self._record = record  # the record the library was given, kept with the buffer

    def status(self):
        return self.board.status()

    def running(self):
        return bool(self.board.status().op_types & AD_TYPE)

    def wait(self, timeout=30.0, poll_ms=5):
        """Lets the acquisition run (sleeping through the library, which on a virtual clock
        moves simulated time) until it ends; the buffer, one row per scan."""
        deadline = time.monotonic() + timeout
        while self.running():
            if time.monotonic() > deadline:
                self.cancel()
                raise TimeoutError("the acquisition did not end in %g s" % timeout)
            _call("brdSleep", poll_ms)
        return self.scans()

    def cancel(self):
        self.board.cancel()

    def scans(self):
        """The buffer as a (scans, channels) view."""
        return self.buffer[: self.samples].reshape(-1, self.channels)


class Board:
    """One board, initialised on creation and released by close() or at the end of a
    `with` block; the library is open while any board is."""

    def __init__(self, board_type_, base=0, irq=0, settings=None):
        self.handle = None
        self.type = None
        self._callbacks = {}
        self._acquisitions = []
        self._ad = n.ADSETTINGS()
        _acquire_library()
        try:
            self.type = board_type(board_type_)
            params = n.INITPARAMS()
            params.BaseAddress = base
            params.IntLevel = irq
            raw = (c_uint8 * ctypes.sizeof(params)).from_buffer(params)
            for offset, value in (settings or {}).items():
                raw[offset] = value
            handle = c_uint16(0)
            _call("brdInitBoard", self.type, byref(params), byref(handle))
            self.handle = handle.value
        except BaseException:
            _release_library()
            raise

    # -- life ------------------------------------------------------------------------

    def close(self):
        """Releases the board (stopping its acquisitions); the last board closes the library."""
        if self.handle is None:
            return
        handle, self.handle = self.handle, None
        try:
            _call("brdFreeBoard", handle)
        finally:
            self._acquisitions.clear()
            self._callbacks.clear()
            _release_library()

    def __del__(self):
        # A board dropped unclosed is released, so that no acquisition goes on writing
        # into buffers that are freed with it.
        try:
            self.close()
        except Exception:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _h(self):
        if self.handle is None:
            raise BrdError(5, "the board is closed")
        return self.handle

    # -- A/D -------------------------------------------------------------------------

    def ad_settings(self, range=None, gain=0, polarity=0, channel=0, diff=0, load_cal=0):
        """brdADSetSettings; `range` defaults to the widest span of the FIFO family (1)
        and of the other boards (0)."""
        s = n.ADSETTINGS()
        s.CurrentChannel = channel
        s.Gain = gain
        s.Range = (1 if self.type in _FIFO_FAMILY else 0) if range is None else range
        s.Polarity = polarity
        s.AdDiff = diff
        s.LoadCal = load_cal
        _call("brdADSetSettings", self._h(), byref(s))
        self._ad = s

    def ad_set_channel(self, low, high=None):
        _call("brdADSetChannel", self._h(), low, low if high is None else high)

    def ad_sample(self, channel=None):
        """One conversion (of `channel`, after setting it), the signed 16-bit code."""
        if channel is not None:
            self.ad_set_channel(channel)
        code = c_int16(0)
        _call("brdADSample", self._h(), byref(code))
        return code.value

    def ad_sample_volts(self, channel=None):
        return self.code_to_volts(self.ad_sample(channel))

    def ad_scan(self, low, high, out=None):
        """One scan of channels low..high into `out` (a new int16 array by default)."""
        count = high - low + 1
        if out is None:
            out = np.zeros(count, dtype=np.int16)
        if out.dtype != np.int16 or not out.flags.c_contiguous or out.size < count:
            raise ValueError("out must be a contiguous int16 array of at least %d samples" % count)
        pointer = out.ctypes.data_as(ctypes.POINTER(c_int16))
        scan = n.ADSCAN(low, high, pointer)
        _call("brdADScan", self._h(), byref(scan), pointer)
        return out

    def code_to_volts(self, codes):
        """Volts of one code or an array of codes, under the last A/D settings."""
        settings = n.by_value(self._ad)
        volts = c_double(0)

        def one(code):
            code &= 0xFFFF  # a uint16 sample of an acquisition is the same int16 code
            _call("brdADCodeToVoltage", self._h(), settings, code - 0x10000 if code >= 0x8000 else code,
                  byref(volts))
            return volts.value

        if np.isscalar(codes):
            return one(int(codes))
        codes = np.asarray(codes)
        table = {int(c): one(int(c)) for c in np.unique(codes)}
        return np.vectorize(lambda c: table[int(c)], otypes=[float])(codes)

    # -- interrupt-driven acquisition --------------------------------------------------

    def start_scan(self, channels, rate, scans, buffer=None, fifo_depth=None, dump_threshold=None,
                   cycle=False, callback=None):
        """Starts an interrupt-driven, paced scan of channels (low, high) at `rate` scans per
        second into `buffer` (a contiguous uint16 numpy array of scans x channels samples;
        made when None). `callback()` runs on the library's event thread at each
        notification (every `dump_threshold` samples). Returns the Acquisition."""
        low, high = channels
        count = high - low + 1
        samples = scans * count
        if count < 1 or scans < 1 or samples > 0xFFFFFFFF:
            raise ValueError("channels (low, high) with low <= high, and 1 to 2^32 - 1 samples")
        if buffer is None:
            buffer = np.zeros(samples, dtype=np.uint16)
        if buffer.dtype != np.uint16 or not buffer.flags.c_contiguous or buffer.size < samples:
            raise ValueError("buffer must be a contiguous uint16 array of at least %d samples" % samples)
        if fifo_depth is None:
            # The family's depth, halved until it divides the buffer (the library wants
            # whole FIFO loads); no FIFO when no even depth does.
            fifo_depth = 256 if self.type in _FIFO_FAMILY else 512
            while fifo_depth >= 2 and samples % fifo_depth:
                fifo_depth //= 2
            if fifo_depth < 2:
                fifo_depth = 0
        x = n.INTXFER()
        x.NumConversions = samples
        x.ConversionRate = rate
        x.Cycle = int(bool(cycle))
        x.InternalClock = 1
        x.LowChannel = low
        x.HighChannel = high
        x.SampleBuffer = buffer.ctypes.data_as(ctypes.POINTER(c_uint16))
        x.FifoEnable = int(fifo_depth > 0)
        x.FifoDepth = fifo_depth
        if dump_threshold is None:
            dump_threshold = fifo_depth or count
        x.DumpThreshold = dump_threshold
        if callback is not None:
            self.set_callback(callback, AD_TYPE)
        _call("brdADScanInt", self._h(), byref(x))
        acquisition = Acquisition(self, buffer, count, x)
        self._acquisitions.append(acquisition)
        return acquisition

    def acquire(self, channels, rate, scans, buffer=None, timeout=30.0, **options):
        """An interrupt-driven scan to its end: the (scans, channels) uint16 array."""
        return self.start_scan(channels, rate, scans, buffer, **options).wait(timeout)

    def status(self):
        s = n.OPSTATUS()
        _call("brdGetStatus", self._h(), byref(s))
        return Status(s.OpTypes, s.Transfers, s.TotalTransfers, s.DaTransfers, s.DaTotalTransfers,
                      s.Overflows)

    def cancel(self):
        """Cancels every running interrupt operation: nothing more is written to the buffers
        and no callback of them runs once this returns."""
        _call("brdCancelOp", self._h())

    def set_callback(self, func, int_type=AD_TYPE):
        """func() for each notification of interrupt type `int_type` (a one-bit mask), on the
        library's event thread; None clears it."""
        if func is None:
            _call("brdClearUserInterruptFunctionType", self._h(), int_type)
            return
        wrapper = n.USERFUNC(lambda _arg: func())
        # Kept until the board is released: the event thread may be calling the one it
        # replaces.
        self._callbacks.setdefault(int_type, []).append(wrapper)
        record = n.USERINTFUNC(wrapper, 1, 0)
        _call("brdSetUserInterruptFunctionType", self._h(), byref(record), int_type)

    # -- D/A, digital, counters, watchdog ----------------------------------------------------

    def da_convert(self, channel, code):
        _call("brdDAConvert", self._h(), channel, code)

    def da_code(self, volts, polarity=0, span=10):
        s = n.DASETTINGS()
        s.Polarity = polarity
        s.DARange = span
        code = c_uint32(0)
        _call("brdVoltageToDACode", self._h(), n.by_value(s), volts, byref(code))
        return code.value

    def dio_read(self, port):
        value = c_uint8(0)
        _call("brdDIOInputByte", self._h(), port, byref(value))
        return value.value

    def dio_write(self, port, value):
        _call("brdDIOOutputByte", self._h(), port, value)

    def dio_read_bit(self, port, bit):
        value = c_uint8(0)
        _call("brdDIOInputBit", self._h(), port, bit, byref(value))
        return value.value

    def dio_write_bit(self, port, bit, value):
        _call("brdDIOOutputBit", self._h(), port, bit, value)

    def counter_set_rate(self, rate):
        _call("brdCounterSetRate", self._h(), rate)

    def counter_read(self):
        """The three counters' values."""
        cr = n.CR()
        _call("brdCounterRead", self._h(), byref(cr))
        return [cr.Counter[i].CtrValue for i in range(3)]

    def watchdog_enable(self, timer1, timer2=0, options=0):
        _call("brdWatchdogEnable", self._h(), timer1, timer2, options)

    def watchdog_trigger(self):
        _call("brdWatchdogTrigger", self._h())

    def watchdog_disable(self):
        _call("brdWatchdogDisable", self._h())

    def fpga_revision(self):
        """The FPGA revision, or None for the types that have none."""
        rev = c_uint16(0)
        _call("brdGetFPGARev", self._h(), byref(rev))
        return None if rev.value == 0xFFFF else rev.value
