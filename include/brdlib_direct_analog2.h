/* brdlib_direct_analog2.h - the direct API of the further analog FPGA boards: VORINHEX
 * (up to sixteen 16-bit D/A outputs in up to four converter chips, a 2048-entry waveform
 * buffer, six digital ports, counters and a 512-byte EEPROM) and the records of HOLTAN.
 * Included from brdlib_direct.h; every record is packed.
 *
 * Board type codes. VORINHEXISAInitBoard registers the board under the BoardType of the
 * caller's block: BRD_VORINHEX (44), which registers its 16 ports and its interrupt.
 * HOLTAN has no code of its own: a HOLTAN program passes BRDTYPE_HOLTAN, 47, which PCI
 * registration gives the card's I/O range, its interrupt and an A/D data queue of 2048
 * samples a chunk. The VORINHEX PCI variant is BRD_VORINHEXB (45).
 *
 * Some state is kept per board model, not per board: VORINHEX's converter chip count
 * (set by the latest VORINHEX initialisation) and the table of the last code of each
 * D/A channel, whose first four entries TAVOR shares.
 *
 * Calibration of the VORINHEX outputs. VORINHEXStoreCalX stores its 64 words from
 * EEPROM address 256 on, low byte first, word i at 256 + 2i; VORINHEXDASetSettings with
 * LoadCal 1 loads channel c's gain and offset from there: range group f (1 for ranges
 * 2 and 3, else 0), gain = word 2 x (c + 16 f), offset = word 2 x (c + 16 f) + 1. So
 * cal[32 f + 2 c] is the gain and cal[32 f + 2 c + 1] the offset of channel c.
 */
#ifndef BRDLIB_DIRECT_ANALOG2_H
#define BRDLIB_DIRECT_ANALOG2_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRDTYPE_HOLTAN 47 /* the code a HOLTAN program passes in its block */

#pragma pack(push, 1)

/** HOLTAN A/D configuration; every field signed 32-bit. */
typedef struct HOLTANADSETTINGS {
  int32_t Range;        /* 0: 0-1 */
  int32_t Polarity;     /* 4: 0-1 */
  int32_t Sedi;         /* 8: 0 single-ended, 1 differential */
  int32_t Sign;         /* 12: 0-1, differential mode only */
  int32_t Lowch;        /* 16: 0-3 differential, 0-7 single-ended */
  int32_t Highch;       /* 20 */
  int32_t ADClock;      /* 24: 0-3 */
  int32_t ScanEnable;   /* 28: 0-1 */
  int32_t ScanInterval; /* 32: 0-3 */
  int32_t ProgInt;      /* 36: 100-255 */
} HOLTANADSETTINGS;

typedef struct HOLTANADINT {
  int32_t FIFOEnable;     /* 0 */
  int32_t FIFOThreshold;  /* 4 */
  int32_t Cycle;          /* 8 */
  int32_t NumConversions; /* 12 */
  int16_t *ADBuffer;      /* 16 */
} HOLTANADINT;

typedef struct HOLTANFIFOSTATUS {
  uint32_t FifoThreshold; /* 0 */
  uint32_t FifoCount;     /* 4 */
  uint32_t FifoEnabled;   /* 8 */
  uint32_t FifoFlag3;     /* 12 */
  uint32_t FifoFlag2;     /* 16 */
  uint32_t FifoFlag1;     /* 20 */
  uint32_t FifoFlag0;     /* 24 */
} HOLTANFIFOSTATUS;

typedef struct HOLTANADINTSTATUS {
  uint32_t IntEnabled;     /* 0 */
  uint32_t TotalTransfers; /* 4 */
  uint32_t CycleMode;      /* 8 */
  uint32_t FifoCount;      /* 12 */
  uint32_t Unused16;       /* 16: not written */
  uint32_t FifoFlag3;      /* 20 */
  uint32_t FifoFlag2;      /* 24 */
  uint32_t FifoFlag1;      /* 28 */
  uint32_t FifoFlag0;      /* 32 */
} HOLTANADINTSTATUS;

