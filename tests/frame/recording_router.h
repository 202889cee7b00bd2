// recording_router.h - a router for tests: records the handle, command and record
// bytes of every command it is sent, and answers as the test scripts it.
#pragma once

#include "core/registry.h"
#include "frame/routers.h"
#include "hw/driver_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace brdtest {

using Bytes = std::vector<uint8_t>;

/// Little-endian record bytes, built field by field.
struct RecordBytes {
  Bytes bytes;
  RecordBytes &u8(uint8_t v) { return raw(&v, 1); }
  RecordBytes &u16(uint16_t v) { return raw(&v, 2); }
  RecordBytes &u32(uint32_t v) { return raw(&v, 4); }
  RecordBytes &f32(float v) { return raw(&v, 4); }
  RecordBytes &ptr(const void *p) { return raw(&p, sizeof p); }
  RecordBytes &zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  RecordBytes &raw(const void *p, size_t n) {
    const auto *b = static_cast<const uint8_t *>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
  operator Bytes() const { return bytes; }
};

struct Call {
  uint16_t handle;
  uint16_t code;
  const void *record;
  Bytes bytes; // the first `record_size` bytes of the record, as sent
};

/// One recorder for the process; a router is a plain function.
struct Recorder {
  static inline std::vector<Call> calls;
  static inline size_t record_size = 0;
  /// Runs after the bytes are recorded: writes outputs, returns the result.
  static inline std::function<BRDERROR(uint16_t code, void *record)> reply;

  static BRDERROR route(uint16_t handle, uint16_t code, void *record) {
    Call call{handle, code, record, {}};
    if (record && record_size) {
      call.bytes.resize(record_size);
      std::memcpy(call.bytes.data(), record, record_size);
    }
    calls.push_back(call);
    return reply ? reply(code, record) : 0;
  }
  static void reset() {
    calls.clear();
    record_size = 0;
    reply = nullptr;
  }
};

/// A board of type `type` in use in slot `handle`, answered by the recorder. It has
/// a board lock as a registered board does.
class RecordedBoard : public ::testing::Test {
protected:
  void SetUp() override {
    brd::clear_registry();
    Recorder::reset();
    context_.Lock = &lock_;
  }
  void TearDown() override {
    for (uint8_t t : types_)
      brd::set_router(t, nullptr);
    Recorder::reset();
    brd::clear_registry(); // no slot keeps this fixture's lock
  }
  void use_board(uint16_t handle, uint8_t type) {
    BoardInfo *board = brd::board_info(handle);
    board->InUse = 1;
    board->Config.BoardType = type;
    board->DriverContext = &context_;
    brd::set_router(type, &Recorder::route);
    types_.push_back(type);
  }
  static const std::vector<Call> &calls() { return Recorder::calls; }

private:
  std::vector<uint8_t> types_;
  std::recursive_mutex lock_;
  brd::DriverContext context_;
};

} // namespace brdtest
