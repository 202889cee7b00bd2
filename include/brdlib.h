/* brdlib.h - the public C interface of brdlib, the PC/104 board library. */
#ifndef BRDLIB_H
#define BRDLIB_H

#include <stdint.h>

#if defined(__GNUC__)
#define BRDLIB_API __attribute__((visibility("default")))
#else
#define BRDLIB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Basic types
 * ------------------------------------------------------------------------- */

typedef uint16_t BRDHANDLE; /* registry slot 0..15 */
typedef uint8_t BRDERROR;   /* 0 = success */

/** The per-board record; applications only pass its pointer around. */
typedef struct BoardInfo BoardInfo;

/* ---------------------------------------------------------------------------
 * Error codes
 * ------------------------------------------------------------------------- */

#define BRDERR_NONE 0
#define BRDERR_HARDWARE_FAILURE 1
#define BRDERR_SOFTWARE_FAILURE 2
#define BRDERR_NOT_SUPPORTED_BY_HARDWARE 3
#define BRDERR_NOT_SUPPORTED_BY_SOFTWARE 4
#define BRDERR_INVALID_PARAMETER 5
#define BRDERR_ALTERNATE_INT_IN_PROGRESS 6
#define BRDERR_NO_INT_IN_PROGRESS 7
#define BRDERR_DATA_OVERRUN_BUFFER 8
#define BRDERR_UNKNOWN_ERROR 9
#define BRDERR_OPERATION_ALREADY_PAUSED 10
#define BRDERR_OVERFLOW 11
#define BRDERR_INVALID_FUNCTION 12
#define BRDERR_HEADER_VERSION_MISMATCH 13
#define BRDERR_INVALID_BOARD_TYPE 14
#define BRDERR_MAX_BOARDS_REACHED 15
#define BRDERR_ACQUIRE_TIMED_OUT 16
#define BRDERR_INVALID_DRIVER_HANDLE 17
#define BRDERR_INVALID_DRIVER_VERSION 18
#define BRDERR_DRIVER_BOARD_INIT_FAILURE 19
#define BRDERR_OPERATION_TIMED_OUT 20
#define BRDERR_KERNEL_PLUGIN_INIT_FAILURE 21
#define BRDERR_THREAD_INIT_FAILURE 22

/* ---------------------------------------------------------------------------
 * Library version accepted by brdInit
 * ------------------------------------------------------------------------- */

#define BRDLIB_HEADER_VERSION 0x0700

/* ---------------------------------------------------------------------------
 * Command codes (the high nibble groups them)
 * ------------------------------------------------------------------------- */

