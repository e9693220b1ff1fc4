#pragma once
// EndCard: a bad end's page shown as the end card it is. The script's line
// ("BADEND「title」") stays the page label's text, as every other line's does,
// and the label still runs its reveal and takes the taps as on any page; it is
// only not drawn. In its place the card shows the title, set apart, fading in
// as the line's reveal runs (a tap that completes the line shows it whole).
// It runs after the page builder: it sits after the page controller in the
// page screen's layout, as the comforts do.

#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "story/state/main_state.h"

namespace engine {
class Image;
}

namespace staging {
class TextFader;
}

namespace screens {

class EndCard : public engine::ComponentOf<EndCard> {
public:
    explicit EndCard(const story::MainState& main) : main_(main) {}

    engine::ObjectRef panel;                    // the card, off unless the page is a bad end
    engine::ComponentRef<engine::Label> title;  // the bad end's title
    engine::ComponentRef<engine::Label> page;   // the page label, not drawn under the card

    void bind(engine::Binder& b) override;
    void start() override;
    void update() override;
    engine::ClockTime nextChange() const override;

    // The title the card shows on the page of `line`, or empty when that page
    // is no bad end's.
    static std::u16string titleOn(int day, std::int32_t line);
    // How a bad end's page reads in the backlog: its title, once.
    static std::string backlogText(const std::u16string& title);

private:
    // 0..1: how far the page line's reveal has come; 1 once it has stopped.
    float revealed() const;
    void showAt(float alpha);
    void collect(engine::Object& o);

    const story::MainState& main_;  // the game's: the page shown
    bool shown_ = false;
    float alpha_ = -1.0f;
    staging::TextFader* reveal_ = nullptr;
    std::vector<std::pair<engine::Label*, float>> labels_;
    std::vector<std::pair<engine::Image*, float>> images_;
};

}  // namespace screens
