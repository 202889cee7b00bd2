/* brdlib_direct_analog.h - the direct API of the TAVOR and PELLAR converters: the A/D
 * converter with its FIFO and interrupt-driven acquisition, the D/A converters and the
 * waveform generator. Included from brdlib_direct.h; every record is packed. */
#ifndef BRDLIB_DIRECT_ANALOG_H
#define BRDLIB_DIRECT_ANALOG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* ---------------------------------------------------------------------------
 * A/D records (offsets of the 32-bit library)
 * ------------------------------------------------------------------------- */

/** A/D configuration; ADSetRange uses Gain, Polarity and Sedi, ADSetChannel Lowch and
 *  Highch, ADSetScan ScanEnable, ScanInterval and ProgInt. */
typedef struct TAVORADSETTINGS {
  int32_t Gain;         /* 0: 0-3 */
  int32_t Polarity;     /* 4: 0 bipolar, 1 unipolar */
  int32_t Sedi;         /* 8: 0 single-ended, 1 differential */
  int32_t Lowch;        /* 12: 0-15 */
  int32_t Highch;       /* 16: 0-15 */
  int32_t LoadCal;      /* 20: 1 loads the range's trims from the EEPROM */
  int32_t ScanEnable;   /* 24: 1: one trigger converts Lowch..Highch */
  int32_t ScanInterval; /* 28: 0-3, with ScanEnable only */
  int32_t ProgInt;      /* 32: 125-255, with ScanEnable and ScanInterval 3 only */
} TAVORADSETTINGS;
typedef TAVORADSETTINGS PELLARADSETTINGS;

/** Interrupt-driven acquisition into ADBuffer. */
typedef struct TAVORADINT {
  int32_t FIFOEnable;     /* 0: 0-1 */
  int32_t FIFOThreshold;  /* 4: 1-2048 samples per interrupt with the FIFO */
  int32_t Cycle;          /* 8: 1: the buffer is refilled from its start without end */
  int32_t ADClk;          /* 12: 0-3; 2 and 3 are counters 0 and 1 */
  int32_t NumConversions; /* 16: samples in ADBuffer */
  int16_t *ADBuffer;      /* 20 */
} TAVORADINT;
typedef TAVORADINT PELLARADINT;

typedef struct TAVORADINTSTATUS {
  uint32_t IntEnabled;     /* 0: A/D interrupt enable bit */
  uint32_t TotalTransfers; /* 4: samples delivered since the start */
  uint32_t Unused8;        /* 8: not written */
  uint32_t CycleMode;      /* 12 */
  uint32_t FifoCount;      /* 16: samples in the FIFO */
  uint32_t FifoFlag4;      /* 20 */
  uint32_t FifoFlag3;      /* 24 */
  uint32_t FifoFlag2;      /* 28 */
  uint32_t FifoFlag1;      /* 32 */
  uint32_t FifoFlag0;      /* 36 */
} TAVORADINTSTATUS;
typedef TAVORADINTSTATUS PELLARADINTSTATUS;

typedef struct TAVORFIFOSTATUS {
  uint32_t FifoThreshold; /* 0 */
  uint32_t FifoCount;     /* 4 */
  uint32_t FifoEnabled;   /* 8 */
  uint32_t FifoFlag4;     /* 12 */
  uint32_t FifoFlag3;     /* 16 */
  uint32_t FifoFlag2;     /* 20 */
  uint32_t FifoFlag1;     /* 24 */
  uint32_t FifoFlag0;     /* 28 */
} TAVORFIFOSTATUS;
typedef TAVORFIFOSTATUS PELLARFIFOSTATUS;

/** The calibration multiplexer (page 5 register 7). */
typedef struct TAVORCALMUX {
  int32_t Enable;   /* 0: 0-1 */
  int32_t Polarity; /* 4: 0-1 */
  int32_t Channel;  /* 8: 0-7 */
} TAVORCALMUX;
typedef TAVORCALMUX PELLARCALMUX;

/* ---------------------------------------------------------------------------
 * D/A and waveform records
 * ------------------------------------------------------------------------- */

/** Waveform buffer and its playing; Data holds Frames x FrameSize codes, frame after
 *  frame, Channels the D/A channel of each position in a frame. */
typedef struct TAVORWAVEFORM {
  uint32_t *Data;    /* 0 */
  int32_t Frames;    /* 4 */
  int32_t FrameSize; /* 8: channels per frame */
  uint32_t *Channels; /* 12 */
  int32_t Clock;     /* 16: 0-3; 1 and 2 are counters 0 and 1 */
  float Rate;        /* 20: Hz, for clocks 1 and 2 */
  int32_t Cycle;     /* 24: 0-1 */
} TAVORWAVEFORM;
typedef TAVORWAVEFORM PELLARWAVEFORM;

