// The window with SDL's dummy video driver: letterboxing, the input path,
// the keys and the idle rule.
#include "frontends/sdl/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <thread>

#include "engine/label.h"
#include "engine/letter_effects.h"
#include "engine/slider.h"
#include "frontends/layers/canvas_layer.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/frame_loop.h"
#include "sdl/sdl_test_support.h"
#include "support/engine_fixture.h"

namespace {

namespace sdl = frontends::sdl;

// Fixture shared by the tests here. Its helpers push synthetic SDL events onto SDL's queue and let
// the window's handleEvents drain them, so input takes the route a real device's would; the
// outcome is then read back from the engine's trace, where taps are recorded under "tap".
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy devices come before the window because SDL settles on a video driver when it
        // is initialised.
        sdltest::useDummyDevices();
        sdltest::openWindow(f.engine, "Buttons", assets, window);
    }
    void TearDown() override {
        // The window goes first: it holds an SDL window and renderer, which must not outlive
        // SDL_Quit. The asset folder is removed last, once nothing drawn from it is in use.
        window.reset();
        SDL_Quit();
        std::filesystem::remove_all(assets);
    }

    // The target of the last tap, "" for none, "-" when no tap was traced.
    std::string lastTapTarget() const {
        auto taps = f.trace.named("tap");
        if (taps.empty()) return "-";
        auto& t = taps.back().fields["target"];
        // A tap on the background is traced with a null target, and a null cannot be read as a
        // string, so it is mapped to "" before the conversion.
        return t.is_null() ? "" : t.get<std::string>();
    }
    std::size_t taps() const { return f.trace.named("tap").size(); }
    // The last tap's fields; when there is none, a test failure and null.
    engine::TraceFields lastTap() const {
        auto all = f.trace.named("tap");
        // ADD_FAILURE records the failure without leaving the function, so a value must still be
        // returned; null fields let the caller's own comparisons fail in the ordinary way instead
        // of reading the back of an empty vector.
        if (all.empty()) ADD_FAILURE() << "no tap";
        return all.empty() ? engine::TraceFields() : all.back().fields;
    }

    // Pressed and let go at one point: a tap.
    void click(float pointX, float pointY) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(window->sdlWindow());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        // SDL's mouse positions are whole window points, so the fraction is cut off. In a 900 x
        // 600 window one point is 3.2 canvas pixels, which is the most this can shift a click.
        e.button.x = static_cast<Sint32>(pointX);
        e.button.y = static_cast<Sint32>(pointY);
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        // Press and release are both queued before the window looks, so one call handles the pair.
        // The tap is recognised on the release, not on the press.
        window->handleEvents();
    }
    // Sends a key press with no repeat flag and no release. Tests that need the release or the
    // system's repeats build those events themselves.
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window->sdlWindow());
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
        window->handleEvents();
    }
    // The centre is in canvas pixels, which is what postTap takes; for a click it must first go
    // through the letterbox's windowPointOf. The named object has to exist, as the result of find
    // is used unchecked.
    engine::Vec2 centreOf(const char* name) {
        engine::Rect r = f.engine.find(name)->worldRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void setActive(const char* name, bool on) {
        // Goes through all the objects the engine visits, so each one bearing the name is
        // switched, and a name that matches nothing changes nothing.
        f.engine.forEachObject([&](engine::Object& o) {
            if (o.name() == name) o.setActive(on);
        });
    }
    SDL_Color windowPixel(int x, int y) {
        SDL_Renderer* r = SDL_GetRenderer(window->sdlWindow());
        Uint32 v = 0;
        SDL_Rect at{x, y, 1, 1};
        // The last argument is the pitch in bytes: one row of one four-byte pixel.
        EXPECT_EQ(SDL_RenderReadPixels(r, &at, SDL_PIXELFORMAT_ARGB8888, &v, 4), 0);
        // ARGB8888 holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop
        // the higher bits. For 0xFF334D80 this gives 51, 77 and 128. The alpha that was read is
        // ignored and 255 returned.
        return SDL_Color{static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8),
                         static_cast<Uint8>(v), 255};
    }

    // Declared before the window, so the engine the window is attached to is destroyed after it.
    testsupport::EngineFixture f;
    std::filesystem::path assets;
    std::unique_ptr<sdl::Window> window;
};

