#pragma once

#include "MessageLayer.h"

#include <array>
#include <functional>

class CVornChildFrame;

// How the main frame makes each kind of child window: one factory per kind,
// given the main frame's handle. A kind without a factory, or a factory that
// gives null, opens nothing.
enum class ChildKind { KeywordMonitor, AccountWindow, CompetitorView, WebPage, ProjectsWindow, InclusionCheck };

class ChildTemplates {
public:
    using Factory = std::function<CVornChildFrame*(HWND mainFrame)>;

    void Set(ChildKind kind, Factory factory) { factories_[Index(kind)] = std::move(factory); }
    CVornChildFrame* Create(ChildKind kind, HWND mainFrame) const
    {
        const Factory& factory = factories_[Index(kind)];
        return factory ? factory(mainFrame) : nullptr;
    }

private:
    static size_t Index(ChildKind kind) { return static_cast<size_t>(kind); }

    std::array<Factory, 6> factories_;
};
