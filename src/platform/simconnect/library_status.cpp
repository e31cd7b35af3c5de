/*
 * Keeps the library status in one process-wide value; reads return a copy and writes replace it,
 * both under one mutex.
 */
#include "platform/simconnect/library_status.h"

#include <mutex>

namespace ovr::sim
{
namespace
{

std::mutex g_statusMutex;
LibraryStatus g_status;

} // namespace

LibraryStatus simConnectLibraryStatus()
{
    const std::lock_guard lock(g_statusMutex);
    return g_status;
}

namespace detail
{

void setLibraryStatus(LibraryStatus status)
{
    const std::lock_guard lock(g_statusMutex);
    g_status = std::move(status);
}

} // namespace detail

} // namespace ovr::sim
