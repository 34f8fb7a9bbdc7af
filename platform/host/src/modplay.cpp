// The MOD player library: a thin layer over libopenmpt, which decodes the
// module. A load reads the whole file from the card into a console heap
// block (so a module that does not fit the heap does not load), hands the
// bytes to the decoder and takes the title from the file's first 20 bytes
// itself. Only ProTracker-style modules (libopenmpt's types "mod" and
// "stk") load; other formats renamed .MOD are refused.
//
// Playback is a stream of the sound output (sound.hpp): it plays 44,100 Hz
// stereo from the tick of MODPlay_Start to the tick of MODPlay_Stop and is
// decoded only when the run writes a WAV file. The song loops at its end.
//
// ModPlayer holds a handle into this program's table of loaded modules; a
// handle not in the table counts as nothing loaded. The table is emptied
// when the program ends.
#include <libopenmpt/libopenmpt.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "console/card.h"
#include "console/memory.h"
#include "console/sound.h"
#include "gphost/layer.hpp"
#include "gphost/sound.hpp"

namespace gphost::modplay {
namespace {

constexpr u32 kTitleBytes = 20;
static_assert(sizeof(ModPlayer::songname) == kTitleBytes + 1);

class Module : public sound::Stream {
public:
    explicit Module(openmpt_module *m) : mod_(m) {}
    ~Module() override { openmpt_module_destroy(mod_); }
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    void rewind() { openmpt_module_set_position_seconds(mod_, 0.0); }
    std::size_t render(std::int16_t *frames, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            std::size_t got = openmpt_module_read_interleaved_stereo(mod_, sound::kOutputRate, n - done,
                                                                     frames + done * sound::kOutputChannels);
            if (got == 0) break;
            done += got;
        }
        return done;
    }

private:
    openmpt_module *mod_;
};

struct Loaded {
    std::shared_ptr<Module> module;
    int stream = 0;  // sound stream while it plays
};

struct Table {
    std::map<u32, Loaded> modules;
    u32 last_handle = 0;
};

Table &table() {
    static Table t;
    return t;
}

Loaded *find(const ModPlayer *p) {
    if (!p || p->module == 0) return nullptr;
    auto it = table().modules.find(p->module);
    return it == table().modules.end() ? nullptr : &it->second;
}

void stop(Loaded &l) {
    if (l.stream) sound::stop_stream(l.stream);
    l.stream = 0;
}

// Forgets the player's module, stopping it first.
void release(ModPlayer *p) {
    if (Loaded *l = find(p)) {
        stop(*l);
        table().modules.erase(p->module);
    }
    p->module = 0;
    p->loaded = 0;
    p->playing = 0;
    std::memset(p->songname, 0, sizeof p->songname);
}

// The file's bytes in a console heap block of its size; null when it does
// not open, does not fit the heap or cannot be read whole.
u8 *read_file(const char *path, u32 *size) {
    if (GpFileGetSize(path, size) != GP_CARD_OK || *size == 0) return nullptr;
    GpFileHandle h = 0;
    if ((GpFileOpen(path, GP_FILE_READ, &h) & 0xFF) != 0) return nullptr;
    auto *bytes = static_cast<u8 *>(gm_malloc(*size));
    u32 got = 0;
    bool ok = bytes && GpFileRead(h, bytes, *size, &got) == GP_CARD_OK && got == *size;
    GpFileClose(h);
    if (!ok && bytes) {
        gm_free(bytes);
        bytes = nullptr;
    }
    return bytes;
}

bool protracker_type(openmpt_module *m) {
    const char *type = openmpt_module_get_metadata(m, "type");
    bool ok = type && (std::strcmp(type, "mod") == 0 || std::strcmp(type, "stk") == 0);
    openmpt_free_string(type);
    return ok;
}

// A decoder for the bytes, or null when they are no ProTracker module.
openmpt_module *decode(const u8 *bytes, u32 size) {
    int error = 0;
    openmpt_module *m = openmpt_module_create_from_memory2(bytes, size, openmpt_log_func_silent, nullptr,
                                                           openmpt_error_func_ignore, nullptr, &error, nullptr,
                                                           nullptr);
    if (m && !protracker_type(m)) {
        openmpt_module_destroy(m);
        m = nullptr;
    }
    if (m) {
        openmpt_module_set_repeat_count(m, -1);
        openmpt_module_ctl_set_integer(m, "dither", 0);  // the same frames however they are asked for
    }
    return m;
}

void take_title(ModPlayer *p, const u8 *bytes, u32 size) {
    u32 n = 0;
    while (n < kTitleBytes && n < size && bytes[n] != 0) {
        p->songname[n] = static_cast<char>(bytes[n]);
        ++n;
    }
    p->songname[n] = '\0';
}

int load(ModPlayer *p, const char *path) {
    if (!p) return 1;
    release(p);
    if (!path) return 1;
    u32 size = 0;
    u8 *bytes = read_file(path, &size);
    if (!bytes) {
        trace("modplay load \"%s\" failed: cannot read it into the heap", path);
        return 1;
    }
    openmpt_module *m = decode(bytes, size);
    if (m) take_title(p, bytes, size);
    gm_free(bytes);
    if (!m) {
        trace("modplay load \"%s\" failed: not a MOD module", path);
        return 1;
    }
    Table &t = table();
    p->module = ++t.last_handle;
    t.modules[p->module].module = std::make_shared<Module>(m);
    p->loaded = 1;
    trace("modplay load \"%s\": \"%s\"", path, p->songname);
    return 0;
}

int start(ModPlayer *p) {
    Loaded *l = find(p);
    if (!l) {
        trace("modplay start: nothing loaded");
        return 1;
    }
    stop(*l);
    l->module->rewind();
    l->stream = sound::start_stream(l->module);
    p->playing = 1;
    trace("modplay start \"%s\"", p->songname);
    return 0;
}

int stop_player(ModPlayer *p) {
    Loaded *l = find(p);
    if (p) p->playing = 0;
    if (!l || !l->stream) return 1;
    stop(*l);
    trace("modplay stop");
    return 0;
}

}  // namespace

void finish_program() { table().modules.clear(); }

}  // namespace gphost::modplay

GPAPI int MODPlay_Init(ModPlayer *player) {
    if (!player) return 1;
    std::memset(player, 0, sizeof *player);
    player->rate = gphost::sound::kOutputRate;
    player->channels = gphost::sound::kOutputChannels;
    return 0;
}

GPAPI int MODPlay_Load(ModPlayer *player, const char *path) { return gphost::modplay::load(player, path); }
GPAPI int MODPlay_Start(ModPlayer *player) { return gphost::modplay::start(player); }
GPAPI int MODPlay_Stop(ModPlayer *player) { return gphost::modplay::stop_player(player); }
