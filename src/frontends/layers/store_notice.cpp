/*
 * Builds two one-line notices from JSON layouts and switches them on and off as news of the stored
 * progress comes in. install has to run first: until then both object pointers are null, and the
 * other methods change nothing and report false. The failed-save notice takes precedence, and the
 * damaged-store notice takes itself down through HideAfter.
 */
#include "frontends/layers/store_notice.h"

#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace frontends {
namespace {

// Small and out of the way: the top edge, clear of the story's text box.
std::string noticeLayout(const char* name, const char* text) {
    // The name and text go into the JSON unescaped, so neither may hold a quote or a backslash.
    return std::string(R"({"objects": [
  {"name": ")") + name + R"(", "active": false, "rect": [0, 0, 1080, 64], "tapTarget": false,
   "components": [{"type": "Image", "color": "#000000c0"}],
   "children": [
     {"name": ")" + name + R"(Text", "rect": [24, 12, 1032, 40],
      "components": [{"type": "Label", "text": ")" + text + R"(",
                      "fontSize": 30, "align": "center", "color": "#ffe0a0"}]}]}
]})";
}

// Switches its object off once its time has run out.
class HideAfter final : public engine::ComponentOf<HideAfter> {
public:
    float seconds = 0.0f;
    // Refilled on each enabling, so `seconds` has to be set while the object is still switched
    // off.
    void onEnable() override { left_ = seconds; }
    void update() override {
        left_ -= engine().deltaTime();
        if (left_ <= 0.0f) object().setActive(false);
    }
    // The moment the countdown ends: with 3 s left at time 10 it is 13, and it is never earlier
    // than now.
    engine::ClockTime nextChange() const override { return engine().time() + (left_ > 0.0f ? left_ : 0.0f); }

private:
    float left_ = 0.0f;
};

void setActive(engine::Object* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

void StoreNotice::install(engine::Engine& engine) {
    layouts_ = std::make_unique<engine::LayoutLibrary>(engine);
    auto build = [&](const char* name, const char* text) -> engine::Object* {
        const auto faults = layouts_->loadText(name, noticeLayout(name, text), "store notice", engine.registry());
        const engine::Layout* layout = layouts_->find(name);
        // A layout that fails to load leaves a null notice, which the later calls check for.
        if (!faults.empty() || !layout) return nullptr;
        engine::Object* made = nullptr;
        for (auto& root : layout->instantiate(engine)) made = &engine.addKept(root);
        return made;
    };
    saveFailed_ = build("SaveNotice", kSaveFailedText);
    damaged_ = build("DamagedNotice", kDamagedText);
    if (damaged_) damaged_->addComponent<HideAfter>()->seconds = kDamagedSeconds;
}

void StoreNotice::saveResult(bool ok) {
    setActive(saveFailed_, !ok);
    if (!ok) setActive(damaged_, false);
}

void StoreNotice::damagedAtStart() {
    // The damaged notice is dropped here, not put off until saves succeed again.
    if (saveFailedShown()) return;
    setActive(damaged_, true);
}

bool StoreNotice::saveFailedShown() const { return saveFailed_ && saveFailed_->activeSelf(); }
bool StoreNotice::damagedShown() const { return damaged_ && damaged_->activeSelf(); }

}  // namespace frontends
