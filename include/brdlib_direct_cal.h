/* brdlib_direct_cal.h - the direct API of the TAVOR and PELLAR auto-calibration: the
 * calibration multiplexer, the A/D calibration and verify of both boards and the
 * PELLAR D/A calibration and verify. Included from brdlib_direct.h; every record is
 * packed.
 *
 * Trim DACs (loaded with ...SetTrimDAC; mid-scale 128): 0 A/D offset coarse, 1 A/D
 * offset fine, 2 A/D full scale coarse, 3 A/D full scale fine; 4, 5 D/A group A full
 * scale coarse and fine; 6, 7 group A offset coarse and fine; 8-11 the same for group B.
 *
 * EEPROM (protected block 128-255): the A/D values of range r, trim t at 128 + 4r + t;
 * the D/A values of range index d (polarity x 4 + range: 0-3, 5-7) at 192 + 4d + k for
 * group A (trim 4 + k) and 224 + 4d + k for group B (trim 8 + k); power-up values of
 * trims 0-11 at addresses 0-11.
 *
 * Reports. Each run writes a plain-text report into the process's current directory,
 * under a fixed name: "OutputLog.txt" for the A/D calibration, "outputLog.txt" for
 * the A/D verify and both D/A operations. A report is replaced on every run and is
 * never written anywhere else: where the current directory is not writable (or the
 * name is taken by a directory or a link) the run prints its console message, goes on
 * without a report and returns its own result. Runs take seconds to minutes and must
 * not overlap any other direct call on the board. */
#ifndef BRDLIB_DIRECT_CAL_H
#define BRDLIB_DIRECT_CAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/** A/D auto-calibration and verify (offsets of the 32-bit library). */
typedef struct TAVORADCAL {
  int32_t Range;           /* 0: -1 every range 0-7, or one range 0-7 */
  int32_t BootSet;         /* 4: 1: the BootRange's values become the power-up trims */
  int32_t BootRange;       /* 8: 0-7 */
  float *OffsetErrors;     /* 12: 8 floats, verify output (LSB) */
  float *FullScaleErrors;  /* 16: 8 floats, verify output (LSB) */
  int32_t Express;         /* 20: 1: a coarse trim that passes skips its fine trim */
  float Tolerance;         /* 24: LSB; 0 means 2 */
  int32_t Passed;          /* 28: verify output */
} TAVORADCAL;
typedef TAVORADCAL PELLARADCAL;

/** PELLAR D/A auto-calibration and verify; the error arrays hold 32 floats each, index
 *  channel-in-group x 8 + range index. */
typedef struct PELLARDACALPARAMS {
  int32_t Range;             /* 0: -1 every range index, or 0-3, 5-7 */
  int32_t BootSetA;          /* 4 */
  int32_t BootSetB;          /* 8 */
  int32_t BootRangeA;        /* 12: 0-3, 5-7 */
  int32_t BootRangeB;        /* 16 */
  float *OffsetErrorsA;      /* 20 */
  float *OffsetErrorsB;      /* 24 */
  float *FullScaleErrorsA;   /* 28 */
  float *FullScaleErrorsB;   /* 32 */
  int32_t Express;           /* 36 */
  float Tolerance;           /* 40: LSB; 0 means 4 */
  int32_t Passed;            /* 44 */
  int32_t ChannelA;          /* 48: 0-3, the group A output calibrated */
  int32_t ChannelB;          /* 52: 4-7 */
} PELLARDACALPARAMS;

#pragma pack(pop)

BRDLIB_API BRDERROR TAVORSetCalMux(BoardInfo *board, TAVORCALMUX *mux);
BRDLIB_API BRDERROR PELLARSetCalMux(BoardInfo *board, PELLARCALMUX *mux);
BRDLIB_API BRDERROR TAVORADAutoCal(BoardInfo *board, TAVORADCAL *cal);
BRDLIB_API BRDERROR PELLARADAutoCal(BoardInfo *board, PELLARADCAL *cal);
/** Measures with the trims loaded at the time (load a range's stored values first with
 *  ...ADSetSettings and LoadCal 1); changes neither trims nor EEPROM. */
BRDLIB_API BRDERROR TAVORADCalVerify(BoardInfo *board, TAVORADCAL *cal);
BRDLIB_API BRDERROR PELLARADCalVerify(BoardInfo *board, PELLARADCAL *cal);
/** Calibrates D/A output ChannelA and ChannelB (each group's trims serve its four
 *  outputs) through the monitor path into the A/D, whose stored values it loads:
 *  calibrate the A/D first. */
BRDLIB_API BRDERROR PELLARDAAutoCal(BoardInfo *board, PELLARDACALPARAMS *cal);
BRDLIB_API BRDERROR PELLARDACalVerify(BoardInfo *board, PELLARDACALPARAMS *cal);

#ifdef __cplusplus
}
#endif

#endif /* BRDLIB_DIRECT_CAL_H */
