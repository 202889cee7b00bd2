"""The C library as ctypes sees it: its records (packed, as the header declares them) and
the signatures of the exports the binding calls."""

import ctypes
import os
from ctypes import (POINTER, Structure, c_char_p, c_double, c_float, c_int, c_int16, c_int32,
                    c_uint8, c_uint16, c_uint32, c_void_p)

SONAME = "libbrdlib.so.1"
HEADER_VERSION = 0x0700


class LASTERROR(Structure):
    _pack_ = 1
    _fields_ = [("Code", c_uint8), ("Text", c_char_p)]


class INITPARAMS(Structure):
    _pack_ = 1
    _fields_ = [("BoardType", c_uint8), ("Handle", c_uint16), ("BaseAddress", c_uint16),
                ("IntLevel", c_uint8), ("Settings", c_uint8 * 43), ("RangeLength", c_uint16),
                ("Setting51", c_uint8), ("ClockFrequency", c_uint32), ("Settings56", c_uint8 * 19),
                ("Unused75", c_uint8 * 30)]


class ADSETTINGS(Structure):
    _pack_ = 1
    _fields_ = [("CurrentChannel", c_uint8), ("Gain", c_uint8), ("Range", c_uint8),
                ("Polarity", c_uint8), ("LoadCal", c_uint8), ("ScanInterval", c_uint8),
                ("AdDiff", c_uint8), ("Setting7", c_uint8), ("Setting8", c_uint32),
                ("Setting12", c_uint32), ("Setting16", c_uint32), ("Setting20", c_uint8),
                ("Setting21", c_uint8), ("Setting22", c_uint8)]


class DASETTINGS(Structure):
    _pack_ = 1
    _fields_ = [("Polarity", c_uint8), ("LoadCal", c_uint8), ("DARange", c_uint8),
                ("Range", c_uint8), ("Setting4", c_uint8 * 5)]


def _bytes_type(record_type):
    """The record as a struct of bytes: what a packed record passed by value is to the C
    calling convention (libffi knows no packing; a struct of bytes needs none)."""
    size = ctypes.sizeof(record_type)
    return type(record_type.__name__ + "_BYTES", (Structure,),
                {"_fields_": [("b%d" % i, c_uint8) for i in range(size)]})


ADSETTINGS_BYTES = _bytes_type(ADSETTINGS)
DASETTINGS_BYTES = _bytes_type(DASETTINGS)


class ADSCAN(Structure):
    _pack_ = 1
    _fields_ = [("LowChannel", c_uint8), ("HighChannel", c_uint8),
                ("SampleValues", POINTER(c_int16))]


class INTXFER(Structure):
    _pack_ = 1
    _fields_ = [("NumConversions", c_uint32), ("ConversionRate", c_float), ("ActualRate", c_float),
                ("Cycle", c_uint32), ("InternalClock", c_uint32), ("LowChannel", c_uint8),
                ("HighChannel", c_uint8), ("ExternalControl", c_uint32),
                ("ExternalControl2", c_uint32), ("SampleBuffer", POINTER(c_uint16)),
                ("FifoEnable", c_uint32), ("FifoDepth", c_uint16), ("DumpThreshold", c_uint32),
                ("Unused44", c_uint32), ("SbcOption", c_uint8)]


class OPSTATUS(Structure):
    _pack_ = 1
    _fields_ = [("OpTypes", c_uint32), ("Transfers", c_uint32), ("TotalTransfers", c_uint32),
                ("DaTransfers", c_uint32), ("DaTotalTransfers", c_uint32), ("Overflows", c_uint32)]


USERFUNC = ctypes.CFUNCTYPE(None, c_void_p)
PROGRESSFUNC = ctypes.CFUNCTYPE(None, c_int, c_int, c_int, c_void_p)


class USERINTFUNC(Structure):
    _pack_ = 1
    _fields_ = [("Func", USERFUNC), ("Mode", c_uint8), ("IntType", c_uint32)]


