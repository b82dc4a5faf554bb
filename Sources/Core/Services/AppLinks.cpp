/*
 * Each link comes from Bundle::main().setting, given an environment variable name and an AppInfo
 * key; no value is checked here.
 */
#include "AppLinks.h"

#include "Io/Bundle.h"

namespace vireloom {

std::string AppLinks::storePage() { return Bundle::main().setting("VIRELOOM_STORE_PAGE_URL", "storePageURL"); }
std::string AppLinks::termsOfUse() { return Bundle::main().setting("VIRELOOM_TERMS_URL", "termsOfUseURL"); }
std::string AppLinks::privacyPolicy() { return Bundle::main().setting("VIRELOOM_PRIVACY_URL", "privacyPolicyURL"); }
std::string AppLinks::contact() { return Bundle::main().setting("VIRELOOM_CONTACT_URL", "contactURL"); }

}  // namespace vireloom
