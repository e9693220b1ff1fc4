// lumitera-contact-sheet: lays every character picture of a built asset folder side by
// side on one PNG, each over a mid-grey tile with its slot and character written under it,
// so the whole cast can be looked over at once.
//
//   lumitera-contact-sheet --cast data/story/cast.json --assets build/default/assets
//                          --out docs/screenshots/characters.png

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "assetgen/cast_sheet.h"
#include "assetgen/png_codec.h"

namespace {

using assetgen::PngImage;

// A 5x7 pixel font for the labels: capitals, digits and a few marks, one row per byte,
// the top bit of the low five the left column.
struct Glyph {
    // Compared after upper-casing, so letters need only a capital entry here.
    char c;
    // Top row first. Bit 16 is the left column and bit 1 the right, so 14 (01110) lights the
    // middle three columns and 17 (10001) the two outer ones.
    unsigned char rows[7];
};

constexpr Glyph kFont[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'_', {0, 0, 0, 0, 0, 0, 31}},
    {'/', {1, 1, 2, 4, 8, 16, 16}},      {',', {0, 0, 0, 0, 12, 4, 8}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// Returns the entry for a character, small letters mapped to capitals, or null when the font has
// none. The pointer leads into the constant table, so it stays valid for the whole run.
const Glyph* glyphOf(char c) {
    // toupper is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kFont)
        if (g.c == up) return &g;
    return nullptr;
}

// An opaque RGB canvas with the origin at the top left, three bytes a pixel, row after row. Text
// is drawn through rect(), which clips to the canvas; picture() writes pixels directly, so its
// target box must lie inside the canvas.
class Sheet {
  public:
    // Every byte starts at 24, the dark ground seen in the gaps and behind the labels. The cast
    // makes the size product run in size_t rather than int.
    Sheet(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 3, 24) {}

    void rect(int x0, int y0, int w, int h, unsigned char v) {
        for (int y = std::max(0, y0); y < std::min(h_, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(w_, x0 + w); ++x)
                for (int k = 0; k < 3; ++k) px_[(static_cast<std::size_t>(y) * w_ + x) * 3 + k] = v;
    }

    // Draws an RGBA picture scaled down by box filtering over a grey ground.
    void picture(const PngImage& img, int x0, int y0, int w, int h) {
        const double sx = static_cast<double>(img.width) / w;
        const double sy = static_cast<double>(img.height) / h;
        // The larger ratio wins, so the whole picture fits and keeps its proportions: 400x800 into
        // a 200x200 box gives ratios 2 and 4, hence scale 4 and a drawn size of 100x200.
        const double scale = std::max(sx, sy);
        const int dw = static_cast<int>(img.width / scale);
        const int dh = static_cast<int>(img.height / scale);
        // Spare width is split between both sides, while spare height all goes above, so pictures
        // in a row stand on the same base line.
        const int ox = x0 + (w - dw) / 2;
        const int oy = y0 + (h - dh);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                // The source box of one target pixel ends where the next one begins, so neighbours
                // neither overlap nor leave source pixels out between them.
                const int ax = static_cast<int>(x * scale), bx = static_cast<int>((x + 1) * scale);
                const int ay = static_cast<int>(y * scale), by = static_cast<int>((y + 1) * scale);
                double acc[3] = {0, 0, 0};
                int n = 0;
                for (int yy = ay; yy < std::min(by, img.height); ++yy)
                    for (int xx = ax; xx < std::min(bx, img.width); ++xx, ++n) {
                        const std::size_t i =
                            (static_cast<std::size_t>(yy) * img.width + xx) * img.channels;
                        // Each source pixel is blended before averaging, so the colour stored
                        // under a transparent pixel has no effect. The ground of 96 is the grey
                        // that main fills the tiles with, so no edge shows around the picture.
                        const double a = img.channels == 4 ? img.pixels[i + 3] / 255.0 : 1.0;
                        for (int k = 0; k < 3; ++k) acc[k] += img.pixels[i + k] * a + 96.0 * (1 - a);
                    }
                // A box can be empty when the scale is below 1: at 0.5, x = 0 spans 0 to 0.
                // Skipping it avoids a division by zero and leaves the target pixel as it was.
                if (n == 0) continue;
                for (int k = 0; k < 3; ++k)
                    px_[(static_cast<std::size_t>(oy + y) * w_ + ox + x) * 3 + k] =
                        static_cast<unsigned char>(acc[k] / n + 0.5);
            }
    }

    // Draws each lit font bit as a square of scale by scale pixels. A character without a glyph
    // draws nothing but still takes its place, like a space.
    void text(const std::string& s, int x0, int y0, int scale) {
        int x = x0;
        for (const char c : s) {
            if (const Glyph* g = glyphOf(c))
                for (int r = 0; r < 7; ++r)
                    for (int col = 0; col < 5; ++col)
                        if (g->rows[r] & (16 >> col)) rect(x + col * scale, y0 + r * scale, scale, scale, 235);
            // Five glyph columns and one blank, so 12 pixels a character at scale 2.
            x += 6 * scale;
        }
    }

    PngImage image() const { return PngImage{w_, h_, 3, px_}; }

  private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

}  // namespace

// Runs in one of two modes: --shrink with --out copies a single picture and returns early,
// otherwise the cast is laid out as a sheet. Returns 2 for bad arguments or a bad cast sheet, 1
// when a picture can't be read or written.
int main(int argc, char** argv) {
    std::string cast, assets, out, only;
    double top = 1.0;
    int maxColumns = 8;
    std::string shrink;
    int width = 360;
    // Options are read as name and value pairs; a pair with an unknown name is skipped.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--cast") cast = argv[i + 1];
        else if (a == "--assets") assets = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
        else if (a == "--top") top = std::atof(argv[i + 1]);
        else if (a == "--only") only = argv[i + 1];
        else if (a == "--shrink") shrink = argv[i + 1];
        else if (a == "--width") width = std::atoi(argv[i + 1]);
        else if (a == "--columns") maxColumns = std::max(1, std::atoi(argv[i + 1]));
    }
    if (!shrink.empty() && !out.empty()) {
        // Makes a smaller copy of one picture, for the README.
        std::string error;
        const auto img = assetgen::PngCodec::read(shrink, error);
        if (!img) {
            std::fprintf(stderr, "%s: %s\n", shrink.c_str(), error.c_str());
            return 1;
        }
        const int w = std::max(16, width);
        // The height follows the proportions, rounded down: 1920x1080 at width 360 gives 202. The
        // product is taken in long long so that it can't overflow int.
        const int h = static_cast<int>(static_cast<long long>(img->height) * w / img->width);
        Sheet small(w, h);
        small.picture(*img, 0, 0, w, h);
        if (!assetgen::PngCodec::write(out, small.image(), error)) {
            std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
            return 1;
        }
        return 0;
    }
    // argc counts the program name, so complete pairs make it odd; an even count means an option
    // lacks its value.
    if (cast.empty() || assets.empty() || out.empty() || argc % 2 == 0) {
        std::fputs("usage: lumitera-contact-sheet --cast CAST.json --assets DIR --out FILE.png [--top F] [--only S01,K02] [--columns N]\n"
                   "       lumitera-contact-sheet --shrink PICTURE.png --width W --out FILE.png\n",
                   stderr);
        return 2;
    }
    std::vector<std::string> faults;
    const auto sheet = assetgen::CastSheet::load(cast, faults);
    if (!sheet) {
        for (const auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
        return 2;
    }
    // --top F keeps the upper part of each picture (the faces); --only A,B the named slots.
    std::vector<assetgen::FigureEntry> figures;
    // Commas around both the list and the slot force whole-name matches, so S1 doesn't pick S10.
    // Spaces in the list would break a match.
    for (const auto& f : sheet->figures())
        if (only.empty() || ("," + only + ",").find("," + f.slot + ",") != std::string::npos)
            figures.push_back(f);
    // Few figures narrow the sheet instead of leaving empty columns. The lower bound of 1 keeps
    // the divisions below valid when no figure was chosen.
    const int columns = std::min(maxColumns, std::max(1, static_cast<int>(figures.size()))), labelH = 50, gap = 8;
    const int tileW = top < 1.0 ? 320 : 210;
    // Both cases use a 700:1300 shape: 210 * 1300 / 700 is 390, and with --top 0.5 the wider tile
    // gets 320 * 1300 * 0.5 / 700, cut to 297.
    const int pictureH = top < 1.0 ? static_cast<int>(tileW * 1300 * top / 700) : 390;
    // Division rounded up, so 9 figures in 8 columns take 2 rows.
    const int rows = (static_cast<int>(figures.size()) + columns - 1) / columns;
    Sheet canvas(columns * (tileW + gap) + gap, rows * (pictureH + labelH + gap) + gap);
    for (std::size_t n = 0; n < figures.size(); ++n) {
        const auto& f = figures[n];
        // Figures fill row by row: index 9 with 8 columns lands in column 1 of row 1.
        const int x = gap + static_cast<int>(n % columns) * (tileW + gap);
        const int y = gap + static_cast<int>(n / columns) * (pictureH + labelH + gap);
        canvas.rect(x, y, tileW, pictureH, 96);
        std::string error;
        const auto img = assetgen::PngCodec::read(std::filesystem::path(assets) / (f.slot + ".png"), error);
        // One unreadable picture ends the run before the sheet is written.
        if (!img) {
            std::fprintf(stderr, "%s: %s\n", f.slot.c_str(), error.c_str());
            return 1;
        }
        PngImage part = *img;
        if (top < 1.0 && top > 0.05) {
            // Pixels are stored row by row from the top, so cutting the buffer short drops the
            // lower rows and leaves the rest in place.
            part.height = static_cast<int>(img->height * top);
            part.pixels.resize(static_cast<std::size_t>(part.width) * part.height * part.channels);
        }
        canvas.picture(part, x, y, tileW, pictureH);
        canvas.text(f.slot + " " + f.character, x + 4, y + pictureH + 6, 2);
        std::string view = f.view == "three_quarter" ? " 3/4"
                           : f.view == "over_shoulder" ? " half turned"
                           : f.view == "front"         ? ""
                                                       : " " + f.view;
        // The font has an underscore glyph, so without this step a view name would show its
        // underscores.
        std::replace(view.begin(), view.end(), '_', ' ');
        canvas.text(f.expression + view, x + 4, y + pictureH + 26, 2);
    }
    std::string error;
    if (!assetgen::PngCodec::write(out, canvas.image(), error)) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("lumitera-contact-sheet: %zu pictures into %s\n", figures.size(), out.c_str());
    return 0;
}
