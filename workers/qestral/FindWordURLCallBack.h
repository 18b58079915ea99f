#pragma once

// Hears what the fingerprint search fetches: each redirect target a result
// link led to, the moment it is known (on a fetch thread), and the trace text
// of each page given up (on the search's controller thread).
class IFindWordURLCallBack {
public:
    virtual void OnFetchUrl(int context, const char* text) = 0;

protected:
    IFindWordURLCallBack() = default;
    IFindWordURLCallBack(const IFindWordURLCallBack&) = default;
    IFindWordURLCallBack& operator=(const IFindWordURLCallBack&) = default;
    ~IFindWordURLCallBack() = default;
};
