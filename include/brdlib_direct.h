/* brdlib_direct.h - the direct API of the paged FPGA boards TAVOR and PELLAR: board
 * pattern, EEPROM, reference voltages, trim DACs, LED, counters, PWM, digital I/O and
 * user interrupts. Included from brdlib.h; not meant to be included on its own. */
#ifndef BRDLIB_DIRECT_H
#define BRDLIB_DIRECT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Direct boards.
 *
 * A direct export takes the board's BoardInfo pointer (BRDGetBoardInfo of the handle
 * that the board's ...InitBoard wrote into its BRDINITPARAMS block), skips the
 * dispatcher and takes no board lock: a program serialises its direct calls on one
 * board, those of its user-interrupt callbacks included.
 *
 * Board type codes. ...InitBoard registers the board under the BoardType of the
 * caller's block. PELLAR programs pass BRD_PELLAR (41). TAVOR has no code of its own:
 * a TAVOR program passes BRDTYPE_TAVOR, 41 as well, which registers the board's I/O
 * range (all 16 ports), its interrupt and its A/D data queue. The same holds for every
 * direct board without a code of its own.
 *
 * Some state is kept per board model, not per board: the presence flags of the A/D
 * and D/A converters (set by the model's latest ...InitBoard) and the TAVOR
 * user-interrupt active flag. With two boards of one model, the later initialisation
 * decides for both.
 * ------------------------------------------------------------------------- */

#define BRDTYPE_TAVOR 41 /* the code a TAVOR program passes in its block */

#pragma pack(push, 1)

/** Filled by TAVORInitBoard; every field unsigned 32-bit. */
typedef struct TAVORINFO {
  uint32_t Reserved0; /* 0: left as the caller set it */
  uint32_t Reserved1; /* 4: left as the caller set it */
  uint32_t Reserved2; /* 8: left as the caller set it */
  uint32_t BoardId;   /* 12: page 7 register 12 */
  uint32_t FpgaVersion; /* 16: page 7 register 11 */
  uint32_t IdReg13;   /* 20 */
  uint32_t IdReg9;    /* 24 */
  uint32_t IdReg8;    /* 28 */
  uint32_t IdReg10;   /* 32 */
  uint32_t ADPresent; /* 36: page 15 register 0 as read */
  uint32_t DAPresent; /* 40: page 15 register 2 as read */
} TAVORINFO;

/** Filled by PELLARInitBoard; every field unsigned 32-bit. */
typedef struct PELLARINFO {
  uint32_t Reserved0; /* 0: left as the caller set it */
  uint32_t Reserved1; /* 4: left as the caller set it */
  uint32_t Reserved2; /* 8: left as the caller set it */
  uint32_t BoardId;   /* 12: page 7 register 12 (0xD0) */
  uint32_t FpgaVersion; /* 16: page 7 register 11 */
  uint32_t Zero5;     /* 20: set to 0 */
  uint32_t IdReg13;   /* 24 */
  uint32_t IdReg9;    /* 28 */
  uint32_t IdReg8;    /* 32 */
  uint32_t Zero9;     /* 36: set to 0 */
  uint32_t IdReg10;   /* 40 */
  uint32_t ADPresent; /* 44: page 15 register 0 bits 4-7 */
  uint32_t DAPresent; /* 48: page 15 register 2 bits 3-7 */
} PELLARINFO;

/** One of the eight 32-bit counter/timers (page 3). No field is range-checked. */
typedef struct TAVORCOUNTER {
  uint32_t CounterNumber;  /* 0: 0-7 */
  uint32_t CounterData;    /* 4: count or load value */
  uint32_t ClockSource;    /* 8: 2 = 50 MHz, 3 = 1 MHz */
  uint32_t OutputEnable;   /* 12 */
  uint32_t OutputPolarity; /* 16 */
  uint32_t CountDirection; /* 20 */
  uint32_t Reload;         /* 24 */
  uint32_t CounterCommand; /* 28: raw command number 0-15 */
  uint32_t CommandData;    /* 32: raw data nibble */
  float Rate;              /* 36: Hz */
  uint32_t PulseWidth;     /* 40 */
} TAVORCOUNTER;
typedef TAVORCOUNTER PELLARCOUNTER;

/** One of the four 24-bit PWM generators (page 3). No field is range-checked. */
typedef struct TAVORpwm {
  uint32_t PwmNumber;      /* 0 */
  float Rate;              /* 4: Hz */
  float DutyCycle;         /* 8: percent */
  uint32_t Polarity;       /* 12 */
  uint32_t OutputEnable;   /* 16 */
  uint32_t Run;            /* 20 */
  uint32_t PwmCommand;     /* 24 */
  uint32_t PwmCommandData; /* 28 */
  uint32_t Divisor;        /* 32: written by TAVORPWMConfig, read by TAVORPWMCommand */
} TAVORpwm;
typedef TAVORpwm PELLARpwm;

/** A TAVOR user interrupt. Source 0 calls back after each notification of the A/D
 *  acquisition (Mode 2); sources 2 and 3 are interrupt types 0x400 and 0x800; source 4
 *  is type 4, the digital input BitSelect (0-21) on its Edge (1 rising, 0 falling). */
typedef struct TAVORUSERINT {
  uint32_t Enable;      /* 0: 0-1, checked only */
  BRDUSERFUNC UserFunc; /* 4: called with a null argument on the event thread */
  uint32_t Mode;        /* 8: 0-2 */
  uint32_t Source;      /* 12: 0-4 */
  uint32_t BitSelect;   /* 16: 0-21 */
  uint32_t Edge;        /* 20: 0-1 */
} TAVORUSERINT;

/** A PELLAR user interrupt: source 0 is type 0x400, sources 1 and 2 type 4. */
typedef struct PELLARUSERINT {
  BRDUSERFUNC UserFunc; /* 0 */
  uint32_t Mode;        /* 4: 0-2; only 0 installs or removes */
  uint32_t Source;      /* 8: 0-2 */
  uint32_t Enable;      /* 12: 0 removes, otherwise installs */
} PELLARUSERINT;

#pragma pack(pop)

/* Initialisation and release. A failed initialisation after the slot was taken
 * (PELLAR: identification byte not 0xD0, error 1; TAVOR: neither converter fitted,
 * error 3) leaves the handle in the block valid: release it with ...FreeBoard. */
BRDLIB_API BRDERROR TAVORInitBoard(BRDINITPARAMS *params, TAVORINFO *info);
BRDLIB_API BRDERROR PELLARInitBoard(BRDINITPARAMS *params, PELLARINFO *info);
BRDLIB_API BRDERROR TAVORFreeBoard(BRDHANDLE handle);
BRDLIB_API BRDERROR PELLARFreeBoard(BRDHANDLE handle);

/* Pages, LED, EEPROM, reference voltages, trim DACs. */
/** Pages 0-16; above 16 the result is 5 and no last error is recorded. */
BRDLIB_API BRDERROR TAVORSetPage(BoardInfo *board, uint8_t page);
BRDLIB_API BRDERROR PELLARSetPage(BoardInfo *board, uint8_t page);
/** Enable 1 lights the LED, 0 turns it off. */
BRDLIB_API BRDERROR TAVORLED(BoardInfo *board, uint32_t enable);
BRDLIB_API BRDERROR PELLARLED(BoardInfo *board, uint32_t enable);
/** Addresses 0-511. */
BRDLIB_API BRDERROR TAVOREEPROMRead(BoardInfo *board, uint32_t address, uint32_t *data);
BRDLIB_API BRDERROR PELLAREEPROMRead(BoardInfo *board, uint32_t address, uint32_t *data);
/** Addresses 0-127 and 256-511; the protected block 128-255 takes ...EEPROMWriteX. */
BRDLIB_API BRDERROR TAVOREEPROMWrite(BoardInfo *board, int32_t address, uint32_t data);
BRDLIB_API BRDERROR PELLAREEPROMWrite(BoardInfo *board, int32_t address, uint32_t data);
/** Addresses 0-511, the protected block with its own unlock. */
BRDLIB_API BRDERROR TAVOREEPROMWriteX(BoardInfo *board, uint32_t address, uint32_t data);
BRDLIB_API BRDERROR PELLAREEPROMWriteX(BoardInfo *board, uint32_t address, uint32_t data);
/** Trim DACs 0-11 (0-3 A/D, 4-7 D/A group A, 8-11 D/A group B), values 0-255. */
BRDLIB_API BRDERROR TAVORSetTrimDAC(BoardInfo *board, uint32_t trim_dac, uint32_t value);
BRDLIB_API BRDERROR PELLARSetTrimDAC(BoardInfo *board, uint32_t trim_dac, uint32_t value);
/** Sixteen entries; elements 6, 7, 14 and 15 are not stored and are left untouched. */
BRDLIB_API BRDERROR TAVORGetReferenceVoltages(BoardInfo *board, float *volts);
BRDLIB_API BRDERROR PELLARGetReferenceVoltages(BoardInfo *board, float *volts);
BRDLIB_API BRDERROR TAVORSetReferenceVoltages(BoardInfo *board, float *volts);
BRDLIB_API BRDERROR PELLARSetReferenceVoltages(BoardInfo *board, float *volts);

/* Counters and PWM. */
BRDLIB_API BRDERROR TAVORCounterConfig(BoardInfo *board, TAVORCOUNTER *counter);
BRDLIB_API BRDERROR PELLARCounterConfig(BoardInfo *board, PELLARCOUNTER *counter);
/** Rates of 5 Hz and more count the 50 MHz clock, slower ones 1 MHz; ClockSource
 *  comes back as 2 or 3. */
BRDLIB_API BRDERROR TAVORCounterSetRate(BoardInfo *board, TAVORCOUNTER *counter);
BRDLIB_API BRDERROR PELLARCounterSetRate(BoardInfo *board, PELLARCOUNTER *counter);
BRDLIB_API BRDERROR TAVORCounterRead(BoardInfo *board, TAVORCOUNTER *counter);
BRDLIB_API BRDERROR PELLARCounterRead(BoardInfo *board, PELLARCOUNTER *counter);
BRDLIB_API BRDERROR TAVORCounterFunction(BoardInfo *board, TAVORCOUNTER *counter);
BRDLIB_API BRDERROR PELLARCounterFunction(BoardInfo *board, PELLARCOUNTER *counter);
BRDLIB_API BRDERROR TAVORCounterReset(BoardInfo *board, uint32_t counter);
BRDLIB_API BRDERROR PELLARCounterReset(BoardInfo *board, uint32_t counter);
BRDLIB_API BRDERROR TAVORPWMConfig(BoardInfo *board, TAVORpwm *pwm);
BRDLIB_API BRDERROR PELLARPWMConfig(BoardInfo *board, PELLARpwm *pwm);
BRDLIB_API BRDERROR TAVORPWMStart(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR PELLARPWMStart(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR TAVORPWMStop(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR PELLARPWMStop(BoardInfo *board, uint32_t pwm);
/** PWM 0-3, or 0xFF for all. */
BRDLIB_API BRDERROR TAVORPWMReset(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR PELLARPWMReset(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR TAVORPWMCommand(BoardInfo *board, TAVORpwm *pwm);
BRDLIB_API BRDERROR PELLARPWMCommand(BoardInfo *board, PELLARpwm *pwm);

/* Digital I/O: TAVOR ports 0-2, PELLAR 0-3. A direction bit of 1 makes the line an
 * output; TAVOR port 0 takes 0 (input) or 1 (output) for the whole port. */
BRDLIB_API BRDERROR TAVORDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction);
BRDLIB_API BRDERROR PELLARDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction);
/** One direction per port (3 for TAVOR, 4 for PELLAR). */
BRDLIB_API BRDERROR TAVORDIOConfigAll(BoardInfo *board, uint32_t *directions);
BRDLIB_API BRDERROR PELLARDIOConfigAll(BoardInfo *board, uint32_t *directions);
BRDLIB_API BRDERROR TAVORDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value);
BRDLIB_API BRDERROR PELLARDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value);
BRDLIB_API BRDERROR TAVORDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value);
BRDLIB_API BRDERROR PELLARDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value);
/** Changes one bit of the byte last written to the port (not of what its lines read). */
BRDLIB_API BRDERROR TAVORDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                      uint32_t value);
BRDLIB_API BRDERROR PELLARDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                       uint32_t value);
BRDLIB_API BRDERROR TAVORDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                     uint32_t *value);
BRDLIB_API BRDERROR PELLARDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                      uint32_t *value);

