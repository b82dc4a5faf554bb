#pragma once

namespace vireloom {

// Stand-in for the mobile-ads package: started once at launch; there is no ad network here.
class MobileAds {
public:
    static void start();
    static bool isStarted();
};

}  // namespace vireloom
