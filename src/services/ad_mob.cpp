#include "services/ad_mob.h"

#include "engine/engine.h"

namespace services {

void AdMob::start() { engine().loadScreen("Main"); }

}  // namespace services
