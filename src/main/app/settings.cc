/*
 * Picks the pepper by telling three cases of one optional setting apart: absent, empty and set.
 */
#include "app/settings.h"

#include "talmaris/access_log_vault.h"

namespace talmaris {

std::string ip_pepper(const Settings& settings) {
  // Absence is tested first because the next check dereferences the optional.
  if (!settings.ip_pepper) return std::string(IP_PEPPER_DEFAULT);
  if (settings.ip_pepper->empty()) {
    throw PepperError(std::string(IP_PEPPER_SETTING) +
                      " is set but empty; set it to a secret pepper, or unset it to use the built-in default");
  }
  return *settings.ip_pepper;
}

}  // namespace talmaris