TEST_F(WindowTest, AClickInALetterboxedResizedWindowReachesTheButtonThere) {
    window->resize(900, 600);
    const frontends::Letterbox& box = window->letterbox();
    // The canvas is 1080 x 1920. The scale is the smaller of 900/1080 and 600/1920, so the height
    // decides: 0.3125.
    EXPECT_FLOAT_EQ(box.scale, 600.0f / 1920.0f);
    // The canvas is 1080 * 0.3125 = 337.5 points wide, leaving (900 - 337.5) / 2 = 281.25 on
    // either side; the offset is kept to a whole point, 281.
    EXPECT_FLOAT_EQ(box.x, 281.0f) << "bars on the left and right";
    EXPECT_FLOAT_EQ(box.y, 0.0f);

    for (const char* name : {"Corner", "Sentaku1", "Sentaku2"}) {
        engine::Vec2 p = box.windowPointOf(centreOf(name));
        click(p.x, p.y);
        EXPECT_EQ(lastTapTarget(), name);
    }
    // Near the canvas's top-left corner, and on the background.
    click(282, 1);
    EXPECT_EQ(lastTapTarget(), "Corner");
    click(450, 500);
    EXPECT_EQ(lastTapTarget(), "");
    // The bars are not the canvas: a click there taps nothing.
    const std::size_t before = taps();
    click(100, 300);
    click(800, 300);
    EXPECT_EQ(taps(), before);
}

TEST_F(WindowTest, TheCanvasIsDrawnLetterboxedIntoTheWindow) {
    window->resize(900, 600);
    ASSERT_TRUE(window->drawIfChanged());
    auto bar = windowPixel(100, 300);
    // The channels are unsigned, so a sum of zero means that all three are zero: pure black.
    EXPECT_EQ(bar.r + bar.g + bar.b, 0) << "bar";
    auto bg = windowPixel(450, 580);
    // The scene's background in bytes; the margin of 2 allows for rounding when colours are
    // converted and scaled.
    EXPECT_NEAR(bg.r, 51, 2);
    EXPECT_NEAR(bg.g, 77, 2);
    EXPECT_NEAR(bg.b, 128, 2);
    auto corner = windowPixel(290, 10);  // the white Corner button
    EXPECT_GT(corner.r + corner.g + corner.b, 700);
}

TEST_F(WindowTest, APostedTapEntersThroughTheClickPath) {
    // Here the height decides the scale too: 1000/1920, about 0.52, against 700/1080, about 0.65.
    window->resize(700, 1000);
    window->postTap(centreOf("Sentaku2"), "Sentaku2");
    // postTap leaves the tap waiting; it reaches the scene when the window next handles its
    // events.
    window->handleEvents();
    auto t = lastTap();
    // "name" is the label the poster gave the tap, "target" what the tap actually hit. They agree
    // here, but differ when something else lies in front.
    EXPECT_EQ(t["name"], "Sentaku2");
    EXPECT_EQ(t["target"], "Sentaku2");
    // Through window points and back: within a window point of the aim.
    const float step = 1 / window->letterbox().scale;
    EXPECT_NEAR(t["x"].get<float>(), 540, step);
    EXPECT_NEAR(t["y"].get<float>(), 980, step);
}

// A full-screen panel over the scene, as the ads' interstitial is.
struct Panel final : frontends::CanvasLayer {
    bool up = true;
    std::uint64_t revision() const override { return up; }
    void draw(frontends::LayerCanvas&) override {}
    bool takeTap(float, float) override { return up; }
    bool coversScene() const override { return up; }
    std::string_view name() const override { return "Panel"; }
};

TEST_F(WindowTest, APanelLayerTakesEveryTapAndTheTraceNamesIt) {
    Panel panel;
    window->addLayer(&panel);
    window->postTap(centreOf("Sentaku2"), "Sentaku2");
    window->handleEvents();
    // The aim was the second answer, yet the trace gives the layer's name() as the target, while
    // the "name" field below still holds what the poster asked for.
    ASSERT_EQ(lastTapTarget(), "Panel");
    auto t = lastTap();
    EXPECT_EQ(t["name"], "Sentaku2");
    EXPECT_NEAR(t["y"].get<float>(), 980, 2);
    click(1, 1);
    EXPECT_EQ(lastTapTarget(), "Panel");
    const std::size_t before = taps();
    // A key could press its control without passing through takeTap, so this checks that the keys
    // respect a covering layer as well.
    key(SDLK_1);
    EXPECT_EQ(taps(), before) << "no key reaches the scene under the panel";

    // The layer stays added but now declines the tap, so the same aim reaches the scene behind it.
    panel.up = false;
    window->postTap(centreOf("Sentaku2"), "Sentaku2");
    window->handleEvents();
    EXPECT_EQ(lastTapTarget(), "Sentaku2");
}

