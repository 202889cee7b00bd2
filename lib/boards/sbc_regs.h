// sbc_regs.h - the register map of the single-board computers with the 16-byte
// data-acquisition register set (MIRADA, MIRADAII, MIRADAIII, ZELD, VANTIS, QUILLA):
// the offsets from BaseAddress, the paged window, the watchdogs at fixed ports, then the
// bits and values of each.
#pragma once

#include <cstdint>

namespace brd::sbc {

// Registers. Where a read and a write of one offset reach different things, each side
// has its own name. Offsets 12-15 are a window paged through offset 3 (QUILLA: offset 1).
inline constexpr unsigned kCommand = 0;      // write: start, FIFO reset, acknowledges
inline constexpr unsigned kAdData = 0;       // read 16: next sample of the FIFO
inline constexpr unsigned kEnhanced = 1;     // write: enhanced features (MIRADAII, VANTIS)
inline constexpr unsigned kPageRegister = 1; // write: QUILLA's page register
inline constexpr unsigned kChannels = 2;     // write: high channel x 16 + low channel
inline constexpr unsigned kScratch = 2;      // the presence test's echo
inline constexpr unsigned kControl = 3;      // write: gain, scan, page; read: gain, scan, busy
inline constexpr unsigned kIntControl = 4;   // interrupt enables, pacing, clock choices
inline constexpr unsigned kThreshold = 5;    // write: FIFO threshold; MIRADA's second echo
inline constexpr unsigned kDaLow = 6;        // write: D/A code bits 7-0
inline constexpr unsigned kDaHigh = 7;       // write: code bits 11-8, channel; converts
inline constexpr unsigned kDioPort0 = 8;     // digital ports 0, 1, 2 at 8, 9, 10
inline constexpr unsigned kDioConfig = 11;   // write: digital port configuration
// Page 0.
inline constexpr unsigned kCounterData = 12;    // counter data bytes 0, 1, 2 at 12, 13, 14
inline constexpr unsigned kCounterCommand = 15; // write: counter command
inline constexpr unsigned kRevision = 15;       // read: FPGA revision
// Page 1.
inline constexpr unsigned kCalData = 12;    // EEPROM or trim DAC data
inline constexpr unsigned kCalAddress = 13; // write: EEPROM address or trim DAC number
inline constexpr unsigned kCalCommand = 14; // commands, busy bits, calibration multiplexer
inline constexpr unsigned kEepromKey = 15;  // write: the access key before an EEPROM access
// Page 2.
inline constexpr unsigned kExtendedFifo = 12; // write: 1 selects the extended FIFO mode
inline constexpr unsigned kAnalogConfig = 13; // analog input and D/A output configuration
inline constexpr unsigned kScanInterval = 14; // write: 1 for the long scan interval

/// Pages of the window.
inline constexpr uint8_t kPageCounters = 0;
inline constexpr uint8_t kPageCalibration = 1;
inline constexpr uint8_t kPageAnalog = 2;
inline constexpr uint8_t kLastPage = 2;

// The watchdog of MIRADA, MIRADAII, MIRADAIII and VANTIS, at fixed ports.
inline constexpr uint32_t kWatchdogTrigger = 0x25C; // write kWatchdogRestart: a new period
inline constexpr uint32_t kWatchdogPeriod = 0x25D;  // bits 7-4: the timer value
inline constexpr uint32_t kWatchdogOptions = 0x25E; // the options byte
inline constexpr uint32_t kWatchdogControl = 0x25F; // bit 4: the watchdog runs
// ZELD's watchdog: a register number to the index port, then its value to the data port.
inline constexpr uint32_t kZeldIndex = 0x218;
inline constexpr uint32_t kZeldData = 0x219;
inline constexpr uint8_t kZeldTimeLow = 12;  // Timer16 bits 7-0
inline constexpr uint8_t kZeldTimeHigh = 13; // Timer16 bits 15-8
inline constexpr uint8_t kZeldTime8 = 14;    // Timer8
inline constexpr uint8_t kZeldReload = 15;   // written 0xFF
inline constexpr uint8_t kZeldControl = 16;  // 0 stops; the start and trigger sequences
inline constexpr uint8_t kZeldOptions = 17;  // options; bit 3 with one timer only

// Bits. Names ending in Bit are bit numbers (for the polls); the others are masks,
// shifts or values.

// kCommand.
inline constexpr uint8_t kStartAd = 0x80;     // starts a conversion or scan
inline constexpr uint8_t kFifoReset = 0x10;   // empties the A/D FIFO
inline constexpr uint8_t kAckCounter1 = 0x04; // clears counter 1's request (types 2, 16)
inline constexpr uint8_t kAckExternal = 0x02; // clears the external input's request (type 4)
inline constexpr uint8_t kAckAd = 0x01;       // clears the A/D FIFO's request (type 1)
inline constexpr uint8_t kInitStrobe = kAckCounter1 | kAckExternal; // written at initialisation

// kEnhanced.
inline constexpr uint8_t kEnhancedOn = 0xA5;
inline constexpr uint8_t kEnhancedOff = 0xA6;

// kChannels: high channel in bits 7-4, low channel in bits 3-0.
inline constexpr uint8_t kChannelCount = 16;

// kControl.
inline constexpr uint8_t kGainMask = 0x03;   // bits 1-0: the A/D gain code
inline constexpr uint8_t kScanEnable = 0x04; // a start converts the whole channel range
inline constexpr uint8_t kKeptByPage = 0x07; // what a page selection keeps
inline constexpr unsigned kPageShift = 4;    // bits 6-4: the page of offsets 12-15
inline constexpr uint8_t kDaBusyBit = 4;     // read: the D/A converts
inline constexpr uint8_t kWaitBit = 5;       // read: the analog input settles
inline constexpr uint8_t kStsBit = 7;        // read: the A/D converts

// kIntControl.
inline constexpr uint8_t kIntAd = 0x01;             // type 1: the A/D FIFO's threshold
inline constexpr uint8_t kIntExternal = 0x02;       // type 4: the external input
inline constexpr uint8_t kIntCounter1 = 0x04;       // types 2 and 16: counter 1
inline constexpr uint8_t kAdNotPaced = 0x10;        // the A/D is not paced by counter 0
inline constexpr uint8_t kCounter0Clock1M = 0x20;   // counter 0 counts 1 MHz, not 10 MHz
inline constexpr uint8_t kCounter1Clock100k = 0x40; // counter 1 counts 100 kHz, not 10 MHz
inline constexpr uint8_t kExternalClock = 0x80;     // the external clock replaces counter 1
inline constexpr unsigned kClockOptionShift = 5;    // the init block's options: bits 7-5

// kDaHigh.
inline constexpr uint8_t kDaDataHigh = 0x0F;   // bits 3-0: code bits 11-8
inline constexpr unsigned kDaChannelShift = 6; // bits 7-6: the channel
inline constexpr uint16_t kDaMaxCode = 4095;   // 12-bit codes
inline constexpr uint8_t kDaChannels = 4;

// kCounterCommand: commands for counter 0; with kCounter1Select for counter 1.
inline constexpr uint8_t kCounter1Select = 0x80;
inline constexpr uint8_t kCounterLatch = 0x40;     // the count to the data bytes
inline constexpr uint8_t kCounterClear = 0x20;     // second of the set-up before new data
inline constexpr uint8_t kCounterOption = 0x10;    // the transfer's second external-control option
inline constexpr uint8_t kCounterStop = 0x08;      // stops counting (a pacer's outputs stop)
inline constexpr uint8_t kCounterStart = 0x04;     // counts (a pacer's outputs begin)
inline constexpr uint8_t kCounterRateMode = 0x02;  // the command of a rate programming
inline constexpr uint8_t kCounterLoad = 0x01;      // last of the set-up before new data
inline constexpr uint32_t kCounter0Max = 0xFFFFFF; // 24 bits
inline constexpr uint32_t kCounter1Max = 0xFFFF;   // 16 bits

// kCalCommand.
inline constexpr uint8_t kCalMuxKept = 0x10;  // bit 4: kept on every write (multiplexer on)
inline constexpr unsigned kCalMuxShift = 4;   // the multiplexer value, written x 16
inline constexpr uint8_t kTrimWrite = 0x08;   // starts a trim DAC write
inline constexpr uint8_t kEepromWrite = 0x80; // starts an EEPROM write
inline constexpr uint8_t kEepromRead = 0xC0;  // starts an EEPROM read
inline constexpr uint8_t kEepromBusyBit = 5;  // read: the EEPROM is busy
inline constexpr uint8_t kTrimBusyBit = 6;    // read: the trim DAC write is busy

// kEepromKey. The board's firmware fixes the key; it is the FIFO family's.
inline constexpr uint8_t kEepromAccessKey = 0x5A;

// kAnalogConfig (page 2).
inline constexpr uint8_t kAnalogFixed = 0x25;    // bits 0, 2 and 5: always set by the settings
inline constexpr uint8_t kAnalogLegacy = 0x05;   // bits 0 and 2: the whole byte of MIRADAII, VANTIS
inline constexpr uint8_t kSingleEnded = 0x02;    // bit 1: single-ended A/D inputs
inline constexpr uint8_t kAdUnipolar = 0x08;     // bit 3: unipolar A/D
inline constexpr uint8_t kDaBipolar = 0x10;      // bit 4: D/A Polarity 0
inline constexpr uint8_t kDaEnable = 0x20;       // bit 5: set by the D/A settings
inline constexpr uint8_t kAdSettingsKeep = 0xD0; // bits 4, 6, 7: what the A/D settings keep
inline constexpr uint8_t kDaSettingsKeep = 0x0F; // bits 0-3: what the D/A settings keep

// kExtendedFifo and kThreshold.
inline constexpr uint16_t kFifoDepthMax = 2048;
inline constexpr uint16_t kExtendedFrom = 49; // extended mode from this depth (VANTIS: 48)
inline constexpr unsigned kExtendedUnit = 8;  // the threshold counts 8 samples there

// kScanInterval.
inline constexpr uint8_t kLongScanInterval = 3; // the ScanInterval code that selects it

// Watchdog.
inline constexpr uint8_t kWatchdogRestart = 0x10; // kWatchdogTrigger
inline constexpr uint8_t kWatchdogOn = 0x10;      // kWatchdogControl bit 4
inline constexpr unsigned kWatchdogTimerShift = 4;
inline constexpr uint16_t kWatchdogTimerMax = 15;
// ZELD's kZeldControl after a 0: the start pair of one timer or of both, which also
// triggers both; kZeldOptions bit 3: only the 16-bit timer runs.
inline constexpr uint8_t kZeldStartOne[2] = {0x10, 0x01};
inline constexpr uint8_t kZeldStartBoth[2] = {0x30, 0x03};
inline constexpr uint8_t kZeldSingleTimer = 0x08;
inline constexpr uint8_t kZeldReloadAll = 0xFF;

} // namespace brd::sbc
