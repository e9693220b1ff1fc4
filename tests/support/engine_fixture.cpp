/*
 * Gives Probe's shared log and action table their single definition, and loads test layouts.
 */
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace testsupport {

std::vector<std::string> Probe::log;
std::map<std::string, Probe::Action> Probe::actions;

void EngineFixture::layout(const std::string& screen, const std::string& json) {
    auto faults = engine.layouts().loadText(screen, json, screen + ".json", engine.registry());
    // Non-fatal, so each fault gets reported.
    for (auto& f : faults) ADD_FAILURE() << f;
}

}  // namespace testsupport