TEST_F(WindowTest, KeysPressTheControlsOnlyWhenAClickWouldReachThem) {
    key(SDLK_1);
    EXPECT_EQ(lastTapTarget(), "Sentaku1");
    // The keypad's digit must act like the one in the main row.
    key(SDLK_KP_2);
    EXPECT_EQ(lastTapTarget(), "Sentaku2");

    // An object in front of the first answer alone: its key must go dead while the second answer's
    // still works, which shows that the test is made per control, at its own centre.
    setActive("Guard", true);
    std::size_t before = taps();
    key(SDLK_1);
    EXPECT_EQ(taps(), before) << "the guard in front of the first answer blocks its key";
    key(SDLK_2);
    EXPECT_EQ(lastTapTarget(), "Sentaku2");

    before = taps();
    key(SDLK_SPACE);
    EXPECT_EQ(taps(), before) << "the page-turn control is not shown";
    // Being active is not enough. A key acts where a click at the control's centre would land, and
    // there the second answer is still in front.
    setActive("NextPage", true);
    key(SDLK_SPACE);
    EXPECT_EQ(taps(), before) << "the second answer lies over its centre";
    setActive("Sentaku2", false);
    key(SDLK_SPACE);
    EXPECT_EQ(lastTapTarget(), "NextPage");
    key(SDLK_RETURN);
    EXPECT_EQ(lastTapTarget(), "NextPage");
    // Both keys leave the same last target, so the count is what proves that Return tapped too:
    // one for Space and one for Return.
    EXPECT_EQ(taps(), before + 2);
}

TEST_F(WindowTest, AnUnchangedPictureIsNeitherDrawnNorPresented) {
    EXPECT_TRUE(window->drawIfChanged());
    // Time moves on but nothing visible does, so passing a frame must not by itself cause a
    // redraw.
    f.engine.frame(1.0f / 60);
    EXPECT_FALSE(window->drawIfChanged());
    // Changing the text alters the picture without any frame being run in between; it is drawn
    // once, and the next call finds nothing new.
    f.engine.find("Sentaku1Text")->getComponent<engine::Label>()->setText("うん");
    EXPECT_TRUE(window->drawIfChanged());
    EXPECT_FALSE(window->drawIfChanged());
    window->resize(600, 600);
    window->handleEvents();
    EXPECT_TRUE(window->drawIfChanged()) << "a resized window draws afresh";
    // Three calls returned true (the first picture, the new text, the new size). The two that
    // returned false must not have presented.
    EXPECT_EQ(window->presents(), 3u);
}

namespace {
// A picture of w x h pixels whose colour (and, with `ramp`, alpha) changes
// from pixel to pixel, so that any pixel drawn from the wrong place shows.
void writeGradient(const std::filesystem::path& file, int w, int h, bool ramp) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Runs from 0 at the left edge to 255 at the right: for a width of 35, x = 34 gives 34
            // * 255 / 34 = 255.
            const auto a = static_cast<Uint8>(ramp ? (x * 255) / (w - 1) : 255);
            // The pitch is a row's length in bytes and may include padding, so a row is stepped by
            // pitch / 4 pixels and not by w.
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, static_cast<Uint8>(x * 37), static_cast<Uint8>(y * 23),
                            static_cast<Uint8>((x + y) * 11), a);
        }
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Reads back the renderer's whole output, bars included. The size is asked of the renderer, as its
// output in pixels need not equal the window's size in points.
std::vector<Uint32> allPixels(sdl::Window& w) {
    SDL_Renderer* r = SDL_GetRenderer(w.sdlWindow());
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(r, &pw, &ph);
    std::vector<Uint32> px(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), pw * 4), 0);
    return px;
}
}  // namespace

