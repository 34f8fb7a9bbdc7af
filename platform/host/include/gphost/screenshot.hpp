// Pictures of the LCD: the colours a page shows and PNG files of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gphost::shot {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb &) const = default;
};

// The palette in force: index = red * 32 + green * 4 + blue (3, 3 and 2
// bits), each scaled to 0..255.
Rgb palette_rgb(std::uint8_t index);
// A 16-bit colour word: bits 15-11 red, 10-6 green, 5-1 blue, each scaled
// to 0..255; bit 0 (intensity) does not change the colour.
Rgb colour_word_rgb(std::uint16_t word);

// An RGB picture, rows from the top, 3 bytes a pixel.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const;
};

// What LCD page 0 or 1 shows in the graphic mode in force.
Image page_image(int page);
// Writes an image as a PNG file; false and *error on failure.
bool write_png(const std::string &path, const Image &image, std::string *error);
// Reads an RGB PNG file; false and *error on failure.
bool read_png(const std::string &path, Image *image, std::string *error);

// A name that stays inside the screenshot folder: not empty, under 64
// characters, no folder, not hidden.
bool plain_name(const char *name);

// Writes the shown page to the screenshot folder as NAME.png (nothing when
// the run has no screenshot folder). NAME is a plain file name.
bool shoot(const char *name, std::string *error);

}  // namespace gphost::shot
