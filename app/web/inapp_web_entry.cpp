// The web engine library's entry, which the App library finds with dlsym when the browser first
// needs an engine (lazy_web_host.cpp).

#include "web/inapp_web_host.h"

extern "C" __attribute__((visibility("default"))) quorindal::WebHost* quorindalNewInAppWebHost(
    const QString* storageFolder) {
  return new quorindal::InAppWebHost(*storageFolder);
}