TEST_F(WindowTest, AWindowRedrawnInPartsLooksLikeOneDrawnWhole) {
    // The pictures are written before the scene is shown, so that they are there when it loads.
    // The second has varying alpha: blending it twice over the same spot, or over a spot not
    // cleared, would change the result.
    writeGradient(assets / "gradient.png", 64, 96, false);
    writeGradient(assets / "figure.png", 35, 65, true);
    sdltest::show(f.engine, "Partial");
    window->attach(f.engine);
    // The scale is 977/1920, about 0.509, so edges of canvas rectangles mostly fall between window
    // pixels, where a redrawn part with badly rounded borders would leave seams.
    window->resize(613, 977);  // a scale that is no simple fraction
    window->handleEvents();
    ASSERT_TRUE(window->drawIfChanged());

    // A layer like the ads' banner: a strip along the bottom when shown.
    struct Strip final : frontends::CanvasLayer {
        bool shown = false;
        std::uint64_t revision() const override { return shown ? 1 : 0; }
        // The area tells the window which part of the canvas the layer occupies. It is empty while
        // the strip is hidden, so it changes together with the revision.
        std::optional<engine::Rect> area() const override {
            if (!shown) return std::nullopt;
            return engine::Rect{0, 1780, 1080, 140};
        }
        void draw(frontends::LayerCanvas& canvas) override {
            if (shown) canvas.fillRect({0, 1780, 1080, 140}, {0.2f, 0.2f, 0.3f, 1});
        }
    } strip;
    window->addLayer(&strip);
    // Adding a layer is a change in itself, even though the strip is still hidden. Drawing it here
    // keeps that redraw out of the partial presents counted below.
    ASSERT_TRUE(window->drawIfChanged());

    engine::Object& line = *f.engine.find("Line");
    auto* limiter = line.addComponent<engine::LetterLimiter>();
    auto* fader = line.addComponent<engine::LetterFader>();
    struct Step {
        const char* what;
        std::function<void(int)> apply;
    };
    // The steps run in order on one scene and their effects add up: the letters stay revealed
    // while the figure moves, and so on. After the twelfth turn (i = 11) the shade is on and the
    // strip is shown, so the pictures compared at the end include them.
    const Step steps[] = {
        {"letters revealed one by one",
         [&](int i) {
             // Reveals one more letter and gives it its own opacity, from 60 for the first to 60 +
             // 11 * 9 = 159 for the twelfth.
             limiter->setCount(i + 1);
             fader->set(i, static_cast<std::uint8_t>(60 + i * 9));
         }},
        {"the figure moves",
         [&](int i) { f.engine.find("Figure")->setOffset({static_cast<float>(i) * 3.3f, 0}); }},
        {"the slider fills",
         [&](int i) {
             f.engine.find("Progress")->getComponent<engine::Slider>()->setValue(
                 static_cast<float>(2 + i % 8));
         }},
        {"the shade goes", [&](int i) { setActive("Shade", i % 2 == 1); }},
        {"a strip over the scene comes and goes", [&](int i) { strip.shown = i % 3 != 0; }},
    };
    for (const Step& step : steps) {
        const std::uint64_t partial = window->partialPresents();
        for (int i = 0; i < 12; ++i) {
            step.apply(i);
            f.engine.frame(1.0f / 60);
            // The result is not checked, because a turn may change nothing: the strip, hidden at
            // the start, stays hidden at i = 0.
            window->drawIfChanged();
        }
        // Without this the comparison could pass emptily, with each frame drawn whole and no
        // partial drawing tested.
        EXPECT_GT(window->partialPresents(), partial) << step.what << ": drawn in parts";
        // The picture built up from partial redraws has to be read before attach, since the whole
        // redraw replaces it.
        const std::vector<Uint32> parts = allPixels(*window);
        window->attach(f.engine);  // the next frame is drawn whole
        ASSERT_TRUE(window->drawIfChanged());
        const std::vector<Uint32> whole = allPixels(*window);
        ASSERT_EQ(parts.size(), whole.size());
        std::size_t differ = 0;
        // Each comparison adds 0 or 1, so a failure reports how many pixels differ instead of
        // printing two huge vectors.
        for (std::size_t k = 0; k < parts.size(); ++k) differ += parts[k] != whole[k];
        EXPECT_EQ(differ, 0u) << step.what << ": pixels unlike the whole picture";
    }
}

TEST_F(WindowTest, WorkPostedFromAnotherThreadWakesTheSleepingLoop) {
    window->handleEvents();  // the window's own first events would wake it too
    const auto start = std::chrono::steady_clock::now();
    // waitUntil takes its deadline in ticks of SDL's performance counter, so 30 seconds is 30
    // times the ticks per second.
    const std::uint64_t deadline = SDL_GetPerformanceCounter() + 30 * SDL_GetPerformanceFrequency();
    std::thread poster([] {
        // The pause gives the main thread time to fall asleep before the wake is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sdl::Window::wake();
    });
    window->waitUntil(deadline);
    // A std::thread must be joined before it is destroyed, or the program is terminated.
    poster.join();
    // The limit lies far above the 20 ms pause, so a slow machine does not fail, and well below
    // the 30 second deadline, so a missed wake does.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
        << "slept to its deadline instead of waking";
}

// ---------------------------------------------------------------------------
// A reader's hands: fingers, the wheel and held keys, pushed as SDL delivers
// them.
// ---------------------------------------------------------------------------

// What reaches the game's reader input beyond taps.
struct ReaderRecorder final : engine::ReaderInput {
    std::vector<engine::ReaderCommand> got;
    std::vector<float> drags;  // y, dy of each
    bool command(engine::ReaderCommand c) override {
        got.push_back(c);
        return true;
    }
    bool drag(float, float y, float dy) override {
        drags.push_back(y);
        drags.push_back(dy);
        return true;
    }
};

class WindowHandsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function but not from this one, so
        // the window might not exist here.
        if (HasFatalFailure()) return;
        // Wider than tall, letterboxed: a point scaled by the wrong side of
        // the window lands far from where it was touched.
        window->resize(900, 600);
        f.engine.setReaderInput(&rec);
    }
    void TearDown() override {
        // The recorder belongs to this derived class and is destroyed before the base's engine, so
        // the engine must let go of its pointer first.
        f.engine.setReaderInput(nullptr);
        WindowTest::TearDown();
    }
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    // A finger at a window point, as SDL reports it: first the mouse event
    // SDL makes of the first finger, then the finger's own, its place as a
    // fraction of the window's size.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window->sdlWindow(), &ww, &wh);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        // SDL gives touch positions as fractions of the window: x = 450 in a 900 point window is
        // 0.5. The width and the height are divided separately, so mixing them up on the way back
        // shows at once.
        e.tfinger.x = x / static_cast<float>(ww);
        e.tfinger.y = y / static_cast<float>(wh);
        e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
        e.tfinger.windowID = SDL_GetWindowID(window->sdlWindow());
        // SDL derives mouse events from the first finger, so other fingers get no echo. A window
        // that acted on both events would tap twice.
        if (id == 0) mouseEcho(type, x, y);
        push(e);
    }
    void mouseEcho(Uint32 type, float x, float y) {
        SDL_Event m{};
        if (type == SDL_FINGERMOTION) {
            m.type = SDL_MOUSEMOTION;
            m.motion.windowID = SDL_GetWindowID(window->sdlWindow());
            // This mouse id is SDL's mark for mouse events made from touch; it is how they can be
            // told from a real mouse.
            m.motion.which = SDL_TOUCH_MOUSEID;
            m.motion.state = SDL_BUTTON_LMASK;
            m.motion.x = static_cast<Sint32>(x);
            m.motion.y = static_cast<Sint32>(y);
        } else {
            m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            m.button.windowID = SDL_GetWindowID(window->sdlWindow());
            m.button.which = SDL_TOUCH_MOUSEID;
            m.button.x = static_cast<Sint32>(x);
            m.button.y = static_cast<Sint32>(y);
            m.button.button = SDL_BUTTON_LEFT;
            m.button.state = type == SDL_FINGERDOWN ? SDL_PRESSED : SDL_RELEASED;
            m.button.clicks = 1;
        }
        push(m);
    }
    // Down at one window point, a few moves on the way, up at another.
    void fingerStroke(engine::Vec2 from, engine::Vec2 to, SDL_FingerID id = 0) {
        finger(SDL_FINGERDOWN, id, from.x, from.y);
        for (const float k : {1.0f / 3, 2.0f / 3, 1.0f})
            finger(SDL_FINGERMOTION, id, from.x + (to.x - from.x) * k,
                   from.y + (to.y - from.y) * k);
        finger(SDL_FINGERUP, id, to.x, to.y);
        window->handleEvents();
    }
    void wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, int x = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(window->sdlWindow());
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        push(e);
        window->handleEvents();
    }
    // A key held: pressed, repeated by the system `repeats` times, let go.
    void hold(SDL_Keycode k, int repeats) {
        SDL_Event e{};
        e.key.windowID = SDL_GetWindowID(window->sdlWindow());
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        for (int i = 0; i <= repeats; ++i) {
            e.key.repeat = i > 0;
            push(e);
            window->handleEvents();
        }
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        e.key.repeat = 0;
        push(e);
        window->handleEvents();
    }
    engine::Vec2 windowPointOf(const char* name) {
        return window->letterbox().windowPointOf(centreOf(name));
    }

    ReaderRecorder rec;
};

TEST_F(WindowHandsTest, AFingerTapsWhereItIsLetGoNearWhereItWentDown) {
    for (const char* name : {"Corner", "Sentaku1", "Sentaku2"}) {
        const std::size_t before = taps();
        const engine::Vec2 p = windowPointOf(name);
        // A finger wobbles a little on the glass.
        fingerStroke(p, {p.x + 3, p.y + 4});
        ASSERT_EQ(taps(), before + 1)
            << "a finger's tap on " << name << " tapped " << taps() - before
            << " times (its mouse echo too, or its release read elsewhere)";
        EXPECT_EQ(lastTapTarget(), name) << "the finger's tap missed " << name;
        auto t = lastTap();
        const engine::Vec2 aim = centreOf(name);
        EXPECT_NEAR(t["x"].get<float>(), aim.x, 4) << name;
        EXPECT_NEAR(t["y"].get<float>(), aim.y, 4) << name;
    }
    EXPECT_TRUE(rec.drags.empty()) << "a finger's tap was read as a drag";
    // In the bars a finger begins nothing.
    const std::size_t before = taps();
    fingerStroke({100, 300}, {100, 300});
    EXPECT_EQ(taps(), before) << "a finger in the bars tapped";
}