#define BRDCMD_INIT                          0x0000
#define BRDCMD_FREE                          0x0001
#define BRDCMD_INITBOARD                     0x0002
#define BRDCMD_FREEBOARD                     0x0003
#define BRDCMD_PCIINITBOARD                  0x0005
#define BRDCMD_ADSETSETTINGS                 0x1000
#define BRDCMD_ADSAMPLE                      0x1001
#define BRDCMD_ADSCAN                        0x1002
#define BRDCMD_ADSAMPLEINT                   0x1003
#define BRDCMD_ADSCANINT                     0x1004
#define BRDCMD_ADSETCHANNEL                  0x1006
#define BRDCMD_ADSETSCAN                     0x1007
#define BRDCMD_ADSETGAINTABLE                0x1008
#define BRDCMD_DACONVERT                     0x2001
#define BRDCMD_DACONVERTSCAN                 0x2002
#define BRDCMD_DACONVERTSCANINT              0x2003
#define BRDCMD_DASETSETTINGS                 0x2004
#define BRDCMD_WGCOMMAND                     0x2005
#define BRDCMD_WGCONFIGSET                   0x2006
#define BRDCMD_WGCONFIGGET                   0x2007
#define BRDCMD_WGBUFFERSET                   0x2008
#define BRDCMD_DAFUNCTION                    0x2009
#define BRDCMD_DAUPDATE                      0x200A
#define BRDCMD_DIOSETCONFIG                  0x3000
#define BRDCMD_DIOINPUTBYTE                  0x3001
#define BRDCMD_DIOOUTPUTBYTE                 0x3002
#define BRDCMD_DIOINPUTWORD                  0x3003
#define BRDCMD_DIOOUTPUTWORD                 0x3004
#define BRDCMD_DIOINPUTBIT                   0x3005
#define BRDCMD_DIOINPUTINT                   0x3008
#define BRDCMD_DIOOUTPUTINT                  0x3009
#define BRDCMD_DIOOUTPUTBIT                  0x300A
#define BRDCMD_KORMANDIOOUTPUTBYTE           0x300B
#define BRDCMD_KORMANDIOINPUTBYTE            0x300C
#define BRDCMD_DIOSETPORTCONFIG              0x300E
#define BRDCMD_DIOGETCONFIG                  0x300F
#define BRDCMD_DIOGETPORTCONFIG              0x300F
#define BRDCMD_SETRELAY                      0x3064
#define BRDCMD_GETRELAY                      0x3065
#define BRDCMD_SETRELAYMULTI                 0x3066
#define BRDCMD_GETRELAYMULTI                 0x3067
#define BRDCMD_MERLOSETMMR                   0x4000
#define BRDCMD_MERLOSETCMR                   0x4001
#define BRDCMD_MERLOCOUNTERCONTROL           0x4002
#define BRDCMD_MERLOSETLOADREGISTER          0x4004
#define BRDCMD_MERLOSETHOLDREGISTER          0x4005
#define BRDCMD_MERLOREADHOLDREGISTER         0x4006
#define BRDCMD_MERLOSPECIALCOUNTERFUNCTION   0x4007
#define BRDCMD_MERLOMEASUREFREQUENCY         0x400A
#define BRDCMD_MERLOMEASUREPERIOD            0x400B
#define BRDCMD_MERLORESET                    0x400C
#define BRDCMD_MERLOPULSEWIDTHMODULATION     0x400D
#define BRDCMD_COUNTERSETRATE                0x5000
#define BRDCMD_COUNTERDIRECTSET              0x5001
#define BRDCMD_COUNTERREAD                   0x5002
#define BRDCMD_COUNTERSETRATESINGLE          0x5004
#define BRDCMD_COUNTERFUNCTION               0x5005
#define BRDCMD_ADAUTOCAL                     0x6000
#define BRDCMD_ADCALVERIFY                   0x6001
#define BRDCMD_DAAUTOCAL                     0x6004
#define BRDCMD_DACALVERIFY                   0x6005
#define BRDCMD_SETCALMUX                     0x600E
#define BRDCMD_GETREFERENCEVOLTAGES          0x600F
#define BRDCMD_SETREFERENCEVOLTAGES          0x6010
#define BRDCMD_DAGETOFFSETS                  0x6011
#define BRDCMD_DASETOFFSETS                  0x6012
#define BRDCMD_AACCOMMAND                    0x6013
#define BRDCMD_AACGETSTATUS                  0x6014
#define BRDCMD_PICOUTP                       0x6015
#define BRDCMD_PICINP                        0x6016
#define BRDCMD_PICPROGENABLE                 0x6017
#define BRDCMD_PICPROGSET                    0x6018
#define BRDCMD_DAMONITORSELECT               0x6019
#define BRDCMD_PICPROGGET                    0x6019
#define BRDCMD_USERINT                       0x7000
#define BRDCMD_GETSTATUS                     0x7001
#define BRDCMD_CANCELOPTYPE                  0x7002
#define BRDCMD_PAUSEOP                       0x7003
#define BRDCMD_RESUMEOP                      0x7004
#define BRDCMD_GETEEPROM                     0x700C
#define BRDCMD_SETEEPROM                     0x700D
#define BRDCMD_WISPDIOSETSTATE               0x700E
#define BRDCMD_WISPDIOGETSTATE               0x700F
#define BRDCMD_SETUSERINTERRUPTFUNCTION      0x7010
#define BRDCMD_WATCHDOGENABLE                0x7013
#define BRDCMD_WATCHDOGDISABLE               0x7014
#define BRDCMD_WATCHDOGTRIGGER               0x7015
#define BRDCMD_WISPDIORESETINT               0x7016
#define BRDCMD_PWMLOAD                       0x7017
#define BRDCMD_PWMCONFIG                     0x7018
#define BRDCMD_PWMCLEAR                      0x7019
#define BRDCMD_PWMFUNCTION                   0x701A
#define BRDCMD_SETTRIMDAC                    0x701B
#define BRDCMD_ENHANCEDFEATURESENABLE        0x701D
#define BRDCMD_INTERRUPTCONTROL              0x701E
#define BRDCMD_CAPABILITIESREAD              0x7020
#define BRDCMD_FPCOMMAND                     0x7021
#define BRDCMD_BOARDRESET                    0x7022
#define BRDCMD_GETBOARDCONFIG                0x7023
#define BRDCMD_RESTORECALIBRATION            0x7024
#define BRDCMD_COMMAND                       0x7025
#define BRDCMD_INTERRUPTCONFIG               0x7026
#define BRDCMD_DIOCTRMODE                    0x7027
#define BRDCMD_SETPAGE                       0x7028
#define BRDCMD_PWMCOMMAND                    0x7029
#define BRDCMD_OPTOINPUTBYTE                 0x8000
#define BRDCMD_OPTOINPUTBIT                  0x8001
#define BRDCMD_OPTOGETPOLARITY               0x8002
#define BRDCMD_OPTOGETSTATE                  0x800A
#define BRDCMD_OPTOSETSTATE                  0x800B

/* ---------------------------------------------------------------------------
 * Board type codes and their macro names
 * ------------------------------------------------------------------------- */

#define BRD_KORVEL           0
#define BRD_VORIN            1
#define BRD_PALIX            2
#define BRD_NEDRA            3
#define BRD_KORVA            4
#define BRD_TIBEL            5
#define BRD_ROTHA            6
#define BRD_MERLO            7
#define BRD_HASKO            8
#define BRD_LUVEN            9
#define BRD_FENDA            10
#define BRD_VORINTA          11
#define BRD_KORMAN           12
#define BRD_KORMANB          12
#define BRD_WISPDIO          13
#define BRD_VORINSE          14
#define BRD_KORVAB           15
#define BRD_KORVELB          16
#define BRD_TORNEL           17
#define BRD_WISPA            18
#define BRD_ZELD             19
#define BRD_JANTOR           20
#define BRD_HALBEN           21
#define BRD_KORSIL           22
#define BRD_KORSILB          22
#define BRD_FENDADIO         23
#define BRD_SELWIN           24
#define BRD_WISPOPTO         24
#define BRD_DIO82C55         24
#define BRD_MIRADA           25
#define BRD_OSTRAL           26
#define BRD_KORMANE          27
#define BRD_KORMANEB         27
#define BRD_VANTIS           28
#define BRD_NAVILAB          29
#define BRD_NAVILA           30
#define BRD_NAVIRO           31
#define BRD_RUFEL            32
#define BRD_MIRADAII         33
#define BRD_KORMANI          34
#define BRD_KORMANIB         34
#define BRD_QUILLA           35
#define BRD_ARGOLA           36
#define BRD_TESSIN           37
#define BRD_NAVIMAXE         38
#define BRD_NEDRAHEX         39
#define BRD_PELLAR           41
#define BRD_MIRADAIII        42
#define BRD_NUVIK            43
#define BRD_VORINHEX         44
#define BRD_VORINHEXB        45
#define BRD_TEST             126
#define BRDTYPE_40 40    /* no macro name */
#define BRDTYPE_RAW 127  /* raw board: port access and user interrupts only */
#define BRDTYPE_UNKNOWN 254 /* brdGetBoardMacro's answer for an unknown name */

