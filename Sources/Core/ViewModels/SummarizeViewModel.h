#pragma once
#include <memory>

#include "BaseViewModel.h"

namespace vireloom {

class ModelManagerImpl;
class RemoteConfigManagerImpl;

// The summarising run's view model: what its access-token check holds (weakly). The chapter
// requests themselves go through the shared SearchViewModel; the run is SummarizingFlow.
class SummarizeViewModel : public BaseViewModel {
public:
    SummarizeViewModel();

    ModelManagerImpl& modelManager;
    RemoteConfigManagerImpl& remoteConfigManager;
};

}  // namespace vireloom
