#pragma once
// A test's helper thread (the simulated instrument, say) that is told to stop
// and joined on every way out of the test, a failed ASSERT or a throw
// included: a std::thread still joinable at its end would end the whole run.

#include <atomic>
#include <thread>
#include <utility>

class StoppingThread {
  public:
    // Runs `body(stop)` on the thread; `stop` (a const std::atomic<bool>*)
    // becomes true when the thread is dropped before it has been joined, and
    // the body must then return soon (InstrumentSim's waits and plays take it).
    template <class Body>
    explicit StoppingThread(Body body)
        : m_thread([this, body = std::move(body)]() mutable { body(&m_stop); }) {}
    ~StoppingThread() {
        m_stop = true;
        Join();
    }
    StoppingThread(const StoppingThread&) = delete;
    StoppingThread& operator=(const StoppingThread&) = delete;

    // Waits for the body to end by itself.
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }

  private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