TEST_F(WindowHandsTest, AFingerDraggedDownIsADragOfItsCanvasDistanceAndNoTap) {
    // The canvas point (540, 1400) is window point (449.75, 437.5): far enough from the edges for
    // a stroke of 60 points either way to stay on the canvas.
    const engine::Vec2 at = window->letterbox().windowPointOf({540, 1400});
    const std::size_t before = taps();
    fingerStroke(at, {at.x, at.y + 60});
    EXPECT_EQ(taps(), before) << "the finger's swipe also tapped";
    // Two floats mean one drag: the three moves and the release are reported as a single stroke,
    // not piece by piece.
    ASSERT_EQ(rec.drags.size(), 2u) << "the finger's swipe was no drag";
    EXPECT_NEAR(rec.drags[0], 1400, 4) << "the drag's start";
    // 60 / 0.3125 = 192 canvas pixels. The length is in the canvas's measure, so it does not
    // depend on the window's size.
    EXPECT_NEAR(rec.drags[1], 60 / window->letterbox().scale, 4)
        << "the drag's length in canvas pixels";
    // Up is negative.
    fingerStroke(at, {at.x, at.y - 60});
    ASSERT_EQ(rec.drags.size(), 4u);
    EXPECT_NEAR(rec.drags[3], -60 / window->letterbox().scale, 4);
}

TEST_F(WindowHandsTest, ASecondFingerBeginsNothingWhileTheFirstIsDown) {
    const engine::Vec2 one = windowPointOf("Sentaku1"), two = windowPointOf("Sentaku2");
    const std::size_t before = taps();
    finger(SDL_FINGERDOWN, 0, one.x, one.y);
    // The second finger goes down and up wholly within the first one's press. It must neither tap
    // nor end that press, which still taps at its own place when released.
    finger(SDL_FINGERDOWN, 1, two.x, two.y);
    finger(SDL_FINGERUP, 1, two.x, two.y);
    window->handleEvents();
    EXPECT_EQ(taps(), before) << "the second finger tapped while the first was down";
    finger(SDL_FINGERUP, 0, one.x, one.y);
    window->handleEvents();
    EXPECT_EQ(taps(), before + 1);
    EXPECT_EQ(lastTapTarget(), "Sentaku1");
}

TEST_F(WindowHandsTest, TheWheelUpOpensOlderLinesAndDownNewerEitherWayTheSystemTurnsIt) {
    using C = engine::ReaderCommand;
    // With the flipped direction SDL reports the sign reversed, so the meaning comes from y and
    // direction together: -1 flipped equals 1 normal.
    struct Case {
        int y;
        Uint32 direction;
        std::vector<C> expected;
    } const cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, {C::OlderLines}},
        {3, SDL_MOUSEWHEEL_NORMAL, {C::OlderLines}},  // one command a notch event, however far
        {-1, SDL_MOUSEWHEEL_NORMAL, {C::NewerLines}},
        // "Natural" scrolling reports the wheel flipped: up is still older.
        {-1, SDL_MOUSEWHEEL_FLIPPED, {C::OlderLines}},
        {1, SDL_MOUSEWHEEL_FLIPPED, {C::NewerLines}},
        {0, SDL_MOUSEWHEEL_NORMAL, {}},  // sideways only
    };
    for (const Case& c : cases) {
        rec.got.clear();
        // When y is 0 the wheel is turned sideways by 2 instead, so the event is not empty and
        // still must give no command.
        wheel(c.y, c.direction, c.y == 0 ? 2 : 0);
        EXPECT_EQ(rec.got, c.expected)
            << "the wheel at y=" << c.y
            << (c.direction == SDL_MOUSEWHEEL_FLIPPED ? ", flipped" : "");
    }
    EXPECT_EQ(taps(), 0u) << "the wheel tapped";
}

TEST_F(WindowHandsTest, AKeyHeldDownActsOnceHoweverLongTheSystemRepeatsIt) {
    // The second answer covers the page-turn control's centre, so it is hidden first; otherwise
    // Space and the Enter keys would tap nothing.
    setActive("Sentaku2", false);
    setActive("NextPage", true);
    for (const SDL_Keycode k : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER, SDLK_1}) {
        const std::size_t before = taps();
        hold(k, 5);
        EXPECT_EQ(taps(), before + 1)
            << SDL_GetKeyName(k) << " held tapped " << taps() - before << " times";
    }
    using C = engine::ReaderCommand;
    struct Case {
        // Five presses and a release are sent for each key. Those that act on the press expect one
        // command, while the Ctrl keys also expect one for the release.
        SDL_Keycode key;
        std::vector<C> expected;
    } const cases[] = {
        {SDLK_LCTRL, {C::SkipHeld, C::SkipReleased}},  // skips while held, stops when let go
        {SDLK_RCTRL, {C::SkipHeld, C::SkipReleased}},
        {SDLK_ESCAPE, {C::Escape}},
        {SDLK_a, {C::ToggleAuto}},
        {SDLK_h, {C::HideBox}},
        {SDLK_PAGEUP, {C::OlderLines}},
        {SDLK_PAGEDOWN, {C::NewerLines}},
        {SDLK_UP, {C::LineUp}},
        {SDLK_DOWN, {C::LineDown}},
    };
    for (const Case& c : cases) {
        rec.got.clear();
        hold(c.key, 4);
        EXPECT_EQ(rec.got, c.expected) << SDL_GetKeyName(c.key) << " held and let go";
    }
}

