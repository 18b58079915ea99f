/*
 * Checks the number VirtualSlot reports for each virtual method of the runtime interfaces, counted
 * from zero in declaration order. Any reordering of those methods then shows up as a failed
 * expectation.
 */
#include "EnumPtr.h"
#include "IThread.h"
#include "Lock.h"
#include "MMTimer.h"
#include "VirtualSlot.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfaceSlots, RuntimeInterfacesKeepTheirOrder)
{
    EXPECT_EQ(VirtualSlot(&IRunable::Run), 0);
    EXPECT_EQ(VirtualSlot(&IRunable::Stop), 1);
    EXPECT_EQ(VirtualSlot(&IRunable::OnFinished), 2);

    // Release stands first in IThread, IMMITimer and IEnumPtr.
    EXPECT_EQ(VirtualSlot(&IThread::Release), 0);
    EXPECT_EQ(VirtualSlot(&IThread::Start), 1);
    EXPECT_EQ(VirtualSlot(&IThread::PostMsg), 2);
    EXPECT_EQ(VirtualSlot(&IThread::GetResult), 3);
    EXPECT_EQ(VirtualSlot(&IThread::IsRunning), 4);
    EXPECT_EQ(VirtualSlot(&IThread::GetThreadId), 5);
    EXPECT_EQ(VirtualSlot(&IThread::RequestStop), 6);
    EXPECT_EQ(VirtualSlot(&IThread::Join), 7);

    EXPECT_EQ(VirtualSlot(&IMMITimerNotify::OnTimer), 0);
    EXPECT_EQ(VirtualSlot(&IMMITimer::Release), 0);
    EXPECT_EQ(VirtualSlot(&IMMITimer::Initialize), 1);
    EXPECT_EQ(VirtualSlot(&IMMITimer::AddTimer), 2);
    EXPECT_EQ(VirtualSlot(&IMMITimer::RemoveTimer), 3);

    EXPECT_EQ(VirtualSlot(&LOCK_QV::ILock::Lock), 0);
    EXPECT_EQ(VirtualSlot(&LOCK_QV::ILock::Unlock), 1);
    EXPECT_EQ(VirtualSlot(&LOCK_QV::ILock::TryLock), 2);

    EXPECT_EQ(VirtualSlot(&IEnumPtr::Release), 0);
    EXPECT_EQ(VirtualSlot(&IEnumPtr::MoveFirst), 1);
    EXPECT_EQ(VirtualSlot(&IEnumPtr::IsEnd), 2);
    EXPECT_EQ(VirtualSlot(&IEnumPtr::MoveNext), 3);
    EXPECT_EQ(VirtualSlot(&IEnumPtr::FieldCount), 4);
    EXPECT_EQ(VirtualSlot(&IEnumPtr::GetField), 5);
}

} // namespace
