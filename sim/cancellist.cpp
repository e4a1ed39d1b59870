#include "sim/cancellist.h"

#include <algorithm>

#include "sim/workerpool.h"

void CancelList::Cancel()
{
    // The flag first: an entry made while the pools are being cancelled sees it.
    cancelled_ = true;
    const std::lock_guard lock(mutex_);
    for (WorkerPool* pool : pools_)
        pool->Cancel();
}

CancelList::Entry::Entry(CancelList& list, WorkerPool& pool) : list_(list), pool_(pool)
{
    const std::lock_guard lock(list_.mutex_);
    list_.pools_.push_back(&pool_);
    if (list_.cancelled_)
        pool_.Cancel();
}

CancelList::Entry::~Entry()
{
    const std::lock_guard lock(list_.mutex_);
    std::erase(list_.pools_, &pool_);
}

CancelList& ProcessPools()
{
    static CancelList pools;
    return pools;
}
