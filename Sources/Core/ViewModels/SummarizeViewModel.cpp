/*
 * Binds the view model's two references to the process-wide model manager and remote config
 * singletons.
 */
#include "SummarizeViewModel.h"

#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"

namespace vireloom {

SummarizeViewModel::SummarizeViewModel()
    : modelManager(ModelManagerImpl::shared()), remoteConfigManager(RemoteConfigManagerImpl::shared()) {}

}  // namespace vireloom
