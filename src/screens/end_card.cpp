/*
 * On a page that is a bad end, hides the page label and fades a card in at the pace of that
 * label's text reveal. The title lookup in start decides whether anything happens at all; on other
 * pages shown_ stays false and update does nothing. Each update turns the reveal's progress into a
 * factor from 0 to 1 and applies it to the labels and images gathered from the panel.
 */
#include "screens/end_card.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/utf.h"
#include "staging/text_fader.h"
#include "story/model/endings.h"
#include "story/state/main_state.h"
#include "story/state/reached_endings.h"

namespace screens {

void EndCard::bind(engine::Binder& b) {
    b.ref("panel", panel, true);
    b.ref("title", title, true);
    b.ref("page", page, true);
}

std::u16string EndCard::titleOn(int day, std::int32_t line) {
    const story::StoryEnding* e = story::storyEndings().badEndShownAt(day, line);
    return e ? e->title : std::u16string();
}

std::string EndCard::backlogText(const std::u16string& t) {
    return engine::utf16ToUtf8(u"「" + t + u"」");
}

void EndCard::start() {
    const std::u16string t = titleOn(main_.StoryInt, main_.I);
    if (t.empty()) return;
    shown_ = true;
    // Without a fader here, revealed gives 1 and the card appears whole.
    reveal_ = page->object().getComponent<staging::TextFader>();
    engine::Color hidden = page->color();
    // Only the opacity changes; the text must stay, because revealed measures its length.
    hidden.a = 0.0f;
    page->setColor(hidden);
    title->setText(t);
    panel->setActive(true);
    // Applied already here, so the card does not start at the layout's full opacity.
    showAt(revealed());
    if (engine().trace().enabled())
        engine().trace().emit("endcard", {{"line", main_.I},
                                          {"title", engine::utf16ToUtf8(t)}});
}

float EndCard::revealed() const {
    if (!reveal_ || !reveal_->enabled()) return 1.0f;
    const auto limit = reveal_->completionLimit(static_cast<std::int32_t>(page->text().size()));
    if (limit <= 0) return 1.0f;
    // Letter 5 of a limit of 20 gives 0.25; the clamp holds an index past the limit at 1.
    return std::clamp(static_cast<float>(reveal_->currentLetterIndex) / static_cast<float>(limit),
                      0.0f, 1.0f);
}

// Every label and rule of the card at the opacity the layout gives it, times `alpha`.
void EndCard::showAt(float alpha) {
    if (alpha == alpha_) return;
    // alpha_ starts at -1, which no factor equals, so the first call gets here and records the
    // layout's opacities before any is changed.
    if (alpha_ < 0.0f) collect(*panel.get());
    alpha_ = alpha;
    for (auto& [label, a] : labels_) {
        engine::Color c = label->color();
        // Scaled from the recorded opacity, not the current one, so the factors do not compound:
        // 0.8 at half reveal is 0.4.
        c.a = a * alpha;
        label->setColor(c);
    }
    for (auto& [image, a] : images_) {
        engine::Color c = image->color();
        c.a = a * alpha;
        image->setColor(c);
    }
}

void EndCard::collect(engine::Object& o) {
    if (auto* l = o.getComponent<engine::Label>()) labels_.emplace_back(l, l->color().a);
    if (auto* i = o.getComponent<engine::Image>()) images_.emplace_back(i, i->color().a);
    for (const auto& child : o.children()) collect(*child);
}

void EndCard::update() {
    if (shown_) showAt(revealed());
}

engine::ClockTime EndCard::nextChange() const {
    return shown_ && alpha_ < 1.0f ? engine().time() : engine::kNoChange;
}

}  // namespace screens