class CTRREADBACK(Structure):
    _pack_ = 1
    _fields_ = [("CtrValue", c_uint32), ("CtrStatus", c_uint8)]


class CR(Structure):
    _pack_ = 1
    _fields_ = [("CtrCtrl", c_uint8), ("CtrNum", c_uint8), ("CtrData", c_uint32),
                ("Counter", CTRREADBACK * 3)]


assert ctypes.sizeof(INITPARAMS) == 105 and ctypes.sizeof(ADSETTINGS) == 23
assert ctypes.sizeof(OPSTATUS) == 24 and ctypes.sizeof(CR) == 21

_P = ctypes.POINTER
# name: (argument types); every export returns the one-byte error code.
_SIGNATURES = {
    "brdInit": [c_uint16],
    "brdFree": [],
    "brdInitBoard": [c_uint8, _P(INITPARAMS), _P(c_uint16)],
    "brdFreeBoard": [c_uint32],
    "brdGetBoardMacro": [c_char_p, _P(c_uint8)],
    "brdGetLastError": [_P(LASTERROR)],
    "brdADSetSettings": [c_uint32, _P(ADSETTINGS)],
    "brdADSetChannel": [c_uint32, c_uint8, c_uint8],
    "brdADSample": [c_uint32, _P(c_int16)],
    "brdADScan": [c_uint32, _P(ADSCAN), _P(c_int16)],
    "brdADScanInt": [c_uint32, _P(INTXFER)],
    "brdADSampleInt": [c_uint32, _P(INTXFER)],
    "brdDAConvert": [c_uint32, c_uint8, c_uint32],
    "brdDIOInputByte": [c_uint32, c_uint8, _P(c_uint8)],
    "brdDIOOutputByte": [c_uint32, c_uint8, c_uint8],
    "brdDIOInputBit": [c_uint32, c_uint8, c_uint8, _P(c_uint8)],
    "brdDIOOutputBit": [c_uint32, c_uint8, c_uint8, c_uint8],
    "brdCounterSetRate": [c_uint32, c_float],
    "brdCounterRead": [c_uint32, _P(CR)],
    "brdWatchdogEnable": [c_uint32, c_uint16, c_uint8, c_int32],
    "brdWatchdogTrigger": [c_uint32],
    "brdWatchdogDisable": [c_uint32],
    "brdGetStatus": [c_uint32, _P(OPSTATUS)],
    "brdCancelOp": [c_uint32],
    "brdSetUserInterruptFunctionType": [c_uint32, _P(USERINTFUNC), c_uint32],
    "brdClearUserInterruptFunctionType": [c_uint32, c_uint32],
    "brdGetFPGARev": [c_uint32, _P(c_uint16)],
    "brdSleep": [c_uint32],
    "brdGetTime": [_P(c_uint32)],
    "brdSetProgressFunction": [PROGRESSFUNC, c_void_p],
}
_SIGNATURES.update({
    "brdADCodeToVoltage": [c_uint32, ADSETTINGS_BYTES, c_int16, _P(c_double)],
    "brdDACodeToVoltage": [c_uint32, DASETTINGS_BYTES, c_uint32, _P(c_double)],
    "brdVoltageToDACode": [c_uint32, DASETTINGS_BYTES, c_double, _P(c_uint32)],
})

_lib = None


def library():
    """The loaded library: BRDLIB_LIBRARY's path if set, else the SONAME."""
    global _lib
    if _lib is None:
        lib = ctypes.CDLL(os.environ.get("BRDLIB_LIBRARY") or SONAME)
        for name, args in _SIGNATURES.items():
            f = getattr(lib, name)
            f.argtypes = args
            f.restype = c_uint8
        _lib = lib
    return _lib


def by_value(record):
    """A packed settings record as it is passed by value."""
    raw = ADSETTINGS_BYTES if isinstance(record, ADSETTINGS) else DASETTINGS_BYTES
    return raw.from_buffer_copy(bytes(record))
