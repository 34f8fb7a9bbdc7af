// Bios services: program hand-over, the kept path, the clock.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/bios.h"
#include "gphost/heap.hpp"
#include "gphost/layer.hpp"
#include "gphost/program_image.hpp"
#include "gphost/sha256.hpp"
#include "static_extent.hpp"

namespace {

using namespace gphost;

// Copies at most cap - 1 bytes and ends dst with a zero byte, so longer text is cut: with cap 64,
// 70 bytes become the first 63. cap must be at least 1, or cap - 1 wraps.
void copy_text(char *dst, std::size_t cap, const char *src, std::size_t n) {
    if (n >= cap) n = cap - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

bool program_exists(const char *dir, const std::string &name) {
    std::string file = std::string(dir) + "/" + name;
    return access(file.c_str(), X_OK) == 0;
}

// The extent of the memory that holds a program block: a heap block, or
// a static array of the program. False when it is neither.
bool block_extent(const std::uint8_t *block, const std::uint8_t **base, std::size_t *size) {
    heap::Block hb{};
    if (heap::find_block(block, &hb)) {
        *base = hb.base;
        *size = hb.size;
        return true;
    }
    return static_object_extent(block, base, size);
}

// The image behind a block's length word, where the block's extent is known.
struct BlockImage {
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    bool known = false;
};

// Fills the record of a start from the block the program handed over (a
// copy of the image where the journal keeps them).
BlockImage describe_block(const std::uint8_t *block, const char *path, ExecRecord *rec) {
    rec->path_null = path == nullptr;
    rec->path = path ? path : "";
    std::memcpy(&rec->length_word, block, 4);
    const std::uint8_t *image = block + 4;
    const std::uint8_t *base = nullptr;
    std::size_t extent = 0;
    BlockImage b;
    if (block_extent(block, &base, &extent) && image <= base + extent) {
        b = {image, static_cast<std::size_t>(base + extent - image), true};
        rec->image_size_known = true;
        if (journal().keep_images) rec->image.assign(b.data, b.data + b.size);
        rec->program = program_in_image(b.data, b.size);
    } else {
        // A block of unknown extent (on the stack, say): only its header
        // and marker are looked at.
        rec->program = program_in_image(image, SIZE_MAX);
    }
    return b;
}

// "N bytes", or "unknown": the image size as the trace and the run's
// report give it.
std::string image_size_text(const BlockImage &b) {
    return b.known ? std::to_string(b.size) + " bytes" : "unknown";
}

}  // namespace

GPAPI void GpAppExecute(void *block, const char *path) {
    LastingState &s = lasting();
    BiosState &b = s.bios;
    ExecRecord rec;
    rec.tick = s.time.tick;
    rec.clock = b.clock;
    rec.path_set_called = b.pending_path_set != 0;
    rec.path_set = b.pending_path;
    rec.blocks_live = heap::live_count();
    rec.files_open = card::open_files();
    if (!block) {
        trace("execute: null block refused");
        journal().execs.push_back(rec);
        return;
    }
    BlockImage image = describe_block(static_cast<const std::uint8_t *>(block), path, &rec);
    trace("execute path=%s%s%s length=0x%08x image=%s program=%s", path ? "\"" : "", path ? path : "null",
          path ? "\"" : "", rec.length_word, image_size_text(image).c_str(),
          rec.program.empty() ? "-" : rec.program.c_str());
    if (b.starts_to_fail > 0) {
        if (b.starts_to_fail != UINT32_MAX) b.starts_to_fail--;
        trace("execute refused (starts set to fail)");
        journal().execs.push_back(std::move(rec));
        return;
    }
    if (!rec.program.empty() && s.output.programs_dir[0] && !program_exists(s.output.programs_dir, rec.program)) {
        std::string msg = "the image names host program '" + rec.program + "', which is not in " +
                          s.output.programs_dir;
        journal().execs.push_back(std::move(rec));
        end_program(EndReason::Error, msg.c_str());
    }
    rec.accepted = true;

    StartReport &r = b.last_start;
    std::memset(&r, 0, sizeof r);
    copy_text(r.program, sizeof r.program, rec.program.data(), rec.program.size());
    copy_text(r.path, sizeof r.path, rec.path.data(), rec.path.size());
    r.path_null = rec.path_null;
    r.length_word = rec.length_word;
    r.image_size_known = image.known;
    r.image_size = image.size;
    if (image.known) {
        std::string h = sha256_hex(image.data, image.size);
        copy_text(r.sha256, sizeof r.sha256, h.data(), h.size());
    }
    EndReason reason = rec.program.empty() ? EndReason::External : EndReason::Executed;
    journal().execs.push_back(std::move(rec));
    // The started program runs with the path set since the last start.
    if (b.pending_path_set)
        copy_text(b.running_path, sizeof b.running_path, b.pending_path, std::strlen(b.pending_path));
    else
        b.running_path[0] = '\0';
    b.pending_path[0] = '\0';
    b.pending_path_set = 0;
    end_program(reason);
}

// Keeps the text up to its zero byte or length, whichever comes first: "abc" with length 2 gives
// "ab", with 10 "abc". A null path or a length of 0 or less stores empty text but still counts as
// set. The running path changes only when a start is accepted.
GPAPI void GpAppPathSet(const char *path, int length) {
    BiosState &b = lasting().bios;
    std::size_t n = 0;
    if (path && length > 0) n = strnlen(path, static_cast<std::size_t>(length));
    copy_text(b.pending_path, sizeof b.pending_path, path ? path : "", n);
    b.pending_path_set = 1;
    journal().path_sets.push_back({b.pending_path, length});
    trace("path set \"%s\" length %d", b.pending_path, length);
}

GPAPI void GpAppExit(void) {
    journal().exits++;
    trace("exit");
    end_program(EndReason::Exit);
}

// The values are stored as given, without a check, and stay in the lasting state, where
// GpAppExecute reads them for its record.
GPAPI int GpClockSpeedChange(int hz, int pllWord, int divider) {
    ClockSetting c{hz, pllWord, divider};
    lasting().bios.clock = c;
    journal().clock_changes.push_back(c);
    trace("clock %d Hz pll 0x%X divider %d", hz, pllWord, divider);
    return 0;
}

// Points into the lasting state, not at a copy, so an accepted start changes the text behind the
// pointer.
GPAPI const char *GpRunningPath(void) { return lasting().bios.running_path; }
