/*
 * Asks fontconfig for the closest match to a named Japanese face and takes the answer only if its
 * language set holds Japanese, returning the file path and the face's index in it.
 */
#include "frontends/sdl/font_file.h"

#include <fontconfig/fontconfig.h>

namespace frontends::sdl {

std::optional<FontFile> findJapaneseFont() {
    // A configuration of our own, gone after the one lookup the app makes.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<FontFile> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK JP:lang=ja"));
    if (pattern) {
        // Both substitutions have to run before the match: they add the configuration's rules and
        // the defaults for whatever the pattern leaves open.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            FcChar8* file = nullptr;
            FcLangSet* langs = nullptr;
            // A face without Japanese would draw every letter as a box.
            const bool japanese =
                FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
            if (japanese && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                int index = 0;
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // The path belongs to the matched pattern, so it is copied into the result before
                // the pattern is destroyed.
                found = FontFile{reinterpret_cast<const char*>(file), index};
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

}  // namespace frontends::sdl
