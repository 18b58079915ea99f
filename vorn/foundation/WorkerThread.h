#pragma once

#include "Thread.h"
#include "WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

// Starts a piece of blocking work on a new thread: a member function of an
// object, called with the given arguments. Start returns once the new thread
// runs and has taken its start data, so whatever the arguments point to only
// has to outlive the call. A window embeds one holder per kind of work; the
// owner's thread calls Start and Join, never the held thread itself. The
// new thread works for the sign-in of the thread that starts it (SignIn.h),
// if that has one.
class CWorkerThread {
public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    // Forgets a held thread, which runs on alone.
    ~CWorkerThread() = default;

    // Calls (object->*function)(args...) on a new thread; its result is
    // ignored. The function may belong to any base class of the object (the
    // object is converted to that base first). A thread still held is
    // forgotten and runs on alone: join it first to wait for its end. True
    // when a thread was created.
    template <class Base, class Object, class Result, class... Params>
    bool Start(Result (Base::*function)(Params...), Object* object, std::type_identity_t<Params>... args)
    {
        Base* target = object;
        return Launch([function, target, args...] { (target->*function)(args...); });
    }

    // The same for a function declared in a base class that is not the
    // object's first one; kept as its own name for the callers that need it.
    template <class Base, class Object, class Result, class... Params>
    bool StartMember(Result (Base::*function)(Params...), Object* object, std::type_identity_t<Params>... args)
    {
        return Start(function, object, args...);
    }

    // Calls `body` on a new thread, for work that reads nothing of its
    // holder; the same rules as above.
    bool Start(std::function<void()> body) { return Launch(std::move(body)); }

    // The same for database work of the starting thread's sign-in, counted
    // as that sign-in's work until it ends, so that the sign-in's end waits
    // for it (SignIn.h). A `write` (its name, program code page) does not
    // run once the sign-in has ended, and the end names it.
    bool StartAsWork(std::function<void()> body, std::string write = {});

    // Waits up to `milliseconds` (INFINITE: no limit) for the held thread and
    // forgets it either way; a thread that did not end runs on unobserved.
    // WAIT_OBJECT_0 when it ended or none was held, WAIT_TIMEOUT otherwise.
    DWORD Join(DWORD milliseconds);

    // Hands the held thread to the closer thread, which joins it; returns at
    // once. For a window's destructor or close path when the thread may wait
    // on the network or the database: the thread must read nothing of the
    // window or of this holder.
    void JoinLater();

    // The held thread's id, to post thread messages to; 0 when none.
    DWORD ThreadId() const;

private:
    bool Launch(std::function<void()> body);

    std::unique_ptr<platform::Thread> thread_;
};
