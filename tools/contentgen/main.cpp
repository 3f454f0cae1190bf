// contentgen <outDir> [--game-dir dir] [--contact-sheet file.png]
// Writes the game's generated data under outDir in the on-disk layout (what goes into the pack).
// Files the game reads as plain files from its own folder go under --game-dir (default: outDir).
// The contact sheet puts every picture written on one PNG, for looking at the art in one go.
#include "tools/contentgen/Gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Draws ctx.pictures in stored order, eight to a row, each cell holding a picture above a 28-pixel
// label strip. A write failure is reported through ctx.failed, so main has to test that flag after
// this call.
void WriteContactSheet(gen::GenContext& ctx, const std::string& file) {
    const int cell = 200, label = 28, cols = 8;
    const int count = static_cast<int>(ctx.pictures.size());
    // Rounds up, so 17 pictures give (17 + 7) / 8 = 3 rows. With no pictures the minimum of 1
    // keeps the sheet from having zero height.
    const int rows = std::max(1, (count + cols - 1) / cols);
    cairo_surface_t* sheet = gen::NewSurface(cols * cell, rows * (cell + label));
    cairo_t* cr = cairo_create(sheet);
    // Checkerboard so transparency shows.
    for (int y = 0; y < rows * (cell + label); y += 16)
        for (int x = 0; x < cols * cell; x += 16) {
            gen::SetColor(cr, ((x + y) / 16) % 2 ? gen::Hex(0x707070) : gen::Hex(0x8C8C8C));
            cairo_rectangle(cr, x, y, 16, 16);
            cairo_fill(cr);
        }
    cairo_font_face_t* face = gen::DejaVuFace("DejaVuSansCondensed.ttf");
    for (int i = 0; i < count; ++i) {
        cairo_surface_t* pic = ctx.pictures[i].second;
        const int w = cairo_image_surface_get_width(pic), h = cairo_image_surface_get_height(pic);
        // Large pictures shrink to leave a 4-pixel margin on their longer side, and small ones are
        // never enlarged. A 400x100 picture gets 192 / 400 = 0.48 and is drawn 192x48.
        const double scale = std::min(1.0, (cell - 8.0) / std::max(w, h));
        // The integer division picks the row: i = 9 lands in column 1, row 1, at (200, 228).
        const double x0 = (i % cols) * cell, y0 = (i / cols) * (cell + label);
        // The save and restore pair confines the shift and scale to this picture; the label below
        // is placed in sheet coordinates.
        cairo_save(cr);
        cairo_translate(cr, x0 + (cell - w * scale) / 2, y0 + (cell - h * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, pic, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        gen::SetColor(cr, gen::Hex(0x000000, 0.7));
        cairo_rectangle(cr, x0, y0 + cell, cell, label);
        cairo_fill(cr);
        std::string name = ctx.pictures[i].first;
        size_t slash = name.find_last_of('\\');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        char dims[32];
        std::snprintf(dims, sizeof dims, " %dx%d", w, h);
        gen::CenteredText(cr, (name + dims).c_str(), x0 + cell / 2.0, y0 + cell + label / 2.0, face, 10,
                          gen::pal::Cream);
    }
    cairo_destroy(cr);
    std::vector<uint8_t> bytes = gen::EncodePng(sheet);
    cairo_surface_destroy(sheet);
    FILE* f = std::fopen(file.c_str(), "wb");
    // A failed open short-circuits before fwrite, and a short write counts as failure too.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", file.c_str());
        ctx.failed = true;
    }
    if (f) std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, sheet, gameDir;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails the i + 1 test and falls through to the
        // usage error, as does a second output folder.
        if (std::strcmp(argv[i], "--contact-sheet") == 0 && i + 1 < argc) {
            sheet = argv[++i];
        } else if (std::strcmp(argv[i], "--game-dir") == 0 && i + 1 < argc) {
            gameDir = argv[++i];
        } else if (argv[i][0] == '-' || !outDir.empty()) {
            std::fprintf(stderr, "usage: contentgen <outDir> [--game-dir dir] [--contact-sheet file.png]\n");
            return 2;
        } else {
            outDir = argv[i];
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: contentgen <outDir> [--game-dir dir] [--contact-sheet file.png]\n");
        return 2;
    }
    while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();
    if (!gen::MakeDirs(outDir)) {
        std::fprintf(stderr, "contentgen: cannot make %s\n", outDir.c_str());
        return 1;
    }
    gen::GenContext ctx;
    ctx.outDir = outDir;
    while (gameDir.size() > 1 && gameDir.back() == '/') gameDir.pop_back();
    ctx.gameDir = gameDir;
    // Must be set before RunAll, since the sheet is drawn afterwards from ctx.pictures.
    ctx.keepPictures = !sheet.empty();
    if (!gen::RunAll(ctx)) return 1;
    if (!sheet.empty()) WriteContactSheet(ctx, sheet);
    // Tested after the sheet is written so that its failure also gives exit code 1.
    if (ctx.failed) return 1;
    std::printf("contentgen: %zu files written to %s\n", ctx.written.size(), outDir.c_str());
    return 0;
}
