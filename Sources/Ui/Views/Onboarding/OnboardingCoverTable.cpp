/*
 * Supplies the fixed list of thirteen onboarding covers, each pairing a bundled cover image name
 * with the title and author drawn over it.
 */
#include "OnboardingCoverTable.h"

namespace vireloom {

// The function-local static is built once, on the first call, and then shared. Callers get a
// reference to it, so the order they see is always sample 1 to sample 13.
const std::vector<thumbOnboardingModel>& onboardingCoverTable() {
    // Long-published books whose covers the samples stand for.
    static const std::vector<thumbOnboardingModel> table = {
        {"book_sample_1", "Meditations", "Marcus Aurelius"},
        {"book_sample_2", "The Art of War", "Sun Tzu"},
        {"book_sample_3", "Walden", "Henry David Thoreau"},
        {"book_sample_4", "Pride and Prejudice", "Jane Austen"},
        {"book_sample_5", "The Republic", "Plato"},
        {"book_sample_6", "Self-Reliance", "Ralph Waldo Emerson"},
        {"book_sample_7", "On the Origin of Species", "Charles Darwin"},
        {"book_sample_8", "The Prince", "Niccolo Machiavelli"},
        {"book_sample_9", "Moby-Dick", "Herman Melville"},
        {"book_sample_10", "The Communist Manifesto", "Karl Marx and Friedrich Engels"},
        {"book_sample_11", "Frankenstein", "Mary Shelley"},
        {"book_sample_12", "The Wealth of Nations", "Adam Smith"},
        {"book_sample_13", "Little Women", "Louisa May Alcott"},
    };
    return table;
}

}  // namespace vireloom
