// fifo_regs.h - the register map of the 32-channel FIFO A/D family (KORMAN, KORMANE,
// KORMANI, RUFEL, ARGOLA): the offsets from BaseAddress, then the bits and values of each.
#pragma once

#include <cstdint>

namespace brd::fifo {

// Registers. Where a read and a write of one offset reach different things, each side
// has its own name. Offsets 12-15 are paged: the page register selects what they show.
inline constexpr unsigned kAdData = 0;          // write: start; read 16: next sample of the FIFO
inline constexpr unsigned kAuxOut = 1;          // write: auxiliary digital output byte
inline constexpr unsigned kLowChannel = 2;      // write: low channel of the conversion range
inline constexpr unsigned kHighChannel = 3;     // write: high channel of the conversion range
inline constexpr unsigned kDaLow = 4;           // write: D/A data bits 7-0
inline constexpr unsigned kBusyStatus = 4;      // read: DACBUSY, EEPROM busy, auxiliary inputs
inline constexpr unsigned kDaControl = 5;       // write: channel, hold, buffer load, data 11-8
inline constexpr unsigned kThreshold = 6;       // write: FIFO threshold bits 7-0 (of depth / 2)
inline constexpr unsigned kFifoControl = 7;     // FIFO reset, scan and FIFO enable; overflow
inline constexpr unsigned kStatus = 8;          // read: STS, input configuration, requests
inline constexpr unsigned kPageSelect = 8;      // write: page of 12-15; acknowledges requests
inline constexpr unsigned kIntEnable = 9;       // write: interrupt enables
inline constexpr unsigned kTriggerControl = 10; // A/D and D/A trigger sources, counter 0 clock
inline constexpr unsigned kAnalogConfig = 11;   // write: configuration code; read: WAIT, code
// Page 0.
inline constexpr unsigned kCounterData = 12;    // 82C54 counters 0, 1, 2 at 12, 13, 14
inline constexpr unsigned kCounterControl = 15; // 82C54 control word
// Page 1.
inline constexpr unsigned kDioPorts = 12;  // ports 0, 1, 2 at 12, 13, 14 (ARGOLA: port 3 at 15)
inline constexpr unsigned kDioConfig = 15; // write: digital configuration byte
// Page 2.
inline constexpr unsigned kThresholdHigh = 12; // write: FIFO threshold bits 9-8 in bits 1-0
// Page 3.
inline constexpr unsigned kEeData = 12;       // EEPROM data / trim DAC value
inline constexpr unsigned kEeAddress = 13;    // write: EEPROM address / trim DAC number
inline constexpr unsigned kEeControl = 14;    // EEPROM and trim DAC commands, busy, cal mux
inline constexpr unsigned kEeKey = 15;        // write: access key or enhanced-features command
inline constexpr unsigned kFpgaRevision = 15; // read: FPGA revision
// Page 4: the calibration controller.
inline constexpr unsigned kCalData = 12;    // controller data
inline constexpr unsigned kCalAddress = 13; // controller address; bit 7 busy / read request
inline constexpr unsigned kCalCommand = 14; // controller command / status
inline constexpr unsigned kCalProgram = 15; // controller program control
// Page 5: the waveform generator.
inline constexpr unsigned kWgAddressLow = 12;  // write: buffer address bits 7-0
inline constexpr unsigned kWgAddressHigh = 13; // write: buffer address bits 15-8
inline constexpr unsigned kWgConfig = 14;      // bits 7-4 depth / 64 - 1, bits 3-2 and 1-0 codes
inline constexpr unsigned kWgCommand = 15;     // write: waveform command byte
// Page 7: the KORMANI's 16-bit D/A.
inline constexpr unsigned kDa16Low = 12;  // write: 16-bit D/A data bits 7-0
inline constexpr unsigned kDa16High = 13; // write: 16-bit D/A data bits 15-8
inline constexpr unsigned kDaConfig = 14; // D/A configuration; read once before 16-bit use

// The counter module finds the control word right after counter 2.
static_assert(kCounterControl == kCounterData + 3);

// Bits. Names ending in Bit are bit numbers (for the polls); the others are masks,
// shifts or values.

// kAdData.
inline constexpr uint8_t kStartConversion = 0xFF; // any write starts; this one is written
inline constexpr uint8_t kCalMuxState = 0x10;     // 8-bit read: the calibration multiplexer is on

// kBusyStatus.
inline constexpr uint8_t kDacBusyBit = 7;    // DACBUSY: the D/A converter is busy
inline constexpr uint8_t kEepromBusyBit = 6; // the EEPROM is busy
inline constexpr uint8_t kOlderBusy = 0x60;  // bits 6-5: busy, as the older sequences poll it
inline constexpr uint8_t kAuxInputs = 0x0F;  // bits 3-0: the auxiliary digital inputs

// kDaControl.
inline constexpr unsigned kDaChannelShift = 6; // bits 7-6: the channel
inline constexpr uint8_t kDaHold = 0x20;       // the output waits for a write without hold
inline constexpr uint8_t kWaveformLoad = 0x10; // the code goes to the waveform buffer instead
inline constexpr uint8_t kDaDataHigh = 0x0F;   // bits 3-0: data bits 11-8

// kFifoControl.
inline constexpr uint8_t kFifoReset = 0x02;    // written 1: empties the FIFO
inline constexpr uint8_t kScanEnable = 0x04;   // a start converts the whole channel range
inline constexpr uint8_t kFifoEnable = 0x08;   // samples collect up to the FIFO threshold
inline constexpr uint8_t kFifoOverflow = 0x10; // read: the FIFO overflowed

// kStatus.
inline constexpr uint8_t kStsBit = 7;             // STS: the converter is converting
inline constexpr unsigned kInputConfigShift = 5;  // bits 6-5: the multiplexer's configuration
inline constexpr uint8_t kAdRequest = 0x10;       // the FIFO holds its threshold
inline constexpr uint8_t kCounter0Request = 0x08; // counter 0 rose
inline constexpr uint8_t kExternalRequest = 0x04; // the external interrupt input

// kPageSelect: bits 2-0 the page.
inline constexpr uint8_t kAcknowledge = 0x08;    // clears the counter 0 and external requests
inline constexpr uint8_t kPageCounters = 0;      // the 82C54 counters
inline constexpr uint8_t kPageDio = 1;           // the digital ports and configuration
inline constexpr uint8_t kPageFifoThreshold = 2; // the FIFO threshold's high bits
inline constexpr uint8_t kPageCalibration = 3;   // EEPROM, trim DACs, FPGA revision
inline constexpr uint8_t kPageCalController = 4; // the calibration controller
inline constexpr uint8_t kPageWaveform = 5;      // the waveform generator
inline constexpr uint8_t kPageDa = 7;            // the 16-bit D/A data and configuration

// kIntEnable.
inline constexpr uint8_t kIntAd = 0x82;       // the A/D interrupt: bit 7, always with bit 1
inline constexpr uint8_t kIntPacer = 0x01;    // the A/D is paced by the internal pacer
inline constexpr uint8_t kIntExternal = 0x40; // the external interrupt input
inline constexpr uint8_t kIntCounter0 = 0x20; // counter 0: D/A updates and the timer interrupt

// kTriggerControl.
inline constexpr uint8_t kAdExternal = 0x01;    // the A/D is triggered externally
inline constexpr uint8_t kCounter0Paces = 0x02; // counter 0 paces the D/A and user interrupt
inline constexpr uint8_t kDaExternal = 0x04;    // the D/A is triggered externally
inline constexpr uint8_t kCounter0Slow = 0x40;  // counter 0 counts 10 kHz instead of 10 MHz

// kAnalogConfig: bit 3 range, bit 2 polarity, bits 1-0 gain.
inline constexpr unsigned kScanIntervalShift = 4; // bits 5-4: the scan interval code
inline constexpr uint8_t kWaitBit = 7;            // read: WAIT, the analog circuit settles

// kEeControl. Every access keeps kCalMuxOn as it reads.
inline constexpr uint8_t kEeStart = 0x80;   // starts an EEPROM access
inline constexpr uint8_t kEeRead = 0x40;    // with kEeStart: a read (else a write)
inline constexpr uint8_t kTrimBusyBit = 6;  // read: the trim DAC write is busy
inline constexpr uint8_t kEeBusyBit = 5;    // read: the EEPROM access is busy
inline constexpr uint8_t kCalMuxOn = 0x10;  // the references are on the A/D inputs
inline constexpr uint8_t kTrimStart = 0x08; // starts a trim DAC write

// kEeKey.
inline constexpr uint8_t kEepromAccessKey = 0x5A; // before every EEPROM or trim DAC access
inline constexpr uint8_t kEnhancedOn = 0xA6;      // switches the enhanced features on
inline constexpr uint8_t kEnhancedOff = 0xA7;     // switches them off

// kDaConfig.
inline constexpr uint8_t kDaConfig12Bit = 0x40; // read: 12-bit converters are fitted

// kCalAddress.
inline constexpr uint8_t kCalBusyBit = 7;        // read: the controller is busy
inline constexpr uint8_t kCalReadRequest = 0x80; // written with the address: a read

// kCalProgram.
inline constexpr uint8_t kProgEnable = 0x80, kProgDisable = 0x40;

// kCalCommand.
inline constexpr uint8_t kCalControllerInit = 0x10; // written at initialisation

// RUFEL's watchdog, written at offsets that are the D/A and FIFO registers' on the
// other members.
inline constexpr unsigned kRufelWatchdogTrigger = 4; // write kRufelWatchdogRestart
inline constexpr unsigned kRufelWatchdogPeriod = 5;  // write: the timer value in bits 7-4
inline constexpr unsigned kRufelWatchdogControl = 7; // write: kRufelWatchdogOn, 0 stops it
inline constexpr uint8_t kRufelWatchdogRestart = 0x10;
inline constexpr uint8_t kRufelWatchdogOn = 0x99;
inline constexpr unsigned kRufelWatchdogShift = 4;

} // namespace brd::fifo
