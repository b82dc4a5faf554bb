#pragma once
#include "Models/BookModel.h"

namespace vireloom {

// Told when the options modal has created and stored a new book (Home and the search screen, which
// then open the summarising screen for it).
class OptionsModalDelegate {
public:
    virtual ~OptionsModalDelegate() = default;
    virtual void optionsModalDidCreateBook(const BookModel& book, bool isNew) = 0;
};

// Adopted by the screen that runs the guided tour: the modal presents the guided summarising screen
// from that screen. It has no operations of its own.
class OptionsModalGuideDelegate {
public:
    virtual ~OptionsModalGuideDelegate() = default;
};

}  // namespace vireloom
