/* brdlib_direct_digital.h - the direct API of the digital-only FPGA boards NAVIMAX and
 * ZANDER (PCI: digital ports, counters, PWM and user interrupts) and WISPDIOQ (ISA:
 * paged ports with lock bits, pull-up/down, serial-port configuration, EEPROM and edge
 * interrupts), described by their differences from TAVOR. Included from
 * brdlib_direct.h; not meant to be included on its own. */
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

/* ---------------------------------------------------------------------------
 * WISPDIOQ: sixteen registers from BaseAddress, +15 the page register (pages 0-2);
 * every operation ends with page 0 selected unless its description says otherwise.
 *
 * Board type code. WISPDIOQ has none of its own: a program passes 49, BRDTYPE_WISPDIOQ,
 * an ISA code without a board of the generic API, which registers the board's sixteen
 * ports and its interrupt IntLevel with the WISPDIOQ interrupt service (which reads and
 * clears the latched edges) and no data queue.
 *
 * WISPDIOQInitBoard leaves InUse 0: the generic API does not take the handle, and
 * brdFree does not release the board: WISPDIOQFreeBoard does. One WISPDIOQ digital
 * interrupt at a time in the process: while one is armed, WISPDIOQDigitalInterrupt on
 * any WISPDIOQ board fails with 16 until WISPDIOQDigitalInterruptCancel.
 * ------------------------------------------------------------------------- */

#define BRDTYPE_WISPDIOQ 49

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

/** Filled by WISPDIOQInitBoard from page 1; every field unsigned 32-bit. */
typedef struct WISPDIOQINFO {
  uint32_t Reserved0;        /* 0: left as the caller set it */
  uint32_t Reserved1;        /* 4: left as the caller set it */
  uint32_t IdReg13;          /* 8 */
  uint32_t IdReg14;          /* 12 */
  uint32_t BoardId;          /* 16: register 11 (0x10) */
  uint32_t IdReg12;          /* 20 */
  uint32_t SerialAddrConfig; /* 24: register 10 bit 6, 0 or 1 */
  uint32_t DioDirect;        /* 28: bit 5: 1 direction registers on page 2; 0 inverted data */
  uint32_t SerialConfig;     /* 32: bit 7 */
} WISPDIOQINFO;

/** A WISPDIOQ edge interrupt on ports 0-2: per port, the lines that interrupt and their
 *  configuration (each written to the board as its low byte). */
typedef struct WISPDIOQDINT {
  BRDUSERFUNC UserFunc;  /* 0: called with a null argument on the event thread */
  uint32_t IntEnable[3]; /* 4 */
  uint32_t IntConfig[3]; /* 16: bit n set: line n interrupts on its rising edge, else falling */
  uint32_t Spare;        /* 28: not used */
} WISPDIOQDINT;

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

/* WISPDIOQ. Ports 0-5; a byte operation takes 0-255. */
BRDLIB_API BRDERROR WISPDIOQInitBoard(BRDINITPARAMS *params, WISPDIOQINFO *info);
BRDLIB_API BRDERROR WISPDIOQFreeBoard(BRDHANDLE handle);
BRDLIB_API BRDERROR WISPDIOQLED(BoardInfo *board, uint32_t state);
BRDLIB_API BRDERROR WISPDIOQDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction);
BRDLIB_API BRDERROR WISPDIOQDIOConfigAll(BoardInfo *board, uint32_t *directions);
BRDLIB_API BRDERROR WISPDIOQDIOOutputByte(BoardInfo *board, uint32_t port, uint32_t value);
BRDLIB_API BRDERROR WISPDIOQDIOInputByte(BoardInfo *board, uint32_t port, uint32_t *value);
BRDLIB_API BRDERROR WISPDIOQDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                         uint32_t value);
BRDLIB_API BRDERROR WISPDIOQDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit,
                                        uint32_t *value);
/** One lock bit per port 0-5 (0x00-0x3F): a locked port keeps its outputs. */
BRDLIB_API BRDERROR WISPDIOQDIOLock(BoardInfo *board, uint32_t lock);
/** The pull-up/down configuration: bit n set pulls the undriven lines of port n up. */
BRDLIB_API BRDERROR WISPDIOQDIOConfigPUD(BoardInfo *board, uint32_t value);
/** Addresses 0-255. */
BRDLIB_API BRDERROR WISPDIOQEEPROMRead(BoardInfo *board, uint32_t address, uint32_t *data);
BRDLIB_API BRDERROR WISPDIOQEEPROMWrite(BoardInfo *board, uint32_t address, uint32_t data);
/** Serial ports 0-3: configuration byte 0x00-0x3F, I/O address / 8 (0x00-0x7F). */
BRDLIB_API BRDERROR WISPDIOQSerialPortConfig(BoardInfo *board, uint32_t port, uint32_t value);
BRDLIB_API BRDERROR WISPDIOQSerialPortAddressConfig(BoardInfo *board, uint32_t port,
                                                    uint32_t address);
/** The serial interrupt status register's I/O address / 4; the address is 0x100 or above. */
BRDLIB_API BRDERROR WISPDIOQSerialIntRegConfig(BoardInfo *board, uint32_t address);
BRDLIB_API BRDERROR WISPDIOQSerialIntReg(BoardInfo *board, uint32_t *value);
/** Pages 0-2, registers 0-15. */
BRDLIB_API BRDERROR WISPDIOQRegisterWrite(BoardInfo *board, uint32_t page, uint32_t reg,
                                          uint32_t value);
BRDLIB_API BRDERROR WISPDIOQRegisterRead(BoardInfo *board, uint32_t page, uint32_t reg,
                                         uint32_t *value);
/** Sub-pages 0-3 of page-0 registers 8-10. */
BRDLIB_API BRDERROR WISPDIOQSetSubPage(BoardInfo *board, uint32_t sub_page);
BRDLIB_API BRDERROR WISPDIOQDigitalInterrupt(BoardInfo *board, WISPDIOQDINT *d);
BRDLIB_API BRDERROR WISPDIOQDigitalInterruptCancel(BoardInfo *board);

#ifdef __cplusplus
}
#endif

#endif /* BRDLIB_DIRECT_DIGITAL_H */
