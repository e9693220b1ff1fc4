#pragma once
// Controller of the ad set-up screen "StartAdmob". Until the ads are wired
// in, its set-up is only the last step: load the page screen at once.

#include "engine/component.h"

namespace services {

class AdMob : public engine::ComponentOf<AdMob> {
public:
    void start() override;
};

}  // namespace services
