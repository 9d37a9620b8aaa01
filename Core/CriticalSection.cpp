/*
 * Wraps a recursive pthread mutex, so nested Enter calls by the owning thread succeed, and each
 * successful one needs its own Leave.
 */
#include "Core/CriticalSection.h"

#include "Core/Memory.h"

CriticalSection::CriticalSection()
{
    pthread_mutexattr_t attributes;
    int res = pthread_mutexattr_init(&attributes);
    BR_ASSERT(res==0);
    res = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    BR_ASSERT(res==0);
    res = pthread_mutex_init(&Mutex, &attributes);
    BR_ASSERT(res==0);
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(&Mutex); }

bool CriticalSection::Enter(bool wait)
{
    if (wait)
    {
        const int res = pthread_mutex_lock(&Mutex);
        BR_ASSERT(res==0);
        return res == 0;
    }
    // False means another thread holds the mutex; the owner's own retry succeeds and adds a level.
    return pthread_mutex_trylock(&Mutex) == 0;
}

void CriticalSection::Leave() { pthread_mutex_unlock(&Mutex); }
