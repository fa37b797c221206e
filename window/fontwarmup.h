#pragma once

#include <memory>

class QThread;

// Fills the font database on a worker thread while the state loads and the
// card's window is made: the card's first text would otherwise wait for it on
// the main thread (the database is safe to use from any thread). The
// destructor waits for the worker.
class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};
