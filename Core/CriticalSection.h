// A recursive mutex shared by threads: the owning thread may enter it again.
#pragma once

#include <pthread.h>

class CriticalSection
{
public:
    CriticalSection();
    ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // With wait false it only tries; returns true when the section is held.
    bool Enter(bool wait = true);
    void Leave();

private:
    pthread_mutex_t Mutex;
};

// Holds a section for the length of a scope.
class ScopedCriticalSection
{
public:
    explicit ScopedCriticalSection(CriticalSection& section) : Section(section) { Section.Enter(true); }
    ~ScopedCriticalSection() { Section.Leave(); }

    ScopedCriticalSection(const ScopedCriticalSection&) = delete;
    ScopedCriticalSection& operator=(const ScopedCriticalSection&) = delete;

private:
    CriticalSection& Section;
};
