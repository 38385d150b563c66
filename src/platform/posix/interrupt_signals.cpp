#include "platform/posix/interrupt_signals.h"
#include "numeric/check_flag.h"

#include <array>
#include <csignal>
#include <ctime>

#include <termios.h>
#include <unistd.h>

namespace {

// How long the main thread has to reach its next poll and shut down by itself.
constexpr long deadlineNanoseconds = 600'000'000;

// SIGQUIT as well: its default (a core dump) would leave the terminal in whatever mode the
// prompt had put it.
constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t receivedSignal = 0;
std::atomic<std::atomic<bool>*> signalCheckFlag{nullptr};
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

std::array<struct sigaction, endingSignals.size()> previousEnding{};
struct sigaction previousAlarm {};
bool installed = false;

// The deadline: a one-shot timer whose expiry raises SIGALRM.
timer_t deadline{};
std::atomic<bool> deadlineCreated{false};

// The terminal on standard input as it was at start, for the ending at the deadline.
termios terminalAtStart{};
volatile std::sig_atomic_t terminalSaved = 0;

// Everything here is async-signal-safe: a store, lock-free atomics and timer_settime.
extern "C" void recordSignal(int number) {
    if (receivedSignal != 0) return;  // the deadline already runs
    receivedSignal = number;
    std::atomic<bool>* flag = signalCheckFlag.load(std::memory_order_acquire);
    raiseCheckFlag(flag);
    if (deadlineCreated) {
        itimerspec once{};
        once.it_value.tv_nsec = deadlineNanoseconds;
        timer_settime(deadline, 0, &once, nullptr);
    }
}

// tcsetattr and _exit are async-signal-safe; nothing else of the program runs any more.
extern "C" void endAtDeadline(int) {
    if (terminalSaved != 0) tcsetattr(STDIN_FILENO, TCSANOW, &terminalAtStart);
    _exit(128 + receivedSignal);
}

void install(int number, void (*handler)(int), struct sigaction* previous) {
    // A signal the intro was started with ignored (nohup, a background job's SIGINT) stays so.
    if (sigaction(number, nullptr, previous) == 0 && previous->sa_handler == SIG_IGN && number != SIGALRM)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int blocked : endingSignals) sigaddset(&action.sa_mask, blocked);
    action.sa_flags = 0;  // no SA_RESTART: a wait on the console returns at once
    sigaction(number, &action, nullptr);
}

}  // namespace

InterruptSignals::InterruptSignals() {
    if (installed) return;
    receivedSignal = 0;
    terminalSaved = tcgetattr(STDIN_FILENO, &terminalAtStart) == 0 ? 1 : 0;
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    deadlineCreated.store(timer_create(CLOCK_MONOTONIC, &expiry, &deadline) == 0);
    install(SIGALRM, endAtDeadline, &previousAlarm);
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        install(endingSignals[i], recordSignal, &previousEnding[i]);
    installed = true;
    owner_ = true;
}

InterruptSignals::~InterruptSignals() { restore(); }

void InterruptSignals::connect(std::atomic<bool>* checkFlag) {
    signalCheckFlag.store(checkFlag, std::memory_order_release);
}

void InterruptSignals::restore() {
    if (!owner_) return;
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        sigaction(endingSignals[i], &previousEnding[i], nullptr);
    if (deadlineCreated.exchange(false)) timer_delete(deadline);
    sigaction(SIGALRM, &previousAlarm, nullptr);
    signalCheckFlag.store(nullptr, std::memory_order_release);
    installed = false;
    owner_ = false;
}

int InterruptSignals::pendingExitStatus() const {
    const int number = receivedSignal;
    return number == 0 ? 0 : 128 + number;
}
