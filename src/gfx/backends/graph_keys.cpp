/*
 * Merges keys pushed by a window, keys decoded from the terminal and keys of the previous source
 * into one stream. The queue filled by the first two is served before the previous source is
 * asked. The mutex guards that queue, since push may come from another thread than the reader.
 */
#include "gfx/backends/graph_keys.h"

#include <poll.h>
#include <unistd.h>

#include <thread>

namespace gfx {

GraphKeys::GraphKeys(platform::KeySource* previous, bool readTerminal)
    : previous_(previous), readTerminal_(readTerminal) {}

// Called with the mutex held. The zero timeout drains what has arrived without blocking, and the
// decoder is settled with the current time even when no bytes came.
void GraphKeys::readTerminal() {
    if (!readTerminal_) return;
    char buf[256];
    for (;;) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) break;
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            readTerminal_ = false;  // end of input: nothing more will come
            break;
        }
        decoder_.feed(buf, static_cast<size_t>(n), KeyDecoder::Clock::now());
    }
    decoder_.settle(KeyDecoder::Clock::now());
    auto& decoded = decoder_.keys();
    keys_.insert(keys_.end(), decoded.begin(), decoded.end());
    decoded.clear();
}

bool GraphKeys::keyWaiting() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        readTerminal();
        if (!keys_.empty()) return true;
    }
    return previous_ != nullptr && previous_->keyWaiting();
}

int GraphKeys::readKey() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            readTerminal();
            if (!keys_.empty()) {
                const int k = keys_.front();
                keys_.pop_front();
                return k;
            }
        }
        // Nothing signals a push, so the loop looks again at least about every 20 ms; terminal
        // input ends its wait sooner.
        if (previous_ != nullptr && previous_->keyWaiting()) return previous_->readKey();
        if (readTerminal_) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            poll(&fd, 1, 20);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

void GraphKeys::push(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.push_back(code);
}

}  // namespace gfx
