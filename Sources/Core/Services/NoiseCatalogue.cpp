/*
 * Builds the white-noise screen's sound list once, from a fixed table of id and display-name
 * pairs, and hands back the same vector on every call.
 */
#include "NoiseCatalogue.h"

#include <utility>

namespace vireloom {

const std::vector<NoiseModel>& noiseCatalogue() {
    // A function-local static set by an immediately invoked lambda: the table is built on the
    // first call only, and C++ runs that initialisation once even if several threads make the
    // first call together.
    static const std::vector<NoiseModel> catalogue = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"rain", "Rain"},
            {"forest", "Forest"},
            {"bubble", "Bubble"},
            {"clock", "Clock"},
            {"stream", "Stream"},
            {"pink_noise", "Pink noise"},
            {"night", "Night"},
            {"bon_fire", "Bon fire"},
            {"sea_wave", "Sea wave"},
            {"radio", "Radio"},
            {"supermarket", "supermarket"},
            {"space", "Space"},
            {"kettle_boiling", "Kettle boiling"},
            {"beach", "Beach"},
            {"bird", "Bird"},
            {"fan", "Fan"},
            {"airplane", "Airplane"},
            {"wind", "Wind"},
            {"pencil", "Pencil"},
            {"white_noise", "White noise"},
            {"hair_dryer", "Hair dryer"},
        };
        std::vector<NoiseModel> out;
        // Each row's id is used three times (as it is, with an "ic_" prefix, and as it is again),
        // with the display name third and 1.0f last; e.g. "sea_wave" also gives "ic_sea_wave".
        for (const auto& [id, name] : rows) out.push_back(NoiseModel{id, std::string("ic_") + id, name, id, 1.0f});
        return out;
    }();
    return catalogue;
}

}  // namespace vireloom