#pragma pack(push, 1)

/** Filled by brdGetLastError; Text points at the library's own buffer. */
typedef struct BRDLASTERROR {
  uint8_t Code;
  char *Text;
} BRDLASTERROR;

/** The board initialisation block, 105 bytes. ISA boards use bytes 0..74 in this
 *  layout; a PCI initialisation reads the same block as BRDPCIINITPARAMS. */
typedef struct BRDINITPARAMS {
  uint8_t BoardType;       /* 0: written by brdInitBoard/brdPCIInitBoard */
  uint16_t Handle;         /* 1: out, the registry slot */
  uint16_t BaseAddress;    /* 3 */
  uint8_t IntLevel;        /* 5 */
  uint8_t Settings[43];    /* 6..48: board-specific settings */
  uint16_t RangeLength;    /* 49: raw board type only */
  uint8_t Setting51;       /* 51 */
  uint32_t ClockFrequency; /* 52 */
  uint8_t Settings56[19];  /* 56..74 */
  uint8_t Unused75[30];    /* 75..104: used by the PCI layout only */
} BRDINITPARAMS;

/** The PCI layout of the same block; from offset 3 on its fields are outputs. */
typedef struct BRDPCIINITPARAMS {
  uint8_t BoardType;        /* 0 */
  uint16_t Handle;          /* 1: out */
  uint32_t MemoryBase[6];   /* 3: out, physical bases of the memory ranges */
  uint32_t MemoryMapped[6]; /* 27: out, where the library maps them */
  uint32_t IoBase[6];       /* 51: out, I/O range bases */
  uint32_t Interrupt[6];    /* 75: out, interrupt resources */
  uint8_t SlotSelector;     /* 99: device (slot) number of the wanted card */
  uint16_t DeviceId;        /* 100 */
  uint16_t VendorId;        /* 102: 0 = the board's defaults */
  uint8_t IoRangeIndex;     /* 104 */
} BRDPCIINITPARAMS;

/** Status of a board's interrupt operations (brdGetStatus). */
typedef struct BRDOPSTATUS {
  uint32_t OpTypes;
  uint32_t Transfers;
  uint32_t TotalTransfers;
  uint32_t DaTransfers;
  uint32_t DaTotalTransfers;
  uint32_t Overflows;
} BRDOPSTATUS;

typedef void (*BRDUSERFUNC)(void *);

/** Install (Mode 1, 2) or clear (Mode 0) the callback of one interrupt type. */
typedef struct BRDUSERINTFUNC {
  BRDUSERFUNC Func;
  uint8_t Mode;
  uint32_t IntType;
} BRDUSERINTFUNC;

/** Start a user interrupt. */
typedef struct BRDUSERINT {
  uint8_t IntSource;
  uint8_t Unused1;
  uint8_t ClockSource;
  float Rate;
  uint32_t IntType; /* out */
  BRDUSERFUNC Func;
} BRDUSERINT;

/* ---------------------------------------------------------------------------
 * Analog records
 * ------------------------------------------------------------------------- */

/** A/D converter settings (brdADSetSettings; the A/D conversions read Gain, Range
 *  and Polarity). */
typedef struct BRDADSETTINGS {
  uint8_t CurrentChannel; /* 0 */
  uint8_t Gain;           /* 1: gain code 0..3 */
  uint8_t Range;          /* 2: range code */
  uint8_t Polarity;       /* 3: 0 bipolar, 1 unipolar */
  uint8_t LoadCal;        /* 4: nonzero loads the stored calibration */
  uint8_t ScanInterval;   /* 5: scan interval code */
  uint8_t AdDiff;         /* 6: 0 single-ended, 1 differential */
  uint8_t Setting7;       /* 7..22: read by the TESSIN board only */
  uint32_t Setting8;
  uint32_t Setting12;
  uint32_t Setting16;
  uint8_t Setting20;
  uint8_t Setting21;
  uint8_t Setting22;
} BRDADSETTINGS;

/** A channel range, and the buffer that receives one sample per channel. */
typedef struct BRDADSCAN {
  uint8_t LowChannel;    /* 0 */
  uint8_t HighChannel;   /* 1 */
  int16_t *SampleValues; /* 2: LowChannel first */
} BRDADSCAN;

/** An interrupt-driven A/D or D/A transfer. */
typedef struct BRDINTXFER {
  uint32_t NumConversions;   /* 0: buffer size in samples */
  float ConversionRate;      /* 4: Hz */
  float ActualRate;          /* 8: out, the rate the pacer was set to */
  uint32_t Cycle;            /* 12: nonzero: continuous */
  uint32_t InternalClock;    /* 16: nonzero: paced by the on-board clock */
  uint8_t LowChannel;        /* 20 */
  uint8_t HighChannel;       /* 21 */
  uint32_t ExternalControl;  /* 22: board-specific external-control option */
  uint32_t ExternalControl2; /* 26: second external-control option */
  uint16_t *SampleBuffer;    /* 30 */
  uint32_t FifoEnable;       /* 34: nonzero: FIFO-sized blocks */
  uint16_t FifoDepth;        /* 38: samples per interrupt */
  uint32_t DumpThreshold;    /* 40: samples between notifications; 0 = per buffer */
  uint32_t Unused44;         /* 44 */
  uint8_t SbcOption;         /* 48: option of the single-board computers */
} BRDINTXFER;

/** Gain codes, one per channel from channel 0. */
typedef struct BRDGAINTABLE {
  uint8_t Gain[32];
} BRDGAINTABLE;

