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

#pragma pack(pop)

/* ---------------------------------------------------------------------------
 * Library lifecycle, board initialisation and release, board macro names
 * ------------------------------------------------------------------------- */

/** Opens the library; `version` must be BRDLIB_HEADER_VERSION. */
BRDLIB_API BRDERROR brdInit(uint16_t version);
/** Frees every board still open and closes the library. Always 0. */
BRDLIB_API BRDERROR brdFree(void);
/** Initialises an ISA board of `board_type` from `params`; the handle comes back in
 *  `*handle` (and in params->Handle), also when the initialisation fails. */
BRDLIB_API BRDERROR brdInitBoard(uint8_t board_type, BRDINITPARAMS *params, BRDHANDLE *handle);
/** The same for a PCI board; `params` is read in the BRDPCIINITPARAMS layout. */
BRDLIB_API BRDERROR brdPCIInitBoard(uint8_t board_type, BRDINITPARAMS *params,
                                    BRDHANDLE *handle);
/** Releases a board. Only the low 16 bits of `handle` are used. */
BRDLIB_API BRDERROR brdFreeBoard(uint32_t handle);
/** The type code of a macro name ("BRD_KORMAN", letters in any case); 254 and error 5
 *  when the name is unknown. */
BRDLIB_API BRDERROR brdGetBoardMacro(const char *name, uint8_t *code);

/* ---------------------------------------------------------------------------
 * Interrupt operations and user interrupt functions
 * ------------------------------------------------------------------------- */

BRDLIB_API BRDERROR brdGetStatus(uint32_t handle, BRDOPSTATUS *status);
/** Cancels the running operation of one interrupt type (a one-bit mask). */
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

#ifdef __cplusplus
}
#endif

#endif /* BRDLIB_H */
