#include "gui/status_text_fit.h"

#include <algorithm>

namespace ovr
{

namespace
{

using WidthOf = std::function<int(std::wstring_view)>;

constexpr std::wstring_view kEllipsis = L"\u2026";

bool lf_isSlash(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool lf_isLeadSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// The longest prefix of `text` no wider than `width`; never half a surrogate pair.
std::size_t lf_unitsThatFit(std::wstring_view text, int width, const WidthOf& widthOf)
{
    std::size_t low = 0;
    std::size_t high = text.size();
    while (low < high)
    {
        const std::size_t mid = low + (high - low + 1) / 2;
        if (widthOf(text.substr(0, mid)) <= width)
        {
            low = mid;
        }
        else
        {
            high = mid - 1;
        }
    }
    if (low > 0 && lf_isLeadSurrogate(text[low - 1]))
    {
        --low;
    }
    return low;
}

std::wstring_view lf_withoutEdgeBlanks(std::wstring_view text)
{
    while (!text.empty() && text.back() == L' ')
    {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == L' ')
    {
        text.remove_prefix(1);
    }
    return text;
}

// Broken at blanks into lines no wider than `width`; a word wider than a
// whole line is broken between its characters.
std::vector<std::wstring> lf_wrap(std::wstring_view text, int width, const WidthOf& widthOf)
{
    std::vector<std::wstring> lines;
    std::wstring_view rest = lf_withoutEdgeBlanks(text);
    while (!rest.empty())
    {
        if (widthOf(rest) <= width)
        {
            lines.emplace_back(rest);
            break;
        }
        std::size_t end = 0;
        for (std::size_t blank = rest.find(L' '); blank != std::wstring_view::npos;
             blank = rest.find(L' ', blank + 1))
        {
            if (widthOf(lf_withoutEdgeBlanks(rest.substr(0, blank))) > width)
            {
                break;
            }
            end = blank;
        }
        if (end == 0)
        {
            end = std::max<std::size_t>(lf_unitsThatFit(rest, width, widthOf), 1);
        }
        lines.emplace_back(lf_withoutEdgeBlanks(rest.substr(0, end)));
        rest = lf_withoutEdgeBlanks(rest.substr(end));
    }
    return lines;
}

// A path in a text: a run without blanks that names at least four folders
// or files.
struct PathRun
{
    std::size_t begin;
    std::size_t end;
    std::vector<std::wstring> names; // between the separators
    wchar_t separator;
};

std::vector<PathRun> lf_paths(std::wstring_view text)
{
    std::vector<PathRun> paths;
    std::size_t begin = 0;
    while (begin < text.size())
    {
        const std::size_t blank = text.find(L' ', begin);
        const std::size_t end = blank == std::wstring_view::npos ? text.size() : blank;
        const std::wstring_view run = text.substr(begin, end - begin);
        const auto separator = std::ranges::find_if(run, lf_isSlash);
        if (separator != run.end())
        {
            PathRun path{begin, end, {}, *separator};
            std::size_t from = 0;
            for (std::size_t i = 0; i <= run.size(); ++i)
            {
                if (i == run.size() || lf_isSlash(run[i]))
                {
                    path.names.emplace_back(run.substr(from, i - from));
                    from = i + 1;
                }
            }
            if (path.names.size() >= 4)
            {
                paths.push_back(std::move(path));
            }
        }
        begin = end + 1;
    }
    std::ranges::stable_sort(paths, [](const PathRun& a, const PathRun& b)
                             { return a.end - a.begin > b.end - b.begin; });
    return paths;
}

// The path with `count` of its middle names left out: its first name and its
// last two stay.
std::wstring lf_shortened(const PathRun& path, std::size_t count)
{
    const std::size_t removable = path.names.size() - 3;
    const std::size_t first = 1 + (removable - count) / 2;
    std::wstring out;
    for (std::size_t i = 0; i < path.names.size(); ++i)
    {
        if (i >= first && i < first + count)
        {
            if (i == first)
            {
                out += kEllipsis;
                out += path.separator;
            }
            continue;
        }
        out += path.names[i];
        if (i + 1 < path.names.size())
        {
            out += path.separator;
        }
    }
    return out;
}

} // namespace

FittedText gf_fitText(std::wstring_view text, int width, std::size_t maxLines, const WidthOf& widthOf)
{
    maxLines = std::max<std::size_t>(maxLines, 1);
    FittedText fitted;
    if (widthOf(text) <= width)
    {
        fitted.lines.emplace_back(text);
        return fitted;
    }
    std::wstring shown(text);
    fitted.lines = lf_wrap(shown, width, widthOf);
    // Each path in turn, from the longest, loses names from its middle until
    // the text fits; the places of the others are taken afresh each time.
    while (fitted.lines.size() > maxLines)
    {
        const std::vector<PathRun> paths = lf_paths(shown);
        const auto path = std::ranges::find_if(
            paths, [](const PathRun& p) { return std::ranges::find(p.names, kEllipsis) == p.names.end(); });
        if (path == paths.end())
        {
            break;
        }
        std::wstring candidate;
        for (std::size_t count = 1; count <= path->names.size() - 3; ++count)
        {
            candidate = shown.substr(0, path->begin) + lf_shortened(*path, count) + shown.substr(path->end);
            fitted.lines = lf_wrap(candidate, width, widthOf);
            if (fitted.lines.size() <= maxLines)
            {
                break;
            }
        }
        shown = std::move(candidate);
    }
    if (fitted.lines.size() <= maxLines)
    {
        return fitted;
    }
    // The rest goes onto the last line, cut before its end.
    std::wstring last = fitted.lines[maxLines - 1];
    for (std::size_t i = maxLines; i < fitted.lines.size(); ++i)
    {
        last += L' ';
        last += fitted.lines[i];
    }
    fitted.lines.resize(maxLines);
    const int room = std::max(width - widthOf(kEllipsis), 0);
    const std::wstring_view kept = std::wstring_view(last).substr(0, lf_unitsThatFit(last, room, widthOf));
    fitted.lines.back() = std::wstring(lf_withoutEdgeBlanks(kept)) + std::wstring(kEllipsis);
    fitted.cut = true;
    return fitted;
}

} // namespace ovr
