#pragma once

// A thread body. Index -1 is by convention the owner's controller loop,
// 0 and up its worker slots; param1 and param2 pass through untouched.
// The object that implements it owns the threads that run it.
class IRunable {
public:
    // The whole work of one thread, run on that thread.
    virtual int Run(int index, int param1, int param2) = 0;
    // Makes thread `index` end soon; called on another thread.
    virtual void Stop(int index) = 0;
    // Called on the ending thread once Run is over, also when Run threw.
    virtual void OnFinished(int index) = 0;

protected:
    IRunable() = default;
    IRunable(const IRunable&) = default;
    IRunable& operator=(const IRunable&) = default;
    ~IRunable() = default;
};
