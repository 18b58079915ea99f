#pragma once

#include <cstddef>
#include <string>

// What htmlcxx's DOM parser would spend on a page, found with its own
// tokenizer but without building the tree, in time linear in the page.
// The parser nests every opening tag until an end tag closes it (empty
// elements such as <br> too), walks up the open elements to match an end
// tag, keeps an end tag that matches none as a comment after walking all of
// them, and flattens the elements that an end tag leaves open. So a page of
// unclosed tags nests as deep as it is long, past what the tree's recursive
// teardown survives, each end tag that matches nothing walks the whole
// nesting, and every node costs the parser some hundred bytes.
struct HtmlTreeCost {
    std::size_t depth = 0; // the deepest nesting while building; the tree is no deeper
    std::size_t nodes = 0; // elements, texts and comments
    std::size_t steps = 0; // elements walked by end tags, nodes moved by flattening

    // Counting stops where the page passes a bound.
    static HtmlTreeCost Of(const std::string& page);

    // Result pages nest a few dozen levels deep, hold a few thousand nodes
    // and take about a step a node.
    static constexpr std::size_t kMaxDepth = 1000;
    static constexpr std::size_t kMaxNodes = 200000;
    static constexpr std::size_t kMaxSteps = 5000000;

    bool Affordable() const { return depth <= kMaxDepth && nodes <= kMaxNodes && steps <= kMaxSteps; }
};