typedef struct HOLTANCOUNTER {
  uint32_t CounterNumber;  /* 0 */
  uint32_t CounterData;    /* 4 */
  uint32_t CounterCommand; /* 8 */
  uint32_t ClockSource;    /* 12 */
  uint32_t OutputEnable;   /* 16 */
  uint32_t OutputPolarity; /* 20 */
  uint32_t CountDirection; /* 24 */
  float Rate;              /* 28: Hz */
  uint32_t Reload;         /* 32 */
  uint32_t CommandData;    /* 36 */
  uint32_t PulseWidth;     /* 40 */
} HOLTANCOUNTER;

typedef TAVORpwm HOLTANPWM;
typedef TAVORpwm HOLTANpwm;
typedef TAVORWAVEFORM HOLTANWAVEFORM;
typedef TAVORUSERINT HOLTANUSERINT;

/** A VORINHEX counter: TAVORCOUNTER's layout, the tenth field the data nibble of
 *  counter command 3. */
typedef struct VORINHEXCOUNTER {
  uint32_t CounterNumber;  /* 0 */
  uint32_t CounterData;    /* 4 */
  uint32_t ClockSource;    /* 8 */
  uint32_t OutputEnable;   /* 12 */
  uint32_t OutputPolarity; /* 16 */
  uint32_t CountDirection; /* 20 */
  uint32_t Reload;         /* 24 */
  uint32_t CounterCommand; /* 28 */
  uint32_t CommandData;    /* 32 */
  uint32_t Command3Data;   /* 36 */
  uint32_t PulseWidth;     /* 40 */
} VORINHEXCOUNTER;

typedef TAVORpwm VORINHEXPWM;
typedef TAVORpwm VORINHEXpwm;
typedef TAVORWAVEFORM VORINHEXWAVEFORM;
typedef PELLARUSERINT VORINHEXUSERINT;

#pragma pack(pop)

/* HOLTAN: one flat 256-byte register range on the PCI bus. HOLTANInitBoard finds the
 * card by the block's IDs and slot selector (vendor 0 takes vendor 0x2E91, device
 * 0x0C00). A board whose identification (register 121) does not read 12 fails with 1 and
 * stays in use: release it with HOLTANFreeBoard. A missing converter is reported on the
 * standard output and makes the converter's operations fail with 3.
 *
 * A/D pacing: ADClock 0 converts on HOLTANADTrigger's start command only, 1 on the
 * board's pacer, 2 and 3 on counters 0 and 1. HOLTANADInt clears ADClock: a
 * HOLTANADSetTiming with ADClock 1-3 after it starts the conversions. */
BRDLIB_API BRDERROR HOLTANInitBoard(BRDINITPARAMS *params);
BRDLIB_API BRDERROR HOLTANFreeBoard(BRDHANDLE handle);
BRDLIB_API BRDERROR HOLTANLED(BoardInfo *board, uint32_t enable);
/** Settings 0-3. */
BRDLIB_API BRDERROR HOLTANConfig(BoardInfo *board, uint32_t value);
/** Lines 0-20 (line l is bit l mod 8 of port l / 8); direction 1 makes it an output. */
BRDLIB_API BRDERROR HOLTANDIOConfig(BoardInfo *board, uint32_t line, uint32_t direction);
/** Three direction bytes: lines 0-7, 8-15 and 16-20. */
BRDLIB_API BRDERROR HOLTANDIOConfigAll(BoardInfo *board, uint32_t *directions);
BRDLIB_API BRDERROR HOLTANDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value);
BRDLIB_API BRDERROR HOLTANDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value);
BRDLIB_API BRDERROR HOLTANDIOOutputBit(BoardInfo *board, uint32_t line, uint32_t value);
BRDLIB_API BRDERROR HOLTANDIOInputBit(BoardInfo *board, uint32_t line, uint32_t *value);
/** TAVOR's user interrupts: configure, run (arms the board), cancel; BitSelect 0-20.
 *  One HOLTAN user interrupt at a time in the process, and none while it blocks
 *  HOLTANADInt. */
BRDLIB_API BRDERROR HOLTANUserInterruptConfig(BoardInfo *board, HOLTANUSERINT *user_int);
BRDLIB_API BRDERROR HOLTANUserInterruptRun(BoardInfo *board, uint32_t source, uint32_t bit_select,
                                           uint32_t edge);
