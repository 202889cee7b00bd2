/* brdlib_direct_digital.h - the direct API of the digital-only FPGA boards NAVIMAX and
 * ZANDER (PCI): digital ports, counters, PWM and user interrupts, described by their
 * differences from TAVOR. Included from brdlib_direct.h; not meant to be included on
 * its own. */
#ifndef BRDLIB_DIRECT_DIGITAL_H
#define BRDLIB_DIRECT_DIGITAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * NAVIMAX and ZANDER decode one flat 256-byte I/O range, register n at BaseAddress +
 * n. ...InitBoard finds the card on the PCI bus by the vendor and device IDs of the
 * caller's block (vendor 0: the board's own IDs, written into the block) and its slot
 * selector, and writes the card's resources back into the block.
 *
 * Board type codes. Neither board has a code of its own: a program passes BRD_NAVIMAXE
 * (38) in the block's BoardType for both, which registers the card's I/O range and
 * interrupt with the user-interrupt service and no data queue. BRDTYPE_NAVIMAX and
 * BRDTYPE_ZANDER name it.
 *
 * One process-wide flag per model marks an armed user interrupt (set by ...Run,
 * cleared by ...Cancel): while it is set, ...UserInterruptConfig of any board of that
 * model fails with 16. ...FreeBoard stops the board's interrupt operations but leaves
 * the flag as it is.
 * ------------------------------------------------------------------------- */

#define BRDTYPE_NAVIMAX 38
#define BRDTYPE_ZANDER 38

#pragma pack(push, 1)

/** Filled by ZANDERInitBoard; every field unsigned 32-bit, each register zero-extended. */
typedef struct ZANDERINFO {
  uint32_t BaseAddress; /* 0 */
  uint32_t IntLevel;    /* 4 */
  uint32_t BoardId;     /* 8: register 121 (11) */
  uint32_t FpgaVersion; /* 12: register 120 */
  uint32_t IdReg123;    /* 16 */
  uint32_t IdReg122;    /* 20 */
  uint32_t IdReg125;    /* 24 */
  uint32_t IdReg124;    /* 28 */
  uint32_t IdReg127;    /* 32 */
  uint32_t IdReg126;    /* 36 */
} ZANDERINFO;

/** NAVIMAX counters and PWM take TAVOR's records. */
typedef TAVORCOUNTER NAVIMAXCOUNTER;
typedef TAVORpwm NAVIMAXPWM;
typedef TAVORpwm ZANDERPWM;

/** A ZANDER counter: TAVOR's fields in another order. No field is range-checked. */
typedef struct ZANDERCOUNTER {
  uint32_t CounterNumber;  /* 0: 0-7 */
  float Rate;              /* 4: Hz */
  uint32_t CounterData;    /* 8 */
  uint32_t ClockSource;    /* 12: 2 = 50 MHz, 3 = 1 MHz */
  uint32_t OutputEnable;   /* 16 */
  uint32_t OutputPolarity; /* 20 */
  uint32_t CountDirection; /* 24 */
  uint32_t Reload;         /* 28 */
  uint32_t CounterCommand; /* 32 */
  uint32_t CommandData;    /* 36 */
  uint32_t PulseWidth;     /* 40 */
} ZANDERCOUNTER;

/** A user interrupt: NAVIMAX sources 0-4, ZANDER 0-5 (0 and 5 are the same input). */
typedef struct NAVIMAXUSERINT {
  BRDUSERFUNC UserFunc; /* 0: called with a null argument on the event thread */
  uint32_t Mode;        /* 4: 0-2; NAVIMAX takes 0 only, ZANDER source 0 takes 0 only */
  uint32_t Source;      /* 8 */
} NAVIMAXUSERINT;
typedef NAVIMAXUSERINT ZANDERUSERINT;

#pragma pack(pop)

/* Initialisation and release. A card whose identification register (121) reads
 * wrong fails with 1 and keeps the handle in the block: release it with ...FreeBoard. */
BRDLIB_API BRDERROR NAVIMAXInitBoard(BRDINITPARAMS *params);
BRDLIB_API BRDERROR ZANDERInitBoard(BRDINITPARAMS *params, ZANDERINFO *info);
BRDLIB_API BRDERROR NAVIMAXFreeBoard(BRDHANDLE handle);
BRDLIB_API BRDERROR ZANDERFreeBoard(BRDHANDLE handle);
/** Do nothing and return 0. */
BRDLIB_API BRDERROR NAVIMAXEMain(void);
BRDLIB_API BRDERROR ZANDERMain(void);

/** 1 lights the LED, 0 turns it off. */
BRDLIB_API BRDERROR NAVIMAXLED(BoardInfo *board, uint32_t value);
BRDLIB_API BRDERROR ZANDERLED(BoardInfo *board, uint32_t value);
/** The two-bit configuration setting, 0-3. */
BRDLIB_API BRDERROR ZANDERConfig(BoardInfo *board, uint32_t value);

