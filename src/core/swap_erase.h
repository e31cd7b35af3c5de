// Removing from a vector whose order does not matter: the last element takes
// the removed one's place, so nothing behind it moves.
#pragma once

#include <utility>
#include <vector>

namespace ovr
{

template <class T> void gf_swapErase(std::vector<T>& v, typename std::vector<T>::iterator it)
{
    if (it != v.end() - 1)
    {
        *it = std::move(v.back());
    }
    v.pop_back();
}

} // namespace ovr