typedef struct PELLARDASETTINGS {
  int32_t RangeA;       /* 0: 0-3 */
  int32_t RangeB;       /* 4 */
  int32_t PolarityA;    /* 8: 1 unipolar */
  int32_t PolarityB;    /* 12 */
  int32_t Mode;         /* 16: 0-1 */
  int32_t Simultaneous; /* 20: 1: codes wait for an update */
  int32_t LoadCalA;     /* 24 */
  int32_t LoadCalB;     /* 28 */
} PELLARDASETTINGS;

typedef struct PELLARDASCAN {
  uint32_t *ChannelEnable; /* 0: eight values; 1 converts the channel */
  uint32_t *Codes;         /* 4: eight codes */
} PELLARDASCAN;

#pragma pack(pop)

/* ---------------------------------------------------------------------------
 * A/D converter (every operation first requires the model's A/D to be fitted: 3)
 * ------------------------------------------------------------------------- */

BRDLIB_API BRDERROR TAVORADSetSettings(BoardInfo *board, TAVORADSETTINGS *settings);
BRDLIB_API BRDERROR TAVORADSetRange(BoardInfo *board, TAVORADSETTINGS *settings);
BRDLIB_API BRDERROR TAVORADSetChannel(BoardInfo *board, TAVORADSETTINGS *settings);
BRDLIB_API BRDERROR TAVORADSetScan(BoardInfo *board, TAVORADSETTINGS *settings);
BRDLIB_API BRDERROR TAVORADSetClock(BoardInfo *board, uint8_t ADClk);
BRDLIB_API BRDERROR TAVORADStartClock(BoardInfo *board);
BRDLIB_API BRDERROR TAVORADStopClock(BoardInfo *board);
BRDLIB_API BRDERROR TAVORADSample(BoardInfo *board, int16_t *sample);
/** Reads as many samples as the channel range of the last TAVORADSetSettings or
 *  TAVORADSetChannel holds. */
BRDLIB_API BRDERROR TAVORADScan(BoardInfo *board, int16_t *samples);
BRDLIB_API BRDERROR TAVORADIntStatus(BoardInfo *board, TAVORADINTSTATUS *status);
BRDLIB_API BRDERROR TAVORFIFOStatus(BoardInfo *board, TAVORFIFOSTATUS *status);
/** Starts interrupt-driven acquisition; ADBuffer stays in use until the acquisition is
 *  cancelled or, without Cycle, has filled it (a filled buffer ends the acquisition: the
 *  next TAVORADInt needs no cancel). A scanned channel range of no channels, a
 *  FIFOThreshold of 0 with the FIFO on and a NumConversions below 1 are refused. */
BRDLIB_API BRDERROR TAVORADInt(BoardInfo *board, TAVORADINT *request);
BRDLIB_API BRDERROR TAVORADIntPause(BoardInfo *board);
BRDLIB_API BRDERROR TAVORADIntResume(BoardInfo *board);
BRDLIB_API BRDERROR TAVORADIntCancel(BoardInfo *board);

BRDLIB_API BRDERROR PELLARADSetSettings(BoardInfo *board, PELLARADSETTINGS *settings);
BRDLIB_API BRDERROR PELLARADSetRange(BoardInfo *board, PELLARADSETTINGS *settings);
BRDLIB_API BRDERROR PELLARADSetChannel(BoardInfo *board, PELLARADSETTINGS *settings);
BRDLIB_API BRDERROR PELLARADSetScan(BoardInfo *board, PELLARADSETTINGS *settings);
BRDLIB_API BRDERROR PELLARADSetClock(BoardInfo *board, uint8_t ADClk);
BRDLIB_API BRDERROR PELLARADEnableClock(BoardInfo *board);
BRDLIB_API BRDERROR PELLARADStopClock(BoardInfo *board);
/** Stores the address of a new 2-byte cell holding the sample at *cell. The cell is
 *  allocated with malloc: the application releases it with free. A failed allocation
 *  returns 5 and stores nothing. */
BRDLIB_API BRDERROR PELLARADSample(BoardInfo *board, int16_t **cell);
/** For each sample of the channel range a new 2-byte cell, its address stored in the
 *  next element of cells. Each cell is allocated with malloc: the application releases
 *  every one with free. A failed allocation returns 5 and stores no cell. */
BRDLIB_API BRDERROR PELLARADScan(BoardInfo *board, int16_t **cells);
BRDLIB_API BRDERROR PELLARADIntStatus(BoardInfo *board, PELLARADINTSTATUS *status);
BRDLIB_API BRDERROR PELLARFIFOStatus(BoardInfo *board, PELLARFIFOSTATUS *status);
BRDLIB_API BRDERROR PELLARADInt(BoardInfo *board, PELLARADINT *request);
BRDLIB_API BRDERROR PELLARADIntPause(BoardInfo *board);
BRDLIB_API BRDERROR PELLARADIntResume(BoardInfo *board);
BRDLIB_API BRDERROR PELLARADIntCancel(BoardInfo *board);

