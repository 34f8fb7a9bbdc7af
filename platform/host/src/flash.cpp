// Flash memory: the firmware image at console address 0, followed by
// erased flash (0xFF) up to the end of the mapped range.
#include <cstring>
#include <fstream>
#include <vector>

#include "console/bios.h"
#include "gphost/layer.hpp"

namespace gphost {
namespace {

std::vector<std::uint8_t> &flash() {
    static std::vector<std::uint8_t> f(GP_FLASH_MAPPED_SIZE, 0xFF);
    return f;
}

}  // namespace

void set_flash(const std::vector<std::uint8_t> &image) {
    auto &f = flash();
    std::memset(f.data(), 0xFF, f.size());
    if (!image.empty()) std::memcpy(f.data(), image.data(), image.size() < f.size() ? image.size() : f.size());
}

bool load_flash(std::string *error) {
    const char *path = lasting().flash_path;
    if (!path[0]) return true;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        *error = std::string("cannot read ") + path;
        return false;
    }
    if (data.size() > GP_FLASH_IMAGE_SIZE) data.resize(GP_FLASH_IMAGE_SIZE);
    set_flash(data);
    return true;
}

}  // namespace gphost

GPAPI const void *GpFlashAddress(u32 address) {
    if (address >= GP_FLASH_MAPPED_SIZE) return nullptr;
    return gphost::flash().data() + address;
}

GPAPI u32 GpFlashWord(u32 address) {
    auto &f = gphost::flash();
    u32 w = 0;
    for (int i = 3; i >= 0; --i) {
        u64 a = static_cast<u64>(address) + i;
        w = (w << 8) | (a < f.size() ? f[a] : 0xFFu);
    }
    return w;
}
