// service_host.h - the interrupt service as a platform holds it: opened by name as the
// kernel plug-in would be, answering its messages, with the platform's interrupt
// source running the service's routines. Both platforms hold one.
#pragma once

#include "interrupt_source.h"
#include "service.h"

#include <functional>
#include <memory>

namespace brd::service {

class ServiceHost {
public:
  using SourceMaker = std::function<std::unique_ptr<InterruptSource>(Service &)>;
  static constexpr uint32_t kPluginHandle = 0xB1;

  explicit ServiceHost(SourceMaker make_source) : make_source_(std::move(make_source)) {}
  /// The source goes before the service whose routines it runs.
  ~ServiceHost() { close(kPluginHandle); }
  ServiceHost(const ServiceHost &) = delete;
  ServiceHost &operator=(const ServiceHost &) = delete;

  /// The service handle for the service's name (made at the first open), else 0.
  uint32_t open(const char *name);
  /// One message; on an enable the source hears that the board has work.
  uint32_t call(uint32_t plugin, uint32_t message, void *payload);
  void close(uint32_t plugin);
  void *resolve(uint32_t address) const { return service_ ? service_->resolve(address) : nullptr; }

  Service *service() { return service_.get(); }
  InterruptSource *source() { return source_.get(); }

private:
  SourceMaker make_source_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<InterruptSource> source_;
};

} // namespace brd::service
