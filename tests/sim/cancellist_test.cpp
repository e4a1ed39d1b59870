// The cancel list reaches the pools on it at the cancel and every pool put
// on it afterwards (a sizing takes its pools in turn), and no other.

#include <gtest/gtest.h>

#include "sim/cancellist.h"
#include "sim/workerpool.h"

namespace {

TEST(CancelList, ReachesThePoolsOnItAndThoseListedLater)
{
    WorkerOptions options;
    options.workerPath = VOLMIRA_SIM_PROGRAM;
    WorkerPool listed(options), listedLater(options), unlisted(options), neverListed(options);
    CancelList list;
    const CancelList::Entry entry(list, listed);
    {
        const CancelList::Entry gone(list, unlisted);
    }
    EXPECT_FALSE(list.Cancelled());
    list.Cancel();
    EXPECT_TRUE(list.Cancelled());
    EXPECT_TRUE(listed.Cancelled());
    EXPECT_FALSE(unlisted.Cancelled()) << "off the list before the cancel";
    EXPECT_FALSE(neverListed.Cancelled());
    const CancelList::Entry late(list, listedLater);
    EXPECT_TRUE(listedLater.Cancelled()) << "listed after the cancel";
    EXPECT_FALSE(ProcessPools().Cancelled()) << "a list of its own leaves the process's alone";
}

}  // namespace
