/* brdlib_direct_analog.h - the A/D, D/A and waveform exports of TAVOR and PELLAR.
 * Included from brdlib_direct.h. */
#ifndef BRDLIB_DIRECT_ANALOG_H
#define BRDLIB_DIRECT_ANALOG_H

#endif /* BRDLIB_DIRECT_ANALOG_H */