BRDLIB_API BRDERROR HOLTANUserInterruptCancel(BoardInfo *board, uint32_t source);
BRDLIB_API BRDERROR HOLTANCounterSetRate(BoardInfo *board, HOLTANCOUNTER *counter);
BRDLIB_API BRDERROR HOLTANCounterConfig(BoardInfo *board, HOLTANCOUNTER *counter);
BRDLIB_API BRDERROR HOLTANCounterFunction(BoardInfo *board, HOLTANCOUNTER *counter);
BRDLIB_API BRDERROR HOLTANCounterReset(BoardInfo *board, uint32_t counter);
BRDLIB_API BRDERROR HOLTANCounterRead(BoardInfo *board, uint32_t counter, uint32_t *value);
BRDLIB_API BRDERROR HOLTANPWMConfig(BoardInfo *board, HOLTANPWM *pwm);
BRDLIB_API BRDERROR HOLTANPWMStart(BoardInfo *board, uint32_t pwm);
/** PWM 0-3, or 0xFF for all. */
BRDLIB_API BRDERROR HOLTANPWMStop(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR HOLTANPWMReset(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR HOLTANPWMCommand(BoardInfo *board, HOLTANpwm *pwm);
/** Range 0 (0-5 V) or 1 (0-10 V); simultaneous 1 holds the codes until an update. */
BRDLIB_API BRDERROR HOLTANDASetSettings(BoardInfo *board, uint32_t range, uint32_t simultaneous);
BRDLIB_API BRDERROR HOLTANDAConvert(BoardInfo *board, uint32_t channel, uint32_t code);
/** Four enables and four codes. */
BRDLIB_API BRDERROR HOLTANDAConvertScan(BoardInfo *board, uint32_t *enables, uint32_t *codes);
BRDLIB_API BRDERROR HOLTANDAFunction(BoardInfo *board, uint32_t data, uint32_t command);
BRDLIB_API BRDERROR HOLTANDAUpdate(BoardInfo *board);
/** The waveform buffer holds 1024 entries. */
BRDLIB_API BRDERROR HOLTANWaveformBufferLoad(BoardInfo *board, HOLTANWAVEFORM *wave);
BRDLIB_API BRDERROR HOLTANWaveformConfig(BoardInfo *board, HOLTANWAVEFORM *wave);
BRDLIB_API BRDERROR HOLTANWaveformDataLoad(BoardInfo *board, uint32_t address, uint32_t channel,
                                           uint32_t code);
BRDLIB_API BRDERROR HOLTANWaveformStart(BoardInfo *board);
BRDLIB_API BRDERROR HOLTANWaveformPause(BoardInfo *board);
BRDLIB_API BRDERROR HOLTANWaveformReset(BoardInfo *board);
BRDLIB_API BRDERROR HOLTANWaveformInc(BoardInfo *board);
BRDLIB_API BRDERROR HOLTANADSetSettings(BoardInfo *board, HOLTANADSETTINGS *settings);
BRDLIB_API BRDERROR HOLTANADSetTiming(BoardInfo *board, HOLTANADSETTINGS *settings);
BRDLIB_API BRDERROR HOLTANADSetChannelRange(BoardInfo *board, HOLTANADSETTINGS *settings);
BRDLIB_API BRDERROR HOLTANADSetChannel(BoardInfo *board, uint32_t channel);
/** One sample, or with scanning one per channel of the range; each 0-65535. */
BRDLIB_API BRDERROR HOLTANADTrigger(BoardInfo *board, uint32_t *samples);
BRDLIB_API BRDERROR HOLTANADConvert(BoardInfo *board, HOLTANADSETTINGS *settings,
                                    uint32_t *sample);
BRDLIB_API BRDERROR HOLTANFIFOStatus(BoardInfo *board, HOLTANFIFOSTATUS *status);
/** Interrupt-driven acquisition into ADBuffer (see the pacing above); NumConversions
 *  below 1 is refused. */
BRDLIB_API BRDERROR HOLTANADInt(BoardInfo *board, HOLTANADINT *request);
BRDLIB_API BRDERROR HOLTANADIntStatus(BoardInfo *board, HOLTANADINTSTATUS *status);
BRDLIB_API BRDERROR HOLTANADIntPause(BoardInfo *board);
BRDLIB_API BRDERROR HOLTANADIntResume(BoardInfo *board);
BRDLIB_API BRDERROR HOLTANADIntCancel(BoardInfo *board);

/* VORINHEX initialisation and release. The ISA board answers at BaseAddress 0x40-0x3C0
 * (16 ports, the page register at +15). A board whose identification (page 7
 * register 9) does not read 10 fails with 1 and stays in use: release it with
 * VORINHEXFreeBoard. */
BRDLIB_API BRDERROR VORINHEXISAInitBoard(BRDINITPARAMS *params);
/** The PCI variant, found by the block's IDs and slot selector (vendor 0 takes vendor
 *  0x6D2F, device 0x0A00); a program passes BRD_VORINHEXB. */
BRDLIB_API BRDERROR VORINHEXPCIInitBoard(BRDINITPARAMS *params);
BRDLIB_API BRDERROR VORINHEXFreeBoard(BRDHANDLE handle);

/* Pages and raw registers: pages 0-15. */
BRDLIB_API BRDERROR VORINHEXSetPage(BoardInfo *board, uint32_t page);
BRDLIB_API BRDERROR VORINHEXWriteByte(BoardInfo *board, uint32_t page, uint32_t reg,
                                      uint32_t value);
BRDLIB_API BRDERROR VORINHEXReadByte(BoardInfo *board, uint32_t page, uint32_t reg,
                                     uint32_t *value);
/** Registers 0-15 of the page into sixteen 32-bit words. */
BRDLIB_API BRDERROR VORINHEXReadPage(BoardInfo *board, uint32_t page, uint32_t *values);
BRDLIB_API BRDERROR VORINHEXLED(BoardInfo *board, uint32_t enable);

/* Digital I/O: ports 0-5 (A-F). */
BRDLIB_API BRDERROR VORINHEXDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction,
                                      uint32_t mode);
BRDLIB_API BRDERROR VORINHEXDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value);
BRDLIB_API BRDERROR VORINHEXDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value);
BRDLIB_API BRDERROR VORINHEXDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                         uint32_t value);
BRDLIB_API BRDERROR VORINHEXDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                        uint32_t *value);

