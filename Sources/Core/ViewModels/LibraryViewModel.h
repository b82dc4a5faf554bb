#pragma once
#include <memory>

#include "BaseViewModel.h"

namespace vireloom {

class ModelManagerImpl;

// The library's view model: the way screens and the AI request service reach the state store.
class LibraryViewModel : public BaseViewModel {
public:
    static std::shared_ptr<LibraryViewModel> shared();
    LibraryViewModel();

    ModelManagerImpl& modelManager;
};

}  // namespace vireloom
