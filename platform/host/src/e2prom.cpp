// E2PROM (4,096 bytes) and the kernel's numbered resource locks.
#include <cstring>

#include "console/bios.h"
#include "gphost/layer.hpp"

namespace gphost {
namespace {

// Number of coming reads that are still to fail. Each attempt uses one up, whatever its arguments.
int g_fail_reads = 0;
int g_fail_writes = 0;
int g_locks[8] = {};

constexpr int kE2promFault = 1;

// The sum is made in long long, so a large address plus length cannot overflow int. With 4,096
// bytes, 6 bytes at 4090 fit and 7 do not.
bool in_range(int address, int length) {
    return address >= 0 && length >= 0 &&
           static_cast<long long>(address) + length <= static_cast<long long>(kE2promSize);
}

int access(bool write, int address, int length, void *buffer, const void *source) {
    int result = 0;
    int &fail = write ? g_fail_writes : g_fail_reads;
    // An injected failure comes before the argument checks, so a call that would fail anyway still
    // uses one up.
    if (fail > 0) {
        --fail;
        result = kE2promFault;
    } else if (!in_range(address, length) || (length > 0 && !(write ? source : buffer))) {
        result = kE2promFault;
    } else if (write) {
        std::memcpy(lasting().e2prom + address, source, static_cast<std::size_t>(length));
    } else {
        std::memcpy(buffer, lasting().e2prom + address, static_cast<std::size_t>(length));
    }
    // Failed attempts are recorded too. The filesystem lock is only noted here; an access without
    // it still goes through.
    journal().e2prom.push_back({write, address, length, g_locks[GP_LOCK_FILESYSTEM] > 0, result});
    trace("e2prom %s %d bytes at %d: %s", write ? "write" : "read", length, address, result ? "failed" : "ok");
    return result;
}

}  // namespace

void e2prom_fail_reads(int n) { g_fail_reads = n; }
void e2prom_fail_writes(int n) { g_fail_writes = n; }
int lock_depth(int number) { return number >= 0 && number < 8 ? g_locks[number] : 0; }
// Also drops pending injected failures. begin_program() calls this, so failure counts take effect
// only when set after the program has begun.
void reset_locks() {
    for (int &l : g_locks) l = 0;
    g_fail_reads = g_fail_writes = 0;
}

}  // namespace gphost

GPAPI int _gp_e2prom_read(int address, int length, void *buffer) {
    return gphost::access(false, address, length, buffer, nullptr);
}

GPAPI int _gp_e2prom_write(int address, int length, const void *buffer) {
    return gphost::access(true, address, length, nullptr, buffer);
}

// Locks are re-entrant counters: one thread runs on the console.
GPAPI void _gp_os_res_lock(int number) {
    if (number >= 0 && number < 8) gphost::g_locks[number]++;
    gphost::journal().locks.push_back({true, number});
}

GPAPI void _gp_os_res_unlock(int number) {
    if (number >= 0 && number < 8) {
        // An unlock without a lock leaves the depth at 0 rather than going negative, and is still
        // journaled.
        if (gphost::g_locks[number] == 0)
            gphost::trace("locks: unlock of lock %d, which is not held", number);
        else
            gphost::g_locks[number]--;
    }
    gphost::journal().locks.push_back({false, number});
}