/* User interrupts. TAVOR: configure, then run (arms the board), then cancel; one TAVOR
 * user interrupt at a time in the process. PELLAR: set installs and arms, stop removes. */
BRDLIB_API BRDERROR TAVORUserInterruptConfig(BoardInfo *board, TAVORUSERINT *user_int);
BRDLIB_API BRDERROR TAVORUserInterruptRun(BoardInfo *board, uint32_t source, uint32_t bit_select,
                                          uint32_t edge);
BRDLIB_API BRDERROR TAVORUserInterruptCancel(BoardInfo *board, uint32_t source);
BRDLIB_API BRDERROR PELLARUserInterruptSet(BoardInfo *board, PELLARUSERINT *user_int);
BRDLIB_API BRDERROR PELLARUserInterruptStop(BoardInfo *board, PELLARUSERINT *user_int);

#ifdef __cplusplus
}
#endif

/* The converters of TAVOR and PELLAR: A/D, D/A and waveforms. */
#include "brdlib_direct_analog.h"
/* The further analog boards: VORINHEX, and HOLTAN's records. */
#include "brdlib_direct_analog2.h"

/* The digital-only direct boards NAVIMAX and ZANDER. */
#include "brdlib_direct_digital.h"
/* Their auto-calibration and its reports. */
#include "brdlib_direct_cal.h"

#endif /* BRDLIB_DIRECT_H */
