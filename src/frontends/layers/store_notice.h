#pragma once
// What the reader is told about the stored progress, over every screen: a
// line at the top of the canvas while saves fail (until one succeeds), and
// for a few seconds after a start that found the stored progress damaged
// (kept aside, the game begun afresh). Every front-end shows the same two.

#include <memory>

#include "engine/engine.h"
#include "engine/layout.h"

namespace frontends {

class StoreNotice {
public:
    static constexpr const char* kSaveFailedText = "進行状況を保存できませんでした";
    static constexpr const char* kDamagedText = "保存された進行状況が壊れていたため、最初から始めます";
    // How long the notice of a damaged store stays up, seconds of frame time.
    static constexpr float kDamagedSeconds = 8.0f;

    // Builds both notices in `engine` as kept objects, switched off.
    void install(engine::Engine& engine);
    // After each save that was carried out: the failed-save notice is up
    // while saves fail.
    void saveResult(bool ok);
    // The store was found damaged at start: its notice shows for a while
    // (the failed-save notice, when up, is the one shown).
    void damagedAtStart();

    bool saveFailedShown() const;
    bool damagedShown() const;

private:
    std::unique_ptr<engine::LayoutLibrary> layouts_;
    engine::Object* saveFailed_ = nullptr;
    engine::Object* damaged_ = nullptr;
};

}  // namespace frontends
