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

#define BRD_NO_ERROR 0
#define BRD_HARDWARE_FAILURE 1
#define BRD_SOFTWARE_FAILURE 2
#define BRD_NOT_SUPPORTED_BY_HARDWARE 3
#define BRD_NOT_SUPPORTED_BY_SOFTWARE 4
#define BRD_INVALID_PARAMETER 5
#define BRD_ALTERNATE_INT_IN_PROGRESS 6
#define BRD_NO_INT_IN_PROGRESS 7
#define BRD_DATA_OVERRUN_BUFFER 8
#define BRD_UNKNOWN_ERROR 9
#define BRD_OPERATION_ALREADY_PAUSED 10
#define BRD_OVERFLOW 11
#define BRD_INVALID_FUNCTION 12
#define BRD_HEADER_VERSION_MISMATCH 13
#define BRD_INVALID_BOARD_TYPE 14
#define BRD_MAX_BOARDS_REACHED 15
#define BRD_ACQUIRE_TIMED_OUT 16
#define BRD_INVALID_DRIVER_HANDLE 17
#define BRD_INVALID_DRIVER_VERSION 18
#define BRD_DRIVER_BOARD_INIT_FAILURE 19
#define BRD_OPERATION_TIMED_OUT 20
#define BRD_KERNEL_PLUGIN_INIT_FAILURE 21
#define BRD_THREAD_INIT_FAILURE 22

#pragma pack(push, 1)

/** Filled by brdGetLastError; Text points at the library's own buffer. */
typedef struct BRDLASTERROR {
  uint8_t Code;
  char *Text;
} BRDLASTERROR;

#pragma pack(pop)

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