TEST_F(WindowHandsTest, F11TurnsFullscreenOnAndOffAndF12SavesTheCanvasInTheCurrentFolder) {
    const auto fullscreen = [&] {
        // SDL's desktop-fullscreen flag is made of two bits, one of them shared with ordinary
        // fullscreen, so the masked value is compared with the whole flag instead of with zero.
        return (SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    };
    ASSERT_FALSE(fullscreen());
    // Four presses, an even number: if the repeats toggled as well, the window would end up
    // windowed again and the check would catch it.
    hold(SDLK_F11, 3);
    EXPECT_TRUE(fullscreen())
        << "F11 held did not turn fullscreen on (or turned it on and off again)";
    hold(SDLK_F11, 0);
    EXPECT_FALSE(fullscreen()) << "F11 again did not turn fullscreen off";

    const std::filesystem::path dir = sdltest::scratchDir("f12");
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    hold(SDLK_F12, 2);
    // The working folder belongs to the whole process, so it is put back before any assertion can
    // leave the test.
    std::filesystem::current_path(was);
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        saved.push_back(entry.path());
    // Three presses reached the window but one file may result, so the repeats are ignored here
    // too.
    ASSERT_EQ(saved.size(), 1u) << "F12 held saved " << saved.size() << " files";
    const std::string name = saved[0].filename().string();
    EXPECT_EQ(name.rfind("lumitera-", 0), 0u) << name;
    // Compares the length alone; the letters in the pattern stand for the digits of the date and
    // time.
    EXPECT_EQ(name.size(), std::string("lumitera-YYYYMMDD-HHMMSS.png").size()) << name;
    SDL_Surface* shot = IMG_Load(saved[0].string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    // The picture has the canvas's own size, not that of the 900 x 600 window, and so carries no
    // bars.
    EXPECT_EQ(shot->w, 1080);
    EXPECT_EQ(shot->h, 1920);
    SDL_FreeSurface(shot);
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(rec.got.empty()) << "F11 or F12 reached the game";
}

// The frame loop on a page that does not move: once its picture is up, no
// frame runs until something calls for one.
TEST_F(WindowTest, AStillPageRunsNoFrameUntilWoken) {
    sdl::FrameLoop loop(*window, f.engine, f.trace);
    std::atomic<bool> woken{false};
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Set before the wake is sent, so a loop that was woken by it finds the flag true, and one
        // that ended its sleep early finds it false.
        woken = true;
        sdl::Window::wake();
    });
    // The page's first frames draw it; then the loop sleeps until woken.
    for (int frame = 0; frame < 20 && loop.sleeps() == 0; ++frame) {
        ASSERT_TRUE(loop.waitForFrame());
        if (loop.sleeps() == 0) loop.runFrame();
    }
    waker.join();
    EXPECT_EQ(loop.sleeps(), 1u) << "a still page ran a frame at every refresh";
    EXPECT_TRUE(woken) << "the sleep ended before it was woken";

    // Kept awake (a script, a screenshot), it runs at the display's pace.
    loop.keepAwakeWhile([] { return true; });
    loop.runFrame();
    const std::uint64_t sleeps = loop.sleeps();
    ASSERT_TRUE(loop.waitForFrame());
    EXPECT_EQ(loop.sleeps(), sleeps);
}

// A sleep ends a refresh before the scene's next change, and the frame after
// it moves the clock on by the time slept, so the change comes on time.
TEST_F(WindowTest, ASleepEndsForTheNextChangeWithTheClockMovedOn) {
    sdl::FrameLoop loop(*window, f.engine, f.trace);
    // Starts as "no change" so that the first frame settles the picture. The source holds a
    // reference, so assigning `due` later is enough for the engine to see it.
    engine::ClockTime due = engine::kNoChange;
    f.engine.addChangeSource([&due] { return due; });
    ASSERT_TRUE(loop.waitForFrame());
    loop.runFrame();
    // A point on the engine's clock, not a duration: 0.6 seconds after the present engine time.
    due = f.engine.time() + 0.6f;
    for (int frame = 0; frame < 20 && loop.sleeps() == 0; ++frame) {
        ASSERT_TRUE(loop.waitForFrame());
        if (loop.sleeps() == 0) loop.runFrame();
    }
    ASSERT_EQ(loop.sleeps(), 1u);
    loop.runFrame();
    // One frame has run since the sleep, so it must carry nearly the whole 0.6 seconds. At 60
    // frames a second, waking a refresh early gives about 0.6 - 0.017 = 0.583, which lies between
    // the 0.55 asked for here and the 0.6 not to be reached.
    EXPECT_GT(f.engine.time(), due - 0.05f)
        << "the frame after the sleep did not stand for the time slept";
    EXPECT_LT(f.engine.time(), due) << "the sleep went past the change";
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRun) {
    EXPECT_FALSE(window->closed());
    SDL_Event e{};
    e.type = SDL_QUIT;
    // The event merely marks the window as closed. The window object itself lives on until
    // TearDown.
    SDL_PushEvent(&e);
    window->handleEvents();
    EXPECT_TRUE(window->closed());
}

}  // namespace