/* Digital I/O: NAVIMAX ports 0-11, ZANDER 0-5. NAVIMAX directions are masked per
 * port: ports 0, 1, 3 and 6-11 take bit 0 (the whole port), port 2 bits 0-1, ports 4
 * and 5 the whole byte; ZANDER takes the low byte of every direction. */
BRDLIB_API BRDERROR NAVIMAXDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction);
BRDLIB_API BRDERROR ZANDERDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction);
BRDLIB_API BRDERROR NAVIMAXDIOConfigAll(BoardInfo *board, uint32_t *directions);
BRDLIB_API BRDERROR ZANDERDIOConfigAll(BoardInfo *board, uint32_t *directions);
BRDLIB_API BRDERROR NAVIMAXDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value);
BRDLIB_API BRDERROR ZANDERDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value);
BRDLIB_API BRDERROR NAVIMAXDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value);
BRDLIB_API BRDERROR ZANDERDIOInputByte(BoardInfo *board, uint32_t port, uint32_t *value);
BRDLIB_API BRDERROR NAVIMAXDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                        uint32_t value);
BRDLIB_API BRDERROR ZANDERDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                       uint32_t value);
BRDLIB_API BRDERROR NAVIMAXDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                       uint32_t *value);
BRDLIB_API BRDERROR ZANDERDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                      uint32_t *value);

/* Counters: rates of 5 Hz and more count the 50 MHz clock, slower ones 1 MHz. */
/** Group 0 is counters 0-3, group 1 counters 4-7; enable 0 turns off both groups. */
BRDLIB_API BRDERROR NAVIMAXCounterOutputEnable(BoardInfo *board, uint32_t group, uint32_t enable);
BRDLIB_API BRDERROR NAVIMAXCounterSetRate(BoardInfo *board, uint32_t counter, float rate,
                                          uint32_t output_enable);
BRDLIB_API BRDERROR ZANDERCounterSetRate(BoardInfo *board, ZANDERCOUNTER *counter);
/** NAVIMAX leaves the last command byte written (0x41) in CounterCommand. */
BRDLIB_API BRDERROR NAVIMAXCounterConfig(BoardInfo *board, NAVIMAXCOUNTER *counter);
BRDLIB_API BRDERROR ZANDERCounterConfig(BoardInfo *board, ZANDERCOUNTER *counter);
BRDLIB_API BRDERROR NAVIMAXCounterFunction(BoardInfo *board, NAVIMAXCOUNTER *counter);
BRDLIB_API BRDERROR ZANDERCounterFunction(BoardInfo *board, ZANDERCOUNTER *counter);
BRDLIB_API BRDERROR NAVIMAXCounterRead(BoardInfo *board, NAVIMAXCOUNTER *counter);
BRDLIB_API BRDERROR ZANDERCounterRead(BoardInfo *board, ZANDERCOUNTER *counter);
BRDLIB_API BRDERROR ZANDERCounterReset(BoardInfo *board, uint32_t counter);

/* PWM generators 0-3. ZANDER's output enable also makes line n of port 5 an output. */
BRDLIB_API BRDERROR NAVIMAXPWMConfig(BoardInfo *board, NAVIMAXPWM *pwm);
BRDLIB_API BRDERROR ZANDERPWMConfig(BoardInfo *board, ZANDERPWM *pwm);
BRDLIB_API BRDERROR NAVIMAXPWMCommand(BoardInfo *board, NAVIMAXPWM *pwm);
BRDLIB_API BRDERROR ZANDERPWMCommand(BoardInfo *board, ZANDERPWM *pwm);
BRDLIB_API BRDERROR NAVIMAXPWMStart(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR ZANDERPWMStart(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR NAVIMAXPWMStop(BoardInfo *board, uint32_t pwm);
/** PWM 0-3, or 0xFF for all. */
BRDLIB_API BRDERROR ZANDERPWMStop(BoardInfo *board, uint32_t pwm);
BRDLIB_API BRDERROR ZANDERPWMReset(BoardInfo *board, uint32_t pwm);

/* User interrupts: configure (the callback installed, the board not armed), run (the
 * source's enable bit set), cancel. */
BRDLIB_API BRDERROR NAVIMAXUserInterruptConfig(BoardInfo *board, NAVIMAXUSERINT *user_int);
BRDLIB_API BRDERROR ZANDERUserInterruptConfig(BoardInfo *board, ZANDERUSERINT *user_int);
BRDLIB_API BRDERROR NAVIMAXUserInterruptRun(BoardInfo *board, uint32_t source);
BRDLIB_API BRDERROR ZANDERUserInterruptRun(BoardInfo *board, uint32_t source);
BRDLIB_API BRDERROR NAVIMAXUserInterruptCancel(BoardInfo *board, uint32_t source);
BRDLIB_API BRDERROR ZANDERUserInterruptCancel(BoardInfo *board, uint32_t source);

#ifdef __cplusplus
}
#endif

#endif /* BRDLIB_DIRECT_DIGITAL_H */
