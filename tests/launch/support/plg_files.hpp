// Plug-in files (.PLG) for tests, written with the packer's own format
// header (tools/plgformat.hpp), and the parameter file a plug-in start must
// leave, built from its field list.
//
//   plgtest::PlugIn p = plgtest::image_plugin("Viewer", {"bmp"}, image);
//   std::vector<std::uint8_t> bytes = plgformat::encode(p);
//
// Tests bend the bytes afterwards (a header byte, a cut, a link path with
// no NUL) where a fault needs a broken file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../../../tools/plgformat.hpp"

namespace plgtest {

using plgformat::PlugIn;

inline PlugIn image_plugin(const std::string &name, const std::vector<std::string> &exts,
                           const std::vector<std::uint8_t> &image, const std::string &text = "") {
    PlugIn p;
    p.name = name;
    p.text = text;
    p.exts = exts;
    p.image = image;
    return p;
}

inline PlugIn link_plugin(const std::string &name, const std::vector<std::string> &exts,
                          const std::string &fxe_path) {
    PlugIn p;
    p.name = name;
    p.exts = exts;
    p.link = true;
    p.link_path = fxe_path;
    return p;
}

inline std::vector<std::uint8_t> bytes_of(const std::string &s) { return {s.begin(), s.end()}; }

// The parameter file, field by field: extension (3 bytes), plug-in name
// (32, NUL-padded), file path and its NUL, data block (4,096), the
// caller-path flag 1, caller path and its NUL.
inline std::vector<std::uint8_t> param_file(const std::string &ext3, const std::string &plg_name,
                                            const std::string &file_path, const std::vector<std::uint8_t> &data,
                                            const std::string &caller) {
    std::vector<std::uint8_t> f(ext3.begin(), ext3.begin() + 3);
    std::vector<std::uint8_t> name(32, 0);
    std::copy(plg_name.begin(), plg_name.begin() + std::min<std::size_t>(plg_name.size(), 32), name.begin());
    f.insert(f.end(), name.begin(), name.end());
    f.insert(f.end(), file_path.begin(), file_path.end());
    f.push_back(0);
    std::vector<std::uint8_t> block = data.empty() ? std::vector<std::uint8_t>(4096, 0) : data;
    f.insert(f.end(), block.begin(), block.end());
    f.push_back(1);
    f.insert(f.end(), caller.begin(), caller.end());
    f.push_back(0);
    return f;
}

}  // namespace plgtest
