#include "HtmlTreeCost.h"

#include <htmlcxx/html/ParserSax.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Replays the DOM parser's moves on a stack of open elements, with a count
// of open elements per name so that an end tag learns in one step whether
// anything matches it.
class CostScan : public htmlcxx::HTML::ParserSax {
public:
    HtmlTreeCost Scan(const std::string& page)
    {
        parse(page.data(), page.data() + page.size());
        return cost_;
    }

protected:
    void beginParsing() override
    {
        open_.assign(1, Open{}); // the parser's nameless root
        openByName_.clear();
        cost_ = {};
    }

    void foundTag(htmlcxx::HTML::Node node, bool isEnd) override
    {
        if (!cost_.Affordable())
            return;
        std::string name = node.tagName();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        if (!isEnd)
            OpenElement(std::move(name));
        else if (IsOpen(name))
            Close(name);
        else
            Unmatched();
    }

    void foundText(htmlcxx::HTML::Node) override
    {
        if (cost_.Affordable())
            AddLeaf();
    }
    void foundComment(htmlcxx::HTML::Node node) override { foundText(std::move(node)); }

private:
    struct Open {
        std::string name;
        std::size_t children = 0;
    };

    bool IsOpen(const std::string& name) const
    {
        const auto found = openByName_.find(name);
        return found != openByName_.end() && found->second > 0;
    }

    void AddLeaf()
    {
        ++open_.back().children;
        ++cost_.nodes;
        cost_.depth = std::max(cost_.depth, open_.size());
    }

    void OpenElement(std::string name)
    {
        AddLeaf();
        ++openByName_[name];
        open_.push_back({std::move(name)});
    }

    // The walk stops at the nearest open element of that name; each element
    // passed on the way is flattened, handing its children, and those it was
    // handed, up to its parent.
    void Close(const std::string& name)
    {
        std::size_t handed = 0;
        while (open_.back().name != name) {
            handed += open_.back().children;
            cost_.steps += 1 + handed;
            Pop();
        }
        cost_.steps += 1;
        Pop();
    }

    // Walks up to the root, then becomes a comment of the current element.
    void Unmatched()
    {
        cost_.steps += open_.size() - 1;
        AddLeaf();
    }

    void Pop()
    {
        --openByName_[open_.back().name];
        open_.pop_back();
    }

    std::vector<Open> open_;
    std::unordered_map<std::string, std::size_t> openByName_;
    HtmlTreeCost cost_;
};

} // namespace

HtmlTreeCost HtmlTreeCost::Of(const std::string& page) { return CostScan().Scan(page); }
