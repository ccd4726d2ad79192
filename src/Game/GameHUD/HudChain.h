#pragma once
// Widgets that hand what they are given on along a chain (the match clocks, the skull rows, the domination
// bars): each widget of the chain is visited once, so a chain that loops back to any widget already seen, not
// only to its first, ends there instead of running for ever.
template <typename Widget, typename NextFn, typename VisitFn>
void ForEachInHudChain(Widget* first, NextFn next, VisitFn visit)
{
    constexpr int kMaxChain = 16; // widgets a chain reaches at most
    Widget* visited[kMaxChain] = {};
    int n = 0;
    for (Widget* widget = first; widget && n < kMaxChain; widget = next(*widget))
    {
        for (int i = 0; i < n; ++i)
            if (visited[i] == widget)
                return;
        visited[n++] = widget;
        visit(*widget);
    }
}
