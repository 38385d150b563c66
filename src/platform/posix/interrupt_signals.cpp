#include "platform/posix/interrupt_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t receivedSignal = 0;
std::atomic<std::atomic<bool>*> signalCheckFlag{nullptr};
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};
bool installed = false;

extern "C" void recordSignal(int number) {
    receivedSignal = number;
    // Lock-free atomics are safe to use from a signal handler.
    std::atomic<bool>* flag = signalCheckFlag.load(std::memory_order_acquire);
    if (flag != nullptr) flag->store(true, std::memory_order_release);
}

}  // namespace

InterruptSignals::InterruptSignals() {
    if (installed) return;
    struct sigaction action {};
    action.sa_handler = recordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait on the console returns at once
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
    installed = true;
    owner_ = true;
    receivedSignal = 0;
}

InterruptSignals::~InterruptSignals() { restore(); }

void InterruptSignals::connect(std::atomic<bool>* checkFlag) {
    signalCheckFlag.store(checkFlag, std::memory_order_release);
}

void InterruptSignals::restore() {
    if (!owner_) return;
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    signalCheckFlag.store(nullptr, std::memory_order_release);
    installed = false;
    owner_ = false;
}

int InterruptSignals::pendingExitStatus() const {
    const int number = receivedSignal;
    return number == 0 ? 0 : 128 + number;
}
