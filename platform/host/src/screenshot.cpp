// Screenshots: the shown page written as a PNG file with libpng, with its
// fast settings (no filters, light compression): in 8-bit mode a palette
// image whose palette is the 3-3-2 palette, in 16-bit mode an RGB image of
// its colour words.
#include "gphost/screenshot.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gphost/layer.hpp"
#include "gphost/lcd.hpp"

namespace gphost::shot {
namespace {

constexpr png_uint_32 kMaxSide = 16384;  // larger pictures are no screenshots

// Spreads 0..max over 0..255, rounding down: 5 of 7 gives 1275 / 7 = 182. max must not be zero.
std::uint8_t scale(unsigned value, unsigned max) { return static_cast<std::uint8_t>(value * 255 / max); }

// The PNG written over the file's old bytes (or into a new file), then the
// file cut to its length: truncating a file that is there first (the same
// screenshot of the run before) makes the file system write the old
// contents out. Null and errno when the file cannot be opened.
std::FILE *open_over(const std::string &path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE *f = fdopen(fd, "wb");
    if (!f) {
        int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

// Writes rows from the top in the image's format (with its colour map, if
// it has one); false and *error on failure, and no file is left then.
bool write_rows(const std::string &path, png_image *png, const void *rows, const void *colour_map,
                std::string *error) {
    png->version = PNG_IMAGE_VERSION;
    png->flags |= PNG_IMAGE_FLAG_FAST;
    std::FILE *f = open_over(path);
    if (!f) {
        if (error) *error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    bool written = png_image_write_to_stdio(png, f, 0, rows, 0, colour_map) != 0;
    std::string why = written ? "" : png->message;
    if (written) {
        long length = std::fflush(f) == 0 && !std::ferror(f) ? std::ftell(f) : -1;
        if (length < 0 || ftruncate(fileno(f), length) != 0) why = std::strerror(errno);
    }
    if (std::fclose(f) != 0 && why.empty()) why = std::strerror(errno);
    if (why.empty()) return true;
    std::remove(path.c_str());
    if (error) *error = "cannot write '" + path + "': " + why;
    return false;
}

// A palette PNG of an 8-bit page: its indices row by row from the top, and
// the palette as the PNG's colour map.
bool write_palette_page(const std::string &path, int page, std::string *error) {
    static const std::vector<std::uint8_t> colour_map = [] {
        std::vector<std::uint8_t> m;
        for (int i = 0; i < 256; ++i) {
            Rgb c = palette_rgb(static_cast<std::uint8_t>(i));
            m.insert(m.end(), {c.r, c.g, c.b});
        }
        return m;
    }();
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(lcd::kWidth) * lcd::kHeight);
    const std::uint8_t *m = lcd::page_memory(page);
    for (int x = 0; x < lcd::kWidth; ++x)
        for (int y = 0; y < lcd::kHeight; ++y)
            rows[static_cast<std::size_t>(y) * lcd::kWidth + x] = m[lcd::pixel_index(x, y)];
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.width = lcd::kWidth;
    png.height = lcd::kHeight;
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = 256;
    return write_rows(path, &png, rows.data(), colour_map.data(), error);
}

}  // namespace

// A name that stays inside the screenshot folder.
bool plain_name(const char *name) {
    // Refusing a leading dot covers ".." as well, and without separators the name cannot reach
    // another folder.
    std::size_t n = std::strlen(name);
    return n > 0 && n < kShotName && name[0] != '.' && !std::strchr(name, '/') && !std::strchr(name, '\\');
}

// The index holds the colour itself, three bits red, three green and two blue: 0xE3 splits into 7,
// 0 and 3 and gives 255, 0, 255.
Rgb palette_rgb(std::uint8_t i) { return {scale((i >> 5) & 7, 7), scale((i >> 2) & 7, 7), scale(i & 3, 3)}; }

// Five bits per colour from bit 15 down; bit 0 is ignored, so 0xF800 and 0xF801 are the same red.
Rgb colour_word_rgb(std::uint16_t w) {
    return {scale((w >> 11) & 31, 31), scale((w >> 6) & 31, 31), scale((w >> 1) & 31, 31)};
}

// x and y must lie inside the picture, as nothing is checked here. Rows follow each other without
// gaps: at width 100, point (2, 1) starts at byte (100 + 2) * 3 = 306.
Rgb Image::at(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Image page_image(int page) {
    Image img;
    img.width = lcd::kWidth;
    img.height = lcd::kHeight;
    img.rgb.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    bool words = lasting().lcd.mode_bits == 16;
    const std::uint8_t *m = lcd::page_memory(page);
    for (int x = 0; x < img.width; ++x)
        for (int y = 0; y < img.height; ++y) {
            std::size_t i = lcd::pixel_index(x, y);
            std::uint16_t w;
            if (words) std::memcpy(&w, m + 2 * i, sizeof w);
            Rgb c = words ? colour_word_rgb(w) : palette_rgb(m[i]);
            std::uint8_t *out = &img.rgb[(static_cast<std::size_t>(y) * img.width + x) * 3];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    return img;
}

bool write_png(const std::string &path, const Image &image, std::string *error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return write_rows(path, &png, image.rgb.data(), nullptr, error);
}

// The picture is valid only when this returns true: a failure while the pixels are read leaves it
// already resized.
bool read_png(const std::string &path, Image *image, std::string *error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error) *error = "cannot read '" + path + "': " + png.message;
        return false;
    }
    // Checked before the buffer is sized, so that the header of a file cannot demand an arbitrary
    // amount of memory. The early return has to release what the begin call set up.
    if (png.width > kMaxSide || png.height > kMaxSide) {
        if (error) *error = "'" + path + "' is larger than a screenshot can be";
        png_image_free(&png);
        return false;
    }
    // Set after the begin call, which stores the file's own format; libpng then converts to the
    // three bytes a pixel that Image::at counts on.
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
        if (error) *error = "cannot read '" + path + "': " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool shoot(const char *name, std::string *error) {
    const OutputState &o = lasting().output;
    if (!o.shots_dir[0]) {
        trace("shot %s (no screenshot folder)", name ? name : "");
        return true;
    }
    if (!name || !plain_name(name)) {
        if (error) *error = std::string("screenshot name '") + (name ? name : "") + "' is not a plain file name";
        return false;
    }
    std::string path = std::string(o.shots_dir) + "/" + name + ".png";
    int page = static_cast<int>(lasting().lcd.shown_page);
    bool written = lasting().lcd.mode_bits == 16 ? write_png(path, page_image(page), error)
                                                 : write_palette_page(path, page, error);
    if (!written) return false;
    lasting().lcd.shots_taken++;
    trace("shot %s (page %u) -> %s", name, lasting().lcd.shown_page, path.c_str());
    return true;
}

}  // namespace gphost::shot

namespace gphost::lcd {

// Called by the key script and at flips: a failed shot is reported and
// the run goes on.
void take_shot(const char *name) {
    std::string error;
    if (!shot::shoot(name, &error)) {
        trace("shot %s failed: %s", name ? name : "", error.c_str());
        std::fprintf(stderr, "gpsim: screenshot: %s\n", error.c_str());
    }
}

}  // namespace gphost::lcd