/** D/A converter settings (brdDASetSettings; the D/A conversions read Polarity and
 *  DARange). */
typedef struct BRDDASETTINGS {
  uint8_t Polarity; /* 0 */
  uint8_t LoadCal;  /* 1 */
  uint8_t DARange;  /* 2: full-scale output in volts */
  uint8_t Range;    /* 3: range code 0..3 */
  uint8_t Setting4; /* 4..8: board-specific */
  uint8_t Setting5;
  uint8_t Setting6;
  uint8_t Setting7;
  uint8_t Setting8;
} BRDDASETTINGS;

/** Codes for several D/A channels at once. */
typedef struct BRDDASCAN {
  uint32_t ChannelEnable[16]; /* 0: nonzero entry n updates channel n */
  uint32_t *OutputCodes;      /* 64: entry n for channel n */
} BRDDASCAN;

/** Waveform generator configuration. */
typedef struct BRDWGCONFIG {
  uint32_t Depth;  /* 64..1024, a multiple of 64 */
  uint32_t Bits32; /* code for bits 3..2 of the configuration register */
  uint32_t Bits10; /* code for bits 1..0 */
} BRDWGCONFIG;

/** Auto-calibration, in its A/D view or its D/A view. */
typedef struct BRDAUTOCAL {
  union {
    struct {
      uint8_t AdMode;       /* 0: setting code, 255 = all */
      uint8_t BootMode;     /* 1: setting whose values become the power-up values */
      uint8_t Unused2[8];   /* 2 */
      double References[7]; /* 10: out, the reference voltages used */
    };
    struct {
      uint32_t DaRangeMeasured; /* 0: out */
      uint32_t DaUnipolar;      /* 4: out */
      double DaRange;           /* 8: volts */
      uint8_t Unused16[12];     /* 16 */
      uint8_t DaMode;           /* 28: D/A mode, 255 = every valid mode */
      uint8_t DaBootMode;       /* 29 */
      uint8_t DaRounds[8];      /* 30: out, converging round of each mode */
    };
  };
} BRDAUTOCAL;

/** A/D calibration verify. */
typedef struct BRDADCALPARAMS {
  uint8_t AdMode;       /* 0 */
  uint8_t Unused1;      /* 1 */
  float OffsetError;    /* 2: out, A/D codes */
  float GainError;      /* 6: out */
  double References[7]; /* 10: out */
} BRDADCALPARAMS;

/** D/A calibration verify. */
typedef struct BRDDACALPARAMS {
  uint32_t DaRangeMeasured; /* 0: out */
  uint32_t DaUnipolar;      /* 4: out */
  double DaRange;           /* 8: volts; 0 = measure */
  float OffsetError;        /* 16: out, D/A codes */
  float GainError;          /* 20: out */
  uint8_t Unused24[4];      /* 24 */
  uint8_t DaMode;           /* 28: D/A mode */
} BRDDACALPARAMS;

/* ---------------------------------------------------------------------------
 * Digital, counter, watchdog and PWM records
 * ------------------------------------------------------------------------- */

/** Built by the digital, relay and opto exports; outputs are read back from it. */
typedef struct BRDDIOPARAMS {
  uint8_t Port;   /* 0: port, relay group or relay number */
  uint8_t Value;  /* 1: byte (or bit) written or read */
  uint16_t Word;  /* 2: 16-bit value written or read */
  uint8_t Bit;    /* 4: bit number within the port */
  uint8_t Config; /* 5: port configuration written or read */
  uint8_t Unused6[2];
} BRDDIOPARAMS;

/** Read-back of one counter. */
typedef struct BRDCTRREADBACK {
  uint32_t CtrValue;
  uint8_t CtrStatus;
} BRDCTRREADBACK;

/** The counter record. */
typedef struct BRDCR {
  uint8_t CtrCtrl;           /* 0: control or command byte */
  uint8_t CtrNum;            /* 1: counter number */
  uint32_t CtrData;          /* 2: value to load */
  BRDCTRREADBACK Counter[3]; /* 6, 11, 16: counters 0, 1 and 2 */
} BRDCR;

/** Watchdog timer values (brdWatchdogEnable). */
typedef struct BRDWDPARAMS {
  uint16_t Timer16; /* 0 */
  uint8_t Timer8;   /* 2 */
  uint8_t Options;  /* 3 */
} BRDWDPARAMS;

/** Pulse-width modulation. */
typedef struct BRDPWM {
  double OutputFreq; /* 0: Hz */
  float DutyCycle;   /* 8: percent, 0..100 */
  uint8_t Polarity;  /* 12: 0 or 1 */
  uint8_t PwmNum;    /* 13: PWM circuit 0..3 */
  uint32_t Enable;   /* 14: read by the JANTOR board only */
  uint8_t Command;   /* 18: command byte of the TESSIN and NAVIMAXE boards */
} BRDPWM;

/** An address and a data byte (EEPROM, trim DACs, PIC). */
typedef struct BRDADDRDATA {
  uint32_t Address; /* 0 */
  uint8_t Data;     /* 4 */
} BRDADDRDATA;

/** AM9513 multi-counter command: an action and a counter mask per chip. */
typedef struct BRDMERLOMULTICTRL {
  uint8_t Group1Action;
  uint8_t Group1Mask;
  uint8_t Group2Action;
  uint8_t Group2Mask;
} BRDMERLOMULTICTRL;

/** AM9513 pulse-width modulation. */
typedef struct BRDMERLOPWM {
  uint8_t Init;       /* 0: nonzero = full set-up */
  uint8_t Counter;    /* 1: 1..10 */
  float OutputFreq;   /* 2: Hz */
  float DutyCycle;    /* 6: percent */
  uint32_t ClockUsed; /* 10: out */
  uint16_t LowCount;  /* 14: out */
  uint16_t HighCount; /* 16: out */
  uint8_t Static;     /* 18: state kept between calls */
} BRDMERLOPWM;