/* D/A: channels 0-15, channel c on converter chip c / 4. */
BRDLIB_API BRDERROR VORINHEXDAConvert(BoardInfo *board, uint32_t channel, uint32_t code);
/** Sixteen enables and sixteen codes. */
BRDLIB_API BRDERROR VORINHEXDAConvertScan(BoardInfo *board, uint32_t *enables, uint32_t *codes);
BRDLIB_API BRDERROR VORINHEXDAFunction(BoardInfo *board, uint32_t data, uint32_t command);
BRDLIB_API BRDERROR VORINHEXDAUpdate(BoardInfo *board);
/** Chip 0 to the fitted count - 1, chip registers 0-26. */
BRDLIB_API BRDERROR VORINHEXDARead(BoardInfo *board, uint32_t chip, uint32_t reg,
                                   uint32_t *value);
BRDLIB_API BRDERROR VORINHEXSetOffset(BoardInfo *board, uint32_t channel, uint32_t value);
BRDLIB_API BRDERROR VORINHEXSetGain(BoardInfo *board, uint32_t channel, uint32_t value);
BRDLIB_API BRDERROR VORINHEXSetClearCode(BoardInfo *board, uint32_t channel, uint32_t value);
BRDLIB_API BRDERROR VORINHEXSetSlew(BoardInfo *board, uint32_t channel, uint32_t enable,
                                    uint32_t clock, uint32_t step);
BRDLIB_API BRDERROR VORINHEXDASetSim(BoardInfo *board, uint32_t simultaneous);
/** LoadCal 1 loads the channel's gain and offset for its range from the EEPROM (see
 *  the calibration layout above). */
