// Counts the instructions this thread retires between Start and Stop (Linux perf events), so a
// benchmark can report work done independent of how loaded the machine is. Reads 0 where the
// counter is not available (no permission, another system).
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace cb::bench {

class InstructionCounter {
public:
    InstructionCounter() {
        perf_event_attr attr;
        std::memset(&attr, 0, sizeof attr);
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        _fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (_fd >= 0) close(_fd);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool available() const { return _fd >= 0; }
    void Start() {
        if (_fd < 0) return;
        ioctl(_fd, PERF_EVENT_IOC_RESET, 0);
        ioctl(_fd, PERF_EVENT_IOC_ENABLE, 0);
    }
    // Instructions since Start.
    uint64_t Stop() {
        if (_fd < 0) return 0;
        ioctl(_fd, PERF_EVENT_IOC_DISABLE, 0);
        uint64_t n = 0;
        if (read(_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) return 0;
        return n;
    }

private:
    int _fd = -1;
};

}  // namespace cb::bench
