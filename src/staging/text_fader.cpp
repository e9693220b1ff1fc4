/*
 * Reports the start and stop of the page label's reveal as a trace event.
 */
#include "staging/text_fader.h"

#include "engine/engine.h"

namespace staging {

void TextFader::runningChanged(bool running) {
    auto& trace = engine().trace();
    if (trace.enabled()) trace.emit("reveal", {{"running", running}});
}

}  // namespace staging
