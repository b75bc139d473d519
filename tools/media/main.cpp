// main.cpp -- the media generator: makes the game's pictures, sounds and music
// from code and writes them into the game folder.
//
//   vokri_media <game folder> <review folder> [<icon folder>]
//
// The game folder receives data/tiles.flc, data/title.flc, data/space.png, the
// nine sound effects under data/, the two music tracks under music/Quorvane/
// and the window icon vokri.png. The review folder receives pictures for
// people (contact-sheet.png: every tile cell enlarged and numbered;
// title-preview.png: the title, the ending and two level views as the game
// composes them) and, for checks against other decoders, the colours of every
// frame of both FLC files as a player of the files shows them, in raw RGB
// (tiles.rgb, title.rgb; clear pixels black). The icon folder, when given,
// receives the desktop's icon theme sizes of the same picture for the
// installed game: hicolor/<n>x<n>/apps/vokri.png for n = 32, 48, 64, 128, 256.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "media.h"

namespace {

bool makeFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

bool save(const std::string& path, const std::string& bytes)
{
    if (bytes.empty() || !writeWholeFile(path, bytes)) {
        std::fprintf(stderr, "vokri_media: could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::string rawRgb(const std::vector<IndexedFrame>& frames, const Palette& palette)
{
    std::string out;
    for (const IndexedFrame& f : frames) {
        for (uint8_t e : f.index) out.append(reinterpret_cast<const char*>(palette.rgb[e]), 3);
    }
    return out;
}

// Encodes the pictures as an FLC after a first frame that the sheet loader
// skips, and proves that the file decodes back to them. The palette is made
// from the first frame and the first `paletteSources` pictures; the others
// take their nearest colours.
bool writeFlc(const std::string& path, const std::vector<Picture>& pictures, const Picture& firstFrame,
              int millisecondsPerFrame, const std::string& referencePath, Palette& palette,
              size_t paletteSources = SIZE_MAX)
{
    std::vector<const Picture*> all = {&firstFrame};
    for (const Picture& p : pictures) all.push_back(&p);
    const size_t sources = 1 + std::min(pictures.size(), paletteSources);
    palette = buildPalette(std::vector<const Picture*>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(sources)));
    std::vector<IndexedFrame> frames;
    for (const Picture* p : all) frames.push_back(indexPicture(*p, palette));
    std::string file = encodeFlc(frames, palette, millisecondsPerFrame);
    std::vector<IndexedFrame> decoded = decodeFlcFrames(file);
    std::vector<IndexedFrame> expected = frames;
    expected.push_back(frames.front());   // the ring frame
    bool same = decoded.size() == expected.size();
    for (size_t i = 0; same && i < decoded.size(); i++) same = decoded[i].index == expected[i].index;
    if (!same) {
        std::fprintf(stderr, "vokri_media: %s does not decode to its frames\n", path.c_str());
        return false;
    }
    if (!save(referencePath, rawRgb(expected, palette))) return false;
    return save(path, file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: vokri_media <game folder> <review folder> [<icon folder>]\n");
        return 2;
    }
    const std::string game = argv[1], review = argv[2], icons = argc == 4 ? argv[3] : "";
    bool ok = makeFolder(game + "/data") && makeFolder(game + "/music/Quorvane") && makeFolder(review);
    if (!ok) {
        std::fprintf(stderr, "vokri_media: could not create the output folders\n");
        return 1;
    }

    // The music takes longest; it is made and encoded beside everything else.
    std::vector<MusicTrack> tracks;
    std::vector<std::string> encoded(2);
    std::thread music([&] {
        tracks = makeMusic();
        // Fixed stream serials keep the files the same from build to build.
        auto encode = [&](size_t i) {
            if (tracks[i].samples.empty()) return;   // reported by the synthesizer; nothing is written
            std::vector<std::string> comments = {"TITLE=" + tracks[i].title, "ALBUM=Vokri"};
            encoded[i] = encodeOggVorbis(tracks[i].samples, audioRate, 0.4f, 0x564B0001 + static_cast<int>(i), comments);
        };
        std::thread second(encode, 1);
        encode(0);
        second.join();
    });

    std::vector<Picture> cells = makeTileCells();
    Palette tilePalette;
    // NOTE: the colours' shapes, white in a dark rim, take the colours of the
    // cells before them, so that adding them left every other cell's colours
    // as they were.
    ok = writeFlc(game + "/data/tiles.flc", cells, makePicture(tileSize, tileSize), 100, review + "/tiles.rgb",
                  tilePalette, firstSymbolCell) && ok;
    ok = save(review + "/contact-sheet.png", encodePng(makeContactSheet(cells, tilePalette))) && ok;

    // Title frames 0, 1, 2 follow a first frame that the sheet loader skips;
    // it repeats the title scene so that a player of the file opens on it.
    std::vector<Picture> title = makeTitleFrames(cells);
    Palette titlePalette;
    ok = writeFlc(game + "/data/title.flc", title, title[0], 200, review + "/title.rgb", titlePalette) && ok;
    Picture sky = makeSpaceSky();
    ok = save(game + "/data/space.png", encodePng(sky)) && ok;
    ok = save(game + "/vokri.png", encodePng(makeIcon())) && ok;
    for (int size : icons.empty() ? std::vector<int>{} : std::vector<int>{32, 48, 64, 128, 256}) {
        const std::string folder = icons + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        ok = makeFolder(folder) && save(folder + "/vokri.png", encodePng(makeIcon(size))) && ok;
    }

    for (const SoundEffect& effect : makeSoundEffects())
        ok = save(game + "/data/" + effect.name, encodeWav(effect.samples, 1, audioRate)) && ok;

    std::vector<Picture> shownTitle;
    for (const Picture& p : title) shownTitle.push_back(pictureFromIndexed(indexPicture(p, titlePalette), titlePalette));
    ok = save(review + "/title-preview.png", encodePng(makeTitlePreview(shownTitle, sky, cells))) && ok;

    music.join();
    for (size_t i = 0; i < tracks.size(); i++) ok = save(game + "/" + tracks[i].path, encoded[i]) && ok;
    return ok ? 0 : 1;
}