TEST_F(WindowTest, TheReadersKeysWheelRightClickAndDragsReachTheGamesReceiver) {
    struct Recorder final : engine::ReaderInput {
        std::vector<engine::ReaderCommand> got;
        std::vector<float> drags;
        bool command(engine::ReaderCommand c) override {
            got.push_back(c);
            return true;
        }
        bool drag(float, float y, float dy) override {
            drags.push_back(y);
            drags.push_back(dy);
            return true;
        }
    } rec;
    f.engine.setReaderInput(&rec);
    const Uint32 id = SDL_GetWindowID(window->sdlWindow());
    auto push = [&](SDL_Event e) {
        SDL_PushEvent(&e);
        window->handleEvents();
    };
    // The `key` helper sends presses alone, so the release that ends skipping is sent from here.
    auto keyUp = [&](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.windowID = id;
        e.key.keysym.sym = k;
        push(e);
    };
    auto wheel = [&](int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        e.wheel.y = y;
        push(e);
    };
    auto button = [&](Uint32 type, Uint8 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    using C = engine::ReaderCommand;
    key(SDLK_ESCAPE);
    key(SDLK_LCTRL);
    keyUp(SDLK_LCTRL);
    key(SDLK_a);
    key(SDLK_h);
    key(SDLK_PAGEUP);
    key(SDLK_PAGEDOWN);
    key(SDLK_UP);
    key(SDLK_DOWN);
    wheel(1);
    // A turn of two notches in one event still gives a single NewerLines.
    wheel(-2);
    // The right button acts on its press, without waiting for a release: none is sent, and HideBox
    // is expected as the last command.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 270, 480);
    EXPECT_EQ(rec.got, (std::vector<C>{C::Escape, C::SkipHeld, C::SkipReleased, C::ToggleAuto, C::HideBox,
                                       C::OlderLines, C::NewerLines, C::LineUp, C::LineDown, C::OlderLines,
                                       C::NewerLines, C::HideBox}));

    // A press let go 100 window pixels lower: a drag of twice that on the
    // canvas (the window shows it at half size), and no tap; a press let go
    // where it began is a tap, on its release, and no drag.
    const engine::Vec2 at = window->letterbox().windowPointOf({540, 1400});
    // At half size the canvas point (540, 1400) is window point (270, 700).
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const std::size_t tapsBefore = taps();
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
    EXPECT_EQ(taps(), tapsBefore) << "the press tapped before it was known to be no drag";
    // No motion event is sent between press and release, so the drag must be worked out from those
    // two points alone.
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y + 100);
    EXPECT_EQ(taps(), tapsBefore) << "the swipe also tapped";
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
    // Two window points, four canvas pixels, are too little for a drag, so this press counts as a
    // tap.
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y + 2);
    EXPECT_EQ(taps(), tapsBefore + 1);
    ASSERT_EQ(rec.drags.size(), 2u);
    EXPECT_NEAR(rec.drags[0], 1400, 2);
    // Canvas pixels per window point, measured from the window's own mapping: the canvas's 1920
    // pixels over their height in points. At half size this is 2, so 100 points make 200.
    EXPECT_NEAR(rec.drags[1], 100 * 1920.0f / static_cast<float>(window->letterbox().windowPointOf({0, 1920}).y -
                                                                 window->letterbox().windowPointOf({0, 0}).y),
                1);

    // A layer over the whole scene (an interstitial) takes them all.
    struct Cover final : frontends::CanvasLayer {
        std::uint64_t revision() const override { return 0; }
        void draw(frontends::LayerCanvas&) override {}
        // Covering the scene is all this layer declares; it does not override takeTap. That alone
        // must keep keys and wheel from the game's receiver.
        bool coversScene() const override { return true; }
    } cover;
    window->addLayer(&cover);
    const std::size_t before = rec.got.size();
    key(SDLK_ESCAPE);
    wheel(1);
    EXPECT_EQ(rec.got.size(), before);
    // The recorder is local to this test while the engine lives on in the fixture, so the pointer
    // is withdrawn before the recorder is destroyed.
    f.engine.setReaderInput(nullptr);
}
