// How a status text is fitted into the status bar, so that the whole message
// can be read at any scaling: it stands on one line when it fits; else it is
// broken at blanks into as many lines as the bar has room for; when that is
// not enough, the paths in it (a licence file under a long user name) are
// shortened in their middle, "C:\Users\…\Vora\license.txt", the longest
// first, keeping the drive and the last two names; only what still does not
// fit is cut at the end of the last line, with "…".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ovr
{

struct FittedText
{
    std::vector<std::wstring> lines;
    bool cut = false; // the end of the text was left out
};

// widthOf: the width of a text in the font it is drawn in, in the units of
// `width`.
FittedText gf_fitText(std::wstring_view text, int width, std::size_t maxLines,
                      const std::function<int(std::wstring_view)>& widthOf);

} // namespace ovr
