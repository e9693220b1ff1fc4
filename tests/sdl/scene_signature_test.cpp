/*
 * Checks when a scene must be drawn again. SceneSignature::update compares the engine's visible
 * state with the one it last recorded, answers whether they differ, and records the new one in the
 * same call. The tests therefore call it once on a shown screen to set the starting point, change
 * something, and call it again. The order of calls is part of each check, since asking twice gives
 * a different answer the second time.
 */
#include "frontends/sdl/scene_signature.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/letter_effects.h"
#include "engine/slider.h"
#include "sdl/sdl_test_support.h"
#include "support/engine_fixture.h"

namespace {

using frontends::sdl::SceneSignature;

struct Change {
    const char* what;
    std::function<void(engine::Engine&)> apply;
};

engine::Object& find(engine::Engine& e, const char* name) {
    engine::Object* o = e.find(name);
    if (!o) ADD_FAILURE() << name;
    return *o;
}

TEST(SceneSignature, AFrameThatLooksLikeTheLastIsNotDrawnAgain) {
    testsupport::EngineFixture f;
    sdltest::show(f.engine, "Overlay");
    SceneSignature sig;
    EXPECT_TRUE(sig.update(f.engine)) << "the first frame is always drawn";
    for (int i = 0; i < 3; ++i) {
        // Time passes in these frames but nothing visible changes, so passing time alone must not
        // cause a redraw.
        f.engine.frame(1.0f / 60);
        EXPECT_FALSE(sig.update(f.engine)) << "idle frame " << i;
    }
    // The second argument stands for something drawn outside the engine's objects. A new number
    // counts as a change although the scene is the same, and the same number again does not.
    EXPECT_TRUE(sig.update(f.engine, 7)) << "a layer changed";
    EXPECT_FALSE(sig.update(f.engine, 7));
    // Forgets the record, so the next update answers true although the scene and the number are
    // both unchanged.
    sig.invalidate();
    EXPECT_TRUE(sig.update(f.engine, 7));
}

TEST(SceneSignature, EveryVisibleChangeIsSeen) {
    // Each entry makes one change by itself, so a failure names the kind of change that was
    // overlooked.
    const Change changes[] = {
        {"image colour",
         [](engine::Engine& e) {
             find(e, "FadeOut").getComponent<engine::Image>()->setColor({0, 0, 0, 0.6f});
         }},
        {"object switched off", [](engine::Engine& e) { find(e, "Later").setActive(false); }},
        {"object switched on",
         [](engine::Engine& e) {
             // Not found by name while inactive: reach it through the scene.
             e.forEachObject([](engine::Object& o) {
                 if (o.name() == "Hidden") o.setActive(true);
             });
         }},
        {"offset",
         [](engine::Engine& e) {
             find(e, "Swatch").setOffset({3, 0});
         }},
        {"picture disabled",
         [](engine::Engine& e) {
             find(e, "Swatch").getComponent<engine::Image>()->setEnabled(false);
         }},
        {"slider value",
         [](engine::Engine& e) {
             find(e, "Progress").getComponent<engine::Slider>()->setValue(2);
         }},
        {"a label added",
         [](engine::Engine& e) { find(e, "Swatch").addComponent<engine::Label>()->setText("あ"); }},
        {"the same screen loaded afresh",
         [](engine::Engine& e) {
             // The fresh screen comes from the same layout, with the same names, and must still
             // count as a change.
             e.loadScreen("Overlay");
             e.frame(1.0f / 60);
         }},
        {"an object destroyed", [](engine::Engine& e) { e.destroy(find(e, "Kept")); }},
    };
    for (const Change& c : changes) {
        // A new engine and signature for each case keep one change, such as a destroyed object,
        // from reaching the next.
        testsupport::EngineFixture f;
        sdltest::show(f.engine, "Overlay");
        SceneSignature sig;
        // The answer is of no interest here; the call records the screen as it was before the
        // change.
        sig.update(f.engine);
        c.apply(f.engine);
        EXPECT_TRUE(sig.update(f.engine)) << c.what;
        EXPECT_FALSE(sig.update(f.engine)) << c.what << ", once recorded";
    }
}

TEST(SceneSignature, LabelTextAndLetterEffectsAreSeen) {
    testsupport::EngineFixture f;
    sdltest::show(f.engine, "Letters");
    SceneSignature sig;
    // One signature serves the whole test: each update below also records, so the next one sees
    // only what was done since.
    sig.update(f.engine);
    auto& line = find(f.engine, "Line");
    line.getComponent<engine::Label>()->setText("いいい");
    EXPECT_TRUE(sig.update(f.engine)) << "text";
    auto* limiter = line.addComponent<engine::LetterLimiter>();
    EXPECT_TRUE(sig.update(f.engine)) << "limiter switched on";
    limiter->setCount(2);
    EXPECT_TRUE(sig.update(f.engine)) << "limiter count";
    // The setter runs but the value stays 2, so the signature must go by values and not by calls.
    limiter->setCount(2);
    EXPECT_FALSE(sig.update(f.engine)) << "the same count again";
    auto* fader = line.addComponent<engine::LetterFader>();
    fader->set(1, 100);
    EXPECT_TRUE(sig.update(f.engine)) << "fader";
}

TEST(SceneSignature, ARunningTweenRedrawsEveryFrameUntilItEnds) {
    testsupport::EngineFixture f;
    sdltest::show(f.engine, "Overlay");
    SceneSignature sig;
    sig.update(f.engine);
    f.engine.tweens().shake(find(f.engine, "Swatch"), 0.0f, 0.0f, 0.05f);
    // The shake lasts 0.05 seconds, three frames of a sixtieth, so both updates fall while it
    // runs, at 0 and about 0.017 seconds.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(sig.update(f.engine)) << "frame " << i << " of the shake";
        f.engine.frame(1.0f / 60);
    }
    // With the two above this makes seven frames, about 0.117 seconds, well past the end.
    for (int i = 0; i < 5; ++i) f.engine.frame(1.0f / 60);
    // The end of the shake may itself be a change, so this answer is dropped and only the next
    // must be false.
    sig.update(f.engine);
    EXPECT_FALSE(sig.update(f.engine)) << "after the shake";
}

}  // namespace
