/*
 * Prepares a first start in a fixed order: the backend runs and accepts requests without a token,
 * the API URL points at it, the guide flag is set, the stores start with the bundled remote
 * configuration, and only then are the two proposed books put in place. Any failure to start
 * returns false before the later steps.
 */
#include "NewcomerStart.h"

#include <cstdlib>
#include <vector>

#include "DevBackend.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BundledRemoteConfig.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"

namespace vireloom::test {

bool startAsNewcomer(DevBackend& backend, TestEnvironment& env) {
    if (!backend.start()) return false;
    backend.setRequireToken(false);
    ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
    UserDefaultService::resetSharedForTesting().setIsShowGuide(true);
    if (!startStoresWithRemoteConfig(env, bundledRemoteConfig())) return false;
    const std::vector<BookSearchModel> proposed{{"Walden", "", "Henry David Thoreau", {"Economy", "Reading"}},
                                                {"Meditations", "", "Marcus Aurelius", {"Book One"}}};
    // The books go both into the stored defaults and into the live publisher, so both the saved
    // list and current subscribers see the same two.
    UserDefaultService::shared().setSuggestionBook(proposed);
    ModelManagerImpl::shared().suggestionBookPublisher.accept(proposed);
    return true;
}

}  // namespace vireloom::test