/** AM9513 master mode register (brdMERLOSetMMR). */
typedef struct BRDMERLOMASTERMODE {
  uint8_t Group;       /* 0: chip 1 or 2 */
  uint8_t FoutDivider; /* 1: 1..16 */
  uint8_t FoutSource;  /* 2: 0..15 */
  uint8_t Compare1;    /* 3: flag */
  uint8_t Compare2;    /* 4: flag */
  uint8_t TodMode;     /* 5: 0..3 */
} BRDMERLOMASTERMODE;

/** AM9513 counter mode register (brdMERLOSetCMR). */
typedef struct BRDMERLOCOUNTERMODE {
  uint8_t Counter;      /* 0: 1..10 */
  uint8_t Gating;       /* 1: 0..8 */
  uint8_t GateEdge;     /* 2: flag, mode bit 12 */
  uint8_t Source;       /* 3: 0..15 (11..15: 4 MHz, 400 kHz, 40 kHz, 4 kHz, 400 Hz) */
  uint8_t SpecialGate;  /* 4: flag, mode bit 7 */
  uint8_t ReloadSource; /* 5: flag, mode bit 6 (reload from load and hold) */
  uint8_t Repeat;       /* 6: flag, mode bit 5 */
  uint8_t Bcd;          /* 7: flag, mode bit 4 */
  uint8_t CountUp;      /* 8: flag, mode bit 3 */
  uint8_t Output;       /* 9: 0..5 */
} BRDMERLOCOUNTERMODE;

/** One AM9513 counter's clear, set, step or alarm (brdMERLOSpecialCounterFunction). */
typedef struct BRDMERLOSPECIALFUNCTION {
  uint8_t Counter;     /* 0: 1..10 */
  uint8_t Action;      /* 1: 0 clear output, 1 set output, 2 step, 3 alarm */
  uint16_t AlarmValue; /* 2: action 3 */
} BRDMERLOSPECIALFUNCTION;

#pragma pack(pop)

/* ---------------------------------------------------------------------------
 * Library lifecycle, board initialisation and release, board macro names
 * ------------------------------------------------------------------------- */

/** Opens the library; `version` must be BRDLIB_HEADER_VERSION. */
BRDLIB_API BRDERROR brdInit(uint16_t version);
/** Frees every board still open and closes the library: 0. A user interrupt function
 *  or callback runs on the library's event thread, which the close stops and waits
 *  for; called from there brdFree does nothing and fails with error 2
 *  (BRDERR_SOFTWARE_FAILURE) and the text "CANNOT CLOSE THE LIBRARY FROM A USER
 *  INTERRUPT FUNCTION": close the library once the callback has returned. brdInit
 *  called from there fails with error 2 as on an open library. A process that exits
 *  without brdFree has the library's threads stopped on its way out (a callback under
 *  way is let finish). */
BRDLIB_API BRDERROR brdFree(void);
/** Initialises an ISA board of `board_type` from `params`; the handle comes back in
 *  `*handle` (and in params->Handle), also when the initialisation fails. */
BRDLIB_API BRDERROR brdInitBoard(uint8_t board_type, BRDINITPARAMS *params, BRDHANDLE *handle);
/** The same for a PCI board; `params` is read in the BRDPCIINITPARAMS layout. */
BRDLIB_API BRDERROR brdPCIInitBoard(uint8_t board_type, BRDINITPARAMS *params,
                                    BRDHANDLE *handle);
/** Releases a board. Only the low 16 bits of `handle` are used. It returns once no
 *  callback of the board runs any more (a callback under way meanwhile finds the board
 *  gone); called from a callback, it does not wait for callbacks. */
BRDLIB_API BRDERROR brdFreeBoard(uint32_t handle);
/** The type code of a macro name ("BRD_KORMAN", letters in any case); 254 and error 5
 *  when the name is unknown. */
BRDLIB_API BRDERROR brdGetBoardMacro(const char *name, uint8_t *code);

/* ---------------------------------------------------------------------------
 * Interrupt operations and user interrupt functions
 * ------------------------------------------------------------------------- */

BRDLIB_API BRDERROR brdGetStatus(uint32_t handle, BRDOPSTATUS *status);
/** Cancels the running operation of one interrupt type (a one-bit mask). Once it
 *  returns nothing more is written to the operation's buffer and no callback of it runs
 *  any more (called from a callback, it does not wait for that callback); the same holds
 *  for brdCancelOp, and for an operation that brdGetStatus stops. */
BRDLIB_API BRDERROR brdCancelOpType(uint32_t handle, uint32_t int_type);
/** Cancels every running interrupt operation of the board. */
BRDLIB_API BRDERROR brdCancelOp(uint32_t handle);
/** Accepted by the types that list them; pausing is not implemented. */
BRDLIB_API BRDERROR brdPauseOp(uint32_t handle);
BRDLIB_API BRDERROR brdResumeOp(uint32_t handle);
/** Sets the callback of each of the twelve interrupt types in turn; `func->IntType`
 *  is left at the last mask tried. */
BRDLIB_API BRDERROR brdSetUserInterruptFunction(uint32_t handle, BRDUSERINTFUNC *func);
BRDLIB_API BRDERROR brdSetUserInterruptFunctionType(uint32_t handle, BRDUSERINTFUNC *func,
                                                    uint32_t int_type);