BRDLIB_API BRDERROR VORINHEXDASetSettings(BoardInfo *board, uint32_t channel, uint32_t range,
                                          uint32_t over_range, uint32_t clear_enable,
                                          uint32_t LoadCal);
/** Clear code 0 on the four channels of each group whose flag is 1. */
BRDLIB_API BRDERROR VORINHEXClear(BoardInfo *board, uint32_t g0, uint32_t g1, uint32_t g2,
                                  uint32_t g3);

/* Waveform generator: FrameSize 1-16, channels 0-15. */
BRDLIB_API BRDERROR VORINHEXWaveformBufferLoad(BoardInfo *board, VORINHEXWAVEFORM *wave);
BRDLIB_API BRDERROR VORINHEXWaveformConfig(BoardInfo *board, VORINHEXWAVEFORM *wave);
BRDLIB_API BRDERROR VORINHEXWaveformDataLoad(BoardInfo *board, uint32_t address,
                                             uint32_t channel, uint32_t code);
BRDLIB_API BRDERROR VORINHEXWaveformStart(BoardInfo *board);
BRDLIB_API BRDERROR VORINHEXWaveformPause(BoardInfo *board);
BRDLIB_API BRDERROR VORINHEXWaveformReset(BoardInfo *board);
BRDLIB_API BRDERROR VORINHEXWaveformInc(BoardInfo *board);

/** Counter n at `rate` Hz (50 MHz from 5 Hz, else 1 MHz); no range check. */
BRDLIB_API BRDERROR VORINHEXCounterSetRate(BoardInfo *board, uint32_t counter, float rate,
                                           uint32_t output_enable, uint32_t output_polarity);

BRDLIB_API BRDERROR VORINHEXCounterConfig(BoardInfo *board, VORINHEXCOUNTER *counter);
BRDLIB_API BRDERROR VORINHEXCounterFunction(BoardInfo *board, VORINHEXCOUNTER *counter);
BRDLIB_API BRDERROR VORINHEXCounterRead(BoardInfo *board, uint32_t counter, uint32_t *value);
BRDLIB_API BRDERROR VORINHEXPWMConfig(BoardInfo *board, VORINHEXPWM *pwm);
BRDLIB_API BRDERROR VORINHEXPWMStart(BoardInfo *board, uint32_t pwm);
/** PWM 0-3, or 0xFF for all. */
BRDLIB_API BRDERROR VORINHEXPWMStop(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR VORINHEXPWMCommand(BoardInfo *board, VORINHEXpwm *pwm);
/** PELLAR's user interrupts: source 0 is type 0x100 (page 7 register 0 bit 2), 1 type
 *  0x200 (bit 3), 2 type 4 (bit 1); the stop takes any source above 1 as source 2. */
BRDLIB_API BRDERROR VORINHEXUserInterruptSet(BoardInfo *board, VORINHEXUSERINT *user_int);
BRDLIB_API BRDERROR VORINHEXUserInterruptStop(BoardInfo *board, VORINHEXUSERINT *user_int);

/* EEPROM: 512 bytes. */
BRDLIB_API BRDERROR VORINHEXEEPROMRead(BoardInfo *board, uint32_t address, uint32_t *data);
/** Addresses 0-255. */
BRDLIB_API BRDERROR VORINHEXEEPROMWrite(BoardInfo *board, uint32_t address, uint32_t data);
/** Addresses 0-511; 256-511 with their own unlock. */
BRDLIB_API BRDERROR VORINHEXEEPROMWriteX(BoardInfo *board, uint32_t address, uint32_t data);
/** Raw access without address checks; page 5 stays selected. */
BRDLIB_API BRDERROR VORINHEXGetEEPROM(BoardInfo *board, uint32_t address, uint8_t *data);
BRDLIB_API BRDERROR VORINHEXSetEEPROM(BoardInfo *board, uint32_t address, uint8_t data);
/** Stores 64 calibration words (see the layout above). */
BRDLIB_API BRDERROR VORINHEXStoreCalX(BoardInfo *board, uint32_t *cal);

#ifdef __cplusplus
}
#endif

#endif /* BRDLIB_DIRECT_ANALOG2_H */