/* ---------------------------------------------------------------------------
 * D/A converters (every TAVOR operation, and the PELLAR ones but SetGain, SetOffset
 * and DAMonitorSelect, first require the model's D/A to be fitted: 3)
 * ------------------------------------------------------------------------- */

BRDLIB_API BRDERROR TAVORDAConvert(BoardInfo *board, uint32_t channel, uint32_t code);
BRDLIB_API BRDERROR TAVORDAConvertScan(BoardInfo *board, uint32_t *enables, uint32_t *codes);
BRDLIB_API BRDERROR TAVORDAFunction(BoardInfo *board, uint32_t data, uint32_t command);
BRDLIB_API BRDERROR TAVORDAUpdate(BoardInfo *board);
BRDLIB_API BRDERROR TAVORDARead(BoardInfo *board, uint32_t unused, uint32_t reg,
                                uint32_t *value);
BRDLIB_API BRDERROR TAVORSetOffset(BoardInfo *board, uint32_t channel, uint32_t value);
BRDLIB_API BRDERROR TAVORSetGain(BoardInfo *board, uint32_t channel, uint32_t value);
BRDLIB_API BRDERROR TAVORSetClearCode(BoardInfo *board, uint32_t channel, uint32_t value);
BRDLIB_API BRDERROR TAVORSetSlew(BoardInfo *board, uint32_t channel, uint32_t enable,
                                 uint32_t clock, uint32_t step);
BRDLIB_API BRDERROR TAVORDASetSim(BoardInfo *board, uint32_t Simup);
BRDLIB_API BRDERROR TAVORDASetSettings(BoardInfo *board, uint32_t channel, uint32_t range,
                                       uint32_t over_range, uint32_t clear_enable);

BRDLIB_API BRDERROR PELLARDAConvert(BoardInfo *board, uint32_t channel, uint32_t code);
BRDLIB_API BRDERROR PELLARDAConvertScan(BoardInfo *board, PELLARDASCAN *scan);
BRDLIB_API BRDERROR PELLARDAFunction(BoardInfo *board, uint32_t data, uint32_t command);
BRDLIB_API BRDERROR PELLARDAUpdate(BoardInfo *board);
BRDLIB_API BRDERROR PELLARDARead(BoardInfo *board, uint32_t selector, uint32_t *value);
BRDLIB_API BRDERROR PELLARSetGain(BoardInfo *board, uint32_t channel, uint32_t value);
BRDLIB_API BRDERROR PELLARSetOffset(BoardInfo *board, uint32_t channel, uint32_t value);
BRDLIB_API BRDERROR PELLARDAMonitorSelect(BoardInfo *board, uint32_t MonEnable,
                                          uint32_t DAChannel);
BRDLIB_API BRDERROR PELLARDASetSettings(BoardInfo *board, PELLARDASETTINGS *settings);

/* ---------------------------------------------------------------------------
 * Waveform generator (the same on both boards)
 * ------------------------------------------------------------------------- */

BRDLIB_API BRDERROR TAVORWaveformBufferLoad(BoardInfo *board, TAVORWAVEFORM *wave);
BRDLIB_API BRDERROR TAVORWaveformConfig(BoardInfo *board, TAVORWAVEFORM *wave);
BRDLIB_API BRDERROR TAVORWaveformDataLoad(BoardInfo *board, uint32_t address, uint32_t channel,
                                          uint32_t code);
BRDLIB_API BRDERROR TAVORWaveformStart(BoardInfo *board);
BRDLIB_API BRDERROR TAVORWaveformPause(BoardInfo *board);
BRDLIB_API BRDERROR TAVORWaveformReset(BoardInfo *board);
BRDLIB_API BRDERROR TAVORWaveformInc(BoardInfo *board);

BRDLIB_API BRDERROR PELLARWaveformBufferLoad(BoardInfo *board, PELLARWAVEFORM *wave);
BRDLIB_API BRDERROR PELLARWaveformConfig(BoardInfo *board, PELLARWAVEFORM *wave);
BRDLIB_API BRDERROR PELLARWaveformDataLoad(BoardInfo *board, uint32_t address, uint32_t channel,
                                           uint32_t code);
BRDLIB_API BRDERROR PELLARWaveformStart(BoardInfo *board);
BRDLIB_API BRDERROR PELLARWaveformPause(BoardInfo *board);
BRDLIB_API BRDERROR PELLARWaveformReset(BoardInfo *board);
BRDLIB_API BRDERROR PELLARWaveformInc(BoardInfo *board);

#ifdef __cplusplus
}
#endif

#endif /* BRDLIB_DIRECT_ANALOG_H */