BRDLIB_API BRDERROR brdClearUserInterruptFunction(uint32_t handle);
BRDLIB_API BRDERROR brdClearUserInterruptFunctionType(uint32_t handle, uint32_t int_type);
/** Starts a user interrupt calling `func`; the chosen type comes back in IntType. */
BRDLIB_API BRDERROR brdUserInt(uint32_t handle, BRDUSERINT *user_int, BRDUSERFUNC func);
/** The same with the callback already in user_int->Func. */
BRDLIB_API BRDERROR brdUserIntVB(uint32_t handle, BRDUSERINT *user_int);

/* ---------------------------------------------------------------------------
 * Errors
 * ------------------------------------------------------------------------- */

BRDLIB_API BRDERROR brdGetLastError(BRDLASTERROR *last_error);
BRDLIB_API char *brdGetErrorString(BRDERROR code);

/* ---------------------------------------------------------------------------
 * Board registry
 * ------------------------------------------------------------------------- */

/** The record of slot `handle`, or NULL above 15. */
BRDLIB_API BoardInfo *BRDGetBoardInfo(BRDHANDLE handle);

/* ---------------------------------------------------------------------------
 * Raw port and register access, timing
 * ------------------------------------------------------------------------- */

BRDLIB_API BRDERROR brdInp(uint32_t port, uint8_t *value);
BRDLIB_API BRDERROR brdInpw(uint32_t port, uint16_t *value);
BRDLIB_API BRDERROR brdInpl(uint32_t port, uint32_t *value);
BRDLIB_API BRDERROR brdInpws(uint32_t port, uint16_t *buffer, uint32_t count);
BRDLIB_API BRDERROR brdOutp(uint32_t port, uint32_t value);
BRDLIB_API BRDERROR brdOutpw(uint32_t port, uint32_t value);
BRDLIB_API BRDERROR brdOutpl(uint32_t port, uint32_t value);
BRDLIB_API BRDERROR brdOutpws(uint32_t port, uint16_t *buffer, uint32_t count);

BRDLIB_API BRDERROR brdRegisterRead(uint32_t handle, uint16_t offset, uint8_t *value);
BRDLIB_API BRDERROR brdRegisterWrite(uint32_t handle, uint16_t offset, uint8_t value);
BRDLIB_API BRDERROR BRDRegisterRead(BoardInfo *board, uint32_t page, uint32_t reg,
                                    uint32_t *value);
BRDLIB_API BRDERROR BRDRegisterWrite(BoardInfo *board, uint32_t page, uint32_t reg,
                                     uint32_t value);

BRDLIB_API BRDERROR BRDWaitForBit(uint32_t port, uint8_t bit, uint8_t value,
                                  uint32_t timeout_ms);
BRDLIB_API BRDERROR brdSleep(uint32_t ms);
BRDLIB_API BRDERROR brdGetTime(uint32_t *ms);
/** Kept for old programs: the priority is ignored and nothing is done. */
BRDLIB_API BRDERROR brdSetSystemPriority(uint32_t priority);

/* ---------------------------------------------------------------------------
 * Generic API. Every export takes the board handle first (only its low 16 bits
 * are used), checks its pointer arguments and sends one command to the board.
 * ------------------------------------------------------------------------- */

/* A/D */
BRDLIB_API BRDERROR brdADSetSettings(uint32_t handle, BRDADSETTINGS *settings);
BRDLIB_API BRDERROR brdADSetChannel(uint32_t handle, uint8_t low_channel, uint8_t high_channel);
BRDLIB_API BRDERROR brdADSetScan(uint32_t handle, BRDADSCAN *scan);
BRDLIB_API BRDERROR brdADSample(uint32_t handle, int16_t *sample);
/** Average of `count` samples. */
BRDLIB_API BRDERROR brdADSampleAvg(uint32_t handle, double *average, int32_t count);
BRDLIB_API BRDERROR brdADScan(uint32_t handle, BRDADSCAN *scan, int16_t *samples);
/** Per-channel averages of `count` scans of at most 32 channels; the record's
 *  SampleValues is null afterwards. */
BRDLIB_API BRDERROR brdADScanAvg(uint32_t handle, BRDADSCAN *scan, double *averages, int32_t count);
/** Interrupt-driven A/D into the record's SampleBuffer. Counted from the start (and on
 *  through the passes of a Cycle buffer), sample k is of channel LowChannel + k modulo
 *  the channels of the range, whether each conversion is a scan (brdADScanInt) or steps
 *  through the range (brdADSampleInt).
 *  After a FIFO overflow (boards of the FIFO family) the conversions the board lost and
 *  those still in its FIFO are not in the buffer: the positions up to the next multiple
 *  of the channel count are passed over and keep what they held, and the acquisition
 *  goes on there with LowChannel, later in time. So every sample stays in its channel's
 *  slot. Passed-over positions count as transferred; brdGetStatus counts the overflow in
 *  Overflows (one per status that finds any) and leaves 11 "FIFO OVERFLOW" as the last
 *  error.
 *  The single-board computers (MIRADA, MIRADAII, MIRADAIII, ZELD, VANTIS, QUILLA) cannot
 *  tell which of their sources interrupted: while an A/D transfer runs, a D/A transfer
 *  or user interrupt fails with 6 "A/D INTERRUPT ALREADY IN PROGRESS", and while one of
 *  those runs an A/D transfer fails with 6 "D/A OR USER INTERRUPT ALREADY IN PROGRESS". */
BRDLIB_API BRDERROR brdADSampleInt(uint32_t handle, BRDINTXFER *transfer);
BRDLIB_API BRDERROR brdADScanInt(uint32_t handle, BRDINTXFER *transfer);
BRDLIB_API BRDERROR brdADSetGainTable(uint32_t handle, BRDGAINTABLE *table);
/** Kept for old programs: does nothing and returns 0. */
BRDLIB_API BRDERROR brdADSampleSleep(uint32_t handle, uint32_t value);

