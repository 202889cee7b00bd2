// service_host.cpp - the interrupt service behind the platform's plug-in calls.
#include "service_host.h"

#include <cstring>

namespace brd::service {

uint32_t ServiceHost::open(const char *name) {
  if (!name || std::strcmp(name, kPluginName) != 0) return 0;
  if (!service_) {
    service_ = std::make_unique<Service>();
    source_ = make_source_(*service_);
  }
  return kPluginHandle;
}

uint32_t ServiceHost::call(uint32_t plugin, uint32_t message, void *payload) {
  if (plugin != kPluginHandle || !service_) return 1;
  uint32_t result = service_->call(message, payload);
  if (result == 0 && message_code(message) == BRDPLUG_INT_ENABLE && source_)
    source_->unmask(message_board(message));
  return result;
}

void ServiceHost::close(uint32_t plugin) {
  if (plugin != kPluginHandle) return;
  source_.reset(); // its thread stops before the service it calls goes
  service_.reset();
}

} // namespace brd::service