/* D/A and waveform generator */
BRDLIB_API BRDERROR brdDAConvert(uint32_t handle, uint8_t channel, uint32_t code);
BRDLIB_API BRDERROR brdDAConvertScan(uint32_t handle, BRDDASCAN *scan);
BRDLIB_API BRDERROR brdDAConvertScanInt(uint32_t handle, BRDINTXFER *transfer);
BRDLIB_API BRDERROR brdDASetSettings(uint32_t handle, BRDDASETTINGS *settings);
/** D/A settings with this polarity, LoadCal 1 and everything else 0. */
BRDLIB_API BRDERROR brdDASetPolarity(uint32_t handle, uint8_t polarity);
BRDLIB_API BRDERROR brdDAFunction(uint32_t handle, uint16_t value, uint8_t option);
BRDLIB_API BRDERROR brdDAUpdate(uint32_t handle);
BRDLIB_API BRDERROR brdWGCommand(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdWGConfigSet(uint32_t handle, BRDWGCONFIG *config);
BRDLIB_API BRDERROR brdWGConfigGet(uint32_t handle, BRDWGCONFIG *config);
BRDLIB_API BRDERROR brdWGBufferSet(uint32_t handle, uint32_t address, uint32_t code,
                                   uint32_t channel, uint32_t hold);

/* Code and voltage conversions: no hardware is touched. */
BRDLIB_API BRDERROR brdADCodeToVoltage(uint32_t handle, BRDADSETTINGS settings, int16_t code,
                                       double *voltage);
BRDLIB_API BRDERROR brdVoltageToADCode(uint32_t handle, BRDADSETTINGS settings, double voltage,
                                       int16_t *code);
BRDLIB_API BRDERROR brdDACodeToVoltage(uint32_t handle, BRDDASETTINGS settings, uint32_t code,
                                       double *voltage);
BRDLIB_API BRDERROR brdVoltageToDACode(uint32_t handle, BRDDASETTINGS settings, double voltage,
                                       uint32_t *code);

/* Digital I/O */
BRDLIB_API BRDERROR brdDIOSetConfig(uint32_t handle, uint8_t *config);
BRDLIB_API BRDERROR brdDIOGetConfig(uint32_t handle, uint8_t *config);
BRDLIB_API BRDERROR brdDIOSetPortConfig(uint32_t handle, uint8_t port, uint8_t config);
BRDLIB_API BRDERROR brdDIOGetPortConfig(uint32_t handle, uint8_t port, uint8_t *config);
BRDLIB_API BRDERROR brdDIOInputByte(uint32_t handle, uint8_t port, uint8_t *value);
BRDLIB_API BRDERROR brdDIOInputWord(uint32_t handle, uint8_t port, uint16_t *value);
BRDLIB_API BRDERROR brdDIOOutputByte(uint32_t handle, uint8_t port, uint8_t value);
BRDLIB_API BRDERROR brdDIOOutputWord(uint32_t handle, uint8_t port, uint16_t value);
BRDLIB_API BRDERROR brdDIOInputBit(uint32_t handle, uint8_t port, uint8_t bit, uint8_t *value);
BRDLIB_API BRDERROR brdDIOOutputBit(uint32_t handle, uint8_t port, uint8_t bit, uint8_t value);
BRDLIB_API BRDERROR brdDIOSetBit(uint32_t handle, uint8_t port, uint8_t bit);
BRDLIB_API BRDERROR brdDIOClearBit(uint32_t handle, uint8_t port, uint8_t bit);
BRDLIB_API BRDERROR brdKORMANDIOInputByte(uint32_t handle, uint8_t port, uint8_t *value);
BRDLIB_API BRDERROR brdKORMANDIOOutputByte(uint32_t handle, uint8_t port, uint8_t value);
BRDLIB_API BRDERROR brdDIOInputInt(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdDIOOutputInt(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdDIOCtrMode(uint32_t handle, uint32_t value);

/* Relays and opto inputs. brdSetRelay and brdGetRelay count relays from 0. */
BRDLIB_API BRDERROR brdSetRelay(uint32_t handle, uint8_t relay, uint8_t value);
BRDLIB_API BRDERROR brdGetRelay(uint32_t handle, uint8_t relay, uint8_t *value);
BRDLIB_API BRDERROR brdSetRelayMulti(uint32_t handle, uint8_t group, uint8_t value);
BRDLIB_API BRDERROR brdGetRelayMulti(uint32_t handle, uint8_t group, uint8_t *value);
/** TORNEL relays and opto inputs are numbered 1 to 20. */
BRDLIB_API BRDERROR brdTORNELSetRelay(uint32_t handle, uint8_t relay);
BRDLIB_API BRDERROR brdTORNELClearRelay(uint32_t handle, uint8_t relay);
BRDLIB_API BRDERROR brdTORNELRelayInput(uint32_t handle, uint8_t relay, uint8_t *value);
BRDLIB_API BRDERROR brdTORNELOptoInput(uint32_t handle, uint8_t input, uint8_t *value);
BRDLIB_API BRDERROR brdOptoInputByte(uint32_t handle, uint8_t port, uint8_t *value);
BRDLIB_API BRDERROR brdOptoInputBit(uint32_t handle, uint8_t port, uint8_t bit, uint8_t *value);
BRDLIB_API BRDERROR brdOptoGetPolarity(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdOptoGetState(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdOptoSetState(uint32_t handle, void *record);

/* Counters */
BRDLIB_API BRDERROR brdCounterSetRate(uint32_t handle, float rate);
BRDLIB_API BRDERROR brdCounterSetRateSingle(uint32_t handle, float rate, uint32_t counter);
BRDLIB_API BRDERROR brdCounterDirectSet(uint32_t handle, uint8_t control, uint32_t data,
                                        uint8_t counter);
BRDLIB_API BRDERROR brdCounterRead(uint32_t handle, BRDCR *counter);
BRDLIB_API BRDERROR brdCounterFunction(uint32_t handle, BRDCR *counter);

/* AM9513 counter boards */
BRDLIB_API BRDERROR brdMERLOReset(uint32_t handle);
BRDLIB_API BRDERROR brdMERLOSetMMR(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdMERLOSetCMR(uint32_t handle, void *record);
/** `status` (two bytes, may be null) receives both chips' status bytes. */
BRDLIB_API BRDERROR brdMERLOCounterControl(uint32_t handle, BRDMERLOMULTICTRL *control,
                                           uint8_t *status);
/** One action on one counter (1..10). */
BRDLIB_API BRDERROR brdMERLOSingleCounterControl(uint32_t handle, uint8_t counter, uint8_t action);
BRDLIB_API BRDERROR brdMERLOSetLoadRegister(uint32_t handle, uint8_t counter, uint16_t value);
BRDLIB_API BRDERROR brdMERLOSetHoldRegister(uint32_t handle, uint8_t counter, uint16_t value);
BRDLIB_API BRDERROR brdMERLOReadHoldRegister(uint32_t handle, uint8_t counter, uint16_t *value);
BRDLIB_API BRDERROR brdMERLOSpecialCounterFunction(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdMERLOMeasureFrequency(uint32_t handle, uint8_t gate_interval,
                                             uint8_t input_source, float *frequency);
BRDLIB_API BRDERROR brdMERLOMeasurePeriod(uint32_t handle, uint8_t time_base, float *period);
BRDLIB_API BRDERROR brdMERLOPulseWidthModulation(uint32_t handle, BRDMERLOPWM *pwm);

/* Watchdog */
BRDLIB_API BRDERROR brdWatchdogEnable(uint32_t handle, uint16_t timer1, uint8_t timer2,
                                      int32_t options);
BRDLIB_API BRDERROR brdWatchdogDisable(uint32_t handle);
BRDLIB_API BRDERROR brdWatchdogTrigger(uint32_t handle);

/* Pulse-width modulation */
BRDLIB_API BRDERROR brdPWMLoad(uint32_t handle, uint8_t a, uint8_t b, uint32_t value);
BRDLIB_API BRDERROR brdPWMConfig(uint32_t handle, uint8_t a, uint16_t b, uint8_t c);
BRDLIB_API BRDERROR brdPWMClear(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdPWMCommand(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdPWMFunction(uint32_t handle, BRDPWM *pwm);
/** brdPWMFunction, always answering 0; a failure stays in the last error. */
BRDLIB_API BRDERROR brdPWMFnc(uint32_t handle, BRDPWM *pwm);

/* Calibration, EEPROM and trim DACs */
BRDLIB_API BRDERROR brdADAutoCal(uint32_t handle, BRDAUTOCAL *cal);
BRDLIB_API BRDERROR brdADCalVerify(uint32_t handle, BRDADCALPARAMS *cal);
BRDLIB_API BRDERROR brdDAAutoCal(uint32_t handle, BRDAUTOCAL *cal);
BRDLIB_API BRDERROR brdDACalVerify(uint32_t handle, BRDDACALPARAMS *cal);
BRDLIB_API BRDERROR brdSetCalMux(uint32_t handle, uint32_t on);
BRDLIB_API BRDERROR brdGetReferenceVoltages(uint32_t handle, double *references);
BRDLIB_API BRDERROR brdSetReferenceVoltages(uint32_t handle, double *references);
BRDLIB_API BRDERROR brdDAGetOffsets(uint32_t handle, double *offsets, uint32_t count);
BRDLIB_API BRDERROR brdDASetOffsets(uint32_t handle, double *offsets, uint32_t count);
BRDLIB_API BRDERROR brdDAMonitorSelect(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdRestoreCalibration(uint32_t handle);
BRDLIB_API BRDERROR brdGetEEPROM(uint32_t handle, uint32_t address, uint8_t *value);
BRDLIB_API BRDERROR brdSetEEPROM(uint32_t handle, uint32_t address, uint8_t value);
BRDLIB_API BRDERROR brdSetTrimDac(uint32_t handle, uint32_t trim_dac, uint8_t value);

/* PIC and AAC */
BRDLIB_API BRDERROR brdPICOutp(uint32_t handle, uint32_t address, uint8_t value);
BRDLIB_API BRDERROR brdPICInp(uint32_t handle, uint32_t address, uint8_t *value);
BRDLIB_API BRDERROR brdPICProgEnable(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdPICProgSet(uint32_t handle, uint32_t a, uint32_t b, uint32_t c);
BRDLIB_API BRDERROR brdPICProgGet(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdAACCommand(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdAACGetStatus(uint32_t handle, void *record);

/* Board-level commands */
BRDLIB_API BRDERROR brdWISPDIOGetState(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdWISPDIOSetState(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdWISPDIOResetInt(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdEnhancedFeaturesEnable(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdInterruptControl(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdCapabilitiesRead(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdFPCommand(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdBoardReset(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdGetBoardConfig(uint32_t handle, void *record);
BRDLIB_API BRDERROR brdCommand(uint32_t handle, uint8_t a, uint8_t b);
BRDLIB_API BRDERROR brdInterruptConfig(uint32_t handle, uint32_t value);
BRDLIB_API BRDERROR brdSetPage(uint32_t handle, uint32_t page);
/** The FPGA revision of the board types that have one; 0xFFFF otherwise. */
BRDLIB_API BRDERROR brdGetFPGARev(uint32_t handle, uint16_t *revision);

#ifdef __cplusplus
}
#endif

/* The direct API of the FPGA boards. */
#include "brdlib_direct.h"

#endif /* BRDLIB_H */
